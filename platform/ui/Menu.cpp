/*
 * Keeps menus as a tree of items that exists with or without Qt, and mirrors it into QActions
 * while it is attached to a widget. Menus are filled from registered templates or by appending,
 * and Attach then builds an action for each item, going down into popups with the same owner
 * window. Later changes go to the item first and are then copied to its action by ApplyItemState.
 * In the other direction, a click or an opening popup comes back as WM_COMMAND or WM_INITMENUPOPUP
 * sent to the owner. Detach removes the actions and leaves the items, so a menu can be attached
 * again.
 */
#include "platform/ui/Menu.h"

#include "platform/ui/QtBridge.h"
#include "platform/ui/Wnd.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include <map>
#include <utility>

namespace
{
constexpr UINT STATE_BITS = MF_GRAYED | MF_DISABLED | MF_CHECKED;
constexpr UINT ENABLE_BITS = MF_GRAYED | MF_DISABLED;

std::map<UINT, std::vector<SMenuItemTemplate>>& Templates()
{
    // Built on first call, so templates can be registered from static initialisers in any order.
    static std::map<UINT, std::vector<SMenuItemTemplate>> mapTemplates;
    return mapTemplates;
}

// Takes an item's action out of the menus showing it. The Qt objects go
// later (the action may be the one whose signal is running); a popup's
// action belongs to its Qt menu, which goes with it.
void DropAction(QAction* pAction)
{
    if (pAction == nullptr)
        return;
    // associatedObjects returns a list by value, so removeAction can change the action's own list
    // during the loop.
    for (QObject* pObject : pAction->associatedObjects())
    {
        if (auto* pWidget = qobject_cast<QWidget*>(pObject))
            pWidget->removeAction(pAction);
    }
    QMenu* pMenu = pAction->menu();
    // A plain action has no menu and is deleted itself. Deleting a popup's menuAction directly
    // would take it from under the QMenu that owns it.
    if (pMenu != nullptr && pMenu->menuAction() == pAction)
        pMenu->deleteLater();
    else
        pAction->deleteLater();
}
} // namespace

struct CMenu::SItem
{
    UINT nFlags = 0;
    UINT nID = 0;
    std::string strText;
    std::unique_ptr<CMenu> pPopup;
    // A QPointer turns null when Qt deletes the action along with its container, so a stale action
    // is not touched.
    QPointer<QAction> pAction;
};

struct CMenu::SShown
{
    QPointer<QWidget> pContainer;
    // A plain pointer, on which IsWindow is called before sending, so the owner object must
    // outlive the attachment.
    CWnd* pOwner = nullptr;
};

void RegisterMenuTemplate(UINT nID, std::vector<SMenuItemTemplate> vecItems)
{
    // Registering an id again replaces its items.
    Templates()[nID] = std::move(vecItems);
}

const std::vector<SMenuItemTemplate>* FindMenuTemplate(UINT nID)
{
    auto it = Templates().find(nID);
    return it == Templates().end() ? nullptr : &it->second;
}

CMenu::CMenu() = default;

CMenu::~CMenu()
{
    DestroyMenu();
}

BOOL CMenu::CreateMenu()
{
    if (m_bCreated)
        return FALSE;
    m_bCreated = true;
    m_bPopup = false;
    return TRUE;
}

BOOL CMenu::CreatePopupMenu()
{
    if (m_bCreated)
        return FALSE;
    m_bCreated = true;
    m_bPopup = true;
    return TRUE;
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    const std::vector<SMenuItemTemplate>* pTemplate = FindMenuTemplate(nIDResource);
    // CreateMenu fails on a menu already created, so loading twice does not append the items
    // twice.
    if (pTemplate == nullptr || !CreateMenu())
        return FALSE;
    BuildFromTemplate(*pTemplate);
    return TRUE;
}

void CMenu::BuildFromTemplate(const std::vector<SMenuItemTemplate>& vecItems)
{
    for (const SMenuItemTemplate& rkItem : vecItems)
    {
        // AppendPopup returns null only for a menu not yet created. LoadMenu creates the top one
        // and AppendPopup each one below, so the result can be used directly.
        if (rkItem.nFlags & MF_POPUP)
            AppendPopup(rkItem.strText, rkItem.nFlags & STATE_BITS)
                ->BuildFromTemplate(rkItem.vecItems);
        else if (rkItem.nFlags & MF_SEPARATOR)
            AppendMenu(MF_SEPARATOR);
        else
            AppendMenu(rkItem.nFlags & STATE_BITS, rkItem.nID, rkItem.strText);
    }
}

