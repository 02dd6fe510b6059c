#include "platform/gdi/MemoryDC.h"

#include "platform/gdi/GdiTestUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

using namespace GdiTest;
using Rows = std::vector<std::string>;

// ---------------------------------------------------------------- lines

struct SLineCase
{
    const char* pszName;
    POINT ptFrom, ptTo;
    Rows rowsExpected;
};

TEST(MemoryDC, LineToLightsTheFirstPixelAndNotTheLast)
{
    const SLineCase aCases[] = {
        {"right", {0, 1}, {4, 1}, {"......", "####..", "......", "......", "......"}},
        {"left", {4, 1}, {0, 1}, {"......", ".####.", "......", "......", "......"}},
        {"down", {2, 0}, {2, 4}, {"..#...", "..#...", "..#...", "..#...", "......"}},
        {"up", {2, 4}, {2, 0}, {"......", "..#...", "..#...", "..#...", "..#..."}},
        {"diagonal", {0, 0}, {4, 4}, {"#.....", ".#....", "..#...", "...#..", "......"}},
        {"diagonal back", {4, 4}, {0, 0}, {"......", ".#....", "..#...", "...#..", "....#."}},
        {"anti-diagonal", {4, 0}, {0, 4}, {"....#.", "...#..", "..#...", ".#....", "......"}},
        // Half-way between two rows the upper pixel is taken, whichever way
        // the line runs.
        {"shallow", {0, 0}, {4, 2}, {"##....", "..##..", "......", "......", "......"}},
        {"shallow back", {4, 2}, {0, 0}, {".#....", "..##..", "....#.", "......", "......"}},
        // Half-way between two columns the left pixel is taken.
        {"steep", {0, 0}, {2, 4}, {"#.....", "#.....", ".#....", ".#....", "......"}},
        {"steep back", {2, 4}, {0, 0}, {"......", "#.....", ".#....", ".#....", "..#..."}},
        {"one pixel", {3, 3}, {4, 3}, {"......", "......", "......", "...#..", "......"}},
        {"zero length", {3, 3}, {3, 3}, {"......", "......", "......", "......", "......"}},
    };
    for (const SLineCase& c : aCases)
    {
        CMemoryDC dc;
        MakeGrey(dc, 6, 5);
        dc.MoveTo(c.ptFrom);
        EXPECT_TRUE(dc.LineTo(c.ptTo));
        EXPECT_EQ(c.rowsExpected, Picture(dc)) << c.pszName;
        POINT pt = dc.GetCurrentPosition();
        EXPECT_EQ(c.ptTo.x, pt.x) << c.pszName;
        EXPECT_EQ(c.ptTo.y, pt.y) << c.pszName;
    }
}

TEST(MemoryDC, ConsecutiveLinesLightEachCornerOnce)
{
    // A closed square through four LineTo calls: each corner is the start
    // of one segment only, so not-xor leaves every outline pixel inverted
    // exactly once.
    CMemoryDC dc;
    MakeGrey(dc, 6, 5);
    dc.SetROP2(R2_NOTXORPEN);
    dc.MoveTo(1, 1);
    dc.LineTo(4, 1);
    dc.LineTo(4, 3);
    dc.LineTo(1, 3);
    dc.LineTo(1, 1);
    // Not-xor with black inverts grey 0x80 to 0x7F.
    EXPECT_EQ((Rows{"......", ".####.", ".#..#.", ".####.", "......"}),
              Picture(dc, {{GREY, '.'}, {RGB(127, 127, 127), '#'}}));
}

// ---------------------------------------------------------------- figures

TEST(MemoryDC, RectangleStaysInsideItsBoxWithoutRightAndBottomEdges)
{
    struct SCase
    {
        const char* pszName;
        RECT rc;
        Rows rowsExpected;
    };
    const SCase aCases[] = {
        {"0,0,4,3", {0, 0, 4, 3}, {"####..", "#oo#..", "####..", "......", "......"}},
        {"given reversed", {4, 3, 0, 0}, {"####..", "#oo#..", "####..", "......", "......"}},
        {"one column", {2, 1, 3, 4}, {"......", "..#...", "..#...", "..#...", "......"}},
        {"one row", {1, 2, 5, 3}, {"......", "......", ".####.", "......", "......"}},
        {"two by two", {1, 1, 3, 3}, {"......", ".##...", ".##...", "......", "......"}},
        {"empty", {1, 1, 1, 4}, {"......", "......", "......", "......", "......"}},
    };
    for (const SCase& c : aCases)
    {
        CMemoryDC dc;
        MakeGrey(dc, 6, 5);
        EXPECT_TRUE(dc.Rectangle(&c.rc));
        EXPECT_EQ(c.rowsExpected, Picture(dc)) << c.pszName;
    }
}

