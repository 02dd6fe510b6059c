#pragma once
// The colour dialogs as the frame's colour commands run them: built on the
// stack over the picture with the frame as parent, given the eight values,
// run modally, and read back after Ok.

#include "app/shell/ColorCommand.h"

class CKDLocalization;
class CMainFrameCore;
class CWnd;

class CColorDialogRunner : public IColorDialogRunner
{
public:
    CColorDialogRunner(CWnd* parent, CKDLocalization* table);

    int RunColorDialog(CColorDialogModel::EKind kind, KD::CImage* source,
                       ColorAdjustment& values) override;

private:
    CWnd* m_pParent;
    CKDLocalization* m_pTable;
};

// The frame's colour command of the kind (level or balance), with the real
// dialogs over the frame window; true when Ok applied new settings.
bool RunColorDialogCommand(CMainFrameCore& frame, CWnd* frameWindow, CKDLocalization* table,
                           CColorDialogModel::EKind kind);
