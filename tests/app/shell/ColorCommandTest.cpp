// The frame's colour commands over a real view: what the dialog is given,
// and what Ok and Cancel leave in the working picture, the settings, the
// modified flag and on the display.

#include "app/shell/ColorCommand.h"

#include "FrameRig.h"

#include <algorithm>
#include <cstring>

namespace
{
// Answers as the test says and keeps what the frame handed over.
class CFakeColorDialogs : public IColorDialogRunner
{
public:
    int RunColorDialog(CColorDialogModel::EKind kind, KD::CImage* source,
                       ColorAdjustment& values) override
    {
        // Everything is recorded during the call, and the pixels as a copy, because the command
        // goes on to change its state and pictures after the dialog returns.
        m_eKind = kind;
        m_kGiven = values;
        m_kSourcePixels = Pixels(source);
        // Both are sampled while the dialog is running. The tests expect the flag and the wait
        // depth back at 0 afterwards, so a look after Run could not show that they had been set.
        m_bDialogFlag = m_pCore->m_bColorDialogOpen != 0;
        m_bWaitCursor = m_pWindow->m_iWaitDepth > 0;
        // For an answer other than IDOK the record comes back filled with nines. A command that
        // took it over without checking the answer would show up in the settings and in the
        // pixels.
        if (m_iAnswer == IDOK)
            values = m_kAnswer;
        else
            values = ColorAdjustment{9, 9, 9, 9, 9, 9, 9, 0}; // must not be taken
        return m_iAnswer;
    }

    CMainFrameCore* m_pCore = nullptr;
    CFakeFrameWindow* m_pWindow = nullptr;
    int m_iAnswer = IDOK;
    ColorAdjustment m_kAnswer;
    CColorDialogModel::EKind m_eKind = CColorDialogModel::KIND_LEVEL;
    ColorAdjustment m_kGiven;
    std::vector<unsigned char> m_kSourcePixels;
    bool m_bDialogFlag = false;
    bool m_bWaitCursor = false;
};

struct SColorRig : SFrameRig
{
    CFakeColorDialogs m_kColorDialogs;

