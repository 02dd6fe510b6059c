// The real colour dialogs run by the frame's colour commands over a frame
// rig: Ok, Cancel and Reset against the working picture.

#include "app/shell/ui/ColorDialogRunner.h"

#include "app/res/ProgramResources.h"
#include "app/res/ResourceIds.h"
#include "app/shell/FrameRig.h"
#include "platform/ui/SliderCtrl.h"
#include "support/ModalDialog.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// A frame with a page open and the means to run a colour command against it. The dialog is built
// inside the command, so the test's part is played through the modal hook.
struct SDialogRig : SFrameRig
{
    SDialogRig() : SFrameRig(false)
    {
        // The dialog templates come from the program's resources, so this precedes any run.
        InstallProgramResources();
        Open("page.bmp", 160, 120);
    }
    // Runs the command with the user's part done by act once the dialog
    // is up.
    bool Run(CColorDialogModel::EKind kind, const std::function<void(CDialog*)>& act)
    {
        // The hook is shared by the whole process; the former one goes back as soon as the command
        // returns.
        CDialog::ModalHook previous = CDialog::SetModalHook(
            [&](CDialog* shown)
            {
                SettleEvents();
                act(shown);
                // If act leaves the dialog open, it is cancelled here, so a failed step ends the
                // run instead of leaving it waiting for input.
                if (!shown->HasEnded())
                    shown->EndDialog(IDCANCEL);
            });
        const bool applied = RunColorDialogCommand(m_kCore, nullptr, nullptr, kind);
        CDialog::SetModalHook(previous);
        return applied;
    }
    // The expected pixels start from the original picture, not the working one. Two adjustments in
    // a row must therefore not add up: the second replaces the first.
    std::vector<unsigned char> Coloured(const ColorAdjustment& record)
    {
        KD::CImage copy;
        EXPECT_TRUE(View().m_pOriginalImage->CopyTo(&copy));
        EXPECT_TRUE(ApplyColorAdjustment(record, &copy));
        return Pixels(&copy);
    }
};

void Move(CDialog* dialog, int slider, int position)
{
    static_cast<CSliderCtrl*>(dialog->GetDlgItem(slider))->SetPos(position);
    // Processes the slider's notice, so the dialog's value is up to date before the next step or
    // button.
    SettleEvents();
}

TEST(ColorDialogRunnerTest, LevelOkThenCancelAgainstTheWorkingPicture)
{
    SDialogRig rig;
    ASSERT_TRUE(rig.Run(CColorDialogModel::KIND_LEVEL,
                        [](CDialog* dialog)
                        {
                            Move(dialog, IDC_SLIDER_ACL_BT, 45);
                            Move(dialog, IDC_SLIDER_ACL_SAT, -30);
                            ClickControl(dialog, IDOK);
                        }));
    // Fields in order: hue 0, brightness 45, saturation -30, contrast 0, then a zero balance in
    // midtones, the range a frame has before a balance was chosen.
    const ColorAdjustment applied{0, 45, -30, 0, 0, 0, 0, TONE_RANGE_MIDTONES};
    EXPECT_EQ(rig.m_kCore.m_kColor, applied);
    const std::vector<unsigned char> coloured = rig.Coloured(applied);
    EXPECT_EQ(Pixels(rig.View().m_pWorkingImage), coloured);
    // The display must point at the working picture itself, not at a copy of it.
    EXPECT_EQ(rig.m_kDisplay.m_pShown, rig.View().m_pWorkingImage);
    EXPECT_EQ(rig.View().m_bModified, 1);

    // Cleared after the first run, so that a 1 after Cancel could come just from the cancelled
    // command.
    rig.View().m_bModified = 0;
    EXPECT_FALSE(rig.Run(
        CColorDialogModel::KIND_LEVEL,
        [](CDialog* dialog)
        {
            // The dialog opens on the settings in force.
            EXPECT_EQ(static_cast<CSliderCtrl*>(dialog->GetDlgItem(IDC_SLIDER_ACL_BT))->GetPos(),
                      45);
            // The move to -90 changes the dialog and its preview; after Cancel the frame's record,
            // the working pixels and the modified flag must show nothing of it.
            Move(dialog, IDC_SLIDER_ACL_BT, -90);
            ClickControl(dialog, IDCANCEL);
        }));
    EXPECT_EQ(rig.m_kCore.m_kColor, applied);
    EXPECT_EQ(Pixels(rig.View().m_pWorkingImage), coloured);
    EXPECT_EQ(rig.View().m_bModified, 0);
}

TEST(ColorDialogRunnerTest, BalanceResetAppliesNeutralBalanceInMidtones)
{
    SDialogRig rig;
    ASSERT_TRUE(rig.Run(CColorDialogModel::KIND_BALANCE,
                        [](CDialog* dialog)
                        {
                            ClickControl(dialog, IDC_RADIO_SHADOWS);
                            Move(dialog, IDC_SLIDER_ACB_CR, 60);
                            ClickControl(dialog, IDOK);
                        }));
    // CR is the last of the three balances, so 60 stands right before the range.
    EXPECT_EQ(rig.m_kCore.m_kColor, (ColorAdjustment{0, 0, 0, 0, 0, 0, 60, TONE_RANGE_SHADOWS}));
    EXPECT_EQ(Pixels(rig.View().m_pWorkingImage), rig.Coloured(rig.m_kCore.m_kColor));

    ASSERT_TRUE(rig.Run(CColorDialogModel::KIND_BALANCE,
                        [](CDialog* dialog)
                        {
                            ClickControl(dialog, IDC_BUTTON_RESET);
                            ClickControl(dialog, IDOK);
                        }));
    // Reset and Ok together return the frame to the default record: the balance is 0 and the range
    // is midtones again.
    EXPECT_EQ(rig.m_kCore.m_kColor, ColorAdjustment());
    // Coloured by the neutral record from the original, so the first run's 60 has left no trace in
    // the working picture.
    EXPECT_EQ(Pixels(rig.View().m_pWorkingImage), rig.Coloured(ColorAdjustment()));
}
} // namespace
