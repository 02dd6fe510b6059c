/*
 * Lets a test drive the real core, document and view and look at the outcome in public fields.
 * What the core asks of a window is recorded by its double; what a user would do goes back in
 * through the panel's button methods, SendCommand and SendClose. These are direct calls, so their
 * effects are complete on return, while closes asked for with CloseWhenIdle wait for RunIdle.
 * SFrameRig owns all the parts and links them by plain pointers in its constructor.
 */
#pragma once
// The frame's logic, the document and a real view, wired together with
// recording doubles for every window: the frame window, the operation panel
// (its buttons do what the panels do), the display window, the application
// and the file dialogs.

#include "app/enhance/PictureFiles.h"
#include "app/enhance/QRZVAppView.h"
#include "app/enhance/Quadrangle.h"
#include "app/shell/MainFrameCore.h"
#include "app/shell/QRZVAppDoc.h"
#include "support/ViewDoubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Most calls only leave a value or a count behind. SendCommand, SendClose and RunIdle call back
// into the core, so m_pCore must be set before they are used.
class CFakeFrameWindow : public IFrameWindow
{
public:
    SFrameMetrics GetMetrics() const override { return m_kMetrics; }
    void ApplyLayout(const SFrameLayout* layout, bool) override
    {
        // A null layout is noted here but leaves the last real one in m_kLayout, so check this
        // flag before relying on that layout.
        m_bLastLayoutSet = layout != nullptr;
        if (layout)
            m_kLayout = *layout;
    }
    void ShowPanelColumn(bool show) override { m_bPanelColumn = show; }
    void InvalidateFrame() override { ++m_iInvalidations; }
    void UpdateToolBar() override { ++m_iToolBarUpdates; }
    void SetSplitterDragFlag(int drag) override
    {
        m_iDrag = drag;
        Log("drag " + std::to_string(drag));
    }
    // The gap is worked out from the flag at this moment, so the flag has to be set first: after
    // drag 0 it is 5, after any other value 1. Both calls are logged, which lets a test check
    // their order.
    void SendSplitterGapMessage() override
    {
        // The splitter's gap follows its drag flag.
        m_iGap = m_iDrag == 0 ? 5 : 1;
        Log("gap");
    }
    void BeginWaitCursor() override { ++m_iWaitDepth; }
    void EndWaitCursor() override { --m_iWaitDepth; }
    void SetMenuItemState(UINT id, int state) override { m_kMenu[id] = state; }
    void CheckCommand(UINT id, bool checked) override { m_kChecks[id] = checked; }
    void EnableInterface(bool enable) override { m_bInterface = enable; }
    void SetWindowTitle(const std::string& title) override { m_kTitle = title; }
    void UpdateStatusBar(const CFileStatus& file, KD::CImage* picture, float zoom) override
    {
        ++m_iStatusUpdates;
        m_kStatusName = file.m_szFullName;
        m_pStatusPicture = picture;
        m_fStatusZoom = zoom;
    }
    void BringToFront() override { ++m_iFront; }
    void SendCommand(UINT id) override
    {
        // The id is stored before the core runs and the result after it. If a command sends
        // another one, the ids are in order of sending but the results in order of completion.
        m_kSentCommands.push_back(id);
        m_kCommandResults.push_back(m_pCore->OnCommand(id));
    }
    void SendClose() override
    {
        ++m_iCloseMessages;
        m_pCore->OnClose();
    }
    void CloseWhenIdle() override { ++m_iIdleCloses; }
    void DestroyFrame() override { ++m_iDestroyed; }
    void ActivateNextPane(bool previous) override { m_kPaneMoves.push_back(previous); }
    // The event loop gets back control: the closes asked for then are sent.
    void RunIdle()
    {
        // The count goes down only after SendClose returns, so a close asked for during it is also
        // sent in this run. The loop ends once a close asks for no further one.
        for (; m_iIdleCloses > 0; --m_iIdleCloses)
            SendClose();
    }

    void Log(const std::string& what) { m_kLog.push_back(what); }

