#pragma once
// A real operation panel in the right pane of a window, over the frame's real
// logic (CMainFrameCore with a double for its window), the real view and a
// real display window in the left pane, with the shipped language file. The
// frame's logic writes down every panel message it handles; message boxes
// are answered OK and written down.

#include "app/res/ProgramResources.h"
#include "app/shell/FrameRig.h"
#include "app/shell/ui/DisplayTarget.h"
#include "app/shell/ui/DisplayWnd.h"
#include "app/shell/ui/OperationPanels.h"
#include "app/shell/ui/PanelFormView.h"
#include "localization/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SliderCtrl.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>

// The frame window's double, which shows and hides the panel's window as the
// splitter's right column.
class CPanelFrameWindow : public CFakeFrameWindow
{
public:
    void ShowPanelColumn(bool show) override
    {
        CFakeFrameWindow::ShowPanelColumn(show);
        if (m_pPanelWnd && m_pPanelWnd->IsWindow())
            m_pPanelWnd->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
    CWnd* m_pPanelWnd = nullptr;
};

// The frame's logic, writing down the panel messages it gets.
class CRecordingCore : public CMainFrameCore
{
public:
    using CMainFrameCore::CMainFrameCore;
    LRESULT OnPanelMessage(UINT message, WPARAM wParam) override
    {
        m_kMessages.push_back(message);
        m_kParams.push_back(wParam);
        return CMainFrameCore::OnPanelMessage(message, wParam);
    }
    std::vector<UINT> m_kMessages;
    std::vector<WPARAM> m_kParams;
};

struct SMessageBoxCall
{
    std::string m_kText;
    std::string m_kCaption;
    UINT m_uType;
};

struct SPanelRig
{
    static constexpr int PANEL_WIDTH = CMainFrameCore::PANEL_WIDTH;

    CWnd m_kTop;
    CTempFolder m_kFolder;
    CKDLocalization m_kLanguage;
    CRecordingCore m_kCore;
    CPanelFrameWindow m_kWindow;
    CRecordingMessages m_kMessages;
    CFakePump m_kPump;
    CFakePrintArea m_kPrintArea;
    CFakeDocument m_kDocument;
    std::unique_ptr<CDisplayWnd> m_pDisplayWnd;
    std::unique_ptr<CDisplayTarget> m_pDisplay;
    std::unique_ptr<CQRZVAppView> m_pView;
    std::unique_ptr<CFormView> m_pPanelWnd;
    IOperationPanel* m_pPanel = nullptr;
    std::vector<SMessageBoxCall> m_kBoxes;
    MessageBoxResponder m_kOldResponder;
    bool m_bCreated = false;

