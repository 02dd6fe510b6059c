// The status bar: docked at the frame's bottom, panes laid out by their
// widths and styles, texts, an icon with its transparent colour, owner-drawn
// panes and the minimum height.

#include "platform/ui/StatusBar.h"

#include "platform/ui/FrameWnd.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/SystemMetrics.h"
#include "WndTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr UINT IDB_TEST_ICON = 7601;
constexpr UINT ID_PANE_A = 7610;
constexpr UINT ID_PANE_B = 7611;
// The three components differ, so swapping red and blue between the PNG and the screen would fail
// the pixel check.
constexpr COLORREF ICON_INK = RGB(10, 120, 200);

// A frame with a plain child window as its client pane. The docking test reads the pane's
// rectangle to see that it ends where the bar begins, so the 10 by 10 creation size does not last:
// the frame's layout replaces it.
class CPaneFrame : public CFrameWnd
{
protected:
    BOOL OnCreateClient(CREATESTRUCT*) override
    {
        return m_kPane.Create(nullptr, "pane", WS_CHILD | WS_VISIBLE, MakeRect(0, 0, 10, 10), this,
                              AFX_IDW_PANE_FIRST);
    }

public:
    CWnd m_kPane;
};

// Keeps a copy of what each owner-draw call was given and fills the item's rectangle red so that
// the call can be found in the pixels. The copies hold the pDC pointer too, but the test reads
// just itemID and rcItem from them afterwards.
class CRecordingBar : public CStatusBar
{
public:
    std::vector<DRAWITEMSTRUCT> m_vecDrawn;

protected:
    void DrawItem(DRAWITEMSTRUCT* pItem) override
    {
        m_vecDrawn.push_back(*pItem);
        pItem->pDC->FillSolidRect(&pItem->rcItem, RGB(255, 0, 0));
    }
};

// A 4 by 4 icon: magenta all round a 2 by 2 square of ink.
std::vector<BYTE> IconPng()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x)
            image.setPixelColor(
                x, y, QColor(GetRValue(ICON_INK), GetGValue(ICON_INK), GetBValue(ICON_INK)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG is lossless, so the magenta and the ink keep their exact values, which the pixel
    // comparisons rely on.
    image.save(&buffer, "PNG");
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

class StatusBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table holds pointers to the bitmap array, the string array and the PNG bytes, so all
        // of them are static and outlive the single fixture that first builds them.
        static const std::vector<BYTE> s_kPng = IconPng();
        static const SBitmapResource s_kBitmaps[] = {{IDB_TEST_ICON, s_kPng.data(), s_kPng.size()}};
        // ID_PANE_A has a string and ID_PANE_B has none; the pane test uses this to tell a loaded
        // first text from an empty one.
        static const SStringResource s_kStrings[] = {{ID_PANE_A, "CAP"}};
        static SResourceTable s_kTable;
        s_kTable.pBitmaps = s_kBitmaps;
        s_kTable.nBitmaps = 1;
        s_kTable.pStrings = s_kStrings;
        s_kTable.nStrings = 1;
        // The registration runs once, in the first SetUp, so the table's fields have to be filled
        // above this line. Later runs assign the same values again and reuse the handle.
        static const HINSTANCE s_hModule = RegisterResourceTable(&s_kTable, "status bar test");
        // The previous module is remembered and put back in TearDown; otherwise tests that run
        // later in the same process would look up their resources in this table.
        m_hPrevious = AfxGetResourceHandle();
        AfxSetResourceHandle(s_hModule);
        ASSERT_TRUE(
            m_kFrame.Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, MakeRect(0, 0, 500, 300)));
        ASSERT_TRUE(m_kBar.Create(&m_kFrame));
        m_kFrame.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_kFrame.GetWidget()));
    }
    void TearDown() override
    {
        m_kFrame.DestroyWindow();
        AfxSetResourceHandle(m_hPrevious);
    }

    // GetWindowRect answers in screen coordinates, so the result is converted to the frame's
    // client area, where the bar's and the pane's edges can be compared directly.
    RECT ClientRectInFrame(CWnd* pWnd) const
    {
        RECT rc;
        pWnd->GetWindowRect(&rc);
        m_kFrame.ScreenToClient(&rc);
        return rc;
    }
    // Repaints the bar before reading, so the pixel reflects the latest pane settings. Each call
    // therefore also runs DrawItem again for owner-drawn panes and adds to m_vecDrawn.
    COLORREF PixelAt(int x, int y)
    {
        m_kBar.Invalidate(TRUE);
        m_kBar.UpdateWindow();
        return m_kBar.GetDC()->GetPixel(x, y);
    }

    HINSTANCE m_hPrevious = nullptr;
    CPaneFrame m_kFrame;
    CRecordingBar m_kBar;
};
} // namespace

