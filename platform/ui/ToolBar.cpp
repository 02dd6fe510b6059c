/*
 * Shows a toolbar through a QToolBar docked in a frame: the vector of buttons holds the state, and
 * one QAction per button displays it. SetButtons fills the vector and Rebuild makes the actions,
 * then ApplyIcons and ApplyTexts dress them and the frame is told the height. A press goes to the
 * parent as WM_COMMAND; the enabling pass, run after a press and by a timer, asks the frame for
 * each button's state. Buttons may be loaded before the widget exists, since the widget steps
 * return early and CreateEx rebuilds.
 */
#include "platform/ui/ToolBar.h"

#include "platform/ui/CmdUI.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/SystemMetrics.h"

#include <QAction>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <map>

namespace
{
constexpr const char* TOOLBAR_CLASS = "ToolbarWindow32";
// How often the buttons ask the frame for their states unprompted.
constexpr int IDLE_UPDATE_MS = 100;

// A function-local static is made on first use, so templates can be registered during static
// initialisation in whatever order the files run.
std::map<UINT, SToolBarTemplate>& ToolBarTemplates()
{
    static std::map<UINT, SToolBarTemplate> s_mapTemplates;
    return s_mapTemplates;
}

QPixmap PixmapOf(const CImageList& rkList, int nImage)
{
    const BYTE* pBits = rkList.GetImageBits(nImage);
    // A null pixmap tells ApplyIcons that the list has no such picture.
    if (pBits == nullptr)
        return QPixmap();
    const SIZE size = rkList.GetImageSize();
    // The list's rows are B, G, R, A bytes: Qt's ARGB32 on a little-endian
    // machine.
    const QImage kImage(pBits, size.cx, size.cy, size.cx * 4, QImage::Format_ARGB32);
    // The QImage only borrows the list's bytes; the copy lets the pixmap outlive a list that is
    // later replaced or emptied.
    return QPixmap::fromImage(kImage.copy());
}
} // namespace

void RegisterToolBarTemplate(const SToolBarTemplate& rkToolBar)
{
    // Registering an id again replaces its template in place. Map entries do not move, so pointers
    // from FindToolBarTemplate stay valid and then show the new content.
    ToolBarTemplates()[rkToolBar.nId] = rkToolBar;
}

const SToolBarTemplate* FindToolBarTemplate(UINT nId)
{
    const auto itFound = ToolBarTemplates().find(nId);
    return itFound == ToolBarTemplates().end() ? nullptr : &itFound->second;
}

// The enabling pass's answer for one button, put on the button at once.
class CToolBar::CButtonCmdUI : public CCmdUI
{
public:
    // The index must be valid, as it is used unchecked here and in the answers. The button is
    // looked up by index on each answer instead of being held by reference.
    CButtonCmdUI(CToolBar& kBar, int nIndex) : m_kBar(kBar), m_nButton(nIndex)
    {
        m_nID = kBar.m_vecButtons[(size_t)nIndex].nID;
    }

    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        SButton& rkButton = m_kBar.m_vecButtons[(size_t)m_nButton];
        rkButton.bEnabled = bOn != FALSE;
        if (rkButton.pAction != nullptr)
            rkButton.pAction->setEnabled(rkButton.bEnabled);
    }

    void SetCheck(int nCheck) override
    {
        CCmdUI::SetCheck(nCheck);
        SButton& rkButton = m_kBar.m_vecButtons[(size_t)m_nButton];
        // Any nonzero value counts as checked. The state is kept even while the action is not
        // checkable, so SetButtonStyle can show it if the button becomes a check box later.
        rkButton.bChecked = nCheck != 0;
        if (rkButton.pAction != nullptr && rkButton.pAction->isCheckable())
            rkButton.pAction->setChecked(rkButton.bChecked);
    }

private:
    CToolBar& m_kBar;
    int m_nButton;
};

CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

QToolBar* CToolBar::Bar() const
{
    // Null until the control exists; the other methods take that as having nothing to display yet.
    return qobject_cast<QToolBar*>(GetControlWidget());
}

