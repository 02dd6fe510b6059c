/*
 * Plays mouse messages into a print-area tool on a fake display and checks the band, the stored
 * areas, the notices and the drawn lines. A rig attaches the tool, sets its parameters and
 * switches it to add mode, in that order; a drag is then a press, a move and a release. The mouse
 * points are window coordinates, the band and the outlines are zoomed canvas coordinates, and
 * GetAreas gives picture pixels. Refusals and additions show up as notices in the display's log,
 * which tests clear before the step they judge.
 */
#include "app/shell/PrintAreaTool.h"

#include "app/res/KDResource.h"
#include "app/shell/DisplayTestUtil.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using DisplayTest::At;
using DisplayTest::CFakeDisplay;

namespace
{
// The main frame's parameters: minimum 10, white solid area pen of 2 and a
// yellow dotted overlay pen of 2.
SPrintAreaParams FrameParams()
{
    SPrintAreaParams k;
    k.iMinSize = 10;
    k.iMode = 0;
    k.iCornerMark = 0;
    k.iAreaPenStyle = PS_SOLID;
    k.iAreaPenWidth = 2;
    k.kAreaPenColor = 0xFFFFFF;
    k.iOverlayPenStyle = PS_DOT;
    k.iOverlayPenWidth = 2;
    // A COLORREF keeps red in its low byte, so 0x00FFFF is red plus green, which is yellow.
    k.kOverlayPenColor = 0x00FFFF;
    return k;
}

struct SToolOnDisplay
{
    // The window is fixed at 200 by 200, so a smaller canvas is centred in it and a larger one
    // scrolls. Enable returns the mode it replaces, hence MODE_OFF. The log is cleared last, so
    // notices from the set-up don't count in a test.
    SToolOnDisplay(int iCanvasWidth, int iCanvasHeight, float fZoom = 1.0f)
        : kDisplay(200, 200, iCanvasWidth, iCanvasHeight, fZoom), kTool(FrameParams())
    {
        kTool.Attach(&kDisplay);
        kTool.SetParams(FrameParams());
        EXPECT_EQ(kTool.Enable(), CPrintAreaTool::MODE_OFF);
        kDisplay.m_bLeftDown = true;
        kDisplay.ClearLog();
    }

    void Drag(int x0, int y0, int x1, int y1)
    {
        kTool.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(x0, y0));
        kTool.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(x1, y1));
        kTool.Dispatch(WM_LBUTTONUP, 0, At(x1, y1));
    }

    // The print-area notices sent, without the tool notices.
    std::vector<DisplayTest::SNotice> PrintNotices() const
    {
        std::vector<DisplayTest::SNotice> k;
        // Relies on the print-area messages being numbered from WM_PRINTAREA_ADDED upwards; a
        // notice with a lower number is dropped.
        for (const auto& n : kDisplay.m_kNotices)
            if (n.uiMessage >= WM_PRINTAREA_ADDED)
                k.push_back(n);
        return k;
    }

    void SetZoom(float fZoom)
    {
        // The view and the tool each hold a zoom. Changing only one would leave the areas at a
        // different scale from the picture.
        kDisplay.m_kView.UpdateZoom(fZoom);
        kTool.SetZoom(fZoom);
    }

    CFakeDisplay kDisplay;
    CPrintAreaTool kTool;
};

TEST(PrintAreaToolTest, TheMinimumSizeScalesWithTheZoom)
{
    struct SCase
    {
        float fZoom;
        int iWidth;
        int iHeight;
        UINT uiNotice;
    };
    // The limit in window pixels is 10 times the zoom and is itself allowed: at 0.5 it is 5, so 5
    // passes and 4 fails; at 2.0 it is 20, so 19 fails. One short side is enough to refuse, as 60
    // by 9 shows.
    const SCase kCases[] = {
        {0.5f, 5, 100, WM_PRINTAREA_ADDED},     {0.5f, 4, 100, WM_PRINTAREA_TOOSMALL},
        {2.0f, 19, 100, WM_PRINTAREA_TOOSMALL}, {2.0f, 20, 100, WM_PRINTAREA_ADDED},
        {1.0f, 10, 10, WM_PRINTAREA_ADDED},     {1.0f, 60, 9, WM_PRINTAREA_TOOSMALL},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.fZoom << ": " << c.iWidth << "x" << c.iHeight);
        SToolOnDisplay k(400, 300, c.fZoom);
        k.Drag(10, 10, 10 + c.iWidth, 10 + c.iHeight);
        const auto kNotices = k.PrintNotices();
        ASSERT_EQ(kNotices.size(), 1u);
        EXPECT_EQ(kNotices[0].uiMessage, c.uiNotice);
        // A refusal carries the unscaled minimum of 10 at every zoom, not the 5 or 20 that was
        // compared.
        EXPECT_EQ(kNotices[0].wParam, c.uiNotice == WM_PRINTAREA_TOOSMALL ? 10u : 0u);
        EXPECT_EQ(kNotices[0].lParam, 0);
        EXPECT_EQ(k.kTool.GetAreaCount(), c.uiNotice == WM_PRINTAREA_ADDED ? 1 : 0);
        EXPECT_FALSE(k.kTool.IsBandShown());
    }
}

