#pragma once
// The colour level dialog (template 202): brightness, contrast, hue and
// saturation over a live preview that is fitted again after every change.

#include "app/shell/ui/ColorDialogBase.h"

class CAdjustColorLevelDlg : public CColorDialogBase
{
public:
    CAdjustColorLevelDlg(KD::CImage* source, CWnd* parent, CKDLocalization* table = nullptr);

protected:
    bool RefitsAfterChange() const override { return true; }
};
