#pragma once
// The main frame's two colour commands (level and balance). The working
// picture is rebuilt from the last state into a copy, the dialog runs over
// that copy with the frame's colour settings, and only Ok takes the dialog's
// values, applies them to the copy and makes it the working picture. A
// Cancel (or a failure) leaves the working picture, the settings and the
// modified flag as they were, so that the screen, the settings and what is
// saved or printed always agree.

#include "app/enhance/ColorDialogModel.h"
#include "platform/win/MessageBoxCodes.h"

class CMainFrameCore;
namespace KD
{
class CImage;
}

// Runs a colour dialog modally: the dialog of the kind over the source
// picture, starting from values. Answers IDOK with the dialog's values
// written into values; any other answer leaves them.
class IColorDialogRunner
{
public:
    virtual ~IColorDialogRunner() = default;
    virtual int RunColorDialog(CColorDialogModel::EKind kind, KD::CImage* source,
                               ColorAdjustment& values) = 0;
};

class CColorCommand
{
public:
    CColorCommand(CMainFrameCore& frame, IColorDialogRunner& dialogs);

    // True when the user chose Ok and the new settings are on the working
    // picture, which the view then shows.
    bool Run(CColorDialogModel::EKind kind);

private:
    void ShowFailure();

    CMainFrameCore& m_kFrame;
    IColorDialogRunner& m_kDialogs;
};
