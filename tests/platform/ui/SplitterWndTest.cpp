/*
 * Places a splitter of one row and two columns in a host window and checks where panes, bars and
 * borders end up, how focus goes round the panes, how the bar is dragged and what is painted.
 * Sizes and column widths that are set only take effect at RecalcLayout, so the tests call it
 * before they read rectangles. A derived splitter gives access to the sizes and records the
 * drawing, and the panes are created under ids the splitter works out from row and column.
 */
#include "platform/ui/SplitterWnd.h"
#include "WndTestSupport.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/SystemMetrics.h"

#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace
{
// A splitter whose sizes a test sets, as a derived splitter does, and
// which writes down what it is asked to draw.
class CTestSplitter : public CSplitterWnd
{
public:
    struct SDrawn
    {
        ESplitType nType;
        RECT rect;
    };
    std::vector<SDrawn> m_vecDrawn;

    // The gap is the space between two cells, the share is how far the bar reaches over the border
    // on each side, the border is how far a pane is set into its cell, and nBar is the width of
    // the zone the mouse can grab. Nothing moves until the next layout.
    void SetSizes(int nGap, int nShare, int nBorder, int nBar = 7)
    {
        m_cxSplitterGap = m_cySplitterGap = nGap;
        m_cxBorderShare = m_cyBorderShare = nShare;
        m_cxBorder = m_cyBorder = nBorder;
        m_cxSplitter = m_cySplitter = nBar;
    }

protected:
    void OnDrawSplitter(CDC* pDC, ESplitType nType, const RECT& rect) override
    {
        // Calls without a device context are not recorded, but like the others they go on to the
        // base class, so the real drawing still takes place.
        if (pDC != nullptr)
            m_vecDrawn.push_back({nType, rect});
        CSplitterWnd::OnDrawSplitter(pDC, nType, rect);
    }
};

// A pane that can be told to scale. The size of -1 by -1 means that no size has been given yet.
class CScaledPane : public CWnd, public IScaleToFitPane
{
public:
    SIZE m_size = {-1, -1};
    void SetScaleToFitSize(SIZE sizeTotal) override { m_size = sizeTotal; }
};

// As a list, all four edges are compared at once and are all printed when they differ.
std::vector<LONG> Edges(const RECT& rc)
{
    return {rc.left, rc.top, rc.right, rc.bottom};
}

// A 500 by 300 window holding a 1 by 2 splitter with its two panes.
class SplitterWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_host.Create(nullptr, "", WS_OVERLAPPED, MakeRect(0, 0, 500, 300), nullptr, 0));
        ASSERT_TRUE(m_splitter.CreateStatic(&m_host, 1, 2));
        // The panes start at 1 by 1 because the layout gives them their real size. The id is what
        // ties each one to its cell.
        ASSERT_TRUE(m_left.Create(nullptr, "", WS_CHILD | WS_VISIBLE, MakeRect(0, 0, 1, 1),
                                  &m_splitter, (UINT)m_splitter.IdFromRowCol(0, 0)));
        ASSERT_TRUE(m_right.Create(nullptr, "", WS_CHILD | WS_VISIBLE, MakeRect(0, 0, 1, 1),
                                   &m_splitter, (UINT)m_splitter.IdFromRowCol(0, 1)));
    }

    // The capture is shared by all windows, so a test that stops in the middle of a drag must not
    // leave it to the next one.
    void TearDown() override { CWnd::ReleaseCapture(); }

    // Gives the pane's edges in the splitter's client coordinates, the same ones the bar
    // rectangles use.
    std::vector<LONG> PaneEdges(CWnd& pane) const
    {
        RECT rc;
        pane.GetWindowRect(&rc);
        m_splitter.ScreenToClient(&rc);
        return Edges(rc);
    }

    // Members are destroyed in reverse order, so the panes go before the splitter and the splitter
    // before its host.
    CWnd m_host;
    CTestSplitter m_splitter;
    CRecordingWnd m_left;
    CScaledPane m_right;
};

