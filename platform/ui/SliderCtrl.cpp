/*
 * Presents a QSlider as a trackbar and turns its signals into scroll messages for the parent. A
 * user's move arrives in two parts: actionTriggered stores its code in m_nPendingCode, then
 * valueChanged takes the code and sends it. A value change that finds no pending code came from
 * the program and sends no scroll message. Custom draw notices take a path of their own, where
 * requests made close together become one posted notice. While there is no slider widget, the
 * getters answer 0.
 */
#include "platform/ui/SliderCtrl.h"

#include "platform/ui/TextDC.h"

#include <QAbstractSlider>
#include <QSlider>

#include <algorithm>

namespace
{
// The -1 for other actions is also the idle value of m_nPendingCode, so such an action sends
// nothing.
int CodeOf(int nAction)
{
    switch (nAction)
    {
    case QAbstractSlider::SliderSingleStepAdd:
        return TB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return TB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return TB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return TB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return TB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return TB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return TB_THUMBTRACK;
    default:
        return -1;
    }
}

// Win32's default page: a fifth of the range, at least one.
int DefaultPage(int nMin, int nMax)
{
    // The range 0..100 gives 20; for 0..3 the division gives 0 and the page becomes 1.
    return std::max(1, (nMax - nMin) / 5);
}
} // namespace

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(
        TRACKBAR_CLASS, std::string(), dwStyle, rect, pParentWnd, nID,
        [this, dwStyle](QWidget* pClient) -> QWidget*
        {
            auto* pSlider =
                new QSlider((dwStyle & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, pClient);
            // Win32's trackbar starts at 0..100.
            pSlider->setRange(0, 100);
            pSlider->setSingleStep(1);
            pSlider->setPageStep(DefaultPage(0, 100));
            // Ticks need TBS_AUTOTICKS and no TBS_NOTICKS. TBS_BOTH is tested before TBS_TOP, so
            // it wins when both are set.
            if ((dwStyle & TBS_NOTICKS) || !(dwStyle & TBS_AUTOTICKS))
                pSlider->setTickPosition(QSlider::NoTicks);
            else if (dwStyle & TBS_BOTH)
                pSlider->setTickPosition(QSlider::TicksBothSides);
            else if (dwStyle & TBS_TOP)
                pSlider->setTickPosition(QSlider::TicksAbove);
            else
                pSlider->setTickPosition(QSlider::TicksBelow);
            pSlider->setTickInterval(1);
            // Qt names the request first; its value arrives next.
            QObject::connect(pSlider, &QAbstractSlider::actionTriggered, pSlider,
                             [this, pSlider, fnAlive = AliveCheck()](int nAction)
                             {
                                 if (!fnAlive())
                                     return;
                                 // Qt has already moved sliderPosition here but not yet value. If
                                 // the two are equal, as for a page down at the maximum, no
                                 // valueChanged will follow, so the code has to be sent and
                                 // cleared at once or a later change would pick it up.
                                 m_nPendingCode = CodeOf(nAction);
                                 // A move that changes nothing still reports,
                                 // as Win32 does.
                                 if (m_nPendingCode >= 0 &&
                                     pSlider->sliderPosition() == pSlider->value() &&
                                     m_nPendingCode != TB_THUMBTRACK)
                                 {
                                     const int nCode = m_nPendingCode;
                                     m_nPendingCode = -1;
                                     SendScroll((UINT)nCode, pSlider->value());
                                     SendScroll(TB_ENDTRACK, pSlider->value());
                                 }
                             });
            QObject::connect(pSlider, &QAbstractSlider::valueChanged, pSlider,
                             [fn = Guard(
                                  [this, pSlider]
                                  {
                                      // Kept in a local, since the parent's handler for the first
                                      // message may move the slider before the second is sent.
                                      const int nValue = pSlider->value();
                                      ScheduleCustomDraw();
                                      if (m_nPendingCode < 0)
                                          return;
                                      const int nCode = m_nPendingCode;
                                      // Cleared before sending, so that a change the parent makes
                                      // in its handler is not taken for part of this move.
                                      m_nPendingCode = -1;
                                      SendScroll((UINT)nCode, nValue);
                                      // A drag sends many of these; its end is reported once, by
                                      // sliderReleased.
                                      if (nCode != TB_THUMBTRACK)
                                          SendScroll(TB_ENDTRACK, nValue);
                                  })](int) { fn(); });
            QObject::connect(pSlider, &QAbstractSlider::sliderReleased, pSlider,
                             Guard(
                                 [this, pSlider]
                                 {
                                     m_nPendingCode = -1;
                                     SendScroll(TB_THUMBPOSITION, pSlider->value());
                                     SendScroll(TB_ENDTRACK, pSlider->value());
                                 }));
            return pSlider;
        });
}

QSlider* CSliderCtrl::Widget() const
{
    return qobject_cast<QSlider*>(GetControlWidget());
}

