#pragma once
// The program's main window: a frame with the mode's menu and key table,
// the fixed splitter with the view's window on the left and the mode's
// operation panel on the right, and the display window over the view. The
// frame's logic (CMainFrameCore) holds every rule; this class is its window
// (IFrameWindow) and hands it every command, whatever its source, every
// panel message, closing, the hand-over of a second start and resizing.

#include "app/shell/MainFrameCore.h"
#include "app/shell/PrintAreaTarget.h"
#include "app/shell/ui/FixedSplitterWnd.h"
#include "app/shell/ui/MainStatusBar.h"
#include "localization/UIBase.h"

#include "app/shell/ui/ToolBarEx.h"
#include "platform/ui/FrameWnd.h"
#include "printpreview/PrinterSetup.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDisplayTarget;
class CDisplayWnd;
class CTwainWindow;
class CUpdateCheckUi;
class CKDLocalization;
class CSettingsStore;
class CViewWnd;
class CWaitCursor;

// The mode's operation panel as its maker hands it to the frame: the pane's
// window (not created yet) with the way to create it in the splitter, and
// the panel as the frame's logic drives it. The panel makes itself the
// view's progress target.
struct SOperationPanel
{
    std::unique_ptr<CWnd> m_pWindow;
    std::function<BOOL(CWnd* parent, const RECT& rect, UINT id)> m_kCreate;
    IOperationPanel* m_pPanel = nullptr;
};
using OperationPanelFactory = std::function<SOperationPanel(
    bool whiteboardMode, IMainFrame& frame, CQRZVAppView& view, CKDLocalization* table)>;

// The program's panels: the book panel or the whiteboard panel.
OperationPanelFactory ProgramPanelFactory();

// What the frame is made with; the pointers belong to the application.
struct SMainFrameContext
{
    IShellApp* m_pApp = nullptr;
    CQRZVAppDoc* m_pDocument = nullptr;
    // The language table (its English texts when the file was not read);
    // menus take its texts only when the language file was read.
    CKDLocalization* m_pTable = nullptr;
    bool m_bLanguageLoaded = false;
    IMessageService* m_pMessages = nullptr;
    IEventPump* m_pPump = nullptr;
    // The user's profile: the window placement. Null: not kept.
    CSettingsStore* m_pProfile = nullptr;
    OperationPanelFactory m_kPanelFactory;
    // Called once the window has been destroyed (the program ends).
    std::function<void()> m_kOnDestroyed;
    // The folder of the print-preview library and the help pages, with its
    // trailing '/' (empty: the running program's), the machine settings
    // file (empty: the one beside the program) and the product's key in it.
    std::string m_kProgramFolder;
    std::string m_kMachineSettings;
    std::string m_kProductKey;
    // Opens the scanners' manager (empty: the one over SANE).
    CTwainSource::ManagerFactory m_kScannerFactory;
};

// Registers the window class of the mode's main window unless it is
// registered already; false when it cannot be.
bool RegisterMainFrameClass(bool whiteboardMode);