TEST_F(SplitterWndTest, PanesAreFoundByRowAndColumnAndCoverTheParent)
{
    EXPECT_EQ(m_splitter.GetDlgCtrlID(), (int)AFX_IDW_PANE_FIRST);
    EXPECT_EQ(m_splitter.IdFromRowCol(0, 1), (int)AFX_IDW_PANE_FIRST + 1);
    // Ids advance by 1 for a column and by 16 for a row.
    EXPECT_EQ(m_splitter.IdFromRowCol(1, 0), (int)AFX_IDW_PANE_FIRST + 16);
    EXPECT_EQ(m_splitter.GetPane(0, 0), &m_left);
    EXPECT_EQ(m_splitter.GetPane(0, 1), &m_right);
    EXPECT_EQ(m_splitter.GetPane(0, 2), nullptr);
    EXPECT_EQ(m_splitter.GetPane(1, 0), nullptr);
    RECT rc;
    m_splitter.GetClientRect(&rc);
    EXPECT_EQ(Edges(rc), (std::vector<LONG>{0, 0, 500, 300}));
    CSplitterWnd tooMany;
    // A row has 16 ids, so a 17th column would take the first id of the next row.
    EXPECT_FALSE(tooMany.CreateStatic(&m_host, 1, 17));
    EXPECT_FALSE(tooMany.CreateStatic(nullptr, 1, 2));
}

TEST_F(SplitterWndTest, ColumnsTakeTheirWidthsAndTheLastTakesWhatIsLeft)
{
    struct SCase
    {
        int nWidth;
        int nIdeal0;
        int nGap;
        int nShare;
        int nBorder;
        std::vector<LONG> left;
        std::vector<LONG> right;
        std::vector<LONG> bar;
    };
    // In the first row the left pane takes its 300, the gap of 7 ends at 307 and the right pane
    // gets the remaining 193. In the last row the cells are 0..300 and 304..500; a border of 2
    // puts the panes at 2..298 and 306..498, and a share of 1 widens the bar from 300..304 to
    // 299..305.
    const SCase cases[] = {
        {500, 300, 7, 0, 0, {0, 0, 300, 300}, {307, 0, 500, 300}, {300, 0, 307, 300}},
        // The frame's rule: the panel gets client - (client - P - 5) - 5 = P.
        {1000, 1000 - 258 - 5, 5, 0, 0, {0, 0, 737, 300}, {742, 0, 1000, 300}, {737, 0, 742, 300}},
        {1000, 1000 - 275 - 5, 1, 0, 0, {0, 0, 720, 300}, {721, 0, 1000, 300}, {720, 0, 721, 300}},
        // Too narrow: the first column is cut, the last is empty, never negative.
        {500, 800, 5, 0, 0, {0, 0, 500, 300}, {505, 0, 505, 300}, {500, 0, 505, 300}},
        // Borders are inside the cells; the bar covers its share of them.
        {500, 300, 4, 1, 2, {2, 2, 298, 298}, {306, 2, 498, 298}, {299, 0, 305, 300}},
    };
    for (const SCase& c : cases)
    {
        m_splitter.SetSizes(c.nGap, c.nShare, c.nBorder);
        m_splitter.SetColumnInfo(0, c.nIdeal0, 0);
        m_host.MoveWindow(0, 0, c.nWidth, 300);
        m_splitter.MoveWindow(0, 0, c.nWidth, 300);
        // A new width lays out by itself; new sizes wait for RecalcLayout.
        m_splitter.RecalcLayout();
        EXPECT_EQ(PaneEdges(m_left), c.left) << c.nWidth << " " << c.nIdeal0;
        EXPECT_EQ(PaneEdges(m_right), c.right) << c.nWidth << " " << c.nIdeal0;
        const std::vector<RECT> vecBars = m_splitter.GetBarRects();
        ASSERT_EQ(vecBars.size(), 1u);
        EXPECT_EQ(Edges(vecBars[0]), c.bar) << c.nWidth << " " << c.nIdeal0;
        int nCur = 0, nMin = 0;
        m_splitter.GetColumnInfo(1, nCur, nMin);
        // The width reported is that of the cell, so the borders on both sides are added to the
        // pane's: in the last row 192 + 4 = 196.
        EXPECT_EQ(nCur, c.right[2] - c.right[0] + 2 * c.nBorder);
        m_splitter.GetRowInfo(0, nCur, nMin);
        EXPECT_EQ(nCur, 300) << "one row takes the whole height";
    }
}

