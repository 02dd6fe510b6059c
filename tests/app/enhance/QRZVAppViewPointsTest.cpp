// Control points: defaults, quarter turns, orientation after a reset, the
// overlay meshes and the edit tools.

#include "app/enhance/QRZVAppView.h"

#include "PictureFiles.h"
#include "engine/core/Node.h"
#include "engine/core/TriMesh.h"
#include "support/ViewDoubles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Gives the view a new BGR24 original picture without reading a file. Only the original and the
// two size fields are set; the working and result pictures are left alone. ASSERT_TRUE returns
// from this helper only, so if Create fails the sizes keep their old values and the calling test
// runs on.
void Loaded(CQRZVAppView& view, int w, int h)
{
    delete view.m_pOriginalImage;
    view.m_pOriginalImage = new KD::CImage;
    ASSERT_TRUE(view.m_pOriginalImage->Create(w, h, PF_BGR24));
    view.m_iPictureWidth = w;
    view.m_iPictureHeight = h;
}

// The length of the expected list decides how many points are compared, so got must hold at least
// that many. The checks are EXPECT, so every differing coordinate is reported with its index.
void ExpectPoints(const std::vector<POINT>& expected, const POINT* got)
{
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(expected[i].x, got[i].x) << "point " << i;
        EXPECT_EQ(expected[i].y, got[i].y) << "point " << i;
    }
}

// A picture turn as the frame's rotate command makes it, without files.
void Turn(SViewRig& rig, bool clockwise)
{
    CQRZVAppView& view = rig.View();
    KD::CImage* turned = new KD::CImage;
    // The turn reads the old picture's pixels, so it has to finish before the old picture is
    // deleted and replaced. Its second argument is true for a counterclockwise turn.
    ASSERT_TRUE(
        PixelBufferRotate90(&view.m_pOriginalImage->m_kPixels, !clockwise, &turned->m_kPixels));
    delete view.m_pOriginalImage;
    view.m_pOriginalImage = turned;
    // The new picture, the direction and the turn count are all in place before the view is asked
    // to turn its points. m_iPictureWidth and m_iPictureHeight are not touched here.
    rig.m_kFrame.m_nRotateDirection = clockwise ? 1 : 0;
    rig.m_kFrame.m_nRotation += clockwise ? 1 : -1;
    // Four quarter turns one way are no turn, so the count stays within -3 to 3: a fourth
    // clockwise turn takes 3 to 4 and then to 0.
    if (rig.m_kFrame.m_nRotation == 4 || rig.m_kFrame.m_nRotation == -4)
        rig.m_kFrame.m_nRotation = 0;
    if (view.IsWhiteboardMode())
        view.RotateBoardPoints();
    else
        view.RotateBookPoints();
}

} // namespace

TEST(ViewPoints, Defaults)
{
    SViewRig board(true);
    Loaded(board.View(), 1000, 700);
    board.View().SetDefaultBoardQuad();
    // Corners run clockwise from the top-left. The inset is 35 on all four sides: 1000 - 35 = 965
    // and 700 - 35 = 665.
    ExpectPoints({{35, 35}, {965, 35}, {965, 665}, {35, 665}}, board.View().m_ptQuad);
    ASSERT_TRUE(board.View().CreateBoardQuadMesh());
    POINT mesh[4];
    ASSERT_TRUE(CQRZVAppView::ReadMeshPoints(board.View().m_pQuadMesh, mesh, 0, 4));
    // The new mesh spans the whole picture, not the inset quad just checked in m_ptQuad.
    ExpectPoints({{0, 0}, {1000, 0}, {1000, 700}, {0, 700}}, mesh);

    SViewRig wide(false);
    Loaded(wide.View(), 1600, 1200);
    wide.View().InitBookPoints();
    // On a wide picture the fold runs from top to bottom around x = 800. The band is 150 wide, an
    // eighth of the 1200 it runs along.
    ExpectPoints({{725, 9}, {875, 9}, {875, 1191}, {725, 1191}}, wide.View().m_ptFoldBand);
    ExpectPoints({{800, 9}, {800, 1191}}, wide.View().m_ptFoldLine);
    ExpectPoints({{50, 37}, {1550, 37}, {1550, 1163}, {50, 1163}}, wide.View().m_ptQuad);

    SViewRig upright(false);
    Loaded(upright.View(), 1200, 1600);
    upright.View().InitBookPoints();
    // On an upright picture the fold runs from left to right, and the band is 200 high, an eighth
    // of 1600. Its corners still start at the top-left, and the line now goes from left to right.
    ExpectPoints({{9, 700}, {1191, 700}, {1191, 900}, {9, 900}}, upright.View().m_ptFoldBand);
    ExpectPoints({{9, 800}, {1191, 800}}, upright.View().m_ptFoldLine);

    // Detected points are taken as they are.
    SViewRig detected(false);
    Loaded(detected.View(), 1600, 1200);
    CQRZVAppView& view = detected.View();
    for (int i = 0; i < 10; ++i)
        view.m_ptDetected[i] = {100 + i, 200 + i};
    // With both flags set, the ten detected points replace the defaults: 0 to 3 are the quad, 4 to
    // 7 the band and 8 to 9 the line.
    view.m_bQuadDetected = view.m_bFoldDetected = 1;
    view.InitBookPoints();
    ExpectPoints({{100, 200}, {101, 201}, {102, 202}, {103, 203}}, view.m_ptQuad);
    ExpectPoints({{104, 204}, {105, 205}, {106, 206}, {107, 207}}, view.m_ptFoldBand);
    ExpectPoints({{108, 208}, {109, 209}}, view.m_ptFoldLine);
}

