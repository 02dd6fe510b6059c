#pragma once
// The colour balance dialog (template 203): cyan-red, magenta-green and
// yellow-blue for one tonal range (highlights, midtones, shadows) over a
// live preview; the preview keeps the zoom it was given.

#include "app/shell/ui/ColorDialogBase.h"

class CAdjustColorBalanceDlg : public CColorDialogBase
{
public:
    // Built without a tonal range; the frame's values come in before it
    // shows.
    CAdjustColorBalanceDlg(KD::CImage* source, CWnd* parent, CKDLocalization* table = nullptr);

    // The preview afresh with the current values.
    void UpdatePreview() { RebuildAndShowPreview(); }

protected:
    bool RefitsAfterChange() const override { return false; }
};