TEST_F(SplitterWndTest, AHiddenRightColumnLeavesTheWholeWidthToTheLeft)
{
    m_splitter.SetSizes(5, 0, 0);
    m_splitter.SetColumnInfo(0, 200, 0);
    m_splitter.ShowColumn(1, FALSE);
    m_splitter.RecalcLayout();
    EXPECT_FALSE(m_splitter.IsColumnShown(1));
    // The host is never shown in this test, so the style bit is what really tells whether the
    // splitter hid the pane.
    EXPECT_FALSE(m_right.IsWindowVisible() || (m_right.GetStyle() & WS_VISIBLE));
    // The gap goes along with the hidden column, otherwise the left pane would end at 495.
    EXPECT_EQ(PaneEdges(m_left), (std::vector<LONG>{0, 0, 500, 300}));
    EXPECT_TRUE(m_splitter.GetBarRects().empty());
    RECT rc;
    EXPECT_FALSE(m_splitter.GetCellRect(0, 1, &rc));
    // The point lies where the bar would be, 200 to 205, if the column were shown.
    EXPECT_EQ(m_splitter.HitTestColumnBar(POINT{202, 10}), -1);

    m_splitter.ShowColumn(1, TRUE);
    m_splitter.RecalcLayout();
    EXPECT_TRUE(m_right.GetStyle() & WS_VISIBLE);
    // The width of 200 asked for earlier outlasts the hiding and applies again.
    EXPECT_EQ(PaneEdges(m_left), (std::vector<LONG>{0, 0, 200, 300}));
    EXPECT_EQ(PaneEdges(m_right), (std::vector<LONG>{205, 0, 500, 300}));
}

// The pane keys: the focus goes round the shown panes, from whichever window
// inside a pane holds it, and stays where it is with one pane shown.
TEST_F(SplitterWndTest, TheFocusGoesRoundTheShownPanes)
{
    m_splitter.RecalcLayout();
    CWnd inner;
    ASSERT_TRUE(
        inner.Create(nullptr, "", WS_CHILD | WS_VISIBLE, MakeRect(0, 0, 20, 20), &m_left, 7));
    m_host.SetFocus();
    // The host has the focus and lies outside both panes, so no pane is active, though there is
    // one to go to.
    EXPECT_EQ(m_splitter.GetActivePane(), nullptr);
    EXPECT_TRUE(m_splitter.CanActivateNext());

    // From outside the panes the first (last) one takes it.
    m_splitter.ActivateNext();
    EXPECT_EQ(CWnd::GetFocus(), &m_left);
    m_host.SetFocus();
    m_splitter.ActivateNext(TRUE);
    EXPECT_EQ(CWnd::GetFocus(), &m_right);

    // With two panes both directions lead to the other one, going round at the ends. The inner
    // window counts as its pane, the left one, so the next is the right.
    const struct
    {
        CWnd* from;
        BOOL previous;
        CWnd* to;
    } rows[] = {
        {&m_left, FALSE, &m_right}, {&m_right, FALSE, &m_left}, {&m_left, TRUE, &m_right},
        {&m_right, TRUE, &m_left},  {&inner, FALSE, &m_right},
    };
    for (const auto& row : rows)
    {
        row.from->SetFocus();
        EXPECT_EQ(m_splitter.GetActivePane(), row.from == &inner ? &m_left : row.from);
        m_splitter.ActivateNext(row.previous);
        EXPECT_EQ(CWnd::GetFocus(), row.to);
    }

    m_splitter.ShowColumn(1, FALSE);
    m_splitter.RecalcLayout();
    EXPECT_FALSE(m_splitter.CanActivateNext());
    inner.SetFocus();
    m_splitter.ActivateNext();
    // The focus must stay on the inner window itself and not move up to the pane around it.
    EXPECT_EQ(CWnd::GetFocus(), &inner);
}

TEST_F(SplitterWndTest, TheBarIsDraggedUnlessPressesAreSwallowed)
{
    m_host.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.GetWidget()));
    m_splitter.SetSizes(5, 0, 0, 9);
    m_splitter.SetColumnInfo(0, 300, 120);
    m_splitter.RecalcLayout();
    QWidget* pClient = m_splitter.GetClientWidget();
    // The hit zone is the gap widened to the bar width of 9.
    EXPECT_EQ(m_splitter.HitTestColumnBar(POINT{298, 5}), 0);
    EXPECT_EQ(m_splitter.HitTestColumnBar(POINT{306, 5}), 0);
    EXPECT_EQ(m_splitter.HitTestColumnBar(POINT{297, 5}), -1);
    EXPECT_EQ(m_splitter.HitTestColumnBar(POINT{307, 5}), -1);

    m_splitter.SetSwallowBarPresses(true);
    QTest::mousePress(pClient, Qt::LeftButton, {}, QPoint(302, 100));
    QTest::mouseMove(pClient, QPoint(200, 100));
    QTest::mouseRelease(pClient, Qt::LeftButton, {}, QPoint(200, 100));
    EXPECT_EQ(PaneEdges(m_left)[2], 300) << "a swallowed press moves nothing";

    m_splitter.SetSwallowBarPresses(false);
    QTest::mousePress(pClient, Qt::LeftButton, {}, QPoint(302, 100));
    EXPECT_EQ(CWnd::GetCapture(), &m_splitter);
    // The column changes by the distance dragged, 252 - 302 = -50, so 300 becomes 250 and the bar
    // does not jump to the pointer.
    QTest::mouseMove(pClient, QPoint(252, 100));
    EXPECT_EQ(GetCursorId(GetCursor()), IDC_SIZEWE);
    QTest::mouseRelease(pClient, Qt::LeftButton, {}, QPoint(252, 100));
    // The release must give the capture back, or later mouse input would still go to the splitter.
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(PaneEdges(m_left), (std::vector<LONG>{0, 0, 250, 300}));
    EXPECT_EQ(PaneEdges(m_right), (std::vector<LONG>{255, 0, 500, 300}));

    // Not below the column's minimum.
    QTest::mousePress(pClient, Qt::LeftButton, {}, QPoint(252, 100));
    // A drag of 40 - 252 = -212 would leave 38, so the minimum of 120 set above stops it.
    QTest::mouseMove(pClient, QPoint(40, 100));
    QTest::mouseRelease(pClient, Qt::LeftButton, {}, QPoint(40, 100));
    EXPECT_EQ(PaneEdges(m_left)[2], 120);
}

