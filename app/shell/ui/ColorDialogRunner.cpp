/*
 * Shows one of the two colour dialogs modally and carries the eight values in and out, leaving the
 * caller's values as they were unless the dialog ends with IDOK.
 */
#include "app/shell/ui/ColorDialogRunner.h"

#include "app/shell/ui/AdjustColorBalanceDlg.h"
#include "app/shell/ui/AdjustColorLevelDlg.h"

CColorDialogRunner::CColorDialogRunner(CWnd* parent, CKDLocalization* table)
    : m_pParent(parent), m_pTable(table)
{
}

int CColorDialogRunner::RunColorDialog(CColorDialogModel::EKind kind, KD::CImage* source,
                                       ColorAdjustment& values)
{
    // Both dialogs are built on the stack as their own types, so each branch constructs one and
    // passes it here by its base class for the shared steps.
    auto run = [&](CColorDialogBase& dialog)
    {
        dialog.SetValues(values);
        const int result = (int)dialog.DoModal();
        if (result == IDOK)
            values = dialog.GetValues();
        return result;
    };
    if (kind == CColorDialogModel::KIND_BALANCE)
    {
        CAdjustColorBalanceDlg dialog(source, m_pParent, m_pTable);
        return run(dialog);
    }
    CAdjustColorLevelDlg dialog(source, m_pParent, m_pTable);
    return run(dialog);
}

bool RunColorDialogCommand(CMainFrameCore& frame, CWnd* frameWindow, CKDLocalization* table,
                           CColorDialogModel::EKind kind)
{
    CColorDialogRunner dialogs(frameWindow, table);
    return CColorCommand(frame, dialogs).Run(kind);
}
