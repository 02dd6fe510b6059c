/*
 * Tests build an SViewRig, which owns one double for each interface the view needs and passes
 * their addresses to a real CQRZVAppView. A test sets the scripted fields (refusals, answers,
 * callbacks), drives the view, then reads the counters, last values and logs, all of them public.
 * The doubles do next to no work of their own, so a result read from them shows what the view
 * asked for. The records run on for the life of the rig unless the test clears them.
 */
#pragma once
// Recording doubles of the windows and services the main view talks to.

#include "app/enhance/MainFrameInterface.h"
#include "app/enhance/QRZVAppView.h"
#include "app/enhance/ViewHost.h"
#include "app/shell/PrintAreaTool.h"
#include "engine/core/Image.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CRecordingFrame : public IMainFrame
{
public:
    // The call is counted before the scripted failure, so a refused attempt shows in m_iColorCalls
    // too. Without m_bFailColor the base class does its own work on the picture.
    bool ApplyColorSettings(KD::CImage* picture) override
    {
        ++m_iColorCalls;
        if (m_bFailColor)
            return false;
        return IMainFrame::ApplyColorSettings(picture);
    }
    // Keeps the last call only. The picture is stored as a bare pointer and not owned, so compare
    // its address rather than read through it once the view may have freed it.
    void UpdateStatusBar(const CFileStatus& file, KD::CImage* picture, float zoom) override
    {
        ++m_iStatusCalls;
        m_kStatusName = file.m_szFullName;
        m_pStatusPicture = picture;
        m_fStatusZoom = zoom;
    }
    void SetDocumentLoaded(BOOL loaded) override { m_kLoaded.push_back(loaded); }
    void SetWindowTitle(const std::string& title) override { m_kTitle = title; }
    void RecalcLayout() override { ++m_iLayoutCalls; }
    bool IsCreated() const override { return true; }
    // The flag is not declared in this class but inherited; any nonzero BOOL is stored as 1.
    void ShowPanel(BOOL show) override { m_bPanelShown = show ? 1 : 0; }
    LRESULT OnPanelMessage(UINT message, WPARAM) override
    {
        m_kPanelMessages.push_back(message);
        return 0;
    }

    int m_iColorCalls = 0;
    bool m_bFailColor = false;
    int m_iStatusCalls = 0;
    std::string m_kStatusName;
    KD::CImage* m_pStatusPicture = nullptr;
    float m_fStatusZoom = 0;
    std::vector<BOOL> m_kLoaded;
    std::string m_kTitle;
    int m_iLayoutCalls = 0;
    std::vector<UINT> m_kPanelMessages;
};

// Tools are plain records; the view only holds their addresses.
struct SFakeTool
{
    // Held by value, so it keeps the settings as they were when the tool was created, while the
    // mesh below is still the caller's object.
    SQuadToolSettings m_kSettings;
    CTriMesh* m_pMesh;
};