TEST_F(SplitterWndTest, APaneThatScalesToFitIsToldItsSize)
{
    m_splitter.SetScaleToFitSize(0, 1, SIZE{737, 725});
    // The size is passed on during the call itself, with no layout needed.
    EXPECT_EQ(m_right.m_size.cx, 737);
    EXPECT_EQ(m_right.m_size.cy, 725);
    EXPECT_EQ(m_splitter.GetScaleToFitSize(0, 1).cx, 737);
    // A pane that cannot scale keeps only the record.
    m_splitter.SetScaleToFitSize(0, 0, SIZE{10, 20});
    EXPECT_EQ(m_splitter.GetScaleToFitSize(0, 0).cy, 20);
    // A cell outside the grid answers an empty size.
    EXPECT_EQ(m_splitter.GetScaleToFitSize(3, 3).cx, 0);
}

TEST_F(SplitterWndTest, PaintingDrawsEachBarAndBorderThroughTheHook)
{
    m_host.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.GetWidget()));
    m_splitter.SetSizes(6, 0, 2);
    m_splitter.SetColumnInfo(0, 300, 0);
    m_splitter.RecalcLayout();
    // Showing the window may already have painted it, so the record is emptied to hold only the
    // drawing done by the grab.
    m_splitter.m_vecDrawn.clear();
    const QImage image = m_splitter.GetClientWidget()->grab().toImage();
    // One bar and then two borders, in that order, which the indexes below rely on.
    ASSERT_EQ(m_splitter.m_vecDrawn.size(), 3u);
    EXPECT_EQ(m_splitter.m_vecDrawn[0].nType, CSplitterWnd::splitBar);
    EXPECT_EQ(Edges(m_splitter.m_vecDrawn[0].rect), (std::vector<LONG>{300, 0, 306, 300}));
    EXPECT_EQ(m_splitter.m_vecDrawn[1].nType, CSplitterWnd::splitBorder);
    // The border is drawn on the whole cell, 0 to 300, while the pane covers only its inside from
    // 2 to 298.
    EXPECT_EQ(Edges(m_splitter.m_vecDrawn[1].rect), (std::vector<LONG>{0, 0, 300, 300}));
    EXPECT_EQ(Edges(m_splitter.m_vecDrawn[2].rect), (std::vector<LONG>{306, 0, 500, 300}));
    // The bar in the face colour, the borders sunken around the panes.
    const COLORREF kFace = GetSysColor(COLOR_BTNFACE);
    const COLORREF kShadow = GetSysColor(COLOR_BTNSHADOW);
    // Turns a pixel of the grabbed image into a COLORREF, so it can be compared with the system
    // colours.
    auto at = [&](int x, int y)
    {
        const QColor c = image.pixelColor(x, y);
        return RGB((BYTE)c.red(), (BYTE)c.green(), (BYTE)c.blue());
    };
    EXPECT_EQ(at(303, 150), kFace);
    // A sunken border has its shadow on the left and top edges, so these points lie on the left
    // and top of the first cell and on the left of the second.
    EXPECT_EQ(at(0, 150), kShadow);
    EXPECT_EQ(at(150, 0), kShadow);
    EXPECT_EQ(at(306, 150), kShadow);
}
} // namespace
