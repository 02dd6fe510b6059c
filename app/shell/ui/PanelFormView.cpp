/*
 * Runs the window side that both operation panels share, from loading the pictures to painting,
 * scrolling and texts. The constructor registers the panel with the language table and the view,
 * so calls from either can come before Create has made a window. The controls are child windows
 * that the form scrolls, while OnPaint places the pictures by m_iScrollX and m_iScrollY; whatever
 * moves the form must therefore bring these two fields back in step with it. The derived panels
 * supply the pictures, the step layouts and the handling of clicks.
 */
#include "app/shell/ui/PanelFormView.h"

#include "app/enhance/MainFrameInterface.h"
#include "app/enhance/QRZVAppView.h"
#include "app/shell/ui/JapaneseControlFont.h"
#include "localization/Localization.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/SystemVersion.h"
#include "platform/ui/UiLog.h"

namespace
{
// What the user is told when the panel cannot be made; the log says which
// part is missing.
constexpr const char* PANEL_MISSING_KEY = "ID_MESSAGE_PANEL_MISSING";
constexpr const char* PANEL_MISSING_TEXT =
    "The enhancement panel cannot be shown because a part of the program is missing. "
    "Please install the program again.";
} // namespace

// lParam is dropped, as OnPanelMessage takes only the message and wParam.
LRESULT CPanelFormView::CFrameTarget::SendMessage(UINT message, WPARAM wParam, LPARAM)
{
    return m_rFrame.OnPanelMessage(message, wParam);
}

CPanelFormView::CPanelFormView(UINT templateId, const char* panelName,
                               std::span<const UINT> pictureIds, IMainFrame& frame,
                               CQRZVAppView& view, CKDLocalization& language)
    : CFormView(templateId), m_rFrame(frame), m_rView(view), m_rLanguage(language),
      m_uTemplateId(templateId), m_pcPanelName(panelName), m_kPictureIds(pictureIds),
      m_kFrameTarget(frame)
{
    m_kPanelBrush.CreateSolidBrush(PANEL_COLOR);
    // A null brush paints nothing, so a control that gets it from OnCtlColor leaves the picture
    // behind it standing.
    m_kHollowBrush.CreateStockObject(NULL_BRUSH);
    m_rLanguage.AddListener(this);
    m_rView.SetProgressTarget(this);
}

CPanelFormView::~CPanelFormView()
{
    m_rLanguage.RemoveListener(this);
    // Another panel may have made itself the target since; clearing only our own entry keeps its
    // progress calls working.
    if (m_rView.GetProgressTarget() == static_cast<IProgressTarget*>(this))
        m_rView.SetProgressTarget(nullptr);
    // The window goes before the fonts, the brushes and the scaler that its
    // controls still name.
    if (IsWindow())
        DestroyWindow();
    m_pToolTip.reset();
    // Taken off from the back, so that nested wait cursors end in the reverse of the order in
    // which they began.
    while (!m_kWaitCursors.empty())
        m_kWaitCursors.pop_back();
}

// ---------------------------------------------------------------------------
// Creation

bool CPanelFormView::LoadPictures()
{
    // All or nothing: the first picture that fails empties the map again, so a failed load leaves
    // no partial set and a later Create starts afresh.
    m_kPictures.clear();
    for (UINT id : m_kPictureIds)
    {
        auto bitmap = std::make_unique<CBitmap>();
        if (!bitmap->LoadBitmap(id))
        {
            UiLogError(std::string(m_pcPanelName) + ": picture " + std::to_string(id) +
                       " is missing");
            m_kPictures.clear();
            return false;
        }
        m_kPictures[id] = std::move(bitmap);
    }
    return true;
}

