/*
 * Binds the shared colour dialog to the level kind and its template.
 */
#include "app/shell/ui/AdjustColorLevelDlg.h"

#include "app/res/ResourceIds.h"

CAdjustColorLevelDlg::CAdjustColorLevelDlg(KD::CImage* source, CWnd* parent, CKDLocalization* table)
    : CColorDialogBase(CColorDialogModel::KIND_LEVEL, IDD_ADJUST_COLOR_LEVEL, source, parent, table)
{
}