TEST(PrintAreaToolTest, TheSixtyFifthAreaIsRefused)
{
    SToolOnDisplay k(400, 300);
    // The widths run from 20 to 83, all above the minimum, and the areas overlap from one shared
    // corner, so overlap is no ground for refusal.
    for (int i = 0; i < 64; i++)
        k.Drag(10, 10, 30 + i, 30);
    ASSERT_EQ(k.kTool.GetAreaCount(), 64);
    k.kDisplay.ClearLog();
    k.Drag(10, 10, 100, 100);
    const auto kNotices = k.PrintNotices();
    ASSERT_EQ(kNotices.size(), 1u);
    EXPECT_EQ(kNotices[0].uiMessage, WM_PRINTAREA_LIMIT);
    EXPECT_EQ(k.kTool.GetAreaCount(), 64);
    // The refused band is dropped.
    EXPECT_FALSE(k.kTool.IsBandShown());
    EXPECT_EQ(k.kTool.GetBand()->XYZBuffer()[2], Vector3(0, 0, 0));

    k.kDisplay.ClearLog();
    k.kTool.ClearAreas();
    EXPECT_EQ(k.kTool.GetAreaCount(), 0);
    // NoticeNumbers is not filtered, so clearing 64 areas has to send one notice in total, not one
    // for each area.
    EXPECT_EQ(k.kDisplay.NoticeNumbers(), (std::vector<UINT>{WM_PRINTAREA_CLEARED}));
}

TEST(PrintAreaToolTest, TheBandStopsAtTheLastCanvasPixel)
{
    // A canvas of 150 by 120 centred in the window at (25, 40).
    SToolOnDisplay k(150, 120);
    k.kTool.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(30, 50));
    // The press at (30,50) is canvas (5,10). This move would be (475,-340) and is held to (149,0).
    // Corner 0 is still the top left and corner 2 the bottom right, although the drag went
    // upwards.
    k.kTool.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(500, -300));
    ASSERT_TRUE(k.kTool.IsBandShown());
    const Vector3Array& rkBand = k.kTool.GetBand()->XYZBuffer();
    EXPECT_EQ(rkBand[0], Vector3(5, 0, 0));
    EXPECT_EQ(rkBand[2], Vector3(149, 10, 0));
    k.kTool.Dispatch(WM_LBUTTONUP, 0, At(500, -300));
    ASSERT_EQ(k.kTool.GetAreaCount(), 1);
    std::vector<SPrintArea> kAreas;
    k.kTool.GetAreas(kAreas);
    ASSERT_EQ(kAreas.size(), 1u);
    EXPECT_EQ(kAreas[0].fRight, 149.0f);

    // On a canvas larger than the window the view auto-scrolls meanwhile.
    SToolOnDisplay kLarge(1000, 1000);
    kLarge.kTool.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(100, 100));
    // The pointer is 50 pixels past the right edge of the window. The single move already scrolls
    // by 10 and starts the timer.
    kLarge.kTool.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(250, 100));
    EXPECT_TRUE(kLarge.kDisplay.m_bTimer);
    EXPECT_EQ(kLarge.kDisplay.ScrollX(), 10);
}

TEST(PrintAreaToolTest, AreasStayOverTheSamePicturePixelsAcrossZooms)
{
    SToolOnDisplay k(400, 300);
    k.Drag(20, 30, 120, 130);
    std::vector<SPrintArea> kBefore;
    k.kTool.GetAreas(kBefore);
    ASSERT_EQ(kBefore.size(), 1u);
    EXPECT_EQ(kBefore[0].fLeft, 20.0f);
    EXPECT_EQ(kBefore[0].fBottom, 130.0f);
    // The zooms follow one another on the same rig, so rounding the outline to whole pixels at 0.3
    // would show up as an error at 16 and again at 1.
    for (float fZoom : {2.0f, 0.3f, 16.0f, 1.0f})
    {
        SCOPED_TRACE(fZoom);
        k.SetZoom(fZoom);
        std::vector<SPrintArea> kAfter;
        k.kTool.GetAreas(kAfter);
        ASSERT_EQ(kAfter.size(), 1u);
        EXPECT_NEAR(kAfter[0].fLeft, 20.0f, 1e-3f);
        EXPECT_NEAR(kAfter[0].fTop, 30.0f, 1e-3f);
        EXPECT_NEAR(kAfter[0].fRight, 120.0f, 1e-3f);
        EXPECT_NEAR(kAfter[0].fBottom, 130.0f, 1e-3f);
        EXPECT_NEAR(k.kTool.GetArea(0)->XYZBuffer()[2].x, 120.0f * fZoom, 1e-2f);
    }
}

