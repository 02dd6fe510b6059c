/*
 * Binds the shared colour dialog to the balance kind of the model and to that dialog's template.
 */
#include "app/shell/ui/AdjustColorBalanceDlg.h"

#include "app/res/ResourceIds.h"

CAdjustColorBalanceDlg::CAdjustColorBalanceDlg(KD::CImage* source, CWnd* parent,
                                               CKDLocalization* table)
    : CColorDialogBase(CColorDialogModel::KIND_BALANCE, IDD_ADJUST_COLOR_BALANCE, source, parent,
                       table)
{
}