TEST(ViewPoints, QuarterTurnsFollowThePicture)
{
    SViewRig rig(false);
    CQRZVAppView& view = rig.View();
    Loaded(view, 1600, 1200);
    view.InitBookPoints();
    // Moving one corner makes the quad lopsided, so a corner that lands in the wrong slot shows
    // up. It is moved before the save, so the saved points hold it too.
    view.m_ptQuad[0] = {100, 50};
    view.SaveBookPoints();
    ASSERT_TRUE(view.CreateBookMeshes());
    POINT quad[4], band[4], line[2], saved[8];
    // Turning changes the view's arrays in place, so the starting values are copied for the
    // comparison after the turn back.
    memcpy(quad, view.m_ptQuad, sizeof(quad));
    memcpy(band, view.m_ptFoldBand, sizeof(band));
    memcpy(line, view.m_ptFoldLine, sizeof(line));
    memcpy(saved, view.m_ptSavedPoints, sizeof(saved));

    Turn(rig, true);
    // The old top-left is the new top-right; the old bottom-left the new top-left.
    EXPECT_EQ(1150, view.m_ptQuad[1].x);
    // A clockwise turn of a picture 1200 high takes (x, y) to (1200 - y, x). The moved corner
    // (100, 50) becomes (1150, 100) and goes from slot 0 to slot 1, so that slot 0 is again the
    // top-left.
    EXPECT_EQ(100, view.m_ptQuad[1].y);
    EXPECT_EQ(1200 - quad[3].y, view.m_ptQuad[0].x);
    EXPECT_EQ(quad[3].x, view.m_ptQuad[0].y);
    EXPECT_EQ(1150, view.m_ptSavedPoints[1].x);
    // Line end 0 was (800, 9) and is now at x = 1191. The ends are not reordered as the corners
    // are, so the line now runs from right to left.
    EXPECT_EQ(1200 - line[0].y, view.m_ptFoldLine[0].x); // the line keeps its order
    // The meshes follow.
    POINT mesh[8];
    // The open-book mesh holds the quad in vertices 0 to 3 and the band in 4 to 7; the fold mesh
    // holds the band alone.
    ASSERT_TRUE(CQRZVAppView::ReadMeshPoints(view.m_pQuadMesh, mesh, 0, 8));
    ExpectPoints({view.m_ptQuad[0], view.m_ptQuad[1], view.m_ptQuad[2], view.m_ptQuad[3],
                  view.m_ptFoldBand[0], view.m_ptFoldBand[1], view.m_ptFoldBand[2],
                  view.m_ptFoldBand[3]},
                 mesh);
    ASSERT_TRUE(CQRZVAppView::ReadMeshPoints(view.m_pFoldMesh, mesh, 0, 4));
    ExpectPoints(
        {view.m_ptFoldBand[0], view.m_ptFoldBand[1], view.m_ptFoldBand[2], view.m_ptFoldBand[3]},
        mesh);

    // Back again: every point where it was.
    Turn(rig, false);
    ExpectPoints({quad[0], quad[1], quad[2], quad[3]}, view.m_ptQuad);
    ExpectPoints({band[0], band[1], band[2], band[3]}, view.m_ptFoldBand);
    ExpectPoints({line[0], line[1]}, view.m_ptFoldLine);
    ExpectPoints(std::vector<POINT>(saved, saved + 8), view.m_ptSavedPoints);

    SViewRig board(true);
    Loaded(board.View(), 1000, 700);
    board.View().SetDefaultBoardQuad();
    board.View().SaveBoardPoints();
    ASSERT_TRUE(board.View().CreateBoardQuadMesh());
    Turn(board, false);
    // Counterclockwise, (x, y) goes to (y, 1000 - x): the old top-right (965, 35) becomes the new
    // top-left (35, 35).
    ExpectPoints({{35, 35}, {665, 35}, {665, 965}, {35, 965}}, board.View().m_ptQuad);
    ExpectPoints({{35, 35}, {665, 35}, {665, 965}, {35, 965}}, board.View().m_ptSavedPoints);
}