    CMainFrameCore* m_pCore = nullptr;
    SFrameMetrics m_kMetrics = {1024, 768, 1008};
    SFrameLayout m_kLayout;
    bool m_bLastLayoutSet = false;
    BOOL m_bPanelColumn = FALSE;
    int m_iInvalidations = 0;
    int m_iToolBarUpdates = 0;
    // -1 means that no drag flag has been set yet.
    int m_iDrag = -1;
    int m_iGap = 0;
    // Back at 0 when every BeginWaitCursor has had its EndWaitCursor.
    int m_iWaitDepth = 0;
    std::map<UINT, int> m_kMenu;
    std::map<UINT, bool> m_kChecks;
    BOOL m_bInterface = TRUE;
    std::string m_kTitle;
    int m_iStatusUpdates = 0;
    std::string m_kStatusName;
    // Not owned. It shows which picture was passed last and may outlive that picture, so compare
    // it rather than read through it.
    KD::CImage* m_pStatusPicture = nullptr;
    float m_fStatusZoom = 0;
    int m_iFront = 0;
    std::vector<UINT> m_kSentCommands;
    std::vector<bool> m_kCommandResults;
    int m_iCloseMessages = 0;
    int m_iIdleCloses = 0;
    int m_iDestroyed = 0;
    std::vector<bool> m_kPaneMoves; // true: to the previous pane
    std::vector<std::string> m_kLog;
};

// The panel's buttons do what the book and whiteboard panels do: they call
// the view directly where the panels do and send their messages to the frame.
class CFakePanel : public IOperationPanel
{
public:
    void SetBookStyle(int style) override { m_nStyle = style; }
    // The current controls are overwritten by those kept at the last Ok, or by the defaults if
    // there has been none since OnInitialUpdate.
    void ApplyRememberedOptions() override
    {
        ++m_iRememberedApplied;
        m_kBook = m_kRememberedBook;
        m_kBoard = m_kRememberedBoard;
    }
    BookEnhanceOptions GetBookOptions() const override { return BookOptionsFromControls(m_kBook); }
    BoardEnhanceOptions GetBoardOptions() const override
    {
        return BoardOptionsFromControls(m_kBoard);
    }
    bool ArePointsReinitialised() const override { return m_bPointsReinitialised != 0; }
    void OnCancel() override
    {
        ++m_iCancels;
        // The message goes first, so the core handles the cancel while the panel is still open and
        // its step unchanged.
        Send(WM_PANEL_CANCEL);
        Hide();
    }
    int GetStep() const override { return m_nStep; }
    void ShowControl(int id, bool show) override
    {
        // The map keeps just the last state, the log each change: showing control 5 and then
        // hiding it leaves false in the map, but "5 shown" and "5 hidden" in the log.
        m_kShown[id] = show;
        // What the pipeline sees of the panel while it runs.
        m_kShownLog.push_back(std::to_string(id) + (show ? " shown" : " hidden"));
    }
    void EnableControl(int id, bool enable) override { m_kEnabledControls[id] = enable; }
    void EnableWindow(BOOL enable) override { m_bEnabled = enable; }
    void OnInitialUpdate() override
    {
        // Both the remembered and the current controls return to their defaults. The step, the
        // style and the reinitialised flag stay as they are.
        ++m_iInitialUpdates;
        m_kRememberedBook = SBookOptionControls();
        m_kRememberedBoard = SBoardOptionControls();
        m_kBook = m_kRememberedBook;
        m_kBoard = m_kRememberedBoard;
    }

