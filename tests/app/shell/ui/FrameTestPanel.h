#pragma once
// A small operation panel for the frame's tests: a plain pane whose
// "buttons" (Next, Process, Ok, ...) do what the book and whiteboard panels
// do, through the rig panel of the frame's logic tests, and which records
// what the frame and the view ask of it.

#include "app/shell/FrameRig.h"
#include "app/shell/ui/MainFrame.h"
#include "platform/ui/WndClass.h"

class CFrameTestPanel : public CWnd, public IOperationPanel, public IProgressTarget
{
public:
    CFrameTestPanel(IMainFrame& frame, CQRZVAppView& view)
    {
        m_kLogic.m_pCore = dynamic_cast<CMainFrameCore*>(&frame);
        m_kLogic.m_pView = &view;
        m_kLogic.OnInitialUpdate();
        view.SetProgressTarget(this);
        m_pView = &view;
    }
    ~CFrameTestPanel() override
    {
        if (m_pView->GetProgressTarget() == static_cast<IProgressTarget*>(this))
            m_pView->SetProgressTarget(nullptr);
    }

    BOOL CreatePane(CWnd* parent, const RECT& rect, UINT id)
    {
        const COLORREF face = RGB(214, 222, 232);
        return Create(AfxRegisterWndClass(0, nullptr, &face), "panel", WS_CHILD | WS_VISIBLE, rect,
                      parent, id);
    }

    // IOperationPanel
    void SetBookStyle(int style) override { m_kLogic.SetBookStyle(style); }
    void ApplyRememberedOptions() override { m_kLogic.ApplyRememberedOptions(); }
    BookEnhanceOptions GetBookOptions() const override { return m_kLogic.GetBookOptions(); }
    BoardEnhanceOptions GetBoardOptions() const override { return m_kLogic.GetBoardOptions(); }
    bool ArePointsReinitialised() const override { return m_kLogic.ArePointsReinitialised(); }
    void OnCancel() override { m_kLogic.OnCancel(); }
    int GetStep() const override { return m_kLogic.GetStep(); }
    void ShowControl(int id, bool show) override { m_kLogic.ShowControl(id, show); }
    void EnableControl(int id, bool enable) override { m_kLogic.EnableControl(id, enable); }
    void EnableWindow(BOOL enable) override
    {
        m_kLogic.EnableWindow(enable);
        CWnd::EnableWindow(enable);
    }
    void OnInitialUpdate() override { m_kLogic.OnInitialUpdate(); }

    // IProgressTarget
    void SetProgressRange(int, int, int) override {}
    void SetProgressPos(int control, int position) override
    {
        m_kProgress.push_back(position);
        if (m_kOnProgress)
            m_kOnProgress();
    }
    void SetProgressText(int, const std::string&) override {}
    void BeginWaitCursor() override { ++m_iWait; }
    void EndWaitCursor() override { --m_iWait; }

    CFakePanel m_kLogic;
    CQRZVAppView* m_pView;
    std::vector<int> m_kProgress;
    std::function<void()> m_kOnProgress;
    int m_iWait = 0;
};

// The factory the frame takes, making the test panel; the last one made is
// kept for the test.
inline OperationPanelFactory TestPanelFactory(CFrameTestPanel** made)
{
    return [made](bool, IMainFrame& frame, CQRZVAppView& view, CKDLocalization*)
    {
        auto panel = std::make_unique<CFrameTestPanel>(frame, view);
        CFrameTestPanel* raw = panel.get();
        if (made)
            *made = raw;
        SOperationPanel made_;
        made_.m_kCreate = [raw](CWnd* parent, const RECT& rect, UINT id)
        { return raw->CreatePane(parent, rect, id); };
        made_.m_pPanel = raw;
        made_.m_pWindow = std::move(panel);
        return made_;
    };
}
