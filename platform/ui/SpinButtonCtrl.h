#pragma once
// CSpinButtonCtrl: Win32's up-down control, two arrows that step a position
// within a range (100..0 at first, as on Win32: the up arrow moves toward the
// upper end, whichever way the range runs). With a buddy edit box
// (SetBuddy, or UDS_AUTOBUDDY: the sibling created just before it) it sits at
// the buddy's right (UDS_ALIGNRIGHT) or left (UDS_ALIGNLEFT) edge, the buddy
// narrowed by its width; UDS_SETBUDDYINT writes the position into the buddy
// (with thousands separators unless UDS_NOTHOUSANDS), and GetPos reads it
// back from there. UDS_ARROWKEYS lets the arrow keys in the buddy step too,
// UDS_WRAP wraps at the ends.
//
// A step first asks the parent with UDN_DELTAPOS (an NMUPDOWN; a nonzero
// answer keeps the position), then moves, updates the buddy and sends
// WM_VSCROLL (WM_HSCROLL with UDS_HORZ) with SB_THUMBPOSITION and the position
// to the parent, and SB_ENDSCROLL. The buddy must live as long as the control
// (in a dialog both belong to the dialog).

#include "platform/ui/ControlWnd.h"

class QObject;

class CSpinButtonCtrl : public CControlWnd
{
public:
    CSpinButtonCtrl() = default;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    void GetRange32(int& nLower, int& nUpper) const { GetRange(nLower, nUpper); }
    // Answers the position before; the position is kept inside the range.
    int SetPos(int nPos);
    int SetPos32(int nPos) { return SetPos(nPos); }
    int GetPos() const;
    int GetPos32(BOOL* pError = nullptr) const;
    CWnd* SetBuddy(CWnd* pBuddy);
    // The same without moving either control: for a control that takes the
    // place of one that stands aligned already (DDX_Control).
    CWnd* SetBuddyInPlace(CWnd* pBuddy);
    CWnd* GetBuddy() const { return m_pBuddy; }

    // One step toward the upper end (nSteps > 0) or the lower end, as a
    // click on an arrow does.
    void Step(int nSteps);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    UINT GetCtlColorMessage() const override { return 0; }

private:
    CWnd* LinkBuddy(CWnd* pBuddy, bool bAlign);
    void AlignToBuddy();
    void WriteBuddy();
    int Clamp(int nPos) const;

    int m_nLower = 100;
    int m_nUpper = 0;
    int m_nPos = 0;
    CWnd* m_pBuddy = nullptr;
    QObject* m_pKeyWatch = nullptr;
};
