// How the loaded, result, working, processed and committed pictures change
// through the panel steps, as one table.

#include "app/enhance/QRZVAppView.h"

#include "PictureFiles.h"
#include "support/ViewDoubles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace
{

// A view with a loaded picture and a set of named reference copies. For a picture X the names are
// "X" as it is, "Xc" with the colours applied, "rX" turned clockwise, and "rXc" turned first and
// coloured after.
struct SLifeRig : SViewRig
{
    CTempFolder m_kFolder;
    std::map<std::string, std::unique_ptr<KD::CImage>> m_kKnown;

    SLifeRig() : SViewRig(false, 800, 600)
    {
        // Set before the first Remember, which applies the colours of that moment. With no
        // adjustment "L" and "Lc" would be alike, and the table could not tell them apart.
        m_kFrame.m_kColor.m_iBrightness = 40;
        EXPECT_TRUE(WritePicture(m_kFolder / "page.bmp", 96, 72, Gradient()));
        EXPECT_TRUE(View().LoadImage(m_kFolder / "page.bmp"));
        // An outline well inside the picture, so that processing shows.
        const POINT quad[4] = {{20, 15}, {76, 15}, {76, 57}, {20, 57}};
        // Set after loading, so that this outline is the one in force. It covers 56 by 42 of the
        // 96 by 72 pixels.
        memcpy(View().m_ptQuad, quad, sizeof(quad));
        Remember("L", View().m_pOriginalImage);
    }
    void Remember(const std::string& name, const KD::CImage* picture)
    {
        // Copies rather than pointers, since the view goes on to change or replace its pictures. A
        // failed step returns before the map is touched, so a name never has just some of its four
        // variants.
        std::unique_ptr<KD::CImage> copy(new KD::CImage);
        ASSERT_TRUE(picture->CopyTo(copy.get()));
        std::unique_ptr<KD::CImage> coloured(new KD::CImage);
        ASSERT_TRUE(picture->CopyTo(coloured.get()));
        ASSERT_TRUE(ApplyColorAdjustment(m_kFrame.m_kColor, coloured.get()));
        std::unique_ptr<KD::CImage> turned(new KD::CImage);
        // The flag here asks for a counter-clockwise turn, so false matches Rotate(true) of the
        // view in the table below.
        ASSERT_TRUE(PixelBufferRotate90(&copy->m_kPixels, false, &turned->m_kPixels));
        std::unique_ptr<KD::CImage> turnedColoured(new KD::CImage);
        ASSERT_TRUE(turned->CopyTo(turnedColoured.get()));
        ASSERT_TRUE(ApplyColorAdjustment(m_kFrame.m_kColor, turnedColoured.get()));
        m_kKnown[name] = std::move(copy);
        m_kKnown[name + "c"] = std::move(coloured);
        m_kKnown["r" + name] = std::move(turned);
        m_kKnown["r" + name + "c"] = std::move(turnedColoured);
    }
    // The picture is one of the known ones, by name ("-" checks nothing).
    void Expect(const char* what, const std::string& name, const KD::CImage* picture)
    {
        if (name == "-")
            return;
        // Looked up with count first, because the index operator would add an empty entry for a
        // misspelt name and leave a null pointer to be read.
        ASSERT_TRUE(m_kKnown.count(name)) << name;
        const KD::CImage* known = m_kKnown[name].get();
        ASSERT_NE(nullptr, picture) << what;
        EXPECT_EQ(known->m_kPixels.m_iWidth, picture->m_kPixels.m_iWidth) << what << " " << name;
        // Compares contents, not addresses: two of the view's pictures may be equal to the same
        // known one.
        EXPECT_TRUE(Pixels(known) == Pixels(picture)) << what << " is not " << name;
    }

    // The frame's visit flags around each step.
    void Open()
    {
        // Clears what the last visit left, so that a Cancel in this visit can be told from one
        // after a run.
        m_kFrame.m_bProcessRan = m_kFrame.m_bCancelled = 0;
        m_kFrame.m_bPanelShown = 1;
        View().OpenPanelPictures();
    }
    void Process(bool crop)
    {
        m_kFrame.m_bProcessRan = 1;
        EXPECT_TRUE(View().ProcessBook(true, 50, false, crop, false, BOOK_STYLE_CLOSED));
    }
    void Ok()
    {
        m_kFrame.m_bResultCommitted = 1;
        m_kFrame.m_bPanelShown = 0;
        View().OkPictures();
    }
    void Cancel()
    {
        m_kFrame.m_bCancelled = 1;
        m_kFrame.m_bPanelShown = 0;
        View().CancelPictures();
    }
};

} // namespace