TEST(MemoryDC, RectangleWithNullPenOrHollowBrush)
{
    CMemoryDC dc;
    MakeGrey(dc, 6, 5);
    CGdiObject* pOld = dc.SelectStockObject(NULL_PEN);
    dc.Rectangle(0, 0, 4, 3);
    // Without an outline the fill stops a pixel short right and below.
    EXPECT_EQ((Rows{"ooo...", "ooo...", "......", "......", "......"}), Picture(dc));
    dc.SelectObject(pOld);

    MakeGrey(dc, 6, 5);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(0, 0, 5, 4);
    EXPECT_EQ((Rows{"#####.", "#...#.", "#...#.", "#####.", "......"}), Picture(dc));
}

TEST(MemoryDC, EllipseFillsInsideAndOutlinesWithinItsBox)
{
    CMemoryDC dc;
    MakeGrey(dc, 7, 7);
    EXPECT_TRUE(dc.Ellipse(1, 1, 6, 6));
    EXPECT_EQ((Rows{".......", "..###..", ".#ooo#.", ".#ooo#.", ".#ooo#.", "..###..", "......."}),
              Picture(dc));
}

TEST(MemoryDC, EllipseTouchesEveryEdgeOfItsBoxButNotTheRightAndBottom)
{
    // The circle of radius 5 at (50, 50) that a renderer draws in the box
    // (45, 45, 55, 55), and a few others, given either way round.
    const RECT aBoxes[] = {{45, 45, 55, 55}, {42, 47, 61, 52}, {60, 58, 40, 44}, {50, 50, 51, 51}};
    for (const RECT& rc : aBoxes)
    {
        CMemoryDC dc;
        MakeGrey(dc, 70, 70);
        dc.Ellipse(&rc);
        int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 70; ++x)
                if (dc.GetPixel(x, y) != GREY)
                {
                    l = std::min(l, x);
                    r = std::max(r, x);
                    t = std::min(t, y);
                    b = std::max(b, y);
                }
        EXPECT_EQ(std::min(rc.left, rc.right), l);
        EXPECT_EQ(std::max(rc.left, rc.right) - 1, r);
        EXPECT_EQ(std::min(rc.top, rc.bottom), t);
        EXPECT_EQ(std::max(rc.top, rc.bottom) - 1, b);
    }
}

TEST(MemoryDC, EllipseOutlineIsClosedAndSymmetric)
{
    CMemoryDC dc;
    MakeGrey(dc, 40, 30);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Ellipse(3, 2, 36, 27);
    // Symmetric about the box's centre lines.
    for (int y = 2; y < 27; ++y)
        for (int x = 3; x < 36; ++x)
        {
            COLORREF k = dc.GetPixel(x, y);
            EXPECT_EQ(k, dc.GetPixel(3 + 35 - x, y)) << x << "," << y;
            EXPECT_EQ(k, dc.GetPixel(x, 2 + 26 - y)) << x << "," << y;
        }
    // Closed: a flood fill from the centre, through 4-neighbours, never
    // reaches the buffer's edge.
    std::vector<char> seen(40 * 30, 0);
    std::vector<POINT> stack = {{19, 14}};
    bool bLeaked = false;
    while (!stack.empty())
    {
        POINT p = stack.back();
        stack.pop_back();
        if (p.x < 0 || p.y < 0 || p.x >= 40 || p.y >= 30)
        {
            bLeaked = true;
            continue;
        }
        if (seen[p.y * 40 + p.x] || dc.GetPixel(p) != GREY)
            continue;
        seen[p.y * 40 + p.x] = 1;
        stack.push_back({p.x + 1, p.y});
        stack.push_back({p.x - 1, p.y});
        stack.push_back({p.x, p.y + 1});
        stack.push_back({p.x, p.y - 1});
    }
    EXPECT_FALSE(bLeaked);
}

TEST(MemoryDC, FiguresTouchEachPixelOnce)
{
    // With a black pen and brush in not-xor mode, a pixel touched once turns
    // from grey 128 to 127 and a pixel touched twice turns back: the drawn
    // figure must show no grey holes where outline, fill or the segments of
    // a wide outline meet.
    struct SCase
    {
        const char* pszName;
        int iWidth;
        bool bEllipse;
    };
    const SCase aCases[] = {{"thin ellipse", 1, true},
                            {"wide ellipse", 3, true},
                            {"thin rectangle", 1, false},
                            {"wide rectangle", 4, false}};
    for (const SCase& c : aCases)
    {
        CMemoryDC dc;
        MakeGrey(dc, 30, 30);
        CPen pen(PS_SOLID, c.iWidth, BLACK);
        CBrush brush(BLACK);
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
        dc.SetROP2(R2_NOTXORPEN);
        if (c.bEllipse)
            dc.Ellipse(5, 6, 25, 23);
        else
            dc.Rectangle(5, 6, 25, 23);
        // Every row of the figure is one unbroken run of 127.
        for (const std::string& row : Picture(dc, {{GREY, '.'}, {RGB(127, 127, 127), '#'}}))
        {
            size_t first = row.find('#');
            if (first == std::string::npos)
                continue;
            size_t last = row.rfind('#');
            EXPECT_EQ(std::string::npos, row.substr(first, last - first + 1).find_first_not_of('#'))
                << c.pszName << ": " << row;
        }
    }
}

