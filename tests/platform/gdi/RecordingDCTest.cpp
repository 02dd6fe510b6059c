#include "platform/gdi/RecordingDC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Calls = std::vector<std::string>;

namespace
{
// What a renderer does for a rectangle outline and for a disc: select its own
// objects, draw, and put the previous ones back.
void DrawOutline(CDC& dc, CPen& pen, const POINT (&pts)[4])
{
    CPen* pOld = dc.SelectObject(&pen);
    for (int i = 0; i < 4; ++i)
    {
        dc.MoveTo(pts[i]);
        dc.LineTo(pts[(i + 1) % 4]);
    }
    dc.SelectObject(pOld);
}

void DrawDisc(CDC& dc, CPen& pen, CBrush& brush, int x, int y, int r)
{
    CPen* pOldPen = dc.SelectObject(&pen);
    CBrush* pOldBrush = dc.SelectObject(&brush);
    dc.Ellipse(x - r, y - r, x + r, y + r);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}
} // namespace

TEST(RecordingDC, RecordsDrawingCallsWithTheirObjects)
{
    CRecordingDC dc;
    CPen pen(PS_SOLID, 2, 0xFF0000);
    CBrush brush(0xFFFFFF);
    const POINT pts[4] = {{10, 20}, {10, 70}, {110, 70}, {110, 20}};
    DrawOutline(dc, pen, pts);
    DrawDisc(dc, pen, brush, 50, 50, 5);

    EXPECT_EQ((Calls{"SelectObject(pen(0,2,0xFF0000))", "MoveTo(10,20)", "LineTo(10,70)",
                     "MoveTo(10,70)", "LineTo(110,70)", "MoveTo(110,70)", "LineTo(110,20)",
                     "MoveTo(110,20)", "LineTo(10,20)", "SelectObject(pen(0,1,0x000000))",
                     "SelectObject(pen(0,2,0xFF0000))", "SelectObject(brush(solid,0xFFFFFF))",
                     "Ellipse(45,45,55,55)", "SelectObject(brush(solid,0xFFFFFF))",
                     "SelectObject(pen(0,1,0x000000))"}),
              dc.GetCallStrings());

    // Each call knows the pen and brush in effect, and the selections name
    // the very objects.
    const std::vector<SDCCall>& calls = dc.GetCalls();
    EXPECT_EQ("pen(0,2,0xFF0000)", calls[2].strPen);
    EXPECT_EQ("brush(solid,0xFFFFFF)", calls[12].strBrush);
    EXPECT_EQ(&pen, calls[0].pObject);
    EXPECT_EQ(CPen::GetStockPen(BLACK_PEN), calls[9].pObject);
    EXPECT_EQ(CBrush::GetStockBrush(WHITE_BRUSH), calls[13].pObject);

    // Both objects were restored.
    EXPECT_EQ(CPen::GetStockPen(BLACK_PEN), dc.GetCurrentPen());
    EXPECT_EQ(CBrush::GetStockBrush(WHITE_BRUSH), dc.GetCurrentBrush());
}

TEST(RecordingDC, RecordsModesOriginsFillsBlitsAndText)
{
    CRecordingDC dc;
    CRecordingDC other;
    int iOld = dc.SetROP2(R2_NOTXORPEN);
    dc.SetROP2(iOld);
    dc.SetBkMode(TRANSPARENT);
    dc.SetBkColor(0x123456);
    dc.SetTextColor(RGB(1, 2, 3));
    dc.SetWindowOrg(5, -6);
    dc.SetViewportOrg(1, 2);
    dc.FillSolidRect(1, 2, 3, 4, 0x0000FF);
    CBrush brush(0x00FF00);
    RECT rc = {0, 0, 8, 9};
    dc.FillRect(&rc, &brush);
    dc.FrameRect(&rc, &brush);
    dc.Rectangle(&rc);
    dc.BitBlt(1, 2, 3, 4, &other, 5, 6, SRCCOPY);
    EXPECT_EQ(CLR_INVALID, dc.GetPixel(3, 3));
    EXPECT_EQ(RGB(9, 8, 7), dc.SetPixel(3, 3, RGB(9, 8, 7)));
    EXPECT_EQ(0, dc.DrawText("Page 1", 4, &rc, DT_CENTER | DT_SINGLELINE));

    EXPECT_EQ((Calls{"SetROP2(10)", "SetROP2(13)", "SetBkMode(1)", "SetBkColor(0x123456)",
                     "SetTextColor(0x030201)", "SetWindowOrg(5,-6)", "SetViewportOrg(1,2)",
                     "FillSolidRect(1,2,4,6,0x0000FF)", "FillRect(0,0,8,9,brush(solid,0x00FF00))",
                     "FrameRect(0,0,8,9,brush(solid,0x00FF00))", "Rectangle(0,0,8,9)",
                     "BitBlt(1,2,3,4,5,6,0x00CC0020)", "GetPixel(3,3)", "SetPixel(3,3,0x070809)",
                     "DrawText(0,0,8,9,33,\"Page\")"}),
              dc.GetCallStrings());
    EXPECT_EQ(&other, dc.GetCalls()[11].pObject);

    // The state answers are those of any context.
    EXPECT_EQ(R2_COPYPEN, dc.GetROP2());
    EXPECT_EQ(TRANSPARENT, dc.GetBkMode());
    EXPECT_EQ(5, dc.GetWindowOrg().x);
    EXPECT_EQ(-6, dc.GetWindowOrg().y);
    SDCSurface surface;
    EXPECT_FALSE(dc.GetSurface(surface));
}

TEST(RecordingDC, FiltersByNameAndClears)
{
    CRecordingDC dc;
    CPen pen(PS_DOT, 1, 0x0000FF);
    dc.SelectObject(&pen);
    dc.MoveTo(1, 1);
    EXPECT_EQ(POINT({1, 1}).x, dc.MoveTo(2, 2).x);
    dc.LineTo(3, 4);
    EXPECT_EQ(3, dc.GetCurrentPosition().x);
    EXPECT_EQ((Calls{"MoveTo(1,1)", "MoveTo(2,2)"}), dc.GetCallStrings({"MoveTo"}));
    EXPECT_EQ("pen(2,1,0x0000FF)", dc.GetCalls().back().strPen);

    // A refused selection is recorded too and changes nothing.
    EXPECT_EQ(nullptr, dc.SelectObject(static_cast<CPen*>(nullptr)));
    EXPECT_EQ("SelectObject(pen(none))", dc.GetCallStrings().back());
    EXPECT_EQ(&pen, dc.GetCurrentPen());

    dc.ClearCalls();
    EXPECT_TRUE(dc.GetCalls().empty());
}