BOOL CToolBar::CreateEx(CFrameWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle,
                        const RECT& rcBorders, UINT nID)
{
    if (pParentWnd == nullptr || !pParentWnd->IsWindow())
        return FALSE;
    // Stored before the control is made, because Rebuild reads the control style through
    // ApplyTexts.
    m_dwCtrlStyle = dwCtrlStyle;
    m_dwBarStyle = dwStyle;
    m_rcBorders = rcBorders;
    RECT rcClient;
    pParentWnd->GetClientRect(&rcClient);
    // The height of 1 is provisional; the real one comes from the size hint and is passed to
    // AddControlBar below.
    const RECT rc = {0, 0, rcClient.right, 1};
    if (!CreateControl(TOOLBAR_CLASS, std::string(), dwStyle | WS_CHILD, rc, pParentWnd, nID,
                       [](QWidget* pClient) -> QWidget*
                       {
                           auto* pBar = new QToolBar(pClient);
                           pBar->setMovable(false);
                           pBar->setFloatable(false);
                           pBar->setContextMenuPolicy(Qt::PreventContextMenu);
                           // The bar paints its own face: the frame's client
                           // area under it is not painted.
                           pBar->setAutoFillBackground(true);
                           return pBar;
                       }))
        return FALSE;
    QToolBar* pBar = Bar();
    // The borders are the bar's padding; the bottom border is one line in
    // the shadow colour under the buttons.
    const bool bBottomLine = (dwStyle & CBRS_BORDER_BOTTOM) != 0;
    // The face and text colours are the system's button colours, not those
    // of the window the bar lies in.
    const auto Hex = [](COLORREF cr)
    { return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)).name(); };
    // Each arg() call fills the lowest numbered marker left, so the calls must follow the order of
    // the markers. The border rule has its own %1 filled before it goes in as %2. Top and bottom
    // get one pixel more than the borders ask: a top border of 2 gives a padding of 3px.
    pBar->setStyleSheet(QString("QToolBar { background-color: %1; border: none; %2 spacing: 1px; "
                                "padding-left: %3px; padding-top: %4px; padding-right: %5px; "
                                "padding-bottom: %6px; } "
                                "QToolButton { color: %7; } QToolButton:disabled { color: %8; }")
                            .arg(Hex(GetSysColor(COLOR_BTNFACE)))
                            .arg(bBottomLine ? QString("border-bottom: 1px solid %1;")
                                                   .arg(Hex(GetSysColor(COLOR_BTNSHADOW)))
                                             : QString())
                            .arg(rcBorders.left)
                            .arg(rcBorders.top + 1)
                            .arg(rcBorders.right)
                            .arg(rcBorders.bottom + 1)
                            .arg(Hex(GetSysColor(COLOR_BTNTEXT)))
                            .arg(Hex(GetSysColor(COLOR_GRAYTEXT))));
    // Buttons loaded before creation get their actions here. This must come before AddControlBar,
    // whose height is taken from the bar with its buttons in place.
    Rebuild();
    // The enabling pass also runs on its own a few times a second, in place
    // of the framework's idle update: whatever changed a command's state
    // shows on the bar within a moment, also under a modal loop.
    auto* pTimer = new QTimer(pBar);
    // The timer is a child of the bar and the bar is the connection's context, so the ticks end
    // when the Qt widget goes.
    QObject::connect(pTimer, &QTimer::timeout, pBar, Guard([this]() { OnIdle(); }));
    pTimer->start(IDLE_UPDATE_MS);
    const DWORD dwAlign = (dwStyle & CBRS_ALIGN_BOTTOM) ? CBRS_ALIGN_BOTTOM : CBRS_ALIGN_TOP;
    // A bar the frame will not dock is destroyed again, so a FALSE answer leaves no window behind.
    if (!pParentWnd->AddControlBar(this, dwAlign, (int)CalcFixedLayout().cy))
    {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource)
{
    const SToolBarTemplate* pTemplate = FindToolBarTemplate(nIDResource);
    if (pTemplate == nullptr)
        return FALSE;
    m_nIDResource = nIDResource;
    // Set before SetButtons, since the rebuild there takes the icon size from it.
    m_sizeImage = pTemplate->sizeImage;
    CBitmap kBitmap;
    // The old pictures go even when the new resource has no bitmap; otherwise the new buttons
    // would show the previous bar's pictures.
    m_kImages.DeleteImageList();
    // A resource without a bitmap of its own gets its pictures later.
    if (AfxFindResourceHandle(nIDResource, RT_BITMAP) != nullptr &&
        kBitmap.LoadBitmap(nIDResource) &&
        m_kImages.Create(m_sizeImage.cx, m_sizeImage.cy, ILC_COLOR24, 0, 0))
        m_kImages.Add(&kBitmap, CLR_NONE);
    return SetButtons(pTemplate->vecIds.data(), (int)pTemplate->vecIds.size());
}