// ---------------------------------------------------------------- raster ops

TEST(MemoryDC, MixModesFollowTheirTruthTables)
{
    const BYTE P = 0x5A, D = 0x3C;
    struct SCase
    {
        int iRop;
        BYTE expected;
    };
    const SCase aCases[] = {
        {R2_BLACK, 0x00},
        {R2_WHITE, 0xFF},
        {R2_COPYPEN, P},
        {R2_NOTCOPYPEN, (BYTE)~P},
        {R2_NOP, D},
        {R2_NOT, (BYTE)~D},
        {R2_XORPEN, (BYTE)(P ^ D)},
        {R2_NOTXORPEN, (BYTE) ~(P ^ D)},
        {R2_MASKPEN, (BYTE)(P & D)},
        {R2_MERGEPEN, (BYTE)(P | D)},
        {R2_MASKPENNOT, (BYTE)(P & ~D)},
        {R2_MERGENOTPEN, (BYTE)(~P | D)},
    };
    for (const SCase& c : aCases)
    {
        CMemoryDC dc;
        dc.Create(2, 1, 24);
        dc.SetPixel(0, 0, RGB(D, D, D));
        CPen pen(PS_SOLID, 1, RGB(P, P, P));
        dc.SelectObject(&pen);
        dc.SetROP2(c.iRop);
        dc.MoveTo(0, 0);
        dc.LineTo(1, 0);
        EXPECT_EQ(RGB(c.expected, c.expected, c.expected), dc.GetPixel(0, 0)) << c.iRop;
    }
}

TEST(MemoryDC, NotXorTwiceRestoresThePicture)
{
    for (int iBits : {24, 32})
    {
        CMemoryDC dc;
        dc.Create(40, 30, iBits);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                dc.SetPixel(x, y, RGB(x * 6, y * 8, (x * y) & 0xFF));
        std::vector<BYTE> before(dc.GetBits(), dc.GetBits() + dc.GetStride() * 30);

        CPen aPens[] = {CPen(PS_SOLID, 1, RGB(200, 30, 90)), CPen(PS_DOT, 1, 0),
                        CPen(PS_SOLID, 3, RGB(10, 250, 0)), CPen(PS_DASH, 2, RGB(0, 0, 255))};
        CBrush brush(RGB(77, 66, 55));
        dc.SelectObject(&brush);
        dc.SetROP2(R2_NOTXORPEN);
        auto draw = [&](CPen& pen)
        {
            dc.SelectObject(&pen);
            dc.MoveTo(2, 3);
            dc.LineTo(37, 20);
            dc.LineTo(5, 28);
            dc.LineTo(2, 3);
            dc.Rectangle(4, 4, 30, 18);
            dc.Ellipse(10, 6, 39, 29);
        };
        for (CPen& pen : aPens)
        {
            draw(pen);
            EXPECT_NE(before, std::vector<BYTE>(dc.GetBits(), dc.GetBits() + dc.GetStride() * 30))
                << pen.Describe();
            draw(pen);
            EXPECT_EQ(before, std::vector<BYTE>(dc.GetBits(), dc.GetBits() + dc.GetStride() * 30))
                << pen.Describe() << " on " << iBits << " bits";
        }
    }
}

TEST(MemoryDC, FillsCopyWhateverTheMixMode)
{
    CMemoryDC dc;
    MakeGrey(dc, 6, 5);
    dc.SetROP2(R2_NOTXORPEN);
    dc.FillSolidRect(1, 1, 2, 3, RED);
    RECT rc = {3, 0, 6, 2};
    CBrush blue(BLUE);
    dc.FillRect(&rc, &blue);
    RECT rcFrame = {0, 0, 6, 5};
    CBrush black(BLACK);
    dc.FrameRect(&rcFrame, &black);
    EXPECT_EQ((Rows{"######", "#rrbb#", "#rr..#", "#rr..#", "######"}), Picture(dc));

    // Inverted and empty rectangles fill nothing; a hollow brush fills
    // nothing.
    MakeGrey(dc, 6, 5);
    RECT rcBack = {4, 4, 1, 1};
    dc.FillSolidRect(&rcBack, RED);
    dc.FillRect(&rcBack, &blue);
    CBrush hollow;
    hollow.CreateStockObject(NULL_BRUSH);
    dc.FillRect(&rcFrame, &hollow);
    dc.FrameRect(&rcFrame, &hollow);
    EXPECT_EQ((Rows{"......", "......", "......", "......", "......"}), Picture(dc));
}

// ---------------------------------------------------------------- pens