TEST(ViewPoints, ResetAfterTurnsPlacesThePointsOnTheTurnedPicture)
{
    // Every count of turns, clockwise or not, gives the fresh points turned
    // with the picture: the same as turning them along with it.
    for (int turns = -3; turns <= 3; ++turns)
    {
        SCOPED_TRACE(turns);
        SViewRig rig(false);
        CQRZVAppView& view = rig.View();
        Loaded(view, 1600, 1200);
        view.InitBookPoints();
        ASSERT_TRUE(view.CreateBookMeshes());
        for (int i = 0; i < std::abs(turns); ++i)
            Turn(rig, turns > 0);
        POINT quad[4], band[4], line[2];
        memcpy(quad, view.m_ptQuad, sizeof(quad));
        memcpy(band, view.m_ptFoldBand, sizeof(band));
        memcpy(line, view.m_ptFoldLine, sizeof(line));
        // The reset takes both calls: fresh points first, then their orientation to the turns made
        // so far.
        view.InitBookPoints();
        view.OrientBookPoints();
        ExpectPoints({quad[0], quad[1], quad[2], quad[3]}, view.m_ptQuad);
        ExpectPoints({band[0], band[1], band[2], band[3]}, view.m_ptFoldBand);
        ExpectPoints({line[0], line[1]}, view.m_ptFoldLine);
        // The size comes from the pixel buffer because Turn leaves the view's size fields at 1600
        // x 1200, while an odd number of turns makes the buffer 1200 x 1600.
        const int w = view.m_pOriginalImage->m_kPixels.m_iWidth;
        const int h = view.m_pOriginalImage->m_kPixels.m_iHeight;
        for (const POINT& p : view.m_ptFoldBand)
        {
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x, w);
            EXPECT_GE(p.y, 0);
            EXPECT_LE(p.y, h);
        }
    }
}