    // ---- Buttons
    // Next: a snapshot of the points before the visit's first Next (unless
    // the visit restores a cancelled one's), then the points are read back
    // and checked. The book panel runs Process at once.
    bool Next()
    {
        if (m_pCore->m_nNextCount == 0 && m_pCore->m_bRestoreSavedPoints == 0)
        {
            if (Whiteboard())
                m_pView->SaveBoardPoints();
            else
                m_pView->SaveBookPoints();
        }
        // Counted before the check, so a press refused for bad points also uses up the visit's one
        // snapshot. A second press then does not save the default points over the user's.
        ++m_pCore->m_nNextCount;
        bool convex;
        if (Whiteboard())
        {
            m_pView->ReadBoardQuad();
            convex = IsQuadConvex(m_pView->m_ptQuad);
        }
        else
        {
            m_pView->ReadBookPoints(m_nStyle);
            // The points must be read back first, as the check works on the view's fields. A book
            // needs both its outline and its fold band convex.
            convex = IsQuadConvex(m_pView->m_ptQuad) && IsQuadConvex(m_pView->m_ptFoldBand);
        }
        if (!convex)
        {
            if (Whiteboard())
            {
                m_pView->SetDefaultBoardQuad();
                m_pView->ApplyBoardQuad();
            }
            else
            {
                m_pView->InitBookPoints();
                m_pView->OrientBookPoints();
                m_pView->ApplyBookPoints(m_nStyle);
            }
            // Nothing is sent and the step stays 1: the user sees the default points and has to
            // press Next again.
            m_bPointsReinitialised = 1;
            return false;
        }
        m_nStep = 2;
        Send(WM_PANEL_NEXT);
        // Cleared only after the message, so that while handling it the core can still learn from
        // ArePointsReinitialised that the previous press put the points back. Process, below, runs
        // with the flag already cleared.
        m_bPointsReinitialised = 0;
        if (!Whiteboard())
            Process();
        return true;
    }
    void Process() { Send(WM_PANEL_PROCESS); }
    void Template(int control)
    {
        // An unknown control leaves the options alone, but the message is still sent.
        if (const SBoardTemplate* t = FindBoardTemplate(control))
            m_kBoard = t->m_kControls;
        Send(WM_PANEL_TEMPLATE);
    }
    void Previous()
    {
        // The step changes before the message, so GetStep gives the core the new step.
        --m_nStep;
        Send(WM_PANEL_PREVIOUS);
    }
    void Reset()
    {
        // On the first step only the points are reset and the options are kept. On a later step
        // both sets of controls return to their defaults, while the remembered ones stay until Ok.
        if (m_nStep == 1)
        {
            Send(WM_PANEL_RESET_POINTS);
            return;
        }
        m_kBook = SBookOptionControls();
        m_kBoard = SBoardOptionControls();
        Send(WM_PANEL_RESET_OPTIONS);
    }
    void Ok()
    {
        // Remembered before the message and before hiding, so the core already finds the new
        // choice if it applies the remembered options in reply.
        m_kRememberedBook = m_kBook;
        m_kRememberedBoard = m_kBoard;
        Send(WM_PANEL_OK);
        Hide();
    }
    void Style(int style)
    {
        // Without an open book panel the button does nothing, and m_nStyle keeps its value.
        if (!m_pCore->m_bBookPanelOpen)
            return;
        m_nStyle = style;
        Send(WM_PANEL_BOOK_STYLE, (WPARAM)style);
    }

    void Send(UINT message, WPARAM wParam = 0) { m_pCore->OnPanelMessage(message, wParam); }
    void Hide()
    {
        // Closing always takes the panel back to its first step, whichever button caused it.
        m_pCore->ShowPanel(FALSE);
        m_nStep = 1;
    }
    bool Whiteboard() const { return m_pCore->IsWhiteboardMode(); }

    CMainFrameCore* m_pCore = nullptr;
    CQRZVAppView* m_pView = nullptr;
    int m_nStyle = BOOK_STYLE_OPEN;
    int m_nStep = 1;
    int m_bPointsReinitialised = 0;
    SBookOptionControls m_kBook, m_kRememberedBook;
    SBoardOptionControls m_kBoard, m_kRememberedBoard;
    int m_iRememberedApplied = 0;
    int m_iCancels = 0;
    int m_iInitialUpdates = 0;
    BOOL m_bEnabled = TRUE;
    std::map<int, bool> m_kShown;
    std::vector<std::string> m_kShownLog;
    std::map<int, bool> m_kEnabledControls;
};