BOOL CPanelFormView::Create(CWnd* pParentWnd, const RECT& rect, UINT nID, DWORD dwStyle)
{
    // A panel that already has its window is refused quietly, with neither log entry nor message.
    if (IsWindow())
        return FALSE;
    // The pictures come first: when one is missing, the condition is settled before any window is
    // made.
    if (!LoadPictures() || !CFormView::Create(pParentWnd, rect, nID, dwStyle))
    {
        UiLogError(std::string(m_pcPanelName) + " was not created" +
                   (GetCreateError().empty() ? std::string() : ": " + GetCreateError()));
        MessageBox(pParentWnd, Text(PANEL_MISSING_KEY, PANEL_MISSING_TEXT),
                   Text("ID_TITTLE_NAME", "Plennix"), MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    // The handlers need the window, so they are installed only after it was created.
    InstallHandlers();
    return TRUE;
}

BOOL CPanelFormView::PreTranslateMessage(MSG* pMsg)
{
    // The tooltip sees each message before the form, which may consume it; it learns of mouse
    // moves over its tool through this relay.
    if (m_pToolTip)
        m_pToolTip->RelayEvent(pMsg);
    return CFormView::PreTranslateMessage(pMsg);
}

// ---------------------------------------------------------------------------
// Talking to the frame

LRESULT CPanelFormView::SendToFrame(UINT message, WPARAM wParam)
{
    return m_rFrame.OnPanelMessage(message, wParam);
}

CCompareButton::MainWindowQuery CPanelFormView::FrameAsMainWindow()
{
    // The query captures this panel and hands out one of its members, so it must not be called
    // once the panel is gone.
    return [this]() -> IMessageTarget* { return &m_kFrameTarget; };
}

void CPanelFormView::HidePanel()
{
    m_rFrame.ShowPanel(FALSE);
    // Set before LayoutForStep, so that the panel is laid out for step 1 and not for the step it
    // was left in.
    m_nStep = 1;
    LayoutForStep();
}

void CPanelFormView::ShowControlPointMessage()
{
    MessageBox(this,
               Text("ID_MESSAGE_CONTROLPOINT",
                    "The control points do not make a valid shape. Please place them again."),
               Text("ID_TITTLE_NAME", "Plennix"), MB_OK | MB_ICONEXCLAMATION);
}

void CPanelFormView::ShowControl(int id, bool show)
{
    ShowDlgItem(id, show ? SW_SHOW : SW_HIDE);
}

void CPanelFormView::EnableControl(int id, bool enable)
{
    EnableDlgItem(id, enable);
}

void CPanelFormView::EnableWindow(BOOL enable)
{
    CWnd::EnableWindow(enable);
}

// ---------------------------------------------------------------------------
// Layout

void CPanelFormView::ApplyStepLayout(const SPanelStepLayout& layout, int reset, int process,
                                     int cancel)
{
    // Hiding goes first, so an id that stands in both lists ends up shown.
    for (int id : layout.m_kHidden)
        ShowDlgItem(id, SW_HIDE);
    for (int id : layout.m_kShown)
        ShowDlgItem(id, SW_SHOW);
    // The places are the unscrolled panel's; the controls scroll with it.
    const POINT scroll = GetScrollPosition();
    auto sizeOf = [this](int id)
    {
        RECT rect = {0, 0, 0, 0};
        if (CWnd* control = GetDlgItem(id))
            control->GetWindowRect(&rect);
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
    };
    // Reset takes the size of process, while Cancel keeps its own. A place at y = 300 on a panel
    // scrolled down by 40 becomes y = 260 in the window.
    const SIZE processSize = sizeOf(process);
    if (CWnd* control = GetDlgItem(reset))
        control->MoveWindow(layout.m_ptReset.x - scroll.x, layout.m_ptReset.y - scroll.y,
                            processSize.cx, processSize.cy);
    const SIZE cancelSize = sizeOf(cancel);
    if (CWnd* control = GetDlgItem(cancel))
        control->MoveWindow(layout.m_ptCancel.x - scroll.x, layout.m_ptCancel.y - scroll.y,
                            cancelSize.cx, cancelSize.cy);
}

// ---------------------------------------------------------------------------
// Initial update

void CPanelFormView::MakeToolTip(CWnd* compare)
{
    // A fresh tooltip each time, so that the panel never holds two.
    m_pToolTip.reset();
    // Forgotten along with the old tooltip and set again only after AddTool, so OnChangeLanguage
    // updates a tip only where one was added.
    m_pToolTipTool = nullptr;
    m_pToolTip = std::make_unique<CToolTipCtrl>();
    if (!m_pToolTip->Create(this))
    {
        // The panel goes on without a tooltip; PreTranslateMessage and OnChangeLanguage both test
        // the pointer for null.
        m_pToolTip.reset();
        return;
    }
    if (compare)
    {
        m_pToolTip->AddTool(compare, Text("ID_TOOLTIP_COMPARE", ""));
        m_pToolTipTool = compare;
    }
    m_pToolTip->Activate(TRUE);
}

void CPanelFormView::ScaleToTemplate()
{
    // The scaler places the controls where the unscrolled template has them.
    ScrollToPosition(POINT{0, 0});
    // The pane's place is noted before the scaler resizes the window, and in the parent's client
    // coordinates, which MoveWindow expects for a child.
    RECT pane;
    GetWindowRect(&pane);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&pane);
    HINSTANCE module = AfxFindResourceHandle(m_uTemplateId, RT_DIALOG);
    m_kScaler.Apply(module, this, (int)m_uTemplateId, PANEL_DPI);
    // The scaler sizes a dialog to its template; a pane keeps the size the
    // splitter gave it and scrolls the template's.
    MoveWindow(pane.left, pane.top, pane.right - pane.left, pane.bottom - pane.top, TRUE);
    const SDialogTemplate* dialog = module ? FindDialogTemplate(module, m_uTemplateId) : nullptr;
    // Read after Apply, which works with the scaler's font. By the usual dialog rule (a quarter of
    // the base width, an eighth of the base height), base units of 6 by 16 make a template of 100
    // by 80 units 150 by 160 pixels. Without a template or base units the scroll sizes stay as
    // they were.
    const SIZE base = m_kScaler.GetBaseUnits();
    if (dialog && base.cx > 0 && base.cy > 0)
        SetScrollSizes(SIZE{DialogUnitsToPixelsX(dialog->cx, base.cx),
                            DialogUnitsToPixelsY(dialog->cy, base.cy)},
                       SIZE{0, 0}, SIZE{PANEL_SCROLL_LINE, PANEL_SCROLL_LINE});
    // New scroll sizes can move the form, so the position is read back and not assumed.
    const POINT scroll = GetScrollPosition();
    m_iScrollX = scroll.x;
    m_iScrollY = scroll.y;
}

void CPanelFormView::MakeFont(CFont& font, int points, int weight, const char* face)
{
    // Emptied first, so that the same member can be made again on a later update. Controls hold on
    // to the old font until SetFontOf gives them the new one, so that call must follow.
    font.DeleteObject();
    // Adding 36 before dividing by 72 rounds to the nearest pixel, and the negative sign asks for
    // character height instead of cell height. At 96 dots per inch, 10 points give -(960 + 36) /
    // 72 = -13 and 8 points give -(768 + 36) / 72 = -11.
    const int height = -(points * GetDisplayLogPixelsY() + 36) / 72;
    font.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

void CPanelFormView::SetFontOf(std::initializer_list<int> ids, CFont& font)
{
    for (int id : ids)
        if (CWnd* control = GetDlgItem(id))
            control->SetFont(&font, TRUE);
}

void CPanelFormView::SetPanelFonts(const char* headerFace, std::initializer_list<int> header,
                                   std::initializer_list<int> labels,
                                   std::initializer_list<int> japanese)
{
    const bool windows2000 = IsSystemVersion50();
    MakeFont(m_kHeaderFont, 10, FW_BOLD, headerFace);
    SetFontOf(header, m_kHeaderFont);
    if (windows2000)
        MakeFont(m_kLabelFont, 9, FW_BOLD, "MS UI Gothic");
    else
        MakeFont(m_kLabelFont, 8, FW_BOLD, "");
    SetFontOf(labels, m_kLabelFont);
    if (!IsJapanese())
        return;
    if (windows2000)
        MakeFont(m_kJapaneseFont, 10, FW_NORMAL, "MS UI Gothic");
    else
        MakeFont(m_kJapaneseFont, 9, FW_NORMAL, "Verdana");
    // Set last, so a control that is also listed under header or labels ends up with the Japanese
    // font.
    SetFontOf(japanese, m_kJapaneseFont);
}

bool CPanelFormView::IsJapanese() const
{
    return m_rLanguage.GetLanguage() == "JAPANESE";
}

std::string CPanelFormView::Text(const char* key, const char* fallback) const
{
    std::string text = m_rLanguage.GetString(key);
    // An empty entry counts as missing, so the fallback also covers a key whose text is blank.
    return text.empty() ? std::string(fallback) : text;
}

// ---------------------------------------------------------------------------
// Texts

void CPanelFormView::OnChangeLanguage()
{
    // A table that read nothing at start keeps the template's own texts.
    if (m_rLanguage.GetEntryCount() == 0 || !IsWindow())
        return;
    // Walks the template and not the child windows, because the text keys are kept in the
    // template's items.
    if (const SDialogTemplate* dialog = GetTemplate())
        for (UINT i = 0; i < dialog->nItems; ++i)
        {
            const SDialogItemTemplate& item = dialog->pItems[i];
            if (item.pszTextKey)
                SetDlgItemText((int)item.nId, m_rLanguage.GetString(item.pszTextKey));
        }
    // The tip is no template item, so the loop above does not reach it.
    if (m_pToolTip && m_pToolTipTool)
        m_pToolTip->UpdateTipText(m_rLanguage.GetString("ID_TOOLTIP_COMPARE"), m_pToolTipTool);
}

// ---------------------------------------------------------------------------
// Progress, for the view's pipelines

void CPanelFormView::SetProgressRange(int control, int lower, int upper)
{
    // A control that is missing or is no progress bar makes the cast null, and the call then does
    // nothing.
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(control)))
        bar->SetRange32(lower, upper);
}

