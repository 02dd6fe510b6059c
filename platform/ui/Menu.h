#pragma once
// Menus as Win32 has them: a menu bar or popup of items, each a command
// (id and text), a separator or a popup of its own. Items are reached by
// command id (searched through the popups) or by position, with Win32's MF_
// flags. A menu lives apart from any window; set on a frame
// (CFrameWnd::SetMenu) it shows as the frame's menu bar over Qt menus:
// opening a popup first sends WM_INITMENUPOPUP to the frame (wParam: the
// popup's CMenu, lParam: its position) and choosing an item sends
// WM_COMMAND (id, 0) to it.
//
// Texts keep Win32's conventions: "&" marks the mnemonic, "&&" is an "&",
// and the part after a "\t" shows right-aligned as a hint. The hint is only
// text: no menu item carries a key of its own (keys come from accelerator
// tables, Accelerator.h).
//
// Where this differs from Win32:
// - MF_DISABLED and MF_GRAYED both show the item greyed (Qt has one look);
//   GetMenuState still tells them apart.
// - ModifyMenu on a popup item changes its text and keeps the popup (Win32
//   would destroy the popup unless it is passed again).

#include "platform/ui/Messages.h"

#include <memory>
#include <string>
#include <vector>

class CWnd;
class QAction;
class QMenu;
class QWidget;

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;

// The answer of the item operations for an item that is not there.
constexpr UINT MENU_ITEM_NOT_FOUND = 0xFFFFFFFF;

// A menu resource: the items of a menu bar, popups holding their own.
struct SMenuItemTemplate
{
    // MF_SEPARATOR, MF_POPUP, and the initial MF_GRAYED, MF_DISABLED, MF_CHECKED.
    UINT nFlags = 0;
    // The command id of a command item (0 for separators and popups).
    UINT nID = 0;
    std::string strText;
    std::vector<SMenuItemTemplate> vecItems;
};

// Registers (or replaces) the menu resource nID; CMenu::LoadMenu builds it.
void RegisterMenuTemplate(UINT nID, std::vector<SMenuItemTemplate> vecItems);
// Null when no menu resource has the id.
const std::vector<SMenuItemTemplate>* FindMenuTemplate(UINT nID);

class CMenu
{
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // An empty menu bar or popup; FALSE when the menu exists already.
    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // The menu resource nID (RegisterMenuTemplate); FALSE when there is none
    // or the menu exists already.
    BOOL LoadMenu(UINT nIDResource);
    // Removes every item; the menu can be created again.
    BOOL DestroyMenu();
    BOOL IsMenu() const { return m_bCreated; }

    // A command item (MF_STRING with an id) or a separator (MF_SEPARATOR),
    // with the state flags of nFlags, at the end.
    BOOL AppendMenu(UINT nFlags, UINT nIDNewItem = 0, const std::string& strNewItem = {});
    // A new popup at the end; the menu owns it.
    CMenu* AppendPopup(const std::string& strText, UINT nFlags = 0);

    UINT GetMenuItemCount() const;
    // The command id at nPos; 0 for a separator, MENU_ITEM_NOT_FOUND for a
    // popup or a position out of range.
    UINT GetMenuItemID(int nPos) const;
    // The popup at nPos; null for anything else.
    CMenu* GetSubMenu(int nPos) const;

    // MF_ENABLED, MF_GRAYED or MF_DISABLED, with MF_BYCOMMAND or
    // MF_BYPOSITION; answers the item's previous MF_GRAYED | MF_DISABLED
    // bits, or MENU_ITEM_NOT_FOUND.
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    // MF_CHECKED or MF_UNCHECKED; answers the previous one, or
    // MENU_ITEM_NOT_FOUND.
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    // Replaces an item's id, text and state flags (MF_STRING) or makes it a
    // separator (MF_SEPARATOR); a popup keeps its items and takes the text.
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT nIDNewItem = 0,
                    const std::string& strNewItem = {});
    // Changes only the text of a command item or popup.
    BOOL SetMenuItemText(UINT nItem, const std::string& strText, UINT nFlags = MF_BYCOMMAND);
    // The item's text and its length in bytes; 0 and empty when not found.
    int GetMenuString(UINT nIDItem, std::string& rString, UINT nFlags) const;
    // The state flags (MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR,
    // MF_POPUP with the popup's item count in bits 8..15), or
    // MENU_ITEM_NOT_FOUND.
    UINT GetMenuState(UINT nID, UINT nFlags) const;

    // The Qt side while the menu is shown: the action of an item (by
    // command id or position, as above) and the Qt menu of a popup.
    QAction* GetItemAction(UINT nItem, UINT nFlags = MF_BYCOMMAND) const;
    QMenu* GetQtMenu() const;

private:
    friend class CFrameWnd;
    struct SItem;
    struct SShown;

    // Shows the menu's items in pContainer (a QMenuBar, or this popup's
    // QMenu) for the window that receives its messages; null detaches.
    void Attach(QWidget* pContainer, CWnd* pOwner);
    void Detach();
    void AddItem(std::unique_ptr<SItem> pItem);
    void BuildItemAction(SItem& rkItem);
    void ApplyItemState(const SItem& rkItem) const;
    void OnItemTriggered(SItem* pItem);
    void OnPopupAboutToShow(CMenu* pPopup);
    // The menu holding the item and the item's position in it.
    bool FindItem(UINT nItem, UINT nFlags, const CMenu*& pHolder, size_t& nPos) const;
    SItem* FindItem(UINT nItem, UINT nFlags);
    const SItem* FindItem(UINT nItem, UINT nFlags) const;
    void BuildFromTemplate(const std::vector<SMenuItemTemplate>& vecItems);

    bool m_bCreated = false;
    bool m_bPopup = false;
    std::vector<std::unique_ptr<SItem>> m_vecItems;
    // Where the items show and who receives the messages, while shown.
    std::unique_ptr<SShown> m_pShown;
};