TEST(MemoryDC, DotAndDashPatternsShowAndDifferFromSolid)
{
    auto lineOf = [](int iStyle, int iBkMode)
    {
        CMemoryDC dc;
        MakeGrey(dc, 30, 1);
        CPen pen(iStyle, 1, BLACK);
        dc.SelectObject(&pen);
        dc.SetBkMode(iBkMode);
        dc.MoveTo(0, 0);
        dc.LineTo(30, 0);
        return Picture(dc)[0];
    };
    EXPECT_EQ("##############################", lineOf(PS_SOLID, OPAQUE));
    // Dot: 3 on, 3 off; the gaps take the background colour (white) in
    // OPAQUE mode and are left alone in TRANSPARENT mode.
    EXPECT_EQ("###ooo###ooo###ooo###ooo###ooo", lineOf(PS_DOT, OPAQUE));
    EXPECT_EQ("###...###...###...###...###...", lineOf(PS_DOT, TRANSPARENT));
    // Dash: 18 on, 6 off.
    EXPECT_EQ("##################......######", lineOf(PS_DASH, TRANSPARENT));
    EXPECT_EQ("#########......###......######", lineOf(PS_DASHDOT, TRANSPARENT));
    EXPECT_EQ("#########...###...###...######", lineOf(PS_DASHDOTDOT, TRANSPARENT));
    EXPECT_EQ("..............................", lineOf(PS_NULL, OPAQUE));
}

TEST(MemoryDC, PatternRunsOnAcrossLinesAndRestartsAtMoveTo)
{
    CMemoryDC dc;
    MakeGrey(dc, 12, 3);
    CPen pen(PS_DOT, 1, BLACK);
    dc.SelectObject(&pen);
    dc.SetBkMode(TRANSPARENT);
    dc.MoveTo(0, 0);
    dc.LineTo(4, 0);
    dc.LineTo(12, 0); // carries on from position 4
    dc.MoveTo(0, 2);
    dc.LineTo(4, 2);
    dc.MoveTo(4, 2); // restarts
    dc.LineTo(12, 2);
    EXPECT_EQ((Rows{"###...###...", "............", "###.###...##"}), Picture(dc));
}

TEST(MemoryDC, StyledFiguresShowTheirPattern)
{
    // A dotted pen on a rectangle and on an ellipse: outline pixels in both
    // the pen colour and the gap colour, and nothing else changed inside.
    CMemoryDC dc;
    MakeGrey(dc, 40, 40);
    CPen pen(PS_DOT, 1, RED);
    dc.SelectObject(&pen);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(1, 1, 20, 20);
    dc.Ellipse(20, 20, 39, 39);
    int nRed = 0, nOther = 0;
    for (const std::string& row : Picture(dc, {{GREY, '.'}, {RED, 'r'}}))
        for (char c : row)
        {
            nRed += c == 'r' ? 1 : 0;
            nOther += c == '?' ? 1 : 0;
        }
    EXPECT_EQ(0, nOther);
    // A full outline would be 72 pixels for the square alone; about half
    // of each outline shows.
    EXPECT_GT(nRed, 50);
    EXPECT_LT(nRed, 100);

    // The top side of the rectangle: 3 on, 3 off from the corner.
    EXPECT_EQ("rrr...rrr...rrr...r", Picture(dc, {{GREY, '.'}, {RED, 'r'}})[1].substr(1, 19));
}

TEST(MemoryDC, WidePensAreAsThickAsTheirWidth)
{
    for (int iWidth : {2, 3, 4, 5, 8})
    {
        CMemoryDC dc;
        MakeGrey(dc, 60, 40);
        CPen pen(PS_SOLID, iWidth, BLACK);
        dc.SelectObject(&pen);
        dc.MoveTo(20, 20);
        dc.LineTo(40, 20); // horizontal
        dc.MoveTo(6, 5);
        dc.LineTo(6, 35); // vertical
        int nRows = 0, nCols = 0, iTop = 99;
        for (int y = 0; y < 40; ++y)
            if (dc.GetPixel(30, y) == BLACK)
            {
                ++nRows;
                iTop = std::min(iTop, y);
            }
        for (int x = 0; x < 60; ++x)
            nCols += dc.GetPixel(x, 30) == BLACK ? 1 : 0;
        EXPECT_EQ(iWidth, nRows) << iWidth;
        EXPECT_EQ(iWidth, nCols) << iWidth;
        // Centred on the line: the top row is half the width above it.
        EXPECT_EQ(20 - iWidth / 2, iTop) << iWidth;
        // The ends are covered (a round nib); nothing a width beyond them is.
        EXPECT_EQ(BLACK, dc.GetPixel(20, 20));
        EXPECT_EQ(BLACK, dc.GetPixel(40, 20));
        EXPECT_EQ(GREY, dc.GetPixel(40 + iWidth, 20));
        EXPECT_EQ(GREY, dc.GetPixel(20 - iWidth, 20));
    }
}