TEST(PictureLife, ThroughThePanelSteps)
{
    SLifeRig rig;
    CQRZVAppView& view = rig.View();
    // The rows are one story on one view: each step starts from the state the row above left, so
    // the order matters and a failure can carry on into later rows.
    const struct
    {
        const char* event;
        std::function<void()> run;
        const char *loaded, *result, *working, *processed, *committed;
        int shown; // 0: not checked
    } rows[] = {
        {"load", [] {}, "L", "L", "L", "L", "L", CQRZVAppView::IMAGE_WORKING},
        {"panel opened", [&] { rig.Open(); }, "L", "L", "Lc", "L", "L",
         CQRZVAppView::IMAGE_WORKING},
        {"reset of the points", [&] { view.ResetPointsPictures(); }, "L", "L", "Lc", "L", "L",
         CQRZVAppView::IMAGE_WORKING},
        {"next", [&] { view.NextPictures(); }, "L", "Lc", "Lc", "L", "L",
         CQRZVAppView::IMAGE_RESULT},
        {"process",
         [&]
         {
             // The processed picture cannot be known beforehand, so it is stored under its name
             // during the step, before the row's checks. What this row then really tests is that
             // the result is that picture with colours and that the others stayed as they were.
             rig.Process(false);
             rig.Remember("P1", view.m_pProcessedImage);
         },
         "L", "P1c", "Lc", "P1", "L", CQRZVAppView::IMAGE_RESULT},
        {"compare held", [&] { view.ShowImage(CQRZVAppView::IMAGE_WORKING); }, "L", "P1c", "Lc",
         "P1", "L", CQRZVAppView::IMAGE_WORKING},
        {"compare released", [&] { view.ShowImage(CQRZVAppView::IMAGE_RESULT); }, "L", "P1c", "Lc",
         "P1", "L", CQRZVAppView::IMAGE_RESULT},
        {"reset of the options", [&] { view.ResetOptionsPictures(); }, "L", "Lc", "Lc", "P1", "L",
         CQRZVAppView::IMAGE_RESULT},
        {"process again, same options", [&] { rig.Process(false); }, "L", "P1c", "Lc", "P1", "L",
         CQRZVAppView::IMAGE_RESULT},
        {"ok", [&] { rig.Ok(); }, "L", "L", "P1c", "P1", "P1", CQRZVAppView::IMAGE_WORKING},
        {"panel opened again", [&] { rig.Open(); }, "L", "L", "Lc", "P1", "P1",
         CQRZVAppView::IMAGE_WORKING},
        {"previous", [&] { view.PreviousPictures(); }, "L", "L", "Lc", "P1", "P1",
         CQRZVAppView::IMAGE_WORKING},
        {"process with crop",
         [&]
         {
             // A second name keeps the cropped run apart from "P1", which the committed picture
             // must still be after this step and after the cancel.
             rig.Process(true);
             rig.Remember("P2", view.m_pProcessedImage);
         },
         "L", "P2c", "Lc", "P2", "P1", CQRZVAppView::IMAGE_RESULT},
        {"cancel after an earlier ok, with a run", [&] { rig.Cancel(); }, "L", "P2c", "P1c", "P1",
         "P1", CQRZVAppView::IMAGE_WORKING},
        {"open and cancel without a run",
         [&]
         {
             rig.Open();
             rig.Cancel();
         },
         "L", "P2c", "P1c", "P1", "P1", CQRZVAppView::IMAGE_WORKING},
        {"rotate", [&] { EXPECT_TRUE(view.Rotate(true)); }, "rL", "rP2c", "rP1c", "rP1", "rP1", 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.event);
        // The step runs before the names are looked up, since two of the steps add the names that
        // their own row expects.
        row.run();
        rig.Expect("loaded", row.loaded, view.m_pOriginalImage);
        rig.Expect("result", row.result, view.m_pResultImage);
        rig.Expect("working", row.working, view.m_pWorkingImage);
        rig.Expect("processed", row.processed, view.m_pProcessedImage);
        rig.Expect("committed", row.committed, view.m_pCommittedImage);
        if (row.shown == CQRZVAppView::IMAGE_WORKING)
        {
            // Here the address counts: the display must hold the view's own picture, not one that
            // looks the same.
            EXPECT_EQ(view.m_pWorkingImage, rig.m_kDisplay.m_pShown);
        }
        if (row.shown == CQRZVAppView::IMAGE_RESULT)
        {
            EXPECT_EQ(view.m_pResultImage, rig.m_kDisplay.m_pShown);
        }
    }
    // If processing changed nothing, "P1" would equal "L" and the rows that tell them apart would
    // prove little.
    EXPECT_NE(Pixels(rig.m_kKnown["L"].get()), Pixels(rig.m_kKnown["P1"].get()));
    EXPECT_EQ(1, view.m_bModified);
    EXPECT_EQ(1, rig.m_kFrame.m_nRotation);
    // Covers the turn, whose row leaves the shown picture unchecked.
    EXPECT_EQ(view.m_pWorkingImage, rig.m_kDisplay.m_pShown);
}