BOOL CMenu::DestroyMenu()
{
    if (!m_bCreated)
        return FALSE;
    // Must come before the items are cleared, since Detach finds the actions through them.
    Detach();
    m_vecItems.clear();
    m_bCreated = false;
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT nIDNewItem, const std::string& strNewItem)
{
    // Popups are refused because an item made here would have no submenu; AppendPopup makes those.
    if (!m_bCreated || (nFlags & MF_POPUP))
        return FALSE;
    auto pItem = std::make_unique<SItem>();
    if (nFlags & MF_SEPARATOR)
        pItem->nFlags = MF_SEPARATOR;
    else
    {
        pItem->nFlags = nFlags & STATE_BITS;
        pItem->nID = nIDNewItem;
        pItem->strText = strNewItem;
    }
    AddItem(std::move(pItem));
    return TRUE;
}

CMenu* CMenu::AppendPopup(const std::string& strText, UINT nFlags)
{
    if (!m_bCreated)
        return nullptr;
    auto pItem = std::make_unique<SItem>();
    // Only the enabled state is kept, so a checked flag in a template has no effect on a popup.
    pItem->nFlags = MF_POPUP | (nFlags & ENABLE_BITS);
    pItem->strText = strText;
    pItem->pPopup = std::make_unique<CMenu>();
    pItem->pPopup->CreatePopupMenu();
    CMenu* pPopup = pItem->pPopup.get();
    AddItem(std::move(pItem));
    return pPopup;
}

void CMenu::AddItem(std::unique_ptr<SItem> pItem)
{
    m_vecItems.push_back(std::move(pItem));
    // A menu already on show gets the new action at once; otherwise Attach builds it later.
    if (m_pShown && m_pShown->pContainer)
        BuildItemAction(*m_vecItems.back());
}

UINT CMenu::GetMenuItemCount() const
{
    return (UINT)m_vecItems.size();
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    if (nPos < 0 || (size_t)nPos >= m_vecItems.size())
        return MENU_ITEM_NOT_FOUND;
    const SItem& rkItem = *m_vecItems[(size_t)nPos];
    // A popup has no id and answers the same as a bad position, while a separator answers 0.
    if (rkItem.pPopup)
        return MENU_ITEM_NOT_FOUND;
    return (rkItem.nFlags & MF_SEPARATOR) ? 0 : rkItem.nID;
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    if (nPos < 0 || (size_t)nPos >= m_vecItems.size())
        return nullptr;
    return m_vecItems[(size_t)nPos]->pPopup.get();
}

bool CMenu::FindItem(UINT nItem, UINT nFlags, const CMenu*& pHolder, size_t& nPos) const
{
    if (nFlags & MF_BYPOSITION)
    {
        // A position counts in this menu only; popups are not searched.
        if (nItem >= m_vecItems.size())
            return false;
        pHolder = this;
        nPos = nItem;
        return true;
    }
    // By command: the first command item with the id, depth first.
    for (size_t i = 0; i < m_vecItems.size(); ++i)
    {
        const SItem& rkItem = *m_vecItems[i];
        // A popup is searched but cannot itself match an id, so it can be reached only by
        // position. pHolder ends up as the menu that directly holds the item, which callers need
        // to reach its actions.
        if (rkItem.pPopup)
        {
            if (rkItem.pPopup->FindItem(nItem, nFlags, pHolder, nPos))
                return true;
        }
        else if (!(rkItem.nFlags & MF_SEPARATOR) && rkItem.nID == nItem)
        {
            pHolder = this;
            nPos = i;
            return true;
        }
    }
    return false;
}

const CMenu::SItem* CMenu::FindItem(UINT nItem, UINT nFlags) const
{
    const CMenu* pHolder = nullptr;
    size_t nPos = 0;
    if (!FindItem(nItem, nFlags, pHolder, nPos))
        return nullptr;
    return pHolder->m_vecItems[nPos].get();
}

