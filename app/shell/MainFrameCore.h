#pragma once
// The main frame's logic without its windows: the state of the frame and of
// the current panel visit, the command table's enabling and check rules
// applied before every command, the command handlers, the panel messages in
// their fixed order of view calls, the layout rule of the splitter, closing
// and the hand-over of a second start, and the scanner's frame side. The
// window layer's CMainFrame derives from this and implements IFrameWindow;
// the panel, the display window and the application are reached through
// their interfaces.

#include "app/enhance/MainFrameInterface.h"
#include "app/enhance/ViewHost.h"
#include "app/shell/DocumentHosts.h"
#include "app/shell/FrameCommands.h"
#include "app/shell/FrameWindows.h"
#include "app/shell/ScanCommands.h"

#include <memory>
#include <string>

class CQRZVAppDoc;
class CQRZVAppView;

class CMainFrameCore : public IMainFrame, public IDocumentFrame, public ITwainFrame
{
public:
    // The panel column is 258 pixels wide, or 275 (room for its vertical
    // scroll bar) when the frame is not taller than the mode's limit; the
    // splitter bar and gaps take 5 pixels beside it.
    static constexpr int PANEL_WIDTH = 258;
    static constexpr int PANEL_WIDTH_SCROLLED = 275;
    static constexpr int SPLITTER_SPACE = 5;
    static constexpr int BOARD_SCROLLED_HEIGHT = 718;
    static constexpr int BOOK_SCROLLED_HEIGHT = 637;
    // Print areas smaller than this (picture pixels) are refused.
    static constexpr int PRINT_AREA_MIN_SIZE = 10;

    struct SHosts
    {
        IFrameWindow* m_pWindow = nullptr;
        IOperationPanel* m_pPanel = nullptr;
        IDisplayTarget* m_pDisplay = nullptr;
        IPrintAreaTool* m_pPrintArea = nullptr;
        IMessageService* m_pMessages = nullptr;
        IShellApp* m_pApp = nullptr;
        CQRZVAppDoc* m_pDocument = nullptr;
        CQRZVAppView* m_pView = nullptr;
    };

    explicit CMainFrameCore(bool whiteboardMode);
    ~CMainFrameCore() override;
    CMainFrameCore(const CMainFrameCore&) = delete;
    CMainFrameCore& operator=(const CMainFrameCore&) = delete;

    // The windows are made after the frame's logic (the view needs it first).
    void Attach(const SHosts& hosts);
    const SHosts& Hosts() const { return m_kHosts; }
    bool IsWhiteboardMode() const { return m_bWhiteboard; }

    // ---- Creation
    // The splitter with view and panel exists: the panel column starts
    // hidden, the drag flag is set, the layout may touch the splitter.
    void OnSplitterCreated();
    // Bars and display window exist; the view's client rectangle is known.
    void OnCreated(const RECT& viewClient);

    // ---- IMainFrame
    void UpdateStatusBar(const CFileStatus& file, KD::CImage* picture, float zoom) override;
    void SetDocumentLoaded(BOOL loaded) override;
    void SetWindowTitle(const std::string& title) override;
    void RecalcLayout() override { RecalcLayout(TRUE); }
    bool IsCreated() const override { return m_bCreated != 0; }
    void ShowPanel(BOOL show) override;
    LRESULT OnPanelMessage(UINT message, WPARAM wParam) override;

    void SetResultCommitted(BOOL committed) { m_bResultCommitted = committed ? 1 : 0; }
    void UpdateMenuState();

    // ---- Layout
    void RecalcLayout(BOOL notify);
    static SFrameLayout ComputeLayout(bool whiteboardMode, const SFrameMetrics& metrics,
                                      bool panelShown);

    // ---- Commands: every source (menu, toolbar, key, a command the program
    // sends itself) goes through OnCommand, which runs nothing that its rule
    // disables. True when the command ran.
    bool IsCommandEnabled(UINT id) const;
    bool IsCommandChecked(UINT id) const;
    bool OnCommand(UINT id);
    // Puts every check mark of the menus, and the toolbar's buttons, in step
    // with the state (done after each command, panel message and load).
    void SyncCheckMarks();

    // ---- Window messages
    // WM_CLOSE. Held while a pipeline runs and asked for again once it has
    // returned and its message has been handled.
    void OnClose();
    // A second start handed over a path (the transport has checked the
    // peer). True when it was taken: an existing folder, or an existing file
    // that this instance is free to open.
    bool OnCopyData(const std::string& path);
    // What a second start's path gets, asked before it is answered.
    enum EHandOverAnswer
    {
        // A folder, nothing (only bring the window up), or a file while this
        // instance is free to open one.
        TAKE_HANDOVER,
        // A file while a dialog, a box, the print, a scan or the About box
        // is up and no visit is open: the second start tells the user.
        REFUSE_BUSY,
        // A file while a visit is open, whatever else is up: this window
        // tells the user (TellVisitRefusal).
        REFUSE_WITH_NOTICE,
    };
    EHandOverAnswer JudgeHandOver(const std::string& path) const;
    // A file refused because a visit is open: the notice, unless it is
    // showing already. Nothing is opened.
    void TellVisitRefusal();
    // WM_SIZE after the framework's handling.
    void OnSize(bool restoredToNormal);
    // What the scanner's two messages do (WM_TWAIN_ENABLEUI: the menus,
    // toolbar and view given back or taken while a scan dialog runs;
    // WM_TWAIN_IMAGEREADY: the scanned file opened as a modified scan).
    void SetInterfaceEnabled(bool enable);
    void OpenScan(const std::string& scanPath);