TEST(PictureLife, CancelAndRotateAfterCancelledRun)
{
    // Cancel with nothing ever committed: the loaded picture again.
    SLifeRig first;
    first.Open();
    first.View().NextPictures();
    first.Process(false);
    first.Remember("P1", first.View().m_pProcessedImage);
    first.Cancel();
    // No Ok came before, so the cancelled run falls back to the loaded picture with its colours,
    // and not to "P1".
    first.Expect("working", "Lc", first.View().m_pWorkingImage);

    // Committed, then a visit that ran and was cancelled: a turn starts from
    // the committed picture, with the colours applied whatever they are.
    SLifeRig rig;
    rig.Open();
    rig.Process(false);
    rig.Remember("P1", rig.View().m_pProcessedImage);
    rig.Ok();
    rig.Open();
    // A run with crop leaves a processed picture other than the committed one, so a turn that
    // started from the wrong picture would be noticed.
    rig.Process(true);
    rig.Cancel();
    // Changed after "P1" was remembered, so the stored "rP1c" no longer fits and the expected
    // picture is worked out by hand below.
    rig.m_kFrame.m_kColor.m_iBrightness = 0;
    rig.m_kFrame.m_kColor.m_iToneRange = 3;
    const int before = rig.m_kFrame.m_iColorCalls;
    ASSERT_TRUE(rig.View().Rotate(false));
    // The colours are applied exactly once in the turn, even with a brightness of 0.
    EXPECT_EQ(before + 1, rig.m_kFrame.m_iColorCalls);
    std::unique_ptr<KD::CImage> turned(new KD::CImage);
    // True asks for a counter-clockwise turn, the counterpart of Rotate(false). Turning comes
    // before colouring, the order the stored variants use too.
    ASSERT_TRUE(PixelBufferRotate90(&rig.m_kKnown["P1"]->m_kPixels, true, &turned->m_kPixels));
    ASSERT_TRUE(ApplyColorAdjustment(rig.m_kFrame.m_kColor, turned.get()));
    EXPECT_EQ(Pixels(turned.get()), Pixels(rig.View().m_pWorkingImage));
    EXPECT_EQ(-1, rig.m_kFrame.m_nRotation);
    EXPECT_EQ(0, rig.m_kFrame.m_nRotateDirection);
}

// While the display can keep no picture, every step that shows one tells
// the user, and none takes a picture the user was not shown for shown. A
// step that has changed the pictures leaves the display showing nothing; a
// result that cannot be shown is a failed run (Ok commits the loaded
// picture), and a turn that cannot be shown turns nothing, the display
// keeping the picture it shows.
TEST(PictureLife, APictureTheDisplayCannotKeepIsToldAndNothingTakesItForShown)
{
    SLifeRig rig;
    CQRZVAppView& view = rig.View();
    rig.Open();
    ASSERT_TRUE(view.NextPictures());
    // Kept as an address, to check after each refused step that the display still holds the same
    // picture.
    const KD::CImage* shown = rig.m_kDisplay.m_pShown;
    const POINT corner = view.m_ptQuad[1];
    rig.m_kDisplay.m_bRefuseImages = true;

    const struct
    {
        const char* step;
        std::function<bool()> run;
        // The calls the display must receive, in order. A run tries twice and then hides the
        // layer; a refused turn tries once and hides nothing, as the picture on show is still
        // right.
        std::vector<std::string> display;
    } steps[] = {
        {"process",
         [&] { return view.ProcessBook(true, 50, false, false, false, BOOK_STYLE_CLOSED); },
         {"SetImage", "SetImage", "HideLayer"}},
        {"compare held",
         [&] { return view.ShowImage(CQRZVAppView::IMAGE_WORKING); },
         {"SetImage", "HideLayer"}},
        {"rotate", [&] { return view.Rotate(true); }, {"SetImage"}},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.step);
        // Emptied for each step, so that exactly one message per step is required rather than one
        // in total.
        rig.m_kMessages.m_kKeys.clear();
        rig.m_kDisplay.m_kLog.clear();
        EXPECT_FALSE(s.run());
        EXPECT_EQ((std::vector<std::string>{"ID_MESSAGE_MEMORYLOW"}), rig.m_kMessages.m_kKeys);
        EXPECT_EQ(s.display, rig.m_kDisplay.m_kLog);
        EXPECT_EQ(shown, rig.m_kDisplay.m_pShown);
        rig.Expect("loaded", "L", view.m_pOriginalImage);
        rig.Expect("result", "L", view.m_pResultImage);
        rig.Expect("working", "Lc", view.m_pWorkingImage);
        rig.Expect("processed", "L", view.m_pProcessedImage);
        // The outline has to stay where it was: a turn undone only in part could leave the
        // pictures right and the points turned.
        EXPECT_EQ(corner.x, view.m_ptQuad[1].x);
        EXPECT_EQ(0, rig.m_kFrame.m_nRotation);
        EXPECT_EQ(0, view.m_bModified);
    }

    // The same view goes on once the display accepts pictures again, which shows that the refused
    // steps left it in a state it can work from.
    rig.m_kDisplay.m_bRefuseImages = false;
    rig.Process(false);
    EXPECT_EQ(view.m_pResultImage, rig.m_kDisplay.m_pShown);
    EXPECT_TRUE(view.Rotate(true));
    EXPECT_EQ(view.m_pWorkingImage, rig.m_kDisplay.m_pShown);
}