class CMainFrame : public CFrameWnd,
                   public CMainFrameCore,
                   public IFrameWindow,
                   public IStatusBarDraw,
                   public CUIBase
{
public:
    static constexpr UINT IDR_MENU_BOARD = 130;
    static constexpr UINT IDR_MENU_BOOK = 131;
    static constexpr UINT IDR_ACCELERATORS = 124;
    static constexpr int MIN_TRACK_WIDTH = 820;
    static constexpr int MIN_TRACK_HEIGHT = 725;
    static constexpr COLORREF DISPLAY_BACKGROUND = 0x7D7D7D;
    static constexpr int DISPLAY_UNDO_LIMIT = 2;
    static constexpr int STATUS_MIN_HEIGHT = 20;
    static constexpr const char* PLACEMENT_SECTION = "MainFrame";
    static constexpr const char* PLACEMENT_VALUE = "WP";
    // The window classes of the two modes (registered by the application).
    static constexpr const char* BOARD_CLASS = "AFX_QRANDZV_ZV_CLASS";
    static constexpr const char* BOOK_CLASS = "AFX_QRANDZV_QR_CLASS";

    CMainFrame(bool whiteboardMode, SMainFrameContext context);
    ~CMainFrame() override;

    // Creates the window (menu, key table, splitter, view, panel, display
    // window), hidden; FALSE when any part fails.
    BOOL LoadFrame(const std::string& title);

    // The command rules are the logic's.
    using CMainFrameCore::IsCommandEnabled;

    // A second start handed a path over (empty: only bring the window up).
    void OnHandOver(const std::string& path);
    // A second start's file was refused because a visit is open
    // (REFUSE_WITH_NOTICE): the window comes up and says why.
    void OnHandOverRefusedForVisit();

    CFixedSplitterWnd& GetSplitter() { return m_kSplitter; }
    CToolBarEx& GetToolBar() { return m_wndToolBar; }
    CViewWnd* GetViewWnd() const { return m_pViewWnd.get(); }
    CDisplayWnd* GetDisplayWnd() const { return m_pDisplay.get(); }
    CQRZVAppView* GetView() const { return m_pView.get(); }
    CWnd* GetPanelWnd() const { return m_kPanel.m_pWindow.get(); }
    IOperationPanel* GetPanel() const { return m_kPanel.m_pPanel; }
    CPrintAreaTarget& GetPrintArea() { return m_kPrintArea; }
    CMainStatusBar& GetStatusBar() { return m_kStatusBar; }

    // CUIBase: the texts of the menus, the control bars and the title.
    void OnChangeLanguage() override;
    // IStatusBarDraw: the status bar's owner-drawn pane shows only its icon.
    void DrawStatusPane(DRAWITEMSTRUCT*) override {}

    // The toolbar's tips and the enhancement button's label from the
    // language table.
    void RetextToolBar();

    BOOL DestroyWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void RecalcLayout(BOOL bNotify = TRUE) override;

    // IFrameWindow (some also serve IMainFrame and IDocumentFrame).
    SFrameMetrics GetMetrics() const override;
    void ApplyLayout(const SFrameLayout* layout, bool notify) override;
    void ShowPanelColumn(bool show) override;
    void InvalidateFrame() override;
    void SetSplitterDragFlag(int drag) override;
    void SendSplitterGapMessage() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void SetMenuItemState(UINT id, int state) override;
    void CheckCommand(UINT id, bool checked) override;
    void UpdateToolBar() override;
    void EnableInterface(bool enable) override;
    void SetWindowTitle(const std::string& title) override;
    void UpdateStatusBar(const CFileStatus& file, KD::CImage* picture, float zoom) override;
    void BringToFront() override;
    void SendCommand(UINT id) override;
    void SendClose() override;
    void CloseWhenIdle() override;
    void DestroyFrame() override;
    void ActivateNextPane(bool previous) override;

    // The printer settings handed to every print and taken back.
    _PRINTER_SETUP m_kPrinterSetup;

protected:
    // The services of the later commands (scanning is the logic's, over
    // the window's side attached at creation).
    void OnPrint() override;
    void OnAdjustColorLevel() override;
    void OnAdjustColorBalance() override;
    void OnHelpContents() override;
    void OnAbout() override;
    void OnCheckForUpdate() override;
    bool IsModalWindowUp() const override;

    int OnCreate(CREATESTRUCT* pCreate) override;
    BOOL OnCreateClient(CREATESTRUCT* pCreate) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnClose() override;
    BOOL OnCmdMsg(UINT nID, UINT nCode) override;
    void OnUpdateCmdUI(CCmdUI* pCmdUI) override;

private:
    void RetextMenus();
    // Every control bar takes the language's texts here.
    void RetextControlBars();
    void OnShowWindow(bool show);
    std::string ProgramFolder() const;
    void StorePlacement();
    void ReleaseWindows();

    bool CreateToolBar();

    SMainFrameContext m_kContext;
    CFixedSplitterWnd m_kSplitter;
    CMainStatusBar m_kStatusBar;

    CToolBarEx m_wndToolBar;
    std::unique_ptr<CViewWnd> m_pViewWnd;
    std::unique_ptr<CDisplayWnd> m_pDisplay;
    std::unique_ptr<CDisplayTarget> m_pDisplayTarget;
    CPrintAreaTarget m_kPrintArea;
    SOperationPanel m_kPanel;
    std::unique_ptr<CQRZVAppView> m_pView;
    std::vector<std::unique_ptr<CWaitCursor>> m_kWaitCursors;
    bool m_bShownOnce = false;
    bool m_bPlacementStored = false;
    bool m_bListening = false;
    // The window's side of scanning (attached to the logic while the
    // window exists) and Check for Updates.
    std::unique_ptr<CTwainWindow> m_pTwainWindow;
    std::unique_ptr<CUpdateCheckUi> m_pUpdateCheck;
};