void CPanelFormView::SetProgressPos(int control, int position)
{
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(control)))
        bar->SetPos(position);
}

void CPanelFormView::SetProgressText(int control, const std::string& text)
{
    SetDlgItemText(control, text);
}

void CPanelFormView::BeginWaitCursor()
{
    // Calls may nest: each Begin adds a cursor of its own, End takes off the newest, and an End
    // with none left is ignored.
    m_kWaitCursors.push_back(std::make_unique<CWaitCursor>());
}

void CPanelFormView::EndWaitCursor()
{
    if (!m_kWaitCursors.empty())
        m_kWaitCursors.pop_back();
}

// ---------------------------------------------------------------------------
// Painting and colours

void CPanelFormView::OnPaint()
{
    CPaintDC dc(this);
    CTextDC source;
    const POINT scroll = GetPanelScroll();
    // Painted in the order given, so a later picture covers an earlier one where they overlap.
    for (const SPanelPicture& picture : GetPictures())
    {
        auto found = m_kPictures.find(picture.m_uBitmap);
        if (found == m_kPictures.end())
            continue;
        CBitmap* bitmap = found->second.get();
        source.SelectObject(bitmap);
        // Each picture scrolls with the controls that sit on it.
        dc.BitBlt(picture.m_ptAt.x - scroll.x, picture.m_ptAt.y - scroll.y, bitmap->GetWidth(),
                  bitmap->GetHeight(), &source, 0, 0, SRCCOPY);
        // Released before the next picture and before the DC goes, since GDI allows a bitmap in
        // only one DC at a time. The cast selects the CBitmap overload.
        source.SelectObject(static_cast<CBitmap*>(nullptr));
    }
}

