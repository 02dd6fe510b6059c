#pragma once
// CSliderCtrl: Win32's trackbar. Moving it (mouse or keys) sends WM_HSCROLL
// (WM_VSCROLL with TBS_VERT) to the parent with a TB_ code, the position in
// the high half of wParam for TB_THUMBTRACK and TB_THUMBPOSITION, and the
// slider in lParam; a move by line, page or to an end is followed by
// TB_ENDTRACK, a drag ends with TB_THUMBPOSITION and TB_ENDTRACK. SetPos and
// SetRange send no WM_HSCROLL.
//
// Whenever its value or its look changes (a move, SetPos, SetRange, ticks,
// showing, enabling, resizing) the slider sends NM_CUSTOMDRAW (an
// NMCUSTOMDRAW at the prepaint stage) to its parent once, from the event
// loop soon after, as Win32's trackbar does when it paints: the notice that
// the system's dialogs follow the position by.

#include "platform/ui/ControlWnd.h"

class QSlider;

class CSliderCtrl : public CControlWnd
{
public:
    CSliderCtrl() = default;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // The position is kept inside the range.
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
    void GetRange(int& nMin, int& nMax) const;
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetRangeMin(int nMin, BOOL bRedraw = FALSE);
    void SetRangeMax(int nMax, BOOL bRedraw = FALSE);
    void SetPos(int nPos);
    int GetPos() const;
    // A tick every nFreq positions (TBS_AUTOTICKS); 0 or less: none.
    void SetTicFreq(int nFreq);
    int GetTicFreq() const { return m_nTicFreq; }
    void ClearTics(BOOL bRedraw = FALSE);
    // Answer the size before. The page starts at a fifth of the range.
    int SetPageSize(int nSize);
    int GetPageSize() const;
    int SetLineSize(int nSize);
    int GetLineSize() const;

    // How many NM_CUSTOMDRAW notices were sent (tests).
    int GetCustomDrawCount() const { return m_nCustomDraws; }

protected:
    void OnWidgetLookChanged() override { ScheduleCustomDraw(); }

private:
    QSlider* Widget() const;
    void ScheduleCustomDraw();
    void SendScroll(UINT nCode, int nPos);

    int m_nTicFreq = 1;
    bool m_bPageSizeSet = false;
    bool m_bCustomDrawPending = false;
    int m_nCustomDraws = 0;
    // The request of the move in progress, until its value arrives.
    int m_nPendingCode = -1;
};