// Only the two thumb codes carry the position, as a signed 16-bit number: -5 arrives intact, but
// 40000 would be read back as -25536. A parent that works with a range beyond 32767 has to ask
// GetPos instead.
void CSliderCtrl::SendScroll(UINT nCode, int nPos)
{
    CWnd* pParent = GetParent();
    if (pParent == nullptr)
        return;
    const bool bCarriesPos = nCode == TB_THUMBTRACK || nCode == TB_THUMBPOSITION;
    pParent->SendMessage((GetStyle() & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL,
                         MAKEWPARAM((WORD)nCode, bCarriesPos ? (WORD)(SHORT)nPos : 0),
                         (LPARAM)this);
}

void CSliderCtrl::ScheduleCustomDraw()
{
    // One posted notice serves all requests made until it runs: a SetRange that also moves the
    // value asks twice and sends one.
    if (m_bCustomDrawPending || !IsWindow())
        return;
    m_bCustomDrawPending = true;
    PostToWidget(
        [this]()
        {
            // Cleared before the notice goes out, so that a change made by the parent's handler
            // can schedule the next one.
            m_bCustomDrawPending = false;
            NMCUSTOMDRAW kDraw;
            kDraw.dwDrawStage = CDDS_PREPAINT;
            kDraw.hdc = GetDC();
            GetClientRect(&kDraw.rc);
            ++m_nCustomDraws;
            SendNotify(&kDraw.hdr, NM_CUSTOMDRAW);
        });
}

void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw)
{
    QSlider* pSlider = Widget();
    if (pSlider == nullptr)
        return;
    // A maximum below the minimum is taken as the minimum, as Win32 does.
    pSlider->setRange(nMin, std::max(nMin, nMax));
    // The page follows the range until SetPageSize has fixed it: 0..50 makes it 10.
    if (!m_bPageSizeSet)
        pSlider->setPageStep(DefaultPage(pSlider->minimum(), pSlider->maximum()));
    ScheduleCustomDraw();
}

void CSliderCtrl::GetRange(int& nMin, int& nMax) const
{
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}

int CSliderCtrl::GetRangeMin() const
{
    QSlider* pSlider = Widget();
    return pSlider != nullptr ? pSlider->minimum() : 0;
}

int CSliderCtrl::GetRangeMax() const
{
    QSlider* pSlider = Widget();
    return pSlider != nullptr ? pSlider->maximum() : 0;
}

// A new minimum above the current maximum takes the maximum along: 0..100 with SetRangeMin(150)
// becomes 150..150.
void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw)
{
    SetRange(nMin, GetRangeMax(), bRedraw);
}

// The minimum stays: 0..100 with SetRangeMax(-5) becomes 0..0.
void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw)
{
    SetRange(GetRangeMin(), nMax, bRedraw);
}

void CSliderCtrl::SetPos(int nPos)
{
    QSlider* pSlider = Widget();
    if (pSlider == nullptr)
        return;
    // Without a pending code the valueChanged that setValue may raise sends no scroll message. Qt
    // itself limits the value to the range.
    m_nPendingCode = -1;
    pSlider->setValue(nPos);
    ScheduleCustomDraw();
}

int CSliderCtrl::GetPos() const
{
    QSlider* pSlider = Widget();
    return pSlider != nullptr ? pSlider->value() : 0;
}

void CSliderCtrl::SetTicFreq(int nFreq)
{
    m_nTicFreq = nFreq;
    QSlider* pSlider = Widget();
    if (pSlider == nullptr)
        return;
    // Zero or less hides the ticks; a later positive frequency shows them again unless the style
    // has TBS_NOTICKS. A frequency of 10 on 0..100 marks 0, 10, 20 and so on.
    if (nFreq <= 0)
        pSlider->setTickPosition(QSlider::NoTicks);
    else
    {
        if (pSlider->tickPosition() == QSlider::NoTicks && !(GetStyle() & TBS_NOTICKS))
            pSlider->setTickPosition(QSlider::TicksBelow);
        pSlider->setTickInterval(nFreq);
    }
    ScheduleCustomDraw();
}

void CSliderCtrl::ClearTics(BOOL bRedraw)
{
    SetTicFreq(0);
}

// Sizes below 1 are taken as 1. The flag stops SetRange from replacing this page by a fifth of the
// range; it is set only when there is a slider to take the size.
int CSliderCtrl::SetPageSize(int nSize)
{
    const int nBefore = GetPageSize();
    if (QSlider* pSlider = Widget())
    {
        pSlider->setPageStep(std::max(1, nSize));
        m_bPageSizeSet = true;
    }
    return nBefore;
}

int CSliderCtrl::GetPageSize() const
{
    QSlider* pSlider = Widget();
    return pSlider != nullptr ? pSlider->pageStep() : 0;
}

// Needs no flag like the page's, because SetRange leaves the line size alone.
int CSliderCtrl::SetLineSize(int nSize)
{
    const int nBefore = GetLineSize();
    if (QSlider* pSlider = Widget())
        pSlider->setSingleStep(std::max(1, nSize));
    return nBefore;
}

int CSliderCtrl::GetLineSize() const
{
    QSlider* pSlider = Widget();
    return pSlider != nullptr ? pSlider->singleStep() : 0;
}