    // ---- Scanning. The scanner object is made with the frame over the
    // window's side of it (our dialogs, the wake-ups, the stored choice);
    // until then the two scanner commands say they are not available.
    // The window must detach it before the window's side goes.
    void AttachScanner(ITwainFrameWindow* window,
                       CTwainSource::ManagerFactory factory = CreateScannerManager);
    void DetachScanner();
    // Every message of the frame, and every wake-up of the scanner, is
    // handed to the scanner first; true when it was the scanner's.
    bool ProcessScannerMessage(UINT message, WPARAM wParam, LPARAM lParam);
    CScanCommands* GetScanCommands() const { return m_pScanCommands.get(); }

    // ---- ITwainFrame: the manager's needs go to the window's side; the
    // scanner's two messages are SetInterfaceEnabled and OpenScan.
    void PostSourceEvent() override;
    bool ShowSourceDialog(IScanSource& source) override;
    void HideSourceDialog() override;
    void UpdateSourceDialog() override;
    bool RunSelectDialog(IScanDeviceList& devices, const std::string& current,
                         std::string& chosen) override;
    std::string GetStoredSource() override;
    void SetStoredSource(const std::string& name) override;
    void EnableFrameWindow(bool enable) override;
    void OnTwainEnableUI(bool enable) override { SetInterfaceEnabled(enable); }
    void OnTwainImageReady() override;
    void ShowTwainMessage(const std::string& textKey,
                          const std::vector<std::string>& args) override;
    void OnTwainSourcesChanged() override;

    // ---- IDocumentFrame
    bool IsInterfaceEnabled() const override { return m_bInterfaceEnabled != 0; }
    bool IsScanned() const override { return m_bScanned != 0; }
    void SetScanned(bool scanned) override { m_bScanned = scanned ? 1 : 0; }
    void ResetColorSettings() override { m_kColor = ColorAdjustment(); }
    void ReinitialisePanel() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void BringToFront() override;
    void SendCommand(UINT id) override;
    void SendClose() override;

    // ---- Frame state (the members the view and panels share are in
    // IMainFrame).
    int m_bSplitterReady = 0;
    int m_bPointToolActive = 1; // the primary tool has the mouse (0: the hand tool)
    int m_bPrintAreaOff = 1;
    int m_bPrintAreaMode = 0;
    int m_bSelectChecked = 0;
    int m_bBoardPointStep = 0;
    int m_bBookPointStep = 0;
    int m_bBackFromOptions = 0;
    int m_bNextDone = 0;
    int m_nResetCount = 0;
    int m_nOpenStyle = BOOK_STYLE_OPEN;
    int m_nDetectedStyle = BOOK_STYLE_OPEN;
    int m_nCurrentStyle = 0; // unset until the first visit
    int m_bDocumentLoaded = 0;
    int m_bPrinting = 0;
    int m_bAboutOpen = 0;
    int m_bScanned = 0;
    int m_bHasScannerSource = 0;
    int m_bInterfaceEnabled = 1;
    // A close arrived while a pipeline ran.
    int m_bClosePending = 0;

    // ---- The status bar's file type (FILE_TYPE_, StatusTexts.h), from the
    // name's extension; an empty name leaves it as it is.
    void SetFileTypeFromName(const std::string& name);
    int m_nFileType = 0; // unknown until a file is shown

protected:
    // Services of the window (CMainFrame overrides them: the print-preview
    // library, the colour dialogs, help, About, the update check); without
    // windows each does nothing.
    virtual void OnPrint() {}
    virtual void OnAdjustColorLevel() {}
    virtual void OnAdjustColorBalance() {}
    virtual void OnHelpContents() {}
    virtual void OnAbout() {}
    virtual void OnCheckForUpdate() {}
    // Printer, paper and orientation are chosen in the print-preview dialog,
    // which is the preview as well: both framework commands open it.
    void OnPrintSetup() { OnPrint(); }
    void OnPrintPreview() { OnPrint(); }
    // The framework's recent-file command: the most recent file opens again
    // (after the save question); one that no longer opens leaves the list.
    void OnRecentFile();
    // Scan Image (after the save question) and Select Scanner Source; both
    // do nothing without a scanner object (Scan Image is disabled then).
    virtual void OnScanImage();
    virtual void OnSelectSource();
    // A modal window of any kind (a message box, a dialog) has the input;
    // only the window's side can know.
    virtual bool IsModalWindowUp() const { return false; }

private:
    // Command handlers.
    void OnOpenPanel();
    void OnRotate(bool clockwise);
    void OnZoomStep(bool in);
    void OnActualSize();
    void OnFitToScreen();
    void OnHandTool();
    void OnSelect();
    void OnSelectPrintArea();
    void RouteCommand(UINT id);

    // Panel messages.
    void OnResetPoints();
    void OnPanelCancel();
    void OnPanelNext();
    void OnPanelProcess();
    void OnResetOptions();
    void OnPanelPrevious();
    void OnPanelOk();
    void OnBookStyle(WPARAM style);

    bool IsVisitOpen() const;
    // Nothing may open a file now: a visit, a dialog, a print, a pipeline
    // or a scan is under way.
    bool IsBusyForFiles() const;
    bool IsPointStep() const;
    void SaveViewPoints();
    void HandToolOff();
    void PrintAreaOff();
    void ActivatePrimary();
    void Check(UINT id, bool checked);
    void SplitterDrag(int drag);
    bool PictureExceedsDisplay() const;

    bool m_bWhiteboard;
    SHosts m_kHosts;
    int m_bCreated = 0;
    ITwainFrameWindow* m_pTwainWindow = nullptr;
    std::unique_ptr<CScanCommands> m_pScanCommands;
};
