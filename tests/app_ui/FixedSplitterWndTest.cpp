// The frame's splitter: a bar that is never dragged, a gap set by the drag
// flag (5 beside the shown panel, 1 otherwise), and the bar drawn in the
// face colour.

#include "app/shell/ui/FixedSplitterWnd.h"

#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WndClass.h"
#include "support/Screenshot.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
class FixedSplitterWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_kFrame.Create(nullptr, "frame", WS_OVERLAPPED, RECT{0, 0, 400, 200}, nullptr, 0));
        // As made: gap 1, the flag clear until the frame sets it.
        EXPECT_EQ(m_kSplitter.GetGap(), CFixedSplitterWnd::GAP_PANEL_HIDDEN);
        EXPECT_EQ(m_kSplitter.GetDragFlag(), 0);
        m_kSplitter.SetDragFlag(1);
        ASSERT_TRUE(m_kSplitter.CreateStatic(&m_kFrame, 1, 2));
        m_kSplitter.MoveWindow(0, 0, 400, 200);
        const COLORREF white = RGB(255, 255, 255);
        for (int col = 0; col < 2; ++col)
            ASSERT_TRUE(m_akPanes[col].Create(
                AfxRegisterWndClass(0, nullptr, &white), "", WS_CHILD | WS_VISIBLE,
                RECT{0, 0, 10, 10}, &m_kSplitter, (UINT)m_kSplitter.IdFromRowCol(0, col)));
        m_kSplitter.SetColumnInfo(0, 250, 0);
        m_kSplitter.RecalcLayout();
        m_kFrame.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_kFrame.GetWidget()));
    }

    RECT Pane(int col) const
    {
        RECT rc;
        m_akPanes[col].GetWindowRect(&rc);
        m_kSplitter.ScreenToClient(&rc);
        return rc;
    }

    CWnd m_kFrame;
    CFixedSplitterWnd m_kSplitter;
    CWnd m_akPanes[2];
};
} // namespace

TEST_F(FixedSplitterWndTest, TheGapFollowsTheDragFlagAndTheBarNeverMoves)
{
    EXPECT_EQ(m_kSplitter.GetGap(), CFixedSplitterWnd::GAP_PANEL_HIDDEN);
    EXPECT_EQ(Pane(1).left - Pane(0).right, 1);

    // The panel comes: flag 0, then the message sets the gap; the layout
    // follows at its next pass.
    m_kSplitter.SetDragFlag(0);
    m_kSplitter.SendMessage(WM_SPLITTER_SET_GAP);
    EXPECT_EQ(m_kSplitter.GetGap(), CFixedSplitterWnd::GAP_PANEL_SHOWN);
    m_kSplitter.RecalcLayout();
    EXPECT_EQ(Pane(1).left - Pane(0).right, 5);

    // A press on the bar and a drag move nothing.
    const int barX = Pane(0).right + 2;
    m_kSplitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(barX, 100));
    m_kSplitter.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(barX - 80, 100));
    m_kSplitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(barX - 80, 100));
    EXPECT_EQ(Pane(0).right, 250);

    // The bar between the panes shows the face colour.
    m_kSplitter.Invalidate();
    m_kSplitter.UpdateWindow();
    const QImage shot = GrabScreenshot(m_kSplitter.GetWidget(), "fixed_splitter");
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const QRgb pixel = shot.pixel(barX, 100);
    EXPECT_EQ(qRed(pixel), (int)GetRValue(face));
    EXPECT_EQ(qGreen(pixel), (int)GetGValue(face));
    EXPECT_EQ(qBlue(pixel), (int)GetBValue(face));

    // The panel goes: flag 1 and the gap is 1 again.
    m_kSplitter.SetDragFlag(1);
    m_kSplitter.SendMessage(WM_SPLITTER_SET_GAP);
    EXPECT_EQ(m_kSplitter.GetGap(), CFixedSplitterWnd::GAP_PANEL_HIDDEN);
}