CBrush* CPanelFormView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_DLG)
        return &m_kPanelBrush;
    // Texts, boxes and buttons lie on the pictures: transparent, so that the
    // pictures show round them.
    if (pWnd != nullptr && pWnd->GetDlgCtrlID() == GetHeaderId())
    {
        // The header is tested before the general case below, which would leave its text colour
        // unset.
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(HEADER_TEXT_COLOR);
        return &m_kHollowBrush;
    }
    if (nCtlColor == CTLCOLOR_BTN || nCtlColor == CTLCOLOR_SCROLLBAR ||
        nCtlColor == CTLCOLOR_STATIC)
    {
        pDC->SetBkMode(TRANSPARENT);
        return &m_kHollowBrush;
    }
    // Other kinds, edit and list boxes among them, get no brush from the panel.
    return nullptr;
}

// ---------------------------------------------------------------------------
// Scrolling

void CPanelFormView::ScrollOwnBar(int bar, UINT code)
{
    const bool horizontal = bar == SB_HORZ;
    // Without the style the form has no bar in this direction, so there is nothing to scroll.
    if (!(GetStyle() & (horizontal ? WS_HSCROLL : WS_VSCROLL)))
        return;
    SCROLLINFO info;
    // The thumb's place is asked from the bar, because the scroll message itself carries only 16
    // bits of it.
    GetScrollInfo(bar, &info, SIF_TRACKPOS);
    const POINT now = GetScrollPosition();
    const int current = horizontal ? now.x : now.y;
    const int page = horizontal ? GetPageSize().cx : GetPageSize().cy;
    // Kept within the bar's range, so that the pictures never part from
    // the controls, which the form moves by the same amount.
    const int position =
        PanelScrollPosition(code, current, info.nTrackPos, page, GetScrollLimit(bar));
    // Set before the form scrolls, so that a paint during the move already places the pictures by
    // the new position.
    if (horizontal)
        m_iScrollX = position;
    else
        m_iScrollY = position;
    Invalidate();
    ScrollToPosition(horizontal ? POINT{position, now.y} : POINT{now.x, position});
    // The form has the last word: if it stopped elsewhere, the pictures follow the place it really
    // reached.
    const POINT after = GetScrollPosition();
    m_iScrollX = after.x;
    m_iScrollY = after.y;
}

