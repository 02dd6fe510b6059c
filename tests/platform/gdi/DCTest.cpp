/*
 * Pins down the state a context keeps besides its pixels: selected pen and brush, modes, colours,
 * origins and current position. Each test builds its own context, so none depends on another's
 * changes. The setters checked here answer the previous value, which lets a caller restore it, and
 * a refused value leaves the state as it was.
 */
#include "platform/gdi/DC.h"

#include "platform/gdi/RecordingDC.h"

#include <gtest/gtest.h>

// The shared state of every context, seen through the recording one (it adds
// nothing to the state but the list of calls).

TEST(DC, StartsWithBlackPenWhiteBrushCopyModeAndOpaqueWhiteBackground)
{
    CRecordingDC dc;
    EXPECT_EQ(CPen::GetStockPen(BLACK_PEN), dc.GetCurrentPen());
    EXPECT_EQ(CBrush::GetStockBrush(WHITE_BRUSH), dc.GetCurrentBrush());
    EXPECT_EQ(R2_COPYPEN, dc.GetROP2());
    EXPECT_EQ(OPAQUE, dc.GetBkMode());
    EXPECT_EQ(RGB(255, 255, 255), dc.GetBkColor());
    EXPECT_EQ(RGB(0, 0, 0), dc.GetTextColor());
    EXPECT_EQ(0, dc.GetWindowOrg().x);
    EXPECT_EQ(0, dc.GetCurrentPosition().y);
}

TEST(DC, SelectingAnswersThePreviousObjectAndRefusesEmptyOnes)
{
    CRecordingDC dc;
    CPen red(PS_SOLID, 1, RGB(255, 0, 0)), blue(PS_DASH, 1, RGB(0, 0, 255));
    CPen empty;
    CBrush brush(RGB(1, 2, 3));

    EXPECT_EQ(CPen::GetStockPen(BLACK_PEN), dc.SelectObject(&red));
    EXPECT_EQ(&red, dc.SelectObject(&blue));
    EXPECT_EQ(nullptr, dc.SelectObject(&empty));
    EXPECT_EQ(&blue, dc.GetCurrentPen());
    EXPECT_EQ(CBrush::GetStockBrush(WHITE_BRUSH), dc.SelectObject(&brush));

    // Through the common base and through stock indices.
    CGdiObject* pOld = dc.SelectObject(static_cast<CGdiObject*>(&red));
    EXPECT_EQ(&blue, pOld);
    EXPECT_EQ(&red, dc.SelectStockObject(NULL_PEN));
    // A stock index replaces only the object of its own kind, so the brush is still selected after
    // NULL_PEN.
    EXPECT_EQ(&brush, dc.SelectStockObject(HOLLOW_BRUSH));
    EXPECT_TRUE(dc.GetCurrentBrush()->IsHollow());
    EXPECT_EQ(nullptr, dc.SelectStockObject(42));
    EXPECT_EQ(CPen::GetStockPen(NULL_PEN), dc.SelectObject(pOld));
}

TEST(DC, ModesRefuseValuesTheyDoNotKnow)
{
    CRecordingDC dc;
    EXPECT_EQ(R2_COPYPEN, dc.SetROP2(R2_NOTXORPEN));
    // Mix modes run from 1 to 16, so 0 and 17 lie just outside; 0 can signal refusal because no
    // mode has that value.
    EXPECT_EQ(0, dc.SetROP2(0));
    EXPECT_EQ(0, dc.SetROP2(17));
    EXPECT_EQ(R2_NOTXORPEN, dc.GetROP2());
    EXPECT_EQ(OPAQUE, dc.SetBkMode(TRANSPARENT));
    EXPECT_EQ(0, dc.SetBkMode(3));
    EXPECT_EQ(TRANSPARENT, dc.GetBkMode());
    // Red sits in the low byte: 0xFF010203 reads back as red 3, green 2, blue 1, without the top
    // byte.
    EXPECT_EQ(RGB(255, 255, 255), dc.SetBkColor(0xFF010203));
    EXPECT_EQ(RGB(3, 2, 1), dc.GetBkColor());
}

TEST(DC, OriginsMapLogicalToDevicePointsAndBack)
{
    CRecordingDC dc;
    POINT ptOld = dc.SetWindowOrg(30, 40);
    EXPECT_EQ(0, ptOld.x);
    dc.SetViewportOrg(5, 6);
    dc.OffsetWindowOrg(-10, 0);
    EXPECT_EQ(20, dc.GetWindowOrg().x);
    POINT pts[2] = {{20, 40}, {0, 0}};
    // Device = logical - window origin + viewport origin: x gives 20 - 20 + 5 = 5, y gives 40 - 40
    // + 6 = 6.
    dc.LPtoDP(pts, 2);
    EXPECT_EQ(5, pts[0].x);
    EXPECT_EQ(6, pts[0].y);
    EXPECT_EQ(-15, pts[1].x);
    EXPECT_EQ(-34, pts[1].y);
    dc.DPtoLP(pts, 2);
    EXPECT_EQ(20, pts[0].x);
    EXPECT_EQ(0, pts[1].y);

    // MoveTo answers the previous position.
    dc.MoveTo(3, 4);
    POINT ptPrev = dc.MoveTo(7, 8);
    EXPECT_EQ(3, ptPrev.x);
    EXPECT_EQ(4, ptPrev.y);
}