class CFakeApp : public IShellApp
{
public:
    bool IsOpenAtStart() const override { return m_bOpenAtStart; }
    bool IsOpenAtFolder() const override { return m_bOpenAtFolder; }
    std::string GetStartFolder() const override { return m_kStartFolder; }
    void SetStartFolder(const std::string& folder) override
    {
        // The folder and its flag change together here and in ClearStartFolder; a test that sets
        // the fields directly must keep them in step.
        m_kStartFolder = folder;
        m_bOpenAtFolder = true;
    }
    void ClearStartFolder() override
    {
        m_kStartFolder.clear();
        m_bOpenAtFolder = false;
    }
    bool OpenDocumentFile(const std::string& path) override
    {
        // Noted before the attempt, so paths that fail to open are listed too.
        m_kOpened.push_back(path);
        return m_pDocument->OnOpenDocument(path) != FALSE;
    }
    std::string GetRecentFile(int index) const override
    {
        return index >= 0 && index < (int)m_kRecent.size() ? m_kRecent[(size_t)index]
                                                           : std::string();
    }
    void RemoveRecentFile(int index) override
    {
        // An index out of range is ignored. Removing an entry moves the later ones down by one, so
        // indexes taken before the call no longer fit.
        if (index >= 0 && index < (int)m_kRecent.size())
            m_kRecent.erase(m_kRecent.begin() + index);
    }

    CQRZVAppDoc* m_pDocument = nullptr;
    std::vector<std::string> m_kRecent;
    bool m_bOpenAtStart = false;
    bool m_bOpenAtFolder = false;
    std::string m_kStartFolder;
    std::vector<std::string> m_kOpened;
};

// File dialogs that answer as the test says and keep what they were asked.
class CFakeDialogs : public IFileDialogs
{
public:
    bool RunOpenDialog(const SOpenDialogRequest& request, std::string& path) override
    {
        m_kOpenRequests.push_back(request);
        // The document's flag is sampled while the dialog would be up. Open and save dialogs share
        // this list, in the order of their calls.
        m_kShowingDuring.push_back(m_pDocument->m_bDialogShowing);
        if (m_kOpenAnswer.empty())
            return false;
        path = m_kOpenAnswer;
        return true;
    }
    bool RunSaveAsDialog(SSaveAsRequest& request) override
    {
        // Copied before the answer runs, because the answer changes the request in place and the
        // test wants to see what the document proposed.
        m_kSaveRequests.push_back(request);
        m_kShowingDuring.push_back(m_pDocument->m_bDialogShowing);
        // With no answer set the dialog counts as cancelled and the request stays untouched.
        if (!m_kSaveAs)
            return false;
        return m_kSaveAs(request);
    }

    CQRZVAppDoc* m_pDocument = nullptr;
    std::string m_kOpenAnswer; // empty: cancelled
    std::function<bool(SSaveAsRequest&)> m_kSaveAs;
    std::vector<SOpenDialogRequest> m_kOpenRequests;
    std::vector<SSaveAsRequest> m_kSaveRequests;
    std::vector<int> m_kShowingDuring;
};

// A save-as dialog answer: the path (confirmed) or cancelled, with a quality.
inline std::function<bool(SSaveAsRequest&)> SaveAsAnswer(const std::string& path, int quality,
                                                         bool confirm = true)
{
    // The values are captured by copy because the answer is called later, after the arguments are
    // gone. Path and quality are filled in even for a cancelled dialog, so only the returned value
    // tells whether they count.
    return [path, quality, confirm](SSaveAsRequest& request)
    {
        request.m_kPath = path;
        request.m_iQuality = quality;
        return confirm;
    };
}

// The frame's logic with a modal window (a box, a dialog) up when the test
// says: only the window's side can know of one.
class CRigFrameCore : public CMainFrameCore
{
public:
    using CMainFrameCore::CMainFrameCore;
    bool IsModalWindowUp() const override { return m_bModalWindowUp; }

    bool m_bModalWindowUp = false;
};

// The parts point to each other and the callbacks hold this, so a rig has to stay where it was
// built. The unique_ptr and the declared destructor rule out copying and moving.
struct SFrameRig
{
    // Declared first so that it is destroyed last, after every member that may still use a file in
    // it.
    CTempFolder m_kFolder;
    CRigFrameCore m_kCore;
    CRecordingDisplay m_kDisplay;
    CRecordingMessages m_kMessages;
    CRecordingProgress m_kProgress;
    CFakePump m_kPump;
    CFakePrintArea m_kPrintArea;
    CFakeFrameWindow m_kWindow;
    CFakePanel m_kPanel;
    CFakeApp m_kApp;
    CFakeDialogs m_kDialogs;
    CQRZVAppDoc m_kDocument;
    std::unique_ptr<CQRZVAppView> m_pView;
    // What the picture writer was asked for.
    std::vector<int> m_kWrittenQualities;
    // The callbacks read this and m_uFreeSpace on each call, so a test can change them between two
    // saves.
    bool m_bFailWrites = false;
    uint64_t m_uFreeSpace = (uint64_t)1 << 40;