void CPanelFormView::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    // A null pScrollBar means the form's own bar. Sliders report through the same message and are
    // passed on to the form.
    if (pScrollBar == nullptr)
        ScrollOwnBar(SB_HORZ, nSBCode);
    else if (dynamic_cast<CSliderCtrl*>(pScrollBar) != nullptr)
        CFormView::OnHScroll(nSBCode, nPos, pScrollBar);
    // Other controls' scroll messages are dropped.
}

void CPanelFormView::OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    // Vertical messages from controls, sliders included, are dropped; only the form's own bar
    // counts.
    if (pScrollBar == nullptr)
        ScrollOwnBar(SB_VERT, nSBCode);
}

void CPanelFormView::OnSize(UINT nType, int cx, int cy)
{
    // The form goes first, as a new size can change the scroll range and with it the position: a
    // panel scrolled down by 50 may be back at 0 once the pane is tall enough.
    CFormView::OnSize(nType, cx, cy);
    const POINT scroll = GetScrollPosition();
    m_iScrollX = scroll.x;
    m_iScrollY = scroll.y;
    Invalidate();
}

// ---------------------------------------------------------------------------
// Clicks on the pictures

void CPanelFormView::OnLButtonDown(UINT nFlags, POINT point)
{
    // The point is in window coordinates, not yet corrected for scrolling: y = 100 on a panel
    // scrolled down by 40 is y = 140 on the unscrolled one.
    OnPictureClick(point, false);
    CFormView::OnLButtonDown(nFlags, point);
}

void CPanelFormView::OnLButtonDblClk(UINT nFlags, POINT point)
{
    // The second press of a quick pair arrives as a double click in place of a button down, so
    // without this call the pictures would miss it.
    OnPictureClick(point, true);
    CFormView::OnLButtonDblClk(nFlags, point);
}