TEST(MemoryDC, WideDottedPenShowsDashes)
{
    // The print-area overlay: a dotted pen 2 pixels wide shows dashes of
    // 6 on and 6 off (the one-pixel pattern stretched by the width).
    CMemoryDC dc;
    MakeGrey(dc, 30, 6);
    CPen pen(PS_DOT, 2, RED);
    dc.SelectObject(&pen);
    dc.SetBkMode(TRANSPARENT);
    dc.MoveTo(0, 3);
    dc.LineTo(30, 3);
    Rows rows = Picture(dc, {{GREY, '.'}, {RED, 'r'}});
    EXPECT_EQ("rrrrrr......rrrrrr......rrrrrr", rows[3]);
    EXPECT_EQ(rows[3], rows[2]);
    EXPECT_EQ("..............................", rows[4]);
}

TEST(MemoryDC, WideRectangleOutlineIsCentredOnTheThinOne)
{
    CMemoryDC dc;
    MakeGrey(dc, 12, 10);
    CPen pen(PS_SOLID, 3, BLACK);
    dc.SelectObject(&pen);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(2, 2, 10, 8);
    Rows rows = Picture(dc);
    // Rows 1..3 on top and 6..8 at the bottom carry the outline across.
    for (int y : {1, 2, 3, 6, 7, 8})
        EXPECT_EQ('#', rows[y][5]) << y;
    for (int y : {0, 4, 5, 9})
        EXPECT_EQ('.', rows[y][5]) << y;
    // Columns 1..3 and 8..10 at the left and right.
    for (int x : {1, 2, 3, 8, 9, 10})
        EXPECT_EQ('#', rows[5][x]) << x;
    for (int x : {0, 4, 7, 11})
        EXPECT_EQ('.', rows[5][x]) << x;
}

TEST(MemoryDC, SelectedPenIsCopiedAtSelection)
{
    CMemoryDC dc;
    MakeGrey(dc, 4, 1);
    CPen pen(PS_SOLID, 1, RED);
    dc.SelectObject(&pen);
    pen.CreatePen(PS_SOLID, 1, BLUE); // too late for the context
    dc.MoveTo(0, 0);
    dc.LineTo(4, 0);
    EXPECT_EQ("rrrr", Picture(dc)[0]);
}

// ---------------------------------------------------------------- coordinates

TEST(MemoryDC, LogicalOriginShiftsAllDrawing)
{
    CMemoryDC dc;
    MakeGrey(dc, 6, 5);
    POINT ptOld = dc.SetWindowOrg(10, 20);
    EXPECT_EQ(0, ptOld.x);
    dc.MoveTo(11, 21);
    dc.LineTo(14, 21);
    dc.Rectangle(10, 22, 13, 25);
    dc.SetPixel(15, 24, RED);
    dc.FillSolidRect(14, 22, 1, 1, BLUE);
    EXPECT_EQ((Rows{"......", ".###..", "###.b.", "#o#...", "###..r"}), Picture(dc));
    EXPECT_EQ(RED, dc.GetPixel(15, 24));
    EXPECT_EQ(CLR_INVALID, dc.GetPixel(5, 4));

    // The viewport origin moves the other way.
    dc.SetWindowOrg(0, 0);
    MakeGrey(dc, 6, 5);
    dc.SetViewportOrg(2, 1);
    dc.SetPixel(0, 0, RED);
    EXPECT_EQ(RED, dc.GetPixel(0, 0));
    EXPECT_EQ("..r...", Picture(dc)[1]);
}

// ---------------------------------------------------------------- buffers

// A 5x4 picture inside a larger block of guard bytes: before the first row,
// in each row's padding and after the last row.
struct SGuardedBuffer
{
    static constexpr int W = 5, H = 4, GUARD = 64;
    int iBytes, iStride;
    std::vector<BYTE> vec;

    SGuardedBuffer(int iBits, int iPad) : iBytes(iBits / 8), iStride(W * iBits / 8 + iPad)
    {
        vec.assign(GUARD + iStride * H + GUARD, 0xA5);
        for (int y = 0; y < H; ++y)
            std::memset(Row(y), 0, W * iBytes);
    }
    BYTE* Row(int y) { return vec.data() + GUARD + y * iStride; }
    bool GuardsIntact()
    {
        for (size_t i = 0; i < vec.size(); ++i)
        {
            long long off = (long long)i - GUARD;
            bool bPixel = off >= 0 && off < (long long)iStride * H && off % iStride < W * iBytes;
            if (!bPixel && vec[i] != 0xA5)
                return false;
        }
        return true;
    }
};