// m_kLog holds only the calls that pass through Log. ZoomIn, ZoomOut, SetCanvasSize, MoveWindow,
// ShowScrollBars and Redraw change fields alone, so their order against logged calls cannot be
// checked.
class CRecordingDisplay : public IDisplayTarget
{
public:
    // Frees the tools that were never given back to DestroyTool. A test for leaked tools has to
    // look at m_kLive before this runs.
    ~CRecordingDisplay() override
    {
        for (SFakeTool* t : m_kLive)
            delete t;
    }
    void ResetHistory() override { Log("ResetHistory"); }
    // A refused picture is still logged, and m_pShown keeps the one accepted before it.
    BOOL SetImage(KD::CImage* image, BOOL) override
    {
        Log("SetImage");
        if (m_bRefuseImages)
            return FALSE;
        m_pShown = image;
        return TRUE;
    }
    BOOL SetCanvasSize(int width, int height, int) override
    {
        m_iCanvasW = width;
        m_iCanvasH = height;
        return TRUE;
    }
    void SetLayerHidden(BOOL hidden, BOOL) override { Log(hidden ? "HideLayer" : "ShowLayer"); }
    float GetZoom() const override { return m_fZoom; }
    // The pointer is read without a check, so it must not be null; the value is taken as it is,
    // with no limits applied.
    void SetZoom(const float* zoom) override
    {
        m_fZoom = *zoom;
        Log("SetZoom");
    }
    // Steps by 0.5 until 3.0 is reached, then jumps to 16 and stays there: 2.5, 3.0, 16, 16.
    void ZoomIn() override { m_fZoom = m_fZoom >= 3.0f ? 16.0f : m_fZoom + 0.5f; }
    // Steps by 0.1 and stops at 0.1: 0.25 gives 0.15, then 0.1. From 16 it gives 15.9, so it does
    // not undo the jump in ZoomIn.
    void ZoomOut() override { m_fZoom = m_fZoom <= 0.2f ? 0.1f : m_fZoom - 0.1f; }
    float ZoomToFit(const float*, const float*) override
    {
        Log("ZoomToFit");
        m_fZoom = m_fFitZoom;
        return m_fZoom;
    }
    // The cast drops the fraction: a canvas 333 wide at zoom 0.5 gives 166. The result is 0 until
    // SetCanvasSize has been called.
    int GetZoomedWidth() const override { return (int)(m_iCanvasW * m_fZoom); }
    int GetZoomedHeight() const override { return (int)(m_iCanvasH * m_fZoom); }
    void ShowScrollBars(BOOL show) override { m_bScrollBars = show; }
    void MoveWindow(const RECT& rect) override { m_rcWindow = rect; }
    void Redraw(const RECT*) override { ++m_iRedraws; }
    // The returned pointer is really an SFakeTool, so it may be stored, compared and handed back
    // but never used as a CViewTool.
    CViewTool* CreateQuadEditTool(const SQuadToolSettings& settings, CTriMesh* mesh) override
    {
        SFakeTool* tool = new SFakeTool{settings, mesh};
        m_kLive.push_back(tool);
        return reinterpret_cast<CViewTool*>(tool);
    }
    // The pointer is looked up by address before anything is deleted. Null, or a tool not in
    // m_kLive, is therefore counted in m_iBadDestroys instead of being freed.
    void DestroyTool(CViewTool* tool) override
    {
        SFakeTool* fake = reinterpret_cast<SFakeTool*>(tool);
        for (size_t i = 0; i < m_kLive.size(); ++i)
            if (m_kLive[i] == fake)
            {
                delete fake;
                m_kLive.erase(m_kLive.begin() + (long)i);
                return;
            }
        ++m_iBadDestroys;
    }
    // Ownership does not move: the replaced tool is returned, null the first time, and is not
    // deleted here.
    CViewTool* SetPrimaryTool(CViewTool* tool) override
    {
        CViewTool* old = m_pPrimary;
        m_pPrimary = tool;
        return old;
    }
    void ActivatePrimaryTool() override { Log("ActivatePrimary"); }
    void ActivateSecondaryTool() override { Log("ActivateSecondary"); }
    void UseHandTool() override { Log("UseHandTool"); }

    // Only for tools made by CreateQuadEditTool; the address from CFakePrintArea::GetTool has no
    // SFakeTool behind it.
    static SFakeTool* Fake(CViewTool* tool) { return reinterpret_cast<SFakeTool*>(tool); }
    void Log(const std::string& what) { m_kLog.push_back(what); }

    KD::CImage* m_pShown = nullptr;
    // The display cannot keep a picture: neither its temporary files nor the
    // heap take one.
    bool m_bRefuseImages = false;
    int m_iCanvasW = 0, m_iCanvasH = 0;
    float m_fZoom = 1.0f;
    float m_fFitZoom = 0.5f;
    bool m_bScrollBars = false;
    RECT m_rcWindow = {};
    int m_iRedraws = 0;
    CViewTool* m_pPrimary = nullptr;
    std::vector<SFakeTool*> m_kLive;
    int m_iBadDestroys = 0;
    std::vector<std::string> m_kLog;
};

class CRecordingMessages : public IMessageService
{
public:
    int ShowMessage(const std::string& textKey, const std::vector<std::string>& args,
                    const std::string& captionKey, UINT flags) override
    {
        // The four lists grow together, so one index describes one box across all of them.
        m_kKeys.push_back(textKey);
        m_kArgs.push_back(args);
        m_kCaptions.push_back(captionKey);
        m_kFlags.push_back(flags);
        // Runs after the box is recorded and before its answer is picked, so the callback can read
        // m_kKeys.back() and still add the answer for this same box.
        if (m_kDuring)
            m_kDuring();
        if (m_kAnswers.empty())
            return IDOK;
        const int answer = m_kAnswers.front();
        m_kAnswers.erase(m_kAnswers.begin());
        return answer;
    }
    // Answers of the next boxes in order; IDOK once they run out.
    std::vector<int> m_kAnswers;
    std::vector<std::string> m_kKeys;
    std::vector<std::vector<std::string>> m_kArgs;
    std::vector<std::string> m_kCaptions;
    std::vector<UINT> m_kFlags;
    std::function<void()> m_kDuring;
};

class CRecordingProgress : public IProgressTarget
{
public:
    void SetProgressRange(int control, int lower, int upper) override
    {
        // For example, control 5 with limits 0 and 100 is logged as "range 5 0..100".
        m_kLog.push_back("range " + std::to_string(control) + " " + std::to_string(lower) + ".." +
                         std::to_string(upper));
    }
    void SetProgressPos(int control, int position) override
    {
        m_kLog.push_back("pos " + std::to_string(control) + " " + std::to_string(position));
    }
    void SetProgressText(int control, const std::string& text) override
    {
        m_kLog.push_back("text " + std::to_string(control) + " " + text);
    }
    void BeginWaitCursor() override { ++m_iWait; }
    void EndWaitCursor() override { --m_iWait; }
    std::vector<std::string> m_kLog;
    // Begins minus ends: 0 when they balance, negative after an end without a begin.
    int m_iWait = 0;
};

