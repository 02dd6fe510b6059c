#pragma once
// CProgressCtrl: Win32's progress bar: a range (0..100 at first), a position
// kept inside it, and a step for StepIt (10 at first, wrapping to the start
// past the end as Win32's does). It sends nothing.

#include "platform/ui/ControlWnd.h"

class QProgressBar;

class CProgressCtrl : public CControlWnd
{
public:
    CProgressCtrl() = default;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    // Each answers the position before.
    int SetPos(int nPos);
    int GetPos() const;
    int OffsetPos(int nPos);
    int SetStep(int nStep);
    int StepIt();

protected:
    UINT GetCtlColorMessage() const override { return 0; }

private:
    QProgressBar* Widget() const;
    int m_nStep = 10;
};