TEST(MemoryDC, ClippingNeverWritesOutsideThePixels)
{
    for (int iBits : {24, 32})
        for (int iPad : {0, 3})
        {
            SGuardedBuffer buf(iBits, iPad);
            CMemoryDC dc;
            ASSERT_TRUE(dc.Attach(buf.Row(0), buf.W, buf.H, buf.iStride, iBits));
            CBrush brush(RED);
            dc.SelectObject(&brush);
            for (int iWidth : {1, 4})
            {
                CPen pen(iWidth == 1 ? PS_DOT : PS_SOLID, iWidth, BLUE);
                dc.SelectObject(&pen);
                dc.MoveTo(-3, -7);
                dc.LineTo(9, 12);
                dc.LineTo(-20, 2);
                dc.MoveTo(INT_MIN, INT_MIN);
                dc.LineTo(INT_MAX, INT_MAX);
                dc.LineTo(INT_MIN, 3);
                dc.Rectangle(-2, -2, 7, 6);
                dc.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
                dc.Ellipse(-4, -3, 9, 8);
                dc.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
                dc.Ellipse(3, 2, 40, 30);
            }
            dc.FillSolidRect(-10, -10, 100, 100, BLUE);
            dc.FillSolidRect(INT_MAX - 1, 0, INT_MAX, 10, RED);
            dc.SetWindowOrg(INT_MIN, INT_MAX);
            dc.MoveTo(0, 0);
            dc.LineTo(INT_MAX, INT_MIN);
            dc.SetPixel(INT_MAX, INT_MAX, RED);
            EXPECT_TRUE(buf.GuardsIntact()) << iBits << " bits, pad " << iPad;
        }
}

TEST(MemoryDC, PaddedStrideAndBothDepthsDrawTheSamePicture)
{
    for (int iBits : {24, 32})
        for (int iPad : {0, 1, 7})
        {
            SGuardedBuffer buf(iBits, iPad);
            CMemoryDC dc;
            ASSERT_TRUE(dc.Attach(buf.Row(0), buf.W, buf.H, buf.iStride, iBits));
            dc.FillSolidRect(0, 0, 5, 4, GREY);
            dc.Rectangle(0, 0, 4, 3);
            dc.MoveTo(4, 0);
            dc.LineTo(4, 4);
            EXPECT_EQ((Rows{"#####", "#oo##", "#####", "....#"}), Picture(dc))
                << iBits << "/" << iPad;
        }
}