TEST(ViewPoints, BookMeshesStylesAndTools)
{
    SViewRig rig(false);
    CQRZVAppView& view = rig.View();
    Loaded(view, 1600, 1200);
    view.InitBookPoints();
    ASSERT_TRUE(view.CreateBookMeshes());
    ASSERT_TRUE(view.CreateBookTools());
    ASSERT_EQ(3u, rig.m_kDisplay.m_kLive.size());
    const SFakeTool* open = CRecordingDisplay::Fake(view.m_pQuadTool);
    EXPECT_EQ(8u, open->m_kSettings.m_kPoints.size());
    // Point 0 is a quad corner and point 7 a band corner, so the two shapes have to differ in
    // colour.
    EXPECT_EQ(0x00FFFFu, open->m_kSettings.m_kPoints[0].m_crColor);
    EXPECT_EQ(0x0000FFu, open->m_kSettings.m_kPoints[7].m_crColor);
    EXPECT_EQ(2u, open->m_kSettings.m_kEdges.size());
    EXPECT_EQ(0x0000FFu, open->m_kSettings.m_akPens[2].m_crColor);
    EXPECT_EQ(8, open->m_pMesh->GetVertexQuantity());
    EXPECT_EQ(0x0000FFu, CQRZVAppView::BoardToolSettings().m_akPens[0].m_crColor);
    EXPECT_EQ(0x0000FFu,
              CRecordingDisplay::Fake(view.m_pFoldTool)->m_kSettings.m_kPoints[0].m_crColor);

    // The user drags the band in the open-book overlay, switches to the fold
    // alone and back: the band stays where it was dragged.
    const POINT dragged[4] = {{700, 20}, {900, 30}, {910, 1180}, {690, 1170}};
    // Writes only vertices 4 to 7, as a drag would. The new band is then in the mesh alone, so the
    // style change has to carry it over.
    ASSERT_TRUE(CQRZVAppView::SetMeshPoints(view.m_pQuadMesh, dragged, 4, 4));
    view.ChangeBookStyle(BOOK_STYLE_OPEN, BOOK_STYLE_FOLD_ONLY);
    EXPECT_EQ(view.m_pFoldTool, rig.m_kDisplay.m_pPrimary);
    view.ChangeBookStyle(BOOK_STYLE_FOLD_ONLY, BOOK_STYLE_OPEN);
    EXPECT_EQ(view.m_pQuadTool, rig.m_kDisplay.m_pPrimary);
    view.ReadBookPoints(BOOK_STYLE_OPEN);
    ExpectPoints({dragged[0], dragged[1], dragged[2], dragged[3]}, view.m_ptFoldBand);
    // Closed book carries its outline to the open book.
    const POINT outline[4] = {{10, 10}, {1500, 12}, {1490, 1100}, {12, 1111}};
    ASSERT_TRUE(CQRZVAppView::SetMeshPoints(view.m_pClosedBookMesh, outline, 0, 4));
    // The style being left is passed in, so the outline is taken from the closed-book mesh
    // although the open-book tool was the primary one.
    view.ChangeBookStyle(BOOK_STYLE_CLOSED, BOOK_STYLE_OPEN);
    view.ReadBookPoints(BOOK_STYLE_OPEN);
    ExpectPoints({outline[0], outline[1], outline[2], outline[3]}, view.m_ptQuad);
    // Styles outside 1..3 change nothing.
    view.ChangeBookStyle(BOOK_STYLE_OPEN, 4);
    view.ChangeBookStyle(BOOK_STYLE_OPEN, 0);
    view.ApplyBookPoints(0);
    view.ShowBookTool(5);
    EXPECT_EQ(view.m_pQuadTool, rig.m_kDisplay.m_pPrimary);

    // Reading truncates toward zero.
    CTriMesh* mesh = KdDynamicCast<CTriMesh>(view.m_pClosedBookMesh->GetChild(0).Get());
    ASSERT_NE(nullptr, mesh);
    // The vertex is written directly because SetMeshPoints takes whole-number points. Rounding
    // would give 11 and -4, and rounding down would give 10 and -4.
    mesh->XYZBuffer()[0] = Vector3(10.9f, -3.7f, 0.0f);
    view.ReadBookPoints(BOOK_STYLE_CLOSED);
    EXPECT_EQ(10, view.m_ptQuad[0].x);
    EXPECT_EQ(-3, view.m_ptQuad[0].y);

    // Restoring the points saved before the first edit.
    view.SaveBookPoints();
    // Saved points 0 to 3 are the quad and 4 to 7 the band, so saved point 5 is band corner 1.
    const POINT saved = view.m_ptSavedPoints[5];
    view.m_ptFoldBand[1] = {1, 1};
    // With this flag set on the frame, applying the points brings back the saved ones, the band
    // included, even though the style asked for is the closed book.
    rig.m_kFrame.m_bRestoreSavedPoints = 1;
    view.ApplyBookPoints(BOOK_STYLE_CLOSED);
    EXPECT_EQ(saved.x, view.m_ptFoldBand[1].x);
    EXPECT_EQ(view.m_pClosedBookTool, rig.m_kDisplay.m_pPrimary);
    EXPECT_EQ("ActivatePrimary", rig.m_kDisplay.m_kLog.back());

    // New tools replace the old ones; freeing the pictures returns them all.
    ASSERT_TRUE(view.CreateBookTools());
    // Three live tools and not six: the earlier set was given back to the display.
    EXPECT_EQ(3u, rig.m_kDisplay.m_kLive.size());
    view.FreeImages();
    EXPECT_TRUE(rig.m_kDisplay.m_kLive.empty());
    EXPECT_EQ(0, rig.m_kDisplay.m_iBadDestroys);
    EXPECT_EQ(nullptr, rig.m_kDisplay.m_pPrimary);
}