    // A panel pane of panelHeight pixels beside a display pane.
    SPanelRig(bool whiteboard, int panelHeight, bool readLanguageFile = true) : m_kCore(whiteboard)
    {
        InstallProgramResources();
        m_kOldResponder = SetMessageBoxResponder(
            [this](const std::string& text, const std::string& caption, UINT type)
            {
                m_kBoxes.push_back({text, caption, type});
                return IDOK;
            });
        if (readLanguageFile)
            m_kLanguage.SetFile(std::string(PLENNIX_BIN_DIR) + "language.txt");
        const int displayWidth = 500;
        const int width = displayWidth + CMainFrameCore::SPLITTER_SPACE + PANEL_WIDTH;
        m_kTop.Create(nullptr, "frame", WS_OVERLAPPED, RECT{40, 40, 40 + width, 40 + panelHeight},
                      nullptr, 0);
        const COLORREF grey = 0x7D7D7D;
        m_pDisplayWnd =
            std::make_unique<CDisplayWnd>(&m_kTop, RECT{0, 0, displayWidth, panelHeight}, &grey, 2);
        m_pDisplay = std::make_unique<CDisplayTarget>(*m_pDisplayWnd);

        CQRZVAppView::SHosts viewHosts;
        viewHosts.m_pFrame = &m_kCore;
        viewHosts.m_pDisplay = m_pDisplay.get();
        viewHosts.m_pMessages = &m_kMessages;
        viewHosts.m_pPump = &m_kPump;
        viewHosts.m_pPrintArea = &m_kPrintArea;
        viewHosts.m_pDocument = &m_kDocument;
        viewHosts.m_pLocalization = &m_kLanguage;
        m_pView = std::make_unique<CQRZVAppView>(whiteboard, viewHosts);
        m_pView->SetMemoryQuery([]() { return (uint64_t)1 << 32; });

        m_pPanelWnd = CreateOperationPanel(whiteboard, m_kCore, *m_pView, m_kLanguage, &m_pPanel);
        m_kWindow.m_pCore = &m_kCore;
        m_kWindow.m_pPanelWnd = m_pPanelWnd.get();
        m_kWindow.m_kMetrics = {width, panelHeight + 120, width};

        CMainFrameCore::SHosts hosts;
        hosts.m_pWindow = &m_kWindow;
        hosts.m_pPanel = m_pPanel;
        hosts.m_pDisplay = m_pDisplay.get();
        hosts.m_pPrintArea = &m_kPrintArea;
        hosts.m_pMessages = &m_kMessages;
        hosts.m_pView = m_pView.get();
        m_kCore.Attach(hosts);

        const int left = displayWidth + CMainFrameCore::SPLITTER_SPACE;
        m_bCreated = m_pPanelWnd->Create(&m_kTop, RECT{left, 0, left + PANEL_WIDTH, panelHeight},
                                         AFX_IDW_PANE_FIRST + 1) != FALSE;
        if (m_bCreated)
            m_pPanelWnd->SendMessage(WM_INITIALUPDATE);
        m_kCore.OnSplitterCreated();
        m_kCore.OnCreated(RECT{0, 0, displayWidth, panelHeight});
        m_pView->OnSize(displayWidth, panelHeight);
        m_kTop.ShowWindow(SW_SHOW);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_kTop.GetWidget()->windowHandle()));
    }

    ~SPanelRig()
    {
        m_pPanelWnd.reset();
        m_pView.reset();
        m_pDisplay.reset();
        m_pDisplayWnd.reset();
        m_kTop.DestroyWindow();
        SetMessageBoxResponder(m_kOldResponder);
    }

    CQRZVAppView& View() { return *m_pView; }
    CPanelFormView& Panel() { return *static_cast<CPanelFormView*>(m_pPanelWnd.get()); }
    bool Whiteboard() const { return m_kCore.IsWhiteboardMode(); }

    // A picture opened into the view, as the document's Open does.
    void Open(int w = 96, int h = 72)
    {
        const std::string path = m_kFolder / "picture.bmp";
        ASSERT_TRUE(WritePicture(path, w, h, Gradient()));
        ASSERT_TRUE(View().LoadImage(path));
        m_kCore.ReinitialisePanel();
    }
    // The mode's open command: the panel column opens in step 1.
    void OpenPanel()
    {
        ASSERT_TRUE(m_kCore.OnCommand(Whiteboard() ? ID_EDIT_ZV : ID_EDIT_QR));
        ASSERT_TRUE(Panel().IsWindowVisible());
        Settle();
    }

    CWnd* Item(int id) { return Panel().GetDlgItem(id); }
    CButton* Button(int id) { return dynamic_cast<CButton*>(Item(id)); }
    CSliderCtrl* Slider(int id) { return dynamic_cast<CSliderCtrl*>(Item(id)); }
    bool Visible(int id) { return Item(id) && Item(id)->IsWindowVisible(); }
    // Shown by the panel, whether the panel itself is shown or not.
    bool Shown(int id) { return Item(id) && (Item(id)->GetStyle() & WS_VISIBLE); }
    bool Enabled(int id) { return Item(id) && Item(id)->IsWindowEnabled(); }
    int Check(int id) { return Button(id) ? Button(id)->GetCheck() : -1; }

    // A control's rectangle in the panel's client area.
    RECT ClientRect(int id)
    {
        RECT rect = {0, 0, 0, 0};
        if (CWnd* item = Item(id))
        {
            item->GetWindowRect(&rect);
            Panel().ScreenToClient(&rect);
        }
        return rect;
    }
    // Pairs of shown controls whose rectangles meet.
    std::vector<std::pair<int, int>> OverlappingControls()
    {
        std::vector<std::pair<int, RECT>> shown;
        for (CWnd* child : Panel().GetChildren())
            if (child->IsWindowVisible())
                shown.emplace_back(child->GetDlgCtrlID(), ClientRect(child->GetDlgCtrlID()));
        std::vector<std::pair<int, int>> overlaps;
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
            {
                const RECT& a = shown[i].second;
                const RECT& b = shown[j].second;
                if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                    overlaps.emplace_back(shown[i].first, shown[j].first);
            }
        return overlaps;
    }
    // A click on a button as the user gives it: only a shown, enabled one.
    void Press(int id)
    {
        CButton* button = Button(id);
        ASSERT_NE(nullptr, button) << id;
        ASSERT_TRUE(button->IsWindowVisible()) << id;
        ASSERT_TRUE(button->IsWindowEnabled()) << id;
        button->Click();
    }
    // A press of the left button on the panel itself, at a client point.
    void ClickPanel(int x, int y, bool doubleClick = false)
    {
        Panel().SendMessage(doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON,
                            MAKELPARAM(x, y));
        Panel().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // The messages the frame got since the last call.
    std::vector<UINT> TakeMessages()
    {
        std::vector<UINT> taken;
        taken.swap(m_kCore.m_kMessages);
        m_kCore.m_kParams.clear();
        return taken;
    }
    // A crossed outline: the corners' order makes the sides meet.
    static void CrossedQuad(POINT quad[4])
    {
        quad[0] = {10, 10};
        quad[1] = {80, 60};
        quad[2] = {80, 10};
        quad[3] = {10, 60};
    }
    void Settle() { QApplication::processEvents(); }
    QImage Shot(const std::string& name)
    {
        Settle();
        Panel().UpdateWindow();
        return GrabScreenshot(Panel().GetWidget(), name);
    }
};