BOOL CToolBar::SetButtons(const UINT* pIDArray, int nIDCount)
{
    // A null array is accepted with a count of 0, which empties the bar.
    if (nIDCount < 0 || (pIDArray == nullptr && nIDCount > 0))
        return FALSE;
    // Texts, tips, styles and states go with the old buttons, so callers must set them again after
    // this.
    m_vecButtons.clear();
    // Pictures are numbered over the real buttons only: ids 10, 0, 11 give picture 0, a separator
    // and picture 1.
    int iImage = 0;
    for (int i = 0; i < nIDCount; ++i)
    {
        SButton kButton;
        kButton.nID = pIDArray[i];
        if (kButton.nID == 0)
            kButton.nStyle = TBBS_SEPARATOR;
        else
            kButton.iImage = iImage++;
        m_vecButtons.push_back(kButton);
    }
    Rebuild();
    return TRUE;
}

void CToolBar::Rebuild()
{
    QToolBar* pBar = Bar();
    if (pBar == nullptr)
        return;
    // The actions of the former buttons leave the bar here, and the loop gives every button in the
    // vector a new pAction.
    pBar->clear();
    for (size_t i = 0; i < m_vecButtons.size(); ++i)
    {
        SButton& rkButton = m_vecButtons[i];
        if (rkButton.nStyle & TBBS_SEPARATOR)
        {
            rkButton.pAction = pBar->addSeparator();
            continue;
        }
        QAction* pAction = pBar->addAction(QString());
        rkButton.pAction = pAction;
        pAction->setCheckable((rkButton.nStyle & TBBS_CHECKBOX) != 0);
        pAction->setChecked(rkButton.bChecked);
        pAction->setEnabled(rkButton.bEnabled);
        pAction->setToolTip(ToQString(rkButton.strTip));
        // The lambda keeps the index and not a reference, because the vector can be refilled while
        // the connection exists; OnButtonPressed checks the range again.
        const int nIndex = (int)i;
        QObject::connect(pAction, &QAction::triggered, pBar,
                         Guard([this, nIndex]() { OnButtonPressed(nIndex); }));
    }
    // Icons come before texts because ApplyTexts ends by passing the bar's height to the frame,
    // and the icon size is part of that height.
    ApplyIcons();
    ApplyTexts();
}

void CToolBar::ApplyIcons()
{
    QToolBar* pBar = Bar();
    if (pBar == nullptr)
        return;
    pBar->setIconSize(QSize(m_sizeImage.cx, m_sizeImage.cy));
    for (SButton& rkButton : m_vecButtons)
    {
        if (rkButton.pAction == nullptr || (rkButton.nStyle & TBBS_SEPARATOR))
            continue;
        QIcon kIcon;
        // A missing normal picture leaves the icon without one. When only the disabled picture is
        // missing, Qt derives a greyed one from the normal picture.
        const QPixmap kNormal = PixmapOf(m_kImages, rkButton.iImage);
        if (!kNormal.isNull())
            kIcon.addPixmap(kNormal, QIcon::Normal);
        const QPixmap kDisabled = PixmapOf(m_kDisabledImages, rkButton.iImage);
        if (!kDisabled.isNull())
            kIcon.addPixmap(kDisabled, QIcon::Disabled);
        // Set even when the icon is empty, so that a picture from an earlier list disappears.
        rkButton.pAction->setIcon(kIcon);
    }
}

void CToolBar::ApplyTexts()
{
    QToolBar* pBar = Bar();
    if (pBar == nullptr)
        return;
    for (size_t i = 0; i < m_vecButtons.size(); ++i)
    {
        SButton& rkButton = m_vecButtons[i];
        if (rkButton.pAction == nullptr || (rkButton.nStyle & TBBS_SEPARATOR))
            continue;
        // The text is always put on the action; only the button style decides whether it is seen.
        // TBSTYLE_LIST places it beside the icon, otherwise it goes under it.
        const bool bShown = IsButtonTextShown((int)i);
        rkButton.pAction->setText(ToQString(StripMnemonics(rkButton.strText)));
        // Qt shows an action's text as its tip when it has none of its own.
        rkButton.pAction->setToolTip(ToQString(rkButton.strTip));
        if (auto* pButton = qobject_cast<QToolButton*>(pBar->widgetForAction(rkButton.pAction)))
            pButton->setToolButtonStyle(!bShown ? Qt::ToolButtonIconOnly
                                        : (m_dwCtrlStyle & TBSTYLE_LIST)
                                            ? Qt::ToolButtonTextBesideIcon
                                            : Qt::ToolButtonTextUnderIcon);
    }
    // Showing or hiding texts can change the bar's height, so the frame is told each time.
    SizeToButtons();
}