class CFakePump : public IEventPump
{
public:
    bool PumpPending(bool hold) override
    {
        m_kHolds.push_back(hold);
        if (m_kOnPump)
            m_kOnPump();
        // Read after m_kOnPump, so a callback that sets m_bQuit makes this same call return false.
        // PostQuit only counts and leaves m_bQuit alone.
        return !m_bQuit;
    }
    void PostQuit() override { ++m_iQuitsPosted; }
    std::vector<bool> m_kHolds;
    std::function<void()> m_kOnPump;
    bool m_bQuit = false;
    int m_iQuitsPosted = 0;
};

class CFakePrintArea : public IPrintAreaTool
{
public:
    void ClearAreas() override
    {
        m_kAreas.clear();
        ++m_iClears;
    }
    std::vector<RECT> GetAreas() const override { return m_kAreas; }
    // A stand-in address: the recording display only stores the tools.
    CViewTool* GetTool() override { return reinterpret_cast<CViewTool*>(&m_cToolTag); }
    void SetParams(const SPrintAreaParams& params) override;
    // Returns the mode before the call, as Disable does: two calls in a row from the start return
    // 0 and then 1.
    int Enable() override
    {
        const int previous = m_iMode;
        m_iMode = 1;
        return previous;
    }
    int Disable() override
    {
        const int previous = m_iMode;
        m_iMode = 0;
        return previous;
    }
    std::vector<RECT> m_kAreas;
    int m_iClears = 0;
    int m_iMode = 0;
    int m_iParamsSet = 0;
    int m_iMinSize = 0;
    char m_cToolTag = 0;
};

// Defined outside the class in a header, so it needs inline to let several source files include it
// without duplicate definitions.
inline void CFakePrintArea::SetParams(const SPrintAreaParams& params)
{
    ++m_iParamsSet;
    m_iMinSize = params.iMinSize;
}

class CFakeDocument : public IDocumentHost
{
public:
    std::string GetPathName() const override { return m_kPath; }
    bool SaveModified() override
    {
        m_kLog.push_back("SaveModified");
        return m_bSaveAnswer;
    }
    // Only logged: m_kPath stays as the test set it, so GetPathName does not follow an open.
    void OpenDocumentFile(const std::string& path) override { m_kLog.push_back("Open " + path); }
    void ReopenDocument(const std::string& path) override { m_kLog.push_back("Reopen " + path); }
    void OpenFileDialogAt(const std::string& folder) override
    {
        m_kLog.push_back("Dialog " + folder);
    }
    void BringToForeground() override { ++m_iForeground; }
    bool IsReopeningSaved() const override { return m_bReopening; }
    void ClearReopenFlag() override { m_bReopening = false; }

    std::string m_kPath;
    bool m_bSaveAnswer = true;
    bool m_bReopening = false;
    std::vector<std::string> m_kLog;
    int m_iForeground = 0;
};

// A view with every double attached.
struct SViewRig
{
    // The view holds plain pointers to these doubles, so they are declared before m_pView and
    // outlive it, and the rig must stay at one address.
    CRecordingFrame m_kFrame;
    CRecordingDisplay m_kDisplay;
    CRecordingMessages m_kMessages;
    CRecordingProgress m_kProgress;
    CFakePump m_kPump;
    CFakePrintArea m_kPrintArea;
    CFakeDocument m_kDocument;
    std::unique_ptr<CQRZVAppView> m_pView;

    // display: another display in place of the recording one.
    explicit SViewRig(bool whiteboard, int clientW = 800, int clientH = 600,
                      IDisplayTarget* display = nullptr)
    {
        CQRZVAppView::SHosts hosts;
        hosts.m_pFrame = &m_kFrame;
        // A display passed in is not owned and must outlive the rig; m_kDisplay then records
        // nothing.
        hosts.m_pDisplay = display ? display : &m_kDisplay;
        hosts.m_pMessages = &m_kMessages;
        hosts.m_pProgress = &m_kProgress;
        hosts.m_pPump = &m_kPump;
        hosts.m_pPrintArea = &m_kPrintArea;
        hosts.m_pDocument = &m_kDocument;
        m_pView.reset(new CQRZVAppView(whiteboard, hosts));
        // A fixed answer of 4294967296 keeps results independent of the machine. The cast comes
        // before the shift because a 32-bit int cannot be shifted by 32.
        m_pView->SetMemoryQuery([]() { return (uint64_t)1 << 32; });
        // Whatever the view calls while taking its first size is already in the records when the
        // test begins.
        m_pView->OnSize(clientW, clientH);
    }
    ~SViewRig() { m_pView.reset(); }
    CQRZVAppView& View() { return *m_pView; }
};