TEST(MemoryDC, ColoursAreStoredAsBgrBytesAndAlphaIsLeftAlone)
{
    BYTE a24[3] = {0, 0, 0};
    CMemoryDC dc24;
    ASSERT_TRUE(dc24.Attach(a24, 1, 1, 3, 24));
    dc24.SetPixel(0, 0, RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(0x33, a24[0]);
    EXPECT_EQ(0x22, a24[1]);
    EXPECT_EQ(0x11, a24[2]);

    BYTE a32[8] = {0, 0, 0, 0x44, 0, 0, 0, 0x55};
    CMemoryDC dc32;
    ASSERT_TRUE(dc32.Attach(a32, 2, 1, 8, 32));
    dc32.SetPixel(0, 0, RGB(0x11, 0x22, 0x33));
    dc32.MoveTo(1, 0);
    dc32.LineTo(2, 0);
    EXPECT_EQ((std::vector<BYTE>{0x33, 0x22, 0x11, 0x44, 0, 0, 0, 0x55}),
              std::vector<BYTE>(a32, a32 + 8));
    // The top byte of a COLORREF is not a colour.
    EXPECT_EQ(RGB(1, 2, 3), dc32.SetPixel(0, 0, 0xFF030201));
    EXPECT_EQ(RGB(1, 2, 3), dc32.GetPixel(0, 0));
}

TEST(MemoryDC, NegativeStrideIsABottomUpBitmap)
{
    // Two rows of 1 pixel in memory order bottom row first; the context is
    // given the top row (the last in memory) and a negative stride.
    BYTE a[8] = {0};
    CMemoryDC dc;
    ASSERT_TRUE(dc.Attach(a + 4, 1, 2, -4, 24));
    dc.SetPixel(0, 0, RGB(9, 9, 9));
    dc.SetPixel(0, 1, RGB(7, 7, 7));
    EXPECT_EQ(9, a[4]);
    EXPECT_EQ(7, a[0]);
}

TEST(MemoryDC, BadBuffersAreRefused)
{
    BYTE a[64] = {0};
    CMemoryDC dc;
    EXPECT_FALSE(dc.Attach(nullptr, 2, 2, 8, 24));
    EXPECT_FALSE(dc.Attach(a, 0, 2, 8, 24));
    EXPECT_FALSE(dc.Attach(a, 2, -1, 8, 24));
    EXPECT_FALSE(dc.Attach(a, 2, 2, 5, 24)); // a row of 6 bytes does not fit
    EXPECT_FALSE(dc.Attach(a, 2, 2, -7, 32));
    EXPECT_FALSE(dc.Attach(a, 2, 2, 8, 16));
    EXPECT_FALSE(dc.Create(0, 5, 24));
    EXPECT_FALSE(dc.Create(5, 5, 8));
    EXPECT_FALSE(dc.Create(INT_MAX, INT_MAX, 32));
    EXPECT_FALSE(dc.HasPixels());
    // Without pixels nothing draws and nothing breaks.
    EXPECT_FALSE(dc.Rectangle(0, 0, 4, 4));
    EXPECT_FALSE(dc.Ellipse(0, 0, 4, 4));
    EXPECT_FALSE(dc.LineTo(4, 4));
    EXPECT_EQ(CLR_INVALID, dc.SetPixel(0, 0, RED));
    EXPECT_EQ(CLR_INVALID, dc.GetPixel(0, 0));

    // A refused Create keeps the pixels it had; Create pads rows to 4 bytes.
    ASSERT_TRUE(dc.Create(3, 2, 24));
    EXPECT_EQ(12, dc.GetStride());
    dc.SetPixel(2, 1, RED);
    EXPECT_FALSE(dc.Create(-1, 2, 24));
    EXPECT_EQ(RED, dc.GetPixel(2, 1));
    dc.Detach();
    EXPECT_FALSE(dc.HasPixels());
}

// ---------------------------------------------------------------- blits

TEST(MemoryDC, PatternBrushesTileFromTheDeviceOriginInsideTheRectangle)
{
    // A 2 x 2 pattern: red and blue on top, black and white below, in
    // 32-bit rows whose alpha is ignored.
    const BYTE aPattern[] = {0, 0, 255, 9, 255, 0, 0, 9, 0, 0, 0, 9, 255, 255, 255, 9};
    CBrush pattern;
    ASSERT_TRUE(pattern.CreatePatternBrush(aPattern, 2, 2, 8, 32));
    EXPECT_TRUE(pattern.IsPattern());
    EXPECT_EQ(pattern.GetColor(), RED);
    EXPECT_EQ(pattern.Describe(), "brush(pattern,2x2)");
    // Bad sizes, depths and strides leave the brush as it was.
    EXPECT_FALSE(pattern.CreatePatternBrush(aPattern, 2, 2, 4, 32));
    EXPECT_FALSE(pattern.CreatePatternBrush(aPattern, 0, 2, 8, 32));
    EXPECT_FALSE(pattern.CreatePatternBrush(aPattern, 2, 2, 8, 16));
    EXPECT_TRUE(pattern.IsPattern());

    CMemoryDC dc;
    MakeGrey(dc, 6, 4);
    // The logical origin moves the rectangle, not the pattern: device pixel
    // (x, y) takes the pattern's (x mod 2, y mod 2).
    dc.SetWindowOrg(-1, 0);
    const RECT rect = {0, 1, 4, 4};
    dc.FillRect(&rect, &pattern);
    EXPECT_EQ(Picture(dc), (Rows{"......", ".o#o#.", ".brbr.", ".o#o#."}));

    // A solid brush again after a pattern.
    pattern.CreateSolidBrush(BLUE);
    EXPECT_FALSE(pattern.IsPattern());
    dc.FillRect(&rect, &pattern);
    EXPECT_EQ(Picture(dc), (Rows{"......", ".bbbb.", ".bbbb.", ".bbbb."}));
}

TEST(MemoryDC, BitBltCopiesBetweenContextsWithTheirOrigins)
{
    CMemoryDC src, dst;
    MakeGrey(src, 4, 3);
    src.SetPixel(1, 1, RED);
    src.SetPixel(2, 1, BLUE);
    src.SetWindowOrg(100, 100);
    MakeGrey(dst, 6, 4);
    dst.SetWindowOrg(-1, 0);
    // Source logical (101, 101) is device (1, 1); destination logical
    // (1, 2) is device (2, 2).
    EXPECT_TRUE(dst.BitBlt(1, 2, 2, 1, &src, 101, 101, SRCCOPY));
    EXPECT_EQ((Rows{"......", "......", "..rb..", "......"}), Picture(dst));
}

TEST(MemoryDC, BitBltClipsAtBothEnds)
{
    CMemoryDC src, dst;
    MakeGrey(src, 3, 3);
    src.FillSolidRect(0, 0, 3, 3, RED);
    src.SetPixel(0, 0, BLUE);
    MakeGrey(dst, 4, 4);
    // Starts above and left of the destination and reads past the source.
    EXPECT_TRUE(dst.BitBlt(-1, -1, 10, 10, &src, 0, 0, SRCCOPY));
    EXPECT_EQ((Rows{"rr..", "rr..", "....", "...."}), Picture(dst));
    MakeGrey(dst, 4, 4);
    EXPECT_TRUE(dst.BitBlt(2, 2, 10, 10, &src, -1, -1, SRCCOPY));
    EXPECT_EQ((Rows{"....", "....", "....", "...b"}), Picture(dst));
    EXPECT_TRUE(dst.BitBlt(INT_MAX, INT_MIN, INT_MAX, INT_MAX, &src, INT_MIN, 0, SRCCOPY));
    EXPECT_TRUE(dst.BitBlt(0, 0, 0, 5, &src, 0, 0, SRCCOPY));
    EXPECT_FALSE(dst.BitBlt(0, 0, -1, 5, &src, 0, 0, SRCCOPY));
    EXPECT_FALSE(dst.BitBlt(0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
}

TEST(MemoryDC, BitBltOntoItselfMovesBlocksWithoutSmearing)
{
    // Scrolling: a block moved by one pixel inside the same pixels, both
    // ways.
    for (int iShift : {1, -1})
    {
        CMemoryDC dc;
        dc.Create(8, 3, 24);
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 3; ++y)
                dc.SetPixel(x, y, RGB(x * 10, y * 10, 0));
        ASSERT_TRUE(dc.BitBlt(1 + iShift, 0, 6, 3, &dc, 1, 0, SRCCOPY));
        for (int x = 1; x < 7; ++x)
            EXPECT_EQ(RGB(x * 10, 20, 0), dc.GetPixel(x + iShift, 2)) << iShift << " " << x;
    }
}

TEST(MemoryDC, BitBltRasterOperationsAndDepths)
{
    CMemoryDC src24, src32, dst;
    src24.Create(2, 1, 24);
    src24.SetPixel(0, 0, RGB(0xF0, 0x0F, 0x55));
    src32.Create(2, 1, 32);
    src32.SetPixel(0, 0, RGB(0xF0, 0x0F, 0x55));
    src32.GetBits()[3] = 0x80;

    // From 24 bits into 32: alpha becomes opaque; from 32 into 32 it is
    // copied; from 32 into 24 it is dropped.
    dst.Create(2, 1, 32);
    dst.BitBlt(0, 0, 1, 1, &src24, 0, 0, SRCCOPY);
    EXPECT_EQ(RGB(0xF0, 0x0F, 0x55), dst.GetPixel(0, 0));
    EXPECT_EQ(255, dst.GetBits()[3]);
    dst.BitBlt(0, 0, 1, 1, &src32, 0, 0, SRCCOPY);
    EXPECT_EQ(0x80, dst.GetBits()[3]);
    CMemoryDC dst24;
    dst24.Create(2, 1, 24);
    dst24.BitBlt(0, 0, 1, 1, &src32, 0, 0, SRCCOPY);
    EXPECT_EQ(RGB(0xF0, 0x0F, 0x55), dst24.GetPixel(0, 0));

    // Xor with the source twice restores; the pattern is the brush.
    dst24.SetPixel(0, 0, RGB(0x12, 0x34, 0x56));
    dst24.BitBlt(0, 0, 1, 1, &src24, 0, 0, SRCINVERT);
    EXPECT_EQ(RGB(0x12 ^ 0xF0, 0x34 ^ 0x0F, 0x56 ^ 0x55), dst24.GetPixel(0, 0));
    dst24.BitBlt(0, 0, 1, 1, &src24, 0, 0, SRCINVERT);
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), dst24.GetPixel(0, 0));
    dst24.BitBlt(0, 0, 1, 1, nullptr, 0, 0, DSTINVERT);
    EXPECT_EQ(RGB(0xED, 0xCB, 0xA9), dst24.GetPixel(0, 0));
    CBrush brush(RED);
    dst24.SelectObject(&brush);
    EXPECT_TRUE(dst24.BitBlt(0, 0, 2, 1, nullptr, 0, 0, PATCOPY));
    EXPECT_EQ(RED, dst24.GetPixel(1, 0));
    dst24.BitBlt(0, 0, 2, 1, nullptr, 0, 0, BLACKNESS);
    EXPECT_EQ(BLACK, dst24.GetPixel(1, 0));
    dst24.BitBlt(0, 0, 2, 1, nullptr, 0, 0, WHITENESS);
    EXPECT_EQ(WHITE, dst24.GetPixel(1, 0));
}

// ---------------------------------------------------------------- text

namespace
{
int s_nHookCalls = 0;
int CountingHook(CDC* pDC, const char* pszText, int nCount, RECT* pRect, UINT nFormat)
{
    ++s_nHookCalls;
    return pDC != nullptr && std::string(pszText) == "Hi" && nCount == -1 && pRect->right == 10 &&
                   nFormat == DT_WORDBREAK
               ? 16
               : -1;
}
} // namespace

TEST(MemoryDC, DrawTextGoesThroughTheWindowLayersHook)
{
    CMemoryDC dc;
    MakeGrey(dc, 4, 4);
    RECT rc = {0, 0, 10, 10};
    ASSERT_EQ(nullptr, CDC::GetDrawTextHook());
    EXPECT_EQ(0, dc.DrawText("Hi", -1, &rc, DT_WORDBREAK));
    CDC::SetDrawTextHook(&CountingHook);
    EXPECT_EQ(16, dc.DrawText("Hi", -1, &rc, DT_WORDBREAK));
    EXPECT_EQ(0, dc.DrawText(nullptr, -1, &rc, DT_WORDBREAK));
    CDC::SetDrawTextHook(nullptr);
    EXPECT_EQ(1, s_nHookCalls);
}