CMenu::SItem* CMenu::FindItem(UINT nItem, UINT nFlags)
{
    return const_cast<SItem*>(std::as_const(*this).FindItem(nItem, nFlags));
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    // nEnable carries both the new state and MF_BYPOSITION, so the same value also decides how the
    // item is looked up.
    SItem* pItem = FindItem(nIDEnableItem, nEnable);
    if (pItem == nullptr)
        return MENU_ITEM_NOT_FOUND;
    const UINT nPrevious = pItem->nFlags & ENABLE_BITS;
    // Either bit disables the item, and a value with neither enables it.
    pItem->nFlags = (pItem->nFlags & ~ENABLE_BITS) | (nEnable & ENABLE_BITS);
    ApplyItemState(*pItem);
    return nPrevious;
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    SItem* pItem = FindItem(nIDCheckItem, nCheck);
    if (pItem == nullptr)
        return MENU_ITEM_NOT_FOUND;
    const UINT nPrevious = pItem->nFlags & MF_CHECKED;
    // Only the check bit is replaced, so an item that is grayed stays grayed.
    pItem->nFlags = (pItem->nFlags & ~MF_CHECKED) | (nCheck & MF_CHECKED);
    ApplyItemState(*pItem);
    return nPrevious;
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT nIDNewItem, const std::string& strNewItem)
{
    const CMenu* pConstHolder = nullptr;
    size_t nPos = 0;
    if (!FindItem(nPosition, nFlags, pConstHolder, nPos))
        return FALSE;
    auto* pHolder = const_cast<CMenu*>(pConstHolder);
    SItem& rkItem = *pHolder->m_vecItems[nPos];
    const bool bWasSeparator = (rkItem.nFlags & MF_SEPARATOR) != 0;
    // Three outcomes follow: a change to or from a separator falls through to the rebuild at the
    // end, a change within the same kind only updates the action, and turning a non-popup into a
    // popup is refused.
    if (nFlags & MF_SEPARATOR)
    {
        if (bWasSeparator)
            return TRUE;
        if (rkItem.pPopup)
            rkItem.pPopup->DestroyMenu();
        rkItem.pPopup.reset();
        rkItem.nFlags = MF_SEPARATOR;
        rkItem.nID = 0;
        rkItem.strText.clear();
    }
    else if (rkItem.pPopup)
    {
        // A popup stays a popup and keeps its submenu; nIDNewItem is ignored.
        rkItem.nFlags = MF_POPUP | (nFlags & ENABLE_BITS);
        rkItem.strText = strNewItem;
        pHolder->ApplyItemState(rkItem);
        return TRUE;
    }
    else if (nFlags & MF_POPUP)
        return FALSE;
    else
    {
        rkItem.nFlags = nFlags & STATE_BITS;
        rkItem.nID = nIDNewItem;
        rkItem.strText = strNewItem;
        if (!bWasSeparator)
        {
            pHolder->ApplyItemState(rkItem);
            return TRUE;
        }
    }
    // The kind of item changed: its action is made anew in its place.
    if (pHolder->m_pShown && pHolder->m_pShown->pContainer)
    {
        QWidget* pContainer = pHolder->m_pShown->pContainer;
        QAction* pOld = rkItem.pAction;
        QAction* pBefore = nullptr;
        // The next item's action marks the place. With three items and position 1, the new action
        // is first added at the end, then moved before the action of item 2. For the last item
        // there is no mark and the end is already right.
        if (nPos + 1 < pHolder->m_vecItems.size())
            pBefore = pHolder->m_vecItems[nPos + 1]->pAction;
        DropAction(pOld);
        pHolder->BuildItemAction(rkItem);
        if (rkItem.pAction != nullptr && pBefore != nullptr)
        {
            pContainer->removeAction(rkItem.pAction);
            pContainer->insertAction(pBefore, rkItem.pAction);
        }
    }
    return TRUE;
}

BOOL CMenu::SetMenuItemText(UINT nItem, const std::string& strText, UINT nFlags)
{
    const CMenu* pHolder = nullptr;
    size_t nPos = 0;
    if (!FindItem(nItem, nFlags, pHolder, nPos))
        return FALSE;
    SItem& rkItem = *pHolder->m_vecItems[nPos];
    if (rkItem.nFlags & MF_SEPARATOR)
        return FALSE;
    rkItem.strText = strText;
    pHolder->ApplyItemState(rkItem);
    return TRUE;
}

int CMenu::GetMenuString(UINT nIDItem, std::string& rString, UINT nFlags) const
{
    const SItem* pItem = FindItem(nIDItem, nFlags);
    // A missing item and one with empty text both give an empty string and 0.
    rString = pItem != nullptr ? pItem->strText : std::string();
    return (int)rString.size();
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    const SItem* pItem = FindItem(nID, nFlags);
    if (pItem == nullptr)
        return MENU_ITEM_NOT_FOUND;
    // For a popup the item count sits above the low byte: 3 items add 0x300. Counts over 255 are
    // held at 255.
    if (pItem->pPopup)
        return (pItem->nFlags & (ENABLE_BITS | MF_POPUP)) |
               ((std::min<UINT>(pItem->pPopup->GetMenuItemCount(), 0xFF)) << 8);
    return pItem->nFlags;
}

QAction* CMenu::GetItemAction(UINT nItem, UINT nFlags) const
{
    const SItem* pItem = FindItem(nItem, nFlags);
    return pItem != nullptr ? pItem->pAction.data() : nullptr;
}

QMenu* CMenu::GetQtMenu() const
{
    // Null for a menu bar or a popup not attached, and also once the container is gone.
    if (!m_bPopup || !m_pShown)
        return nullptr;
    return qobject_cast<QMenu*>(m_pShown->pContainer.data());
}