UINT CToolBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_vecButtons[(size_t)nIndex].nID : 0;
}

int CToolBar::CommandToIndex(UINT nID) const
{
    // Id 0 marks separators and is never found; among buttons that share an id the first one wins.
    for (int i = 0; i < GetCount(); ++i)
        if (m_vecButtons[(size_t)i].nID == nID && nID != 0)
            return i;
    return -1;
}

void CToolBar::GetItemRect(int nIndex, RECT* pRect) const
{
    if (pRect == nullptr)
        return;
    *pRect = RECT{0, 0, 0, 0};
    QToolBar* pBar = Bar();
    if (pBar == nullptr || nIndex < 0 || nIndex >= GetCount())
        return;
    QAction* pAction = m_vecButtons[(size_t)nIndex].pAction;
    const QWidget* pWidget = pAction != nullptr ? pBar->widgetForAction(pAction) : nullptr;
    if (pWidget == nullptr)
        return;
    // A button's geometry is relative to the bar, so adding the bar's position gives coordinates
    // in the bar's parent widget. The right and bottom edges are exclusive: left 4 and width 24
    // give right 28, where QRect::right() would say 27.
    const QRect rc = pWidget->geometry().translated(pBar->pos());
    *pRect = RECT{rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_vecButtons[(size_t)nIndex].nStyle : 0;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    SButton& rkButton = m_vecButtons[(size_t)nIndex];
    // A separator stays one and a button stays a button.
    nStyle = (nStyle & ~TBBS_SEPARATOR) | (rkButton.nStyle & TBBS_SEPARATOR);
    // Only the style changes here; bChecked is kept and put back on the action below.
    rkButton.nStyle = nStyle;
    if (rkButton.pAction != nullptr && !(nStyle & TBBS_SEPARATOR))
    {
        rkButton.pAction->setCheckable((nStyle & TBBS_CHECKBOX) != 0);
        rkButton.pAction->setChecked(rkButton.bChecked);
    }
    ApplyTexts();
}

BOOL CToolBar::SetButtonText(int nIndex, const std::string& strText)
{
    // Separators take no text, so they answer FALSE like an index out of range.
    if (nIndex < 0 || nIndex >= GetCount() ||
        (m_vecButtons[(size_t)nIndex].nStyle & TBBS_SEPARATOR))
        return FALSE;
    m_vecButtons[(size_t)nIndex].strText = strText;
    ApplyTexts();
    return TRUE;
}

std::string CToolBar::GetButtonText(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_vecButtons[(size_t)nIndex].strText
                                              : std::string();
}

void CToolBar::ModifyToolBarStyle(DWORD dwRemove, DWORD dwAdd)
{
    // Removal comes first, so a bit named in both arguments ends up set.
    m_dwCtrlStyle = (m_dwCtrlStyle & ~dwRemove) | dwAdd;
    ApplyTexts();
}

void CToolBar::SetExtendedStyle(DWORD dwExStyle)
{
    m_dwExStyle = dwExStyle;
    ApplyTexts();
}

void CToolBar::SetMaxTextRows(int nRows)
{
    // A negative count is taken as 0, which hides the text of every button.
    m_nMaxTextRows = nRows < 0 ? 0 : nRows;
    ApplyTexts();
}

bool CToolBar::IsButtonTextShown(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount() || m_nMaxTextRows == 0)
        return false;
    const SButton& rkButton = m_vecButtons[(size_t)nIndex];
    if (rkButton.strText.empty() || (rkButton.nStyle & TBBS_SEPARATOR))
        return false;
    // Without TBSTYLE_EX_MIXEDBUTTONS every button that has a text shows it; with it, only those
    // that also carry TBBS_SHOWTEXT do.
    return !(m_dwExStyle & TBSTYLE_EX_MIXEDBUTTONS) || (rkButton.nStyle & TBBS_SHOWTEXT);
}

void CToolBar::SetImageList(const CImageList* pImageList)
{
    // Null leaves an empty list and so removes the pictures. The icon size does not follow the
    // list; SetBitmapSize sets it.
    m_kImages = pImageList != nullptr ? *pImageList : CImageList();
    ApplyIcons();
}

void CToolBar::SetDisabledImageList(const CImageList* pImageList)
{
    m_kDisabledImages = pImageList != nullptr ? *pImageList : CImageList();
    ApplyIcons();
}