    explicit SFrameRig(bool whiteboard, int clientW = 800, int clientH = 600) : m_kCore(whiteboard)
    {
        // The view takes the addresses of a core and a document that are not attached yet. Those
        // two need the finished view in turn, so their own hosts follow below.
        CQRZVAppView::SHosts viewHosts;
        viewHosts.m_pFrame = &m_kCore;
        viewHosts.m_pDisplay = &m_kDisplay;
        viewHosts.m_pMessages = &m_kMessages;
        viewHosts.m_pProgress = &m_kProgress;
        viewHosts.m_pPump = &m_kPump;
        viewHosts.m_pPrintArea = &m_kPrintArea;
        viewHosts.m_pDocument = &m_kDocument;
        m_pView.reset(new CQRZVAppView(whiteboard, viewHosts));
        // A fixed 4 GiB, so results do not depend on the machine running the tests.
        m_pView->SetMemoryQuery([]() { return (uint64_t)1 << 32; });
        m_pView->SetFreeSpaceQuery(
            [this](const std::string&, uint64_t& bytes)
            {
                bytes = m_uFreeSpace;
                return true;
            });
        m_pView->SetPictureWriter(
            [this](KD::CImage* picture, const std::string& path, int quality)
            {
                // The quality is noted even when the write is made to fail; in that case SaveFile
                // is not called and no file appears.
                m_kWrittenQualities.push_back(quality);
                return !m_bFailWrites && picture->SaveFile(path.c_str(), quality);
            });
        m_kDocument.SetDesktopQuery(
            [this](std::string& folder)
            {
                // The rig's own folder stands in for the desktop, which keeps the tests out of the
                // user's real one.
                folder = m_kFolder.Path();
                return true;
            });

        CQRZVAppDoc::SHosts docHosts;
        docHosts.m_pView = m_pView.get();
        docHosts.m_pFrame = &m_kCore;
        docHosts.m_pApp = &m_kApp;
        docHosts.m_pDialogs = &m_kDialogs;
        docHosts.m_pMessages = &m_kMessages;
        m_kDocument.Attach(docHosts);

        CMainFrameCore::SHosts frameHosts;
        frameHosts.m_pWindow = &m_kWindow;
        frameHosts.m_pPanel = &m_kPanel;
        frameHosts.m_pDisplay = &m_kDisplay;
        frameHosts.m_pPrintArea = &m_kPrintArea;
        frameHosts.m_pMessages = &m_kMessages;
        frameHosts.m_pApp = &m_kApp;
        frameHosts.m_pDocument = &m_kDocument;
        frameHosts.m_pView = m_pView.get();
        m_kCore.Attach(frameHosts);

        // The doubles need these pointers before the start-up calls below, which can already reach
        // them through the core.
        m_kWindow.m_pCore = &m_kCore;
        m_kPanel.m_pCore = &m_kCore;
        m_kPanel.m_pView = m_pView.get();
        m_kApp.m_pDocument = &m_kDocument;
        m_kDialogs.m_pDocument = &m_kDocument;

        m_kCore.OnSplitterCreated();
        m_kCore.OnCreated(RECT{0, 0, clientW, clientH});
        // The view gets the same client size as the core. The window's m_kMetrics are separate and
        // do not follow clientW and clientH.
        m_pView->OnSize(clientW, clientH);
    }
    // The view goes first, while everything it points to is still alive. Left to the member order,
    // the fields declared after it, which its callbacks use, would be destroyed before it.
    ~SFrameRig() { m_pView.reset(); }

    CQRZVAppView& View() { return *m_pView; }

    // A picture file in the rig's folder, opened as the document.
    std::string Open(const std::string& name, int w = 96, int h = 72)
    {
        // Opening goes through the application double, so the path also appears in m_kOpened. A
        // failure is reported but does not stop the test, and the path is returned in any case.
        const std::string path = m_kFolder / name;
        EXPECT_TRUE(WritePicture(path, w, h, Gradient()));
        EXPECT_TRUE(m_kApp.OpenDocumentFile(path)) << path;
        return path;
    }
};