TEST_F(StatusBarTest, DocksAtTheBottomAndKeepsItsMinimumHeight)
{
    RECT client;
    m_kFrame.GetClientRect(&client);
    RECT bar = ClientRectInFrame(&m_kBar);
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.right, client.right);
    EXPECT_EQ(bar.bottom, client.bottom);
    const int natural = bar.bottom - bar.top;
    EXPECT_EQ(natural, m_kBar.CalcHeight());
    EXPECT_GT(natural, 2 * CStatusBar::CY_PANE_EDGE) << "room for a line of text";
    EXPECT_EQ(ClientRectInFrame(&m_kFrame.m_kPane).bottom, bar.top);

    // A minimum above the text's height wins; one below it does not.
    m_kBar.SetMinHeight(natural + 9);
    bar = ClientRectInFrame(&m_kBar);
    EXPECT_EQ(bar.bottom - bar.top, natural + 9);
    EXPECT_EQ(ClientRectInFrame(&m_kFrame.m_kPane).bottom, bar.top);
    // The bar takes the larger of the minimum and its natural height, so replacing the earlier
    // minimum with 3 brings it back to the natural height instead of leaving it nine pixels
    // taller.
    m_kBar.SetMinHeight(3);
    bar = ClientRectInFrame(&m_kBar);
    EXPECT_EQ(bar.bottom - bar.top, natural);
}

TEST_F(StatusBarTest, PanesLieByTheirWidthsAndTheStretchingOneTakesTheRest)
{
    const UINT ids[] = {ID_SEPARATOR, ID_PANE_A, ID_PANE_B};
    ASSERT_TRUE(m_kBar.SetIndicators(ids, 3));
    // A null array with a nonzero count and a negative count are both refused, and the three panes
    // set before must survive, as the count below shows.
    EXPECT_FALSE(m_kBar.SetIndicators(nullptr, 2));
    EXPECT_FALSE(m_kBar.SetIndicators(ids, -1));
    ASSERT_EQ(m_kBar.GetCount(), 3);
    // A pane's first text is its id's string, when there is one.
    EXPECT_EQ(m_kBar.GetPaneText(1), "CAP");
    EXPECT_EQ(m_kBar.GetPaneText(2), "");
    EXPECT_EQ(m_kBar.CommandToIndex(ID_PANE_B), 2);
    EXPECT_EQ(m_kBar.CommandToIndex(4242), -1);

    m_kBar.SetPaneInfo(0, ID_SEPARATOR, SBPS_NOBORDERS, 30);
    m_kBar.SetPaneInfo(1, ID_PANE_A, SBPS_STRETCH, 40);
    m_kBar.SetPaneInfo(2, ID_PANE_B, SBPS_NORMAL, 50);
    UINT id = 0, style = 0;
    int width = 0;
    m_kBar.GetPaneInfo(1, id, style, width);
    EXPECT_EQ(id, ID_PANE_A);
    EXPECT_EQ(style, SBPS_STRETCH);
    // The stored width stays 40 although the stretching pane is laid out at whatever size is left
    // over.
    EXPECT_EQ(width, 40);

    RECT client, r0, r1, r2;
    m_kBar.GetClientRect(&client);
    m_kBar.GetItemRect(0, &r0);
    m_kBar.GetItemRect(1, &r1);
    m_kBar.GetItemRect(2, &r2);
    // A pane's width is its inside, so 30 becomes 30 + edges on the bar. A gap follows each pane,
    // the last one included, which leaves client.right - 80 - 2 * edges - 3 * gap for the outer
    // width of the stretching pane.
    const int edges = 2 * CStatusBar::CX_PANE_EDGE, gap = CStatusBar::CX_PANE_GAP;
    EXPECT_EQ(r0.left, 0);
    EXPECT_EQ(r0.right - r0.left, 30 + edges);
    EXPECT_EQ(r1.left, r0.right + gap);
    EXPECT_EQ(r2.left, r1.right + gap);
    EXPECT_EQ(r2.right - r2.left, 50 + edges);
    EXPECT_EQ(r2.right + gap, client.right) << "the stretching pane fills the bar";

    // Indices out of range are refused without harm.
    EXPECT_FALSE(m_kBar.SetPaneText(3, "x"));
    EXPECT_FALSE(m_kBar.SetPaneText(-1, "x"));
    m_kBar.SetPaneInfo(7, ID_PANE_A, SBPS_NORMAL, 10);
    EXPECT_EQ(m_kBar.GetPaneText(9), "");
    EXPECT_FALSE(m_kBar.SetPaneIcon(5, IDB_TEST_ICON));
}