    SColorRig() : SFrameRig(false)
    {
        Open("page.bmp");
        m_kColorDialogs.m_pCore = &m_kCore;
        m_kColorDialogs.m_pWindow = &m_kWindow;
    }
    bool Run(CColorDialogModel::EKind kind)
    {
        // A new command object serves each run, so settings that carry over from one dialog to the
        // next have to live in the frame core.
        return CColorCommand(m_kCore, m_kColorDialogs).Run(kind);
    }
    // The picture with the record applied.
    std::vector<unsigned char> Coloured(const KD::CImage* picture, const ColorAdjustment& record)
    {
        // Works on a copy, so the view's own picture stays uncoloured and can serve as the base
        // for further comparisons.
        KD::CImage copy;
        EXPECT_TRUE(picture->CopyTo(&copy));
        EXPECT_TRUE(ApplyColorAdjustment(record, &copy));
        return Pixels(&copy);
    }
};

TEST(ColorCommandTest, OkAppliesTheNewSettingsToTheUncolouredPictureAndShowsIt)
{
    SColorRig rig;
    CQRZVAppView& view = rig.View();
    // Taken before the first run, so that both dialogs can be checked against the picture as it
    // was loaded.
    const std::vector<unsigned char> loaded = Pixels(view.m_pOriginalImage);
    rig.m_kColorDialogs.m_kAnswer = ColorAdjustment{20, 30, -10, 15, 0, 0, 0, 1};
    ASSERT_TRUE(rig.Run(CColorDialogModel::KIND_LEVEL));
    EXPECT_TRUE(rig.m_kColorDialogs.m_bDialogFlag);
    EXPECT_TRUE(rig.m_kColorDialogs.m_bWaitCursor);
    EXPECT_EQ(rig.m_kColorDialogs.m_kGiven, ColorAdjustment());
    EXPECT_EQ(rig.m_kColorDialogs.m_kSourcePixels, loaded);
    EXPECT_EQ(rig.m_kCore.m_kColor, rig.m_kColorDialogs.m_kAnswer);
    EXPECT_EQ(Pixels(view.m_pWorkingImage),
              rig.Coloured(view.m_pOriginalImage, rig.m_kColorDialogs.m_kAnswer));
    EXPECT_EQ(view.m_bModified, 1);
    // Compares pointers, not pixels: the display has to hold the working picture that the view
    // owns now, not an equal one from before the command.
    EXPECT_EQ(rig.m_kDisplay.m_pShown, view.m_pWorkingImage);
    EXPECT_EQ(rig.m_kDisplay.m_iCanvasW, 96);
    EXPECT_EQ(rig.m_kDisplay.m_iCanvasH, 72);
    EXPECT_EQ(rig.m_kCore.m_bColorDialogOpen, 0);
    EXPECT_EQ(rig.m_kWindow.m_iWaitDepth, 0);

    // A second dialog starts from the settings in force and again from the
    // picture without colours, so that nothing is applied twice.
    rig.m_kColorDialogs.m_kAnswer = ColorAdjustment{20, 30, -10, 15, 40, -25, 10, 0};
    ASSERT_TRUE(rig.Run(CColorDialogModel::KIND_BALANCE));
    EXPECT_EQ(rig.m_kColorDialogs.m_eKind, CColorDialogModel::KIND_BALANCE);
    EXPECT_EQ(rig.m_kColorDialogs.m_kGiven, (ColorAdjustment{20, 30, -10, 15, 0, 0, 0, 1}));
    EXPECT_EQ(rig.m_kColorDialogs.m_kSourcePixels, loaded);
    // The expected picture is the whole second record applied once to the original. Applying it on
    // top of the first result would count the 20, 30, -10, 15 part twice and give other pixels.
    EXPECT_EQ(Pixels(view.m_pWorkingImage),
              rig.Coloured(view.m_pOriginalImage, rig.m_kColorDialogs.m_kAnswer));
}

TEST(ColorCommandTest, CancelLeavesTheColouredWorkingPictureTheSettingsAndTheFlag)
{
    SColorRig rig;
    CQRZVAppView& view = rig.View();
    rig.m_kColorDialogs.m_kAnswer = ColorAdjustment{0, 50, 0, 0, 0, 0, 0, 1};
    ASSERT_TRUE(rig.Run(CColorDialogModel::KIND_LEVEL));
    // The first run set the flag to 1. Without this reset the check after Cancel could not tell a
    // flag left alone from one set again.
    view.m_bModified = 0; // as after a save
    // Both the pointer and the pixels are kept: the pointer shows a replaced picture, the pixels
    // show one that was recoloured in place.
    KD::CImage* working = view.m_pWorkingImage;
    const std::vector<unsigned char> shown = Pixels(working);
    const int setImages =
        (int)std::count(rig.m_kDisplay.m_kLog.begin(), rig.m_kDisplay.m_kLog.end(), "SetImage");

    rig.m_kColorDialogs.m_iAnswer = IDCANCEL;
    EXPECT_FALSE(rig.Run(CColorDialogModel::KIND_BALANCE));
    // m_kAnswer still holds the record of the first run, since the fake writes its nines to the
    // caller's record and not to this member.
    EXPECT_EQ(rig.m_kCore.m_kColor, rig.m_kColorDialogs.m_kAnswer);
    EXPECT_EQ(view.m_pWorkingImage, working);
    EXPECT_EQ(Pixels(view.m_pWorkingImage), shown);
    EXPECT_EQ(Pixels(view.m_pWorkingImage),
              rig.Coloured(view.m_pOriginalImage, rig.m_kCore.m_kColor));
    EXPECT_EQ(view.m_bModified, 0);
    EXPECT_EQ(std::count(rig.m_kDisplay.m_kLog.begin(), rig.m_kDisplay.m_kLog.end(), "SetImage"),
              setImages);
    EXPECT_EQ(rig.m_kCore.m_bColorDialogOpen, 0);
}

TEST(ColorCommandTest, AfterACommittedVisitTheDialogWorksOnTheProcessedPicture)
{
    SColorRig rig;
    CQRZVAppView& view = rig.View();
    const POINT quad[4] = {{20, 15}, {76, 15}, {76, 57}, {20, 57}};
    // The corners run from the top left through the top right to the bottom left and enclose 56 by
    // 42 pixels. They have to be in the view before the command starts the visit.
    memcpy(view.m_ptQuad, quad, sizeof(quad));
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_QR));
    ASSERT_TRUE(rig.m_kPanel.Next());
    rig.m_kPanel.Ok();
    ASSERT_EQ(rig.m_kCore.m_bResultCommitted, 1);
    // The processed picture must differ from the original, or the source check below would pass
    // whichever of the two the dialog had been given.
    ASSERT_NE(Pixels(view.m_pProcessedImage), Pixels(view.m_pOriginalImage));

    rig.m_kColorDialogs.m_kAnswer = ColorAdjustment{0, -40, 0, 0, 0, 0, 0, 1};
    ASSERT_TRUE(rig.Run(CColorDialogModel::KIND_LEVEL));
    EXPECT_EQ(rig.m_kColorDialogs.m_kSourcePixels, Pixels(view.m_pProcessedImage));
    EXPECT_EQ(Pixels(view.m_pWorkingImage),
              rig.Coloured(view.m_pProcessedImage, rig.m_kColorDialogs.m_kAnswer));
}

TEST(ColorCommandTest, AMarkedPrintAreaIsCutAgainInTheNewColours)
{
    SColorRig rig;
    CQRZVAppView& view = rig.View();
    const RECT area{10, 8, 50, 40};
    ASSERT_TRUE(view.SetPrintArea(area));
    // Copied before the command, since the command may replace the cut picture.
    const std::vector<unsigned char> before = Pixels(view.m_pPrintAreaImage);
    rig.m_kColorDialogs.m_kAnswer = ColorAdjustment{0, 0, 0, 0, 60, 0, -60, 1};
    ASSERT_TRUE(rig.Run(CColorDialogModel::KIND_BALANCE));
    ASSERT_EQ(view.m_bPrintAreaSet, 1);
    ASSERT_NE(view.m_pPrintAreaImage, nullptr);
    const std::vector<unsigned char> after = Pixels(view.m_pPrintAreaImage);
    EXPECT_NE(after, before);
    // The same as a cut of the new working picture.
    ASSERT_TRUE(view.SetPrintArea(area));
    EXPECT_EQ(Pixels(view.m_pPrintAreaImage), after);
}

TEST(ColorCommandTest, NothingRunsWithoutAPicture)
{
    SFrameRig rig(true);
    CFakeColorDialogs dialogs;
    dialogs.m_pCore = &rig.m_kCore;
    dialogs.m_pWindow = &rig.m_kWindow;
    EXPECT_FALSE(CColorCommand(rig.m_kCore, dialogs).Run(CColorDialogModel::KIND_LEVEL));
    // The fake fills this vector from the source picture when it is called, so it staying empty
    // goes with a dialog that was not opened.
    EXPECT_TRUE(dialogs.m_kSourcePixels.empty());
    EXPECT_EQ(rig.m_kCore.m_bColorDialogOpen, 0);
}
} // namespace