void CMenu::Attach(QWidget* pContainer, CWnd* pOwner)
{
    // A menu is shown in one container at a time, so any earlier one is left first; a null
    // container therefore just detaches.
    Detach();
    if (pContainer == nullptr)
        return;
    m_pShown = std::make_unique<SShown>();
    m_pShown->pContainer = pContainer;
    m_pShown->pOwner = pOwner;
    for (auto& pItem : m_vecItems)
        BuildItemAction(*pItem);
}

void CMenu::Detach()
{
    for (auto& pItem : m_vecItems)
    {
        // Submenus go first, so that no level below keeps its owner or container.
        if (pItem->pPopup)
            pItem->pPopup->Detach();
        DropAction(pItem->pAction);
        // DropAction deletes later, so the QPointer would still point to the old action if not
        // cleared here.
        pItem->pAction = nullptr;
    }
    m_pShown.reset();
}

void CMenu::BuildItemAction(SItem& rkItem)
{
    // Needs m_pShown set, so callers check it or, like Attach, have just made it.
    QWidget* pContainer = m_pShown->pContainer;
    QAction* pAction = nullptr;
    if (rkItem.nFlags & MF_SEPARATOR)
    {
        pAction = new QAction(pContainer);
        pAction->setSeparator(true);
    }
    else if (rkItem.pPopup)
    {
        auto* pMenu = new QMenu(pContainer);
        CMenu* pPopup = rkItem.pPopup.get();
        QObject::connect(pMenu, &QMenu::aboutToShow, pMenu,
                         [this, pPopup]() { OnPopupAboutToShow(pPopup); });
        // The submenu attaches to its own QMenu but to the same owner, so commands from every
        // depth reach one window.
        pPopup->Attach(pMenu, m_pShown->pOwner);
        pAction = pMenu->menuAction();
    }
    else
    {
        pAction = new QAction(pContainer);
        // Each item is allocated on its own, so this pointer stays good when m_vecItems grows and
        // moves its elements.
        SItem* pItem = &rkItem;
        QObject::connect(pAction, &QAction::triggered, pAction,
                         [this, pItem]() { OnItemTriggered(pItem); });
    }
    // The accelerator table is the only source of keys.
    pAction->setShortcut(QKeySequence());
    pContainer->addAction(pAction);
    rkItem.pAction = pAction;
    ApplyItemState(rkItem);
}

void CMenu::ApplyItemState(const SItem& rkItem) const
{
    QAction* pAction = rkItem.pAction;
    if (pAction == nullptr || (rkItem.nFlags & MF_SEPARATOR))
        return;
    if (rkItem.pPopup)
    {
        // A popup's visible text is the title of its QMenu.
        if (QMenu* pMenu = pAction->menu())
            pMenu->setTitle(ToQString(rkItem.strText));
    }
    else
        pAction->setText(ToQString(rkItem.strText));
    pAction->setEnabled((rkItem.nFlags & ENABLE_BITS) == 0);
    // Qt draws a check only on checkable actions, which it would also flip
    // on a click: an item is checkable only while the program checks it.
    if (rkItem.nFlags & MF_CHECKED)
    {
        pAction->setCheckable(true);
        pAction->setChecked(true);
    }
    else
    {
        pAction->setChecked(false);
        pAction->setCheckable(false);
    }
}

void CMenu::OnItemTriggered(SItem* pItem)
{
    // Put back what Qt's click flipped: the program alone checks items.
    ApplyItemState(*pItem);
    CWnd* pOwner = m_pShown ? m_pShown->pOwner : nullptr;
    // The send comes last because the handler may change or destroy this menu; no member is used
    // after it. The id is cut to 16 bits, as it travels in the low word.
    if (pOwner != nullptr && pOwner->IsWindow())
        pOwner->SendMessage(WM_COMMAND, MAKEWPARAM((WORD)pItem->nID, 0), 0);
}

void CMenu::OnPopupAboutToShow(CMenu* pPopup)
{
    CWnd* pOwner = m_pShown ? m_pShown->pOwner : nullptr;
    if (pOwner == nullptr || !pOwner->IsWindow())
        return;
    UINT nIndex = 0;
    for (size_t i = 0; i < m_vecItems.size(); ++i)
    {
        if (m_vecItems[i]->pPopup.get() == pPopup)
            nIndex = (UINT)i;
    }
    // Sent before Qt shows the popup, so the owner can still enable or check its items. The low
    // word of lParam is the popup's position in this menu, for example 2 for the third item.
    pOwner->SendMessage(WM_INITMENUPOPUP, (WPARAM)pPopup, MAKELPARAM((WORD)nIndex, 0));
}