TEST_F(StatusBarTest, TextsIconsAndOwnerDrawnPanesArePainted)
{
    // Two panes share ID_PANE_B; the calls below address panes by index, so each still gets its
    // own text, icon and style.
    const UINT ids[] = {ID_PANE_A, ID_PANE_B, ID_PANE_B};
    ASSERT_TRUE(m_kBar.SetIndicators(ids, 3));
    m_kBar.SetPaneInfo(0, ID_PANE_A, SBPS_NOBORDERS | SBPS_OWNERDRAW, 16);
    m_kBar.SetPaneInfo(1, ID_PANE_B, SBPS_NORMAL, 40);
    ASSERT_TRUE(m_kBar.SetPaneIcon(1, IDB_TEST_ICON));
    EXPECT_EQ(m_kBar.GetPaneIcon(1), IDB_TEST_ICON);
    ASSERT_TRUE(m_kBar.SetPaneText(2, "WWWWWW"));
    // The width is measured from the text itself, so the pane's inside is just as wide as its
    // letters need.
    m_kBar.SetPaneInfo(2, ID_PANE_B, SBPS_NORMAL, m_kBar.GetTextWidth("WWWWWW"));
    EXPECT_GT(m_kBar.GetTextWidth("WWWWWW"), m_kBar.GetTextWidth("W"));

    RECT r0, r1, r2;
    m_kBar.GetItemRect(0, &r0);
    m_kBar.GetItemRect(1, &r1);
    m_kBar.GetItemRect(2, &r2);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The owner-drawn pane is drawn by DrawItem with its inside.
    const COLORREF owner =
        PixelAt(r0.left + CStatusBar::CX_PANE_EDGE + 1, (r0.top + r0.bottom) / 2);
    EXPECT_EQ(owner, RGB(255, 0, 0));
    // Reading the pixel above has already forced a paint, so at least one call is recorded. itemID
    // is the pane's index, 0, and not its command id, and rcItem starts inside the pane's edge.
    ASSERT_FALSE(m_kBar.m_vecDrawn.empty());
    EXPECT_EQ(m_kBar.m_vecDrawn.back().itemID, 0u);
    EXPECT_EQ(m_kBar.m_vecDrawn.back().rcItem.left, r0.left + CStatusBar::CX_PANE_EDGE);

    // The icon: its ink shows, its magenta does not; a sunken border.
    const int x = r1.left + CStatusBar::CX_PANE_EDGE;
    const int inside = r1.bottom - r1.top - CStatusBar::CY_PANE_EDGE;
    // The icon is centred vertically inside the edges and starts at the left of the inside. With
    // an inside height of 18, for instance, (18 - 4) / 2 = 7 rows lie above its four.
    const int y = r1.top + CStatusBar::CY_PANE_EDGE / 2 + (inside - 4) / 2;
    // The ink covers columns and rows 1 and 2 of the icon, so (x + 1, y + 1) is its first ink
    // pixel, while (x, y) is a magenta corner through which the bar's face shows.
    EXPECT_EQ(PixelAt(x + 1, y + 1), ICON_INK);
    EXPECT_EQ(PixelAt(x, y), face);
    EXPECT_EQ(PixelAt(r1.left, r1.top + 3), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelAt(r1.right - 1, r1.top + 3), GetSysColor(COLOR_BTNHIGHLIGHT));

    // Text: some pixel of its pane is neither face nor border.
    bool inked = false;
    for (int px = r2.left + CStatusBar::CX_PANE_EDGE; px < r2.right - CStatusBar::CX_PANE_EDGE;
         ++px)
        for (int py = r2.top + 2; py < r2.bottom - 2; ++py)
            inked = inked || PixelAt(px, py) != face;
    EXPECT_TRUE(inked);
    // A removed icon leaves the pane's face.
    ASSERT_TRUE(m_kBar.SetPaneIcon(1, 0));
    EXPECT_EQ(PixelAt(x + 1, y + 1), face);
    EXPECT_FALSE(m_kBar.SetPaneIcon(1, 9999)) << "no such bitmap";
}
