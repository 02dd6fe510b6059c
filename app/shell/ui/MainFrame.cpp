// The main frame's window: creation of its parts, layout, the calls its
// logic makes on it, placement and closing. Commands, menus and the
// hand-over are in MainFrameCommands.cpp.

#include "app/shell/ui/MainFrame.h"

#include "app/enhance/QRZVAppView.h"
#include "app/res/ResourceIds.h"
#include "app/shell/QRZVAppDoc.h"
#include "app/shell/StatusTexts.h"
#include "app/shell/ui/DisplayTarget.h"
#include "app/shell/ui/DisplayWnd.h"
#include "app/shell/ui/OperationPanels.h"
#include "app/shell/ui/TwainWindow.h"
#include "app/shell/ui/UpdateCheckUi.h"
#include "app/shell/ui/ViewWnd.h"
#include "engine/core/Image.h"
#include "localization/Localization.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DropFiles.h"
#include "platform/ui/Icon.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/UiApplication.h"
#include "platform/ui/WndClass.h"
#include "platform/win/SettingsStore.h"

#include <algorithm>

namespace
{
// A close held while a pipeline ran is sent from this timer, once the
// handlers on the stack have returned.
constexpr UINT_PTR CLOSE_TIMER = 0x51C1;
constexpr UINT CLOSE_TIMER_MS = 10;
// The toolbar: 24 by 24 pictures, 2 pixels of border on its left.
constexpr int TOOLBAR_ICON_SIZE = 24;
constexpr int TOOLBAR_LEFT_BORDER = 2;
// The size the window first opens at, before a stored placement applies.
constexpr int START_WIDTH = 1024;
constexpr int START_HEIGHT = 768;
} // namespace

bool RegisterMainFrameClass(bool whiteboardMode)
{
    const char* name = whiteboardMode ? CMainFrame::BOARD_CLASS : CMainFrame::BOOK_CLASS;
    WNDCLASSINFO info;
    if (FindWndClass(name, info))
        return true;
    // The mode's icon from the program's resources; without it the window
    // has none, and the program still starts.
    const HICON icon =
        LoadIcon(AfxGetInstanceHandle(), whiteboardMode ? IDI_BOARD_ICON : IDI_BOOK_ICON);
    return RegisterWndClass(name, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                            LoadStandardCursor(IDC_ARROW), nullptr, icon) != FALSE;
}

OperationPanelFactory ProgramPanelFactory()
{
    return [](bool whiteboardMode, IMainFrame& frame, CQRZVAppView& view, CKDLocalization* table)
    {
        SOperationPanel made;
        if (!table)
            return made;
        IOperationPanel* panel = nullptr;
        std::unique_ptr<CFormView> form =
            CreateOperationPanel(whiteboardMode, frame, view, *table, &panel);
        CFormView* window = form.get();
        made.m_kCreate = [window](CWnd* parent, const RECT& rect, UINT id)
        { return window->Create(parent, rect, id); };
        made.m_pPanel = panel;
        made.m_pWindow = std::move(form);
        return made;
    };
}

// ---------------------------------------------------------------------------
// Creation

CMainFrame::CMainFrame(bool whiteboardMode, SMainFrameContext context)
    : CMainFrameCore(whiteboardMode), m_kContext(std::move(context))
{
    if (m_kContext.m_pTable)
    {
        m_kContext.m_pTable->AddListener(this);
        m_bListening = true;
    }
}

CMainFrame::~CMainFrame()
{
    if (m_bListening)
        m_kContext.m_pTable->RemoveListener(this);
    if (IsWindow())
        CFrameWnd::DestroyWindow();
    ReleaseWindows();
    PrinterSetupRelease(m_kPrinterSetup);
}