void CToolBar::SetBitmapSize(SIZE sizeImage)
{
    // A size that is not positive both ways is ignored, and the old one stays in force.
    if (sizeImage.cx <= 0 || sizeImage.cy <= 0)
        return;
    m_sizeImage = sizeImage;
    ApplyIcons();
    // Needed here because ApplyIcons, unlike ApplyTexts, does not pass the new height to the
    // frame.
    SizeToButtons();
}

void CToolBar::SetToolTipText(UINT nID, const std::string& strText)
{
    // Every button with the id gets the tip, while GetToolTipText reads it from the first one.
    for (SButton& rkButton : m_vecButtons)
        if (rkButton.nID == nID && nID != 0)
        {
            rkButton.strTip = strText;
            if (rkButton.pAction != nullptr)
                rkButton.pAction->setToolTip(ToQString(strText));
        }
}

std::string CToolBar::GetToolTipText(UINT nID) const
{
    const int nIndex = CommandToIndex(nID);
    return nIndex < 0 ? std::string() : m_vecButtons[(size_t)nIndex].strTip;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL)
{
    // A pass that the frame's answers start again (a check that runs a
    // command) does not run inside itself.
    if (pTarget == nullptr || m_bUpdating)
        return;
    m_bUpdating = true;
    const auto fnAlive = AliveCheck();
    for (int i = 0; i < GetCount() && fnAlive(); ++i)
    {
        if (m_vecButtons[(size_t)i].nStyle & TBBS_SEPARATOR)
            continue;
        CButtonCmdUI kState(*this, i);
        // The frame's answers come back during this call through Enable and SetCheck, which change
        // the button at once.
        pTarget->UpdateCmdUI(&kState);
    }
    // The frame's handlers can destroy the bar, and then there is no flag left to reset.
    if (fnAlive())
        m_bUpdating = false;
}

bool CToolBar::IsButtonEnabled(int nIndex) const
{
    // A separator answers false whatever its stored state says.
    return nIndex >= 0 && nIndex < GetCount() && m_vecButtons[(size_t)nIndex].bEnabled &&
           !(m_vecButtons[(size_t)nIndex].nStyle & TBBS_SEPARATOR);
}

bool CToolBar::IsButtonChecked(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() && m_vecButtons[(size_t)nIndex].bChecked;
}

SIZE CToolBar::CalcFixedLayout() const
{
    QToolBar* pBar = Bar();
    if (pBar == nullptr)
        return SIZE{0, 0};
    // The size hint covers the style sheet's padding and bottom line as well as the buttons.
    const QSize size = pBar->sizeHint();
    return SIZE{size.width(), size.height()};
}

void CToolBar::SizeToButtons()
{
    // Without a frame as parent there is nobody to lay the bar out, so nothing happens.
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(GetParent()))
        pFrame->SetControlBarHeight(this, (int)CalcFixedLayout().cy);
}

QWidget* CToolBar::GetButtonWidget(int nIndex) const
{
    QToolBar* pBar = Bar();
    if (pBar == nullptr || nIndex < 0 || nIndex >= GetCount() ||
        (m_vecButtons[(size_t)nIndex].nStyle & TBBS_SEPARATOR))
        return nullptr;
    return pBar->widgetForAction(m_vecButtons[(size_t)nIndex].pAction);
}

void CToolBar::OnButtonPressed(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    // Clicking an unchecked check button makes Qt show it checked; the stored state is put back
    // first, and the pass after the command shows what the frame answers. setChecked does not emit
    // triggered, so this causes no second press.
    SButton& rkButton = m_vecButtons[(size_t)nIndex];
    // Qt flipped a check button; its state is the frame's to say.
    if (rkButton.pAction != nullptr && rkButton.pAction->isCheckable())
        rkButton.pAction->setChecked(rkButton.bChecked);
    // Copied before the message goes out, because the handler may refill the buttons or destroy
    // the bar, and rkButton would then refer to nothing.
    const UINT nID = rkButton.nID;
    const auto fnAlive = AliveCheck();
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), reinterpret_cast<LPARAM>(this));
    // Runs the pass at once instead of waiting up to 100 ms for the next tick. The parent is
    // fetched again, since the command may have changed it.
    if (fnAlive())
        OnUpdateCmdUI(dynamic_cast<CFrameWnd*>(GetParent()));
}

void CToolBar::OnIdle()
{
    // A hidden bar does not trouble the frame; once visible, it catches up on the next tick.
    if (IsWindowVisible())
        OnUpdateCmdUI(dynamic_cast<CFrameWnd*>(GetParent()));
}
