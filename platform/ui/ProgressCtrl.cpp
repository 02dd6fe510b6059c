/*
 * Puts the Win32 progress bar calls on top of a QProgressBar that Create makes as the control's
 * inner widget. The bar itself holds the range and position, while the step is kept in the object,
 * so SetStep also works before Create. Without a bar, the other calls do nothing or answer 0.
 */
#include "platform/ui/ProgressCtrl.h"

#include <QProgressBar>

#include <algorithm>
#include <utility>

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(PROGRESS_CLASS, std::string(), dwStyle, rect, pParentWnd, nID,
                         [dwStyle](QWidget* pClient) -> QWidget*
                         {
                             auto* pBar = new QProgressBar(pClient);
                             pBar->setOrientation((dwStyle & PBS_VERTICAL) ? Qt::Vertical
                                                                           : Qt::Horizontal);
                             pBar->setTextVisible(false);
                             pBar->setRange(0, 100);
                             // A new QProgressBar has a value below its minimum, so without this
                             // GetPos would not start at 0.
                             pBar->setValue(0);
                             return pBar;
                         });
}

QProgressBar* CProgressCtrl::Widget() const
{
    return qobject_cast<QProgressBar*>(GetControlWidget());
}

void CProgressCtrl::SetRange32(int nLower, int nUpper)
{
    QProgressBar* pBar = Widget();
    if (pBar == nullptr)
        return;
    // Read first, because Qt resets the bar when the new range leaves the value outside. From 80
    // in 0..100, a new range of 0..50 ends at 50.
    const int nPos = pBar->value();
    // A reversed range collapses to its lower end: 10, 5 becomes 10..10.
    pBar->setRange(nLower, std::max(nLower, nUpper));
    pBar->setValue(std::clamp(nPos, pBar->minimum(), pBar->maximum()));
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    QProgressBar* pBar = Widget();
    nLower = pBar != nullptr ? pBar->minimum() : 0;
    nUpper = pBar != nullptr ? pBar->maximum() : 0;
}

int CProgressCtrl::SetPos(int nPos)
{
    QProgressBar* pBar = Widget();
    if (pBar == nullptr)
        return 0;
    const int nBefore = pBar->value();
    // QProgressBar ignores a value outside its range, so it is clamped to move the bar to the
    // nearest end.
    pBar->setValue(std::clamp(nPos, pBar->minimum(), pBar->maximum()));
    return nBefore;
}

int CProgressCtrl::GetPos() const
{
    QProgressBar* pBar = Widget();
    return pBar != nullptr ? pBar->value() : 0;
}

int CProgressCtrl::OffsetPos(int nPos)
{
    return SetPos(GetPos() + nPos);
}

int CProgressCtrl::SetStep(int nStep)
{
    return std::exchange(m_nStep, nStep);
}

int CProgressCtrl::StepIt()
{
    QProgressBar* pBar = Widget();
    if (pBar == nullptr)
        return 0;
    const int nBefore = pBar->value();
    // With 0..100 and step 10, 95 gives 105 and wraps to 5. With step -10, 3 gives -7 and jumps to
    // 100. The divisor is at least 1, so an empty range does not divide by zero.
    int nNext = nBefore + m_nStep;
    // Win32 starts again from the bottom once the step passes the top.
    if (nNext > pBar->maximum())
        nNext = pBar->minimum() +
                (nNext - pBar->maximum()) % std::max(1, pBar->maximum() - pBar->minimum());
    else if (nNext < pBar->minimum())
        nNext = pBar->maximum();
    pBar->setValue(nNext);
    return nBefore;
}