TEST(PrintAreaToolTest, ClicksAndTheOffModeAddNothing)
{
    SToolOnDisplay k(400, 300);
    // A press and release without a move is no attempt at an area, so not even the too-small
    // notice is sent.
    k.kTool.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 50));
    k.kTool.Dispatch(WM_LBUTTONUP, 0, At(50, 50));
    EXPECT_EQ(k.kTool.GetAreaCount(), 0);
    EXPECT_TRUE(k.PrintNotices().empty());
    EXPECT_EQ(k.kDisplay.m_uiCursor, (UINT)IDC_KD_PRINTAREA);

    EXPECT_EQ(k.kTool.Disable(), CPrintAreaTool::MODE_ADD);
    EXPECT_EQ(k.kDisplay.m_uiCursor, (UINT)IDC_ARROW);
    k.Drag(10, 10, 100, 100);
    EXPECT_EQ(k.kTool.GetAreaCount(), 0);
    EXPECT_TRUE(k.PrintNotices().empty());
    EXPECT_FALSE(k.kTool.IsBandShown());
}

TEST(PrintAreaToolTest, OutlinesKeepInsideAndATinyCanvasCannotHangThem)
{
    // The limits are the size less one: 250 becomes 199 and 400 becomes 99, while the 5 already
    // inside stays. The corners run top left, bottom left, bottom right, top right.
    SmartPointer<CRectangle> spkOutline = new CRectangle(-30, 5, 250, 400);
    EXPECT_GT(CPrintAreaTool::KeepInside(spkOutline, 200, 100), 0);
    const Vector3Array& rkCorner = spkOutline->XYZBuffer();
    EXPECT_EQ(rkCorner[0], Vector3(0, 5, 0));
    EXPECT_EQ(rkCorner[1], Vector3(0, 99, 0));
    EXPECT_EQ(rkCorner[2], Vector3(199, 99, 0));
    EXPECT_EQ(rkCorner[3], Vector3(199, 5, 0));
    // Nothing to keep inside of.
    SmartPointer<CRectangle> spkTiny = new CRectangle(0, 0, 10, 10);
    EXPECT_EQ(CPrintAreaTool::KeepInside(spkTiny, 0, 0), 0);
    EXPECT_EQ(spkTiny->XYZBuffer()[2], Vector3(10, 10, 0));
    // NaN fails every ordered comparison, and a small step does not change 1e30 in a float, so
    // moving edges until they fit might never end. The bound of 8 holds the work finite.
    SmartPointer<CRectangle> spkBad = new CRectangle(NAN, 0, 1e30f, -1e30f);
    EXPECT_LE(CPrintAreaTool::KeepInside(spkBad, 5, 5), 8);

    // An area over a picture that shrinks to a pixel, shown at 10 percent.
    SToolOnDisplay k(400, 300);
    k.Drag(20, 30, 120, 130);
    // One pixel at zoom 0.1 gives a zoomed width of 0. With nothing to keep inside of, the outline
    // equals the area itself.
    ASSERT_TRUE(k.kDisplay.m_kView.SetCanvasSize(1, 1, 0));
    k.SetZoom(0.1f);
    EXPECT_EQ(k.kDisplay.GetZoomedWidth(), 0);
    EXPECT_EQ(k.kTool.GetAreaOutline(0)->XYZBuffer()[2], k.kTool.GetArea(0)->XYZBuffer()[2]);
}

TEST(PrintAreaToolTest, AreasAreDrawnWithTheAreaPenThenTheOverlayPen)
{
    SToolOnDisplay k(400, 300);
    k.Drag(20, 30, 120, 130);
    k.kTool.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 50));
    // No release follows, so the band is still open when Draw runs and is drawn after the stored
    // area.
    k.kTool.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(70, 80));
    CRecordingDC kDC;
    k.kTool.Draw(&kDC);
    std::vector<std::string> kPens;
    for (const SDCCall& rkCall : kDC.GetCalls())
        if (rkCall.strName == "LineTo")
            kPens.push_back(rkCall.strPen);
    // The area, then the band, each as four sides twice.
    ASSERT_EQ(kPens.size(), 16u);
    // Calls 0 to 3 are the area in the area pen, 4 to 7 the area in the overlay pen; 8 to 11 and
    // 12 to 15 repeat that for the band.
    EXPECT_NE(kPens[0], kPens[4]);
    EXPECT_EQ(kPens[0], kPens[8]);
    EXPECT_EQ(kPens[4], kPens[12]);
    EXPECT_EQ(kDC.GetCallStrings({"MoveTo", "LineTo"})[1], "LineTo(20,130)");
}
} // namespace