void CMainFrame::ReleaseWindows()
{
    // The scanner's manager closes before the window's side it wakes goes.
    DetachScanner();
    m_pTwainWindow.reset();
    m_pUpdateCheck.reset();
    Attach(SHosts());
    // The panel before the view it reports progress to, then the view,
    // which hands its tools back to the display window.
    m_kPanel = SOperationPanel();
    m_pView.reset();
    m_pDisplayTarget.reset();
    m_pDisplay.reset();
    m_pViewWnd.reset();
}

BOOL CMainFrame::LoadFrame(const std::string& title)
{
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int width = std::max(MIN_TRACK_WIDTH, START_WIDTH);
    const int height = std::max(MIN_TRACK_HEIGHT, START_HEIGHT);
    const int left = std::max(0, (screenWidth - width) / 2);
    const int top = std::max(0, (screenHeight - height) / 2);
    const bool board = IsWhiteboardMode();
    if (!Create(board ? BOARD_CLASS : BOOK_CLASS, title, WS_OVERLAPPEDWINDOW,
                RECT{left, top, left + width, top + height}, nullptr,
                board ? IDR_MENU_BOARD : IDR_MENU_BOOK))
        return FALSE;
    if (!LoadAccelTable(IDR_ACCELERATORS))
    {
        CFrameWnd::DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

BOOL CMainFrame::OnCreateClient(CREATESTRUCT* pCreate)
{
    const int width = pCreate ? pCreate->cx : START_WIDTH;
    const int height = pCreate ? pCreate->cy : START_HEIGHT;
    const bool board = IsWhiteboardMode();
    if (!m_kContext.m_kPanelFactory ||
        !m_kSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
        return FALSE;

    // The view's window, and the display window over all of it.
    m_pViewWnd = std::make_unique<CViewWnd>();
    if (!m_pViewWnd->Create(&m_kSplitter, RECT{0, 0, width, height},
                            (UINT)m_kSplitter.IdFromRowCol(0, 0)))
        return FALSE;
    RECT client;
    m_pViewWnd->GetClientRect(&client);
    const COLORREF background = DISPLAY_BACKGROUND;
    m_pDisplay =
        std::make_unique<CDisplayWnd>(m_pViewWnd.get(), client, &background, DISPLAY_UNDO_LIMIT);
    if (!m_pDisplay->IsWindow())
        return FALSE;
    // Files dropped on the picture are the view's.
    m_pDisplay->DragAcceptFiles(TRUE);
    CViewWnd* viewWnd = m_pViewWnd.get();
    m_pDisplay->SetMessageHandler(WM_DROPFILES, [viewWnd](WPARAM wParam, LPARAM lParam)
                                  { return viewWnd->SendMessage(WM_DROPFILES, wParam, lParam); });
    m_pDisplayTarget = std::make_unique<CDisplayTarget>(*m_pDisplay);

    CQRZVAppView::SHosts viewHosts;
    viewHosts.m_pFrame = this;
    viewHosts.m_pDisplay = m_pDisplayTarget.get();
    viewHosts.m_pMessages = m_kContext.m_pMessages;
    viewHosts.m_pPump = m_kContext.m_pPump;
    viewHosts.m_pPrintArea = &m_kPrintArea;
    viewHosts.m_pDocument = m_kContext.m_pDocument;
    viewHosts.m_pLocalization = m_kContext.m_pTable;
    m_pView = std::make_unique<CQRZVAppView>(board, viewHosts);
    m_pViewWnd->SetView(m_pView.get());

    // The mode's panel in the right column.
    m_kPanel = m_kContext.m_kPanelFactory(board, *this, *m_pView, m_kContext.m_pTable);
    if (!m_kPanel.m_pWindow || !m_kPanel.m_pPanel || !m_kPanel.m_kCreate ||
        !m_kPanel.m_kCreate(&m_kSplitter, RECT{0, 0, PANEL_WIDTH, height},
                            (UINT)m_kSplitter.IdFromRowCol(0, 1)))
        return FALSE;
    m_kPanel.m_pWindow->SendMessage(WM_INITIALUPDATE);

    SHosts hosts;
    hosts.m_pWindow = this;
    hosts.m_pPanel = m_kPanel.m_pPanel;
    hosts.m_pDisplay = m_pDisplayTarget.get();
    hosts.m_pPrintArea = &m_kPrintArea;
    hosts.m_pMessages = m_kContext.m_pMessages;
    hosts.m_pApp = m_kContext.m_pApp;
    hosts.m_pDocument = m_kContext.m_pDocument;
    hosts.m_pView = m_pView.get();
    Attach(hosts);
    OnSplitterCreated();
    return TRUE;
}

bool CMainFrame::CreateToolBar()
{
    const bool board = IsWhiteboardMode();
    // The toolbar resources: the buttons of each mode and the size of the
    // pictures in their own strips.
    for (bool mode : {false, true})
    {
        SToolBarTemplate toolBar;
        toolBar.nId = mode ? IDR_TOOLBAR_BOARD : IDR_TOOLBAR_BOOK;
        toolBar.vecIds = ToolBarButtonIds(mode);
        RegisterToolBarTemplate(toolBar);
    }
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                               WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM |
                                   CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC,
                               RECT{TOOLBAR_LEFT_BORDER, 0, 0, 0}, AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(board ? IDR_TOOLBAR_BOARD : IDR_TOOLBAR_BOOK))
        return false;
    // What the buttons show: the mode's 24 by 24 strips, normal and disabled.
    CBitmap normalStrip, disabledStrip;
    CImageList normal, disabled;
    if (normalStrip.LoadBitmap(board ? IDB_TOOLBAR_BOARD_24 : IDB_TOOLBAR_BOOK_24) &&
        normal.Create(TOOLBAR_ICON_SIZE, TOOLBAR_ICON_SIZE, ILC_COLOR24 | ILC_MASK, 0, 0))
        normal.Add(&normalStrip, TOOLBAR_MASK_COLOR);
    if (disabledStrip.LoadBitmap(board ? IDB_TOOLBAR_BOARD_24_DISABLED
                                       : IDB_TOOLBAR_BOOK_24_DISABLED) &&
        disabled.Create(TOOLBAR_ICON_SIZE, TOOLBAR_ICON_SIZE, ILC_COLOR24 | ILC_MASK, 0, 0))
        disabled.Add(&disabledStrip, TOOLBAR_MASK_COLOR);
    m_wndToolBar.SetImageList(&normal);
    m_wndToolBar.SetDisabledImageList(&disabled);
    m_wndToolBar.SetButtonInfo();
    m_wndToolBar.SetTextOptions(TEXT_MODE_RIGHT, TRUE);
    m_wndToolBar.SetCustomIconSize(TOOLBAR_ICON_SIZE, TOOLBAR_ICON_SIZE);
    for (int index : {TOOLBAR_HAND_INDEX, TOOLBAR_SELECT_INDEX})
        m_wndToolBar.SetButtonStyle(index, m_wndToolBar.GetButtonStyle(index) | TBBS_CHECKBOX);
    // The tips are there from the start, in the table's language (English
    // when the language file was not read).
    RetextToolBar();
    return true;
}

int CMainFrame::OnCreate(CREATESTRUCT* pCreate)
{
    if (CFrameWnd::OnCreate(pCreate) == -1)
        return -1;
    // The status bar at the bottom, with its one owner-drawn pane until the
    // first file is shown.
    if (!m_kStatusBar.Create(this, this))
        return -1;
    m_kStatusBar.SetMinHeight(STATUS_MIN_HEIGHT);

    if (!CreateToolBar())
        return -1;
    RECT viewClient;
    m_pViewWnd->GetClientRect(&viewClient);
    OnCreated(viewClient);
    // The view's size so far came before the frame was made.
    m_pView->OnSize(viewClient.right, viewClient.bottom);
    // The scanner, made with the frame over the window's side of it.
    m_pTwainWindow = std::make_unique<CTwainWindow>(
        this, m_kContext.m_bLanguageLoaded ? m_kContext.m_pTable : nullptr, m_kContext.m_pProfile,
        [this]() { ProcessScannerMessage(0, 0, 0); });
    AttachScanner(m_pTwainWindow.get(), m_kContext.m_kScannerFactory
                                            ? m_kContext.m_kScannerFactory
                                            : CTwainSource::ManagerFactory(CreateScannerManager));
    UpdateMenuState();
    return 0;
}

// ---------------------------------------------------------------------------
// Layout

void CMainFrame::RecalcLayout(BOOL bNotify)
{
    CMainFrameCore::RecalcLayout(bNotify);
}

SFrameMetrics CMainFrame::GetMetrics() const
{
    RECT window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    SFrameMetrics metrics;
    metrics.m_iFrameWidth = window.right - window.left;
    metrics.m_iFrameHeight = window.bottom - window.top;
    metrics.m_iClientWidth = client.right - client.left;
    return metrics;
}

void CMainFrame::ApplyLayout(const SFrameLayout* layout, bool notify)
{
    if (layout && m_kSplitter.IsWindow())
    {
        m_kSplitter.SetColumnInfo(0, layout->m_iColumn0, 0);
        m_kSplitter.SetRowInfo(0, layout->m_iRow, 0);
        if (layout->m_bPanelShown)
        {
            m_kSplitter.SetColumnInfo(1, layout->m_iColumn1, 0);
            m_kSplitter.SetScaleToFitSize(0, 1, layout->m_kPanelScale);
        }
        m_kSplitter.RecalcLayout();
    }
    CFrameWnd::RecalcLayout(notify);
}

void CMainFrame::ShowPanelColumn(bool show)
{
    if (m_kSplitter.IsWindow())
        m_kSplitter.ShowColumn(1, show);
}

void CMainFrame::InvalidateFrame()
{
    Invalidate(TRUE);
    if (m_kSplitter.IsWindow())
        m_kSplitter.Invalidate(TRUE);
}

void CMainFrame::SetSplitterDragFlag(int drag)
{
    m_kSplitter.SetDragFlag(drag);
}

void CMainFrame::SendSplitterGapMessage()
{
    if (m_kSplitter.IsWindow())
        m_kSplitter.SendMessage(WM_SPLITTER_SET_GAP);
}

void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
    CFrameWnd::OnSize(nType, cx, cy);
    CMainFrameCore::OnSize(nType == SIZE_RESTORED);
}

// ---------------------------------------------------------------------------
// What the logic asks of the window

void CMainFrame::BeginWaitCursor()
{
    m_kWaitCursors.push_back(std::make_unique<CWaitCursor>());
}

void CMainFrame::EndWaitCursor()
{
    if (!m_kWaitCursors.empty())
        m_kWaitCursors.pop_back();
}

void CMainFrame::SetMenuItemState(UINT id, int state)
{
    if (CMenu* menu = GetMenu())
        menu->EnableMenuItem(id, MF_BYCOMMAND | (state == MENU_ITEM_GRAYED     ? MF_GRAYED
                                                 : state == MENU_ITEM_DISABLED ? MF_DISABLED
                                                                               : MF_ENABLED));
}

void CMainFrame::CheckCommand(UINT id, bool checked)
{
    if (CMenu* menu = GetMenu())
        menu->CheckMenuItem(id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void CMainFrame::UpdateToolBar()
{
    if (m_wndToolBar.IsWindow())
        m_wndToolBar.OnUpdateCmdUI(this);
}

void CMainFrame::EnableInterface(bool enable)
{
    if (m_wndToolBar.IsWindow())
        m_wndToolBar.EnableWindow(enable);
    if (CMenu* menu = GetMenu())
        for (UINT i = 0; i < menu->GetMenuItemCount(); ++i)
            menu->EnableMenuItem(i, MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
    if (m_pViewWnd)
        m_pViewWnd->EnableWindow(enable);
}

void CMainFrame::SetWindowTitle(const std::string& title)
{
    SetWindowText(title);
}

void CMainFrame::UpdateStatusBar(const CFileStatus& file, KD::CImage* picture, float zoom)
{
    // A failed switch to the six panes is tried again at the next update.
    if (!picture || !m_kStatusBar.IsWindow() || !m_kStatusBar.EnsureFilePanes())
        return;
    const CPixelBuffer& pixels = picture->m_kPixels;
    SStatusFields fields;
    if (!MakeStatusFields(file, pixels.m_iWidth, pixels.m_iHeight, pixels.m_iBytesPerPixel, zoom,
                          m_nFileType, fields))
        return;
    m_kStatusBar.ShowFields(fields);
}

void CMainFrame::BringToFront()
{
    if (!IsWindow())
        return;
    if (IsIconic())
        ShowWindow(SW_RESTORE);
    SetForegroundWindow();
}

void CMainFrame::SendCommand(UINT id)
{
    SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void CMainFrame::SendClose()
{
    SendMessage(WM_CLOSE);
}

void CMainFrame::CloseWhenIdle()
{
    SetTimer(CLOSE_TIMER, CLOSE_TIMER_MS);
}

void CMainFrame::DestroyFrame()
{
    DestroyWindow();
}

// ---------------------------------------------------------------------------
// Placement and closing

void CMainFrame::OnShowWindow(bool show)
{
    if (!show || m_bShownOnce)
        return;
    m_bShownOnce = true;
    WINDOWPLACEMENT placement;
    std::vector<BYTE> bytes;
    // A stored record of any other size is not a placement.
    if (m_kContext.m_pProfile &&
        m_kContext.m_pProfile->GetBinary(PLACEMENT_SECTION, PLACEMENT_VALUE, bytes) &&
        WindowPlacementFromBytes(bytes.data(), bytes.size(), placement))
        SetWindowPlacement(&placement);
}

void CMainFrame::StorePlacement()
{
    WINDOWPLACEMENT placement;
    if (m_bPlacementStored || !m_kContext.m_pProfile || !GetWindowPlacement(&placement))
        return;
    m_bPlacementStored = true;
    const std::vector<BYTE> bytes = WindowPlacementToBytes(placement);
    m_kContext.m_pProfile->WriteBinary(PLACEMENT_SECTION, PLACEMENT_VALUE, bytes.data(),
                                       bytes.size());
}

BOOL CMainFrame::DestroyWindow()
{
    if (!IsWindow())
        return FALSE;
    // The close's writes begin here: a refusal of the run's that a later
    // write made good is not told, one of these is.
    if (m_kContext.m_pProfile)
        m_kContext.m_pProfile->MarkWrites();
    StorePlacement();
    DetachScanner();
    const BOOL destroyed = CFrameWnd::DestroyWindow();
    if (m_kContext.m_kOnDestroyed)
        m_kContext.m_kOnDestroyed();
    return destroyed;
}

void CMainFrame::OnClose()
{
    CMainFrameCore::OnClose();
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_GETMINMAXINFO:
        if (auto* limits = reinterpret_cast<MINMAXINFO*>(lParam))
            limits->ptMinTrackSize = {MIN_TRACK_WIDTH, MIN_TRACK_HEIGHT};
        return 0;
    case WM_SHOWWINDOW:
        OnShowWindow(wParam != 0);
        break;
    case WM_TIMER:
        if (wParam == CLOSE_TIMER)
        {
            // Never under a dialog: its loop still runs over this window.
            if (CUiApplication::IsModalActive())
                return 0;
            KillTimer(CLOSE_TIMER);
            SendClose();
            return 0;
        }
        break;
    default:
        if (message >= WM_PANEL_RESET_POINTS && message <= WM_PANEL_BOOK_STYLE)
            return OnPanelMessage(message, wParam);
        break;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}
