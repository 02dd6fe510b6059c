/*
 * Builds an up-down control from two arrow buttons and keeps its position. Clicks and the buddy's
 * arrow keys all end in Step, which asks the parent, moves the position, writes it to the buddy
 * and then sends the scroll messages. The position lives in m_nPos, but with UDS_SETBUDDYINT the
 * buddy's text counts first: GetPos32 reads it and takes over a valid number. LinkBuddy replaces
 * the buddy and its key watch together, and WM_DESTROY drops both.
 */
#include "platform/ui/SpinButtonCtrl.h"

#include "platform/ui/QtBridge.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The arrow keys of the buddy step the control.
class CArrowKeys : public QObject
{
public:
    CArrowKeys(QObject* pParent, std::function<void(int)> fn) : QObject(pParent), m_fn(fn) {}

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::KeyPress)
            return false;
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        if (nKey != Qt::Key_Up && nKey != Qt::Key_Down)
            return false;
        m_fn(nKey == Qt::Key_Up ? 1 : -1);
        // The key is consumed, so the buddy does not also move its caret or selection with it.
        return true;
    }

private:
    std::function<void(int)> m_fn;
};

// Commas go in from the right, so earlier insertions do not shift the later places: 1234567
// becomes 1234,567 and then 1,234,567. The absolute value is taken as long long because that of
// the smallest int does not fit an int.
std::string WithThousands(int nValue)
{
    std::string strDigits = std::to_string(std::abs((long long)nValue));
    for (int i = (int)strDigits.size() - 3; i > 0; i -= 3)
        strDigits.insert((size_t)i, ",");
    return nValue < 0 ? "-" + strDigits : strDigits;
}
} // namespace

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The sibling created last, before this one, is the automatic buddy.
    CWnd* pAutoBuddy = nullptr;
    if ((dwStyle & UDS_AUTOBUDDY) && pParentWnd != nullptr)
    {
        // Read before CreateControl, after which the list could end with this control itself.
        std::vector<CWnd*> vecSiblings = pParentWnd->GetChildren();
        if (!vecSiblings.empty())
            pAutoBuddy = vecSiblings.back();
    }
    const bool bHorizontal = (dwStyle & UDS_HORZ) != 0;
    bool bCreated = CreateControl(
        UPDOWN_CLASS, std::string(), dwStyle, rect, pParentWnd, nID,
        [this, bHorizontal](QWidget* pClient) -> QWidget*
        {
            auto* pPanel = new QWidget(pClient);
            QBoxLayout* pLayout = bHorizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(pPanel))
                                              : static_cast<QBoxLayout*>(new QVBoxLayout(pPanel));
            pLayout->setContentsMargins(0, 0, 0, 0);
            pLayout->setSpacing(0);
            auto* pUp = new QToolButton(pPanel);
            auto* pDown = new QToolButton(pPanel);
            pUp->setArrowType(bHorizontal ? Qt::RightArrow : Qt::UpArrow);
            pDown->setArrowType(bHorizontal ? Qt::LeftArrow : Qt::DownArrow);
            // Auto-repeat makes a held button click, and so step, again and again. Without a focus
            // policy the buttons leave the focus where it is, in the buddy for instance, and the
            // ignored size hints let them shrink to any size and share the panel.
            for (QToolButton* pButton : {pUp, pDown})
            {
                pButton->setAutoRepeat(true);
                pButton->setFocusPolicy(Qt::NoFocus);
                pButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            }
            pUp->setObjectName(QStringLiteral("up"));
            pDown->setObjectName(QStringLiteral("down"));
            // Horizontally the left arrow is the lower end.
            if (bHorizontal)
            {
                pLayout->addWidget(pDown);
                pLayout->addWidget(pUp);
            }
            else
            {
                pLayout->addWidget(pUp);
                pLayout->addWidget(pDown);
            }
            QObject::connect(pUp, &QToolButton::clicked, pPanel, Guard([this] { Step(1); }));
            QObject::connect(pDown, &QToolButton::clicked, pPanel, Guard([this] { Step(-1); }));
            return pPanel;
        });
    if (bCreated && pAutoBuddy != nullptr)
        SetBuddy(pAutoBuddy);
    return bCreated;
}

// The range may run downward, as 100..0 does, but std::clamp needs its lower bound first.
int CSpinButtonCtrl::Clamp(int nPos) const
{
    return std::clamp(nPos, std::min(m_nLower, m_nUpper), std::max(m_nLower, m_nUpper));
}

// The buddy's text is not rewritten here. If it now lies outside the range, GetPos32 reports an
// error and answers the stored position.
void CSpinButtonCtrl::SetRange32(int nLower, int nUpper)
{
    m_nLower = nLower;
    m_nUpper = nUpper;
    m_nPos = Clamp(m_nPos);
}

void CSpinButtonCtrl::GetRange(int& nLower, int& nUpper) const
{
    nLower = m_nLower;
    nUpper = m_nUpper;
}

int CSpinButtonCtrl::SetPos(int nPos)
{
    const int nBefore = m_nPos;
    m_nPos = Clamp(nPos);
    WriteBuddy();
    return nBefore;
}

int CSpinButtonCtrl::GetPos32(BOOL* pError) const
{
    if (pError != nullptr)
        *pError = FALSE;
    if (m_pBuddy == nullptr || !(GetStyle() & UDS_SETBUDDYINT) || !m_pBuddy->IsWindow())
        return m_nPos;
    // The position is what the buddy shows, when that is a number in range.
    std::string strText;
    // Undoes the separators of WithThousands: 1,234 is read as 1234.
    for (char c : m_pBuddy->GetWindowText())
    {
        if (c != ',')
            strText += c;
    }
    char* pEnd = nullptr;
    const long nValue = std::strtol(strText.c_str(), &pEnd, 10);
    // Empty text is no number, and neither is 12a, where the parse stops before the end.
    const bool bNumber = !strText.empty() && pEnd != nullptr && *pEnd == '\0';
    // Out of range counts as an error rather than being limited: with 0..100 the text 150 clamps
    // to 100, which differs, so m_nPos stays. The inner clamp brings a long wider than int into
    // int range first.
    if (!bNumber || nValue != Clamp((int)std::clamp<long>(nValue, INT32_MIN, INT32_MAX)))
    {
        if (pError != nullptr)
            *pError = TRUE;
        return m_nPos;
    }
    // A typed number becomes the stored position even in this const method, so it is the one
    // answered later when the text can no longer be read.
    const_cast<CSpinButtonCtrl*>(this)->m_nPos = (int)nValue;
    return m_nPos;
}

int CSpinButtonCtrl::GetPos() const
{
    BOOL bError = FALSE;
    const int nPos = GetPos32(&bError);
    // Win32 flags an unreadable buddy in the high half.
    return bError ? (int)MAKELONG((WORD)nPos, 1) : nPos;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pBuddy)
{
    return LinkBuddy(pBuddy, true);
}

CWnd* CSpinButtonCtrl::SetBuddyInPlace(CWnd* pBuddy)
{
    return LinkBuddy(pBuddy, false);
}

CWnd* CSpinButtonCtrl::LinkBuddy(CWnd* pBuddy, bool bAlign)
{
    CWnd* pBefore = m_pBuddy;
    // The key watch belongs to this control's widget, so it goes with it.
    if (m_pKeyWatch != nullptr && IsWindow())
        delete m_pKeyWatch;
    m_pKeyWatch = nullptr;
    m_pBuddy = pBuddy;
    if (pBuddy == nullptr)
        return pBefore;
    if (bAlign)
        AlignToBuddy();
    if (GetStyle() & UDS_ARROWKEYS)
    {
        // Keys go to the inner widget of a control but to the client widget of other windows, so
        // the filter must sit on the right one.
        auto* pBuddyControl = dynamic_cast<CControlWnd*>(pBuddy);
        QWidget* pTarget = pBuddyControl != nullptr ? pBuddyControl->GetControlWidget()
                                                    : pBuddy->GetClientWidget();
        if (pTarget != nullptr && GetControlWidget() != nullptr)
        {
            auto fnUp = Guard([this] { Step(1); });
            auto fnDown = Guard([this] { Step(-1); });
            m_pKeyWatch = new CArrowKeys(GetControlWidget(), [fnUp, fnDown](int nSteps)
                                         { nSteps > 0 ? fnUp() : fnDown(); });
            // Qt drops an event filter when the filter object is deleted, so deleting m_pKeyWatch
            // is enough to release this buddy.
            pTarget->installEventFilter(m_pKeyWatch);
        }
    }
    WriteBuddy();
    return pBefore;
}

void CSpinButtonCtrl::AlignToBuddy()
{
    if (m_pBuddy == nullptr || !(GetStyle() & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)))
        return;
    CWnd* pParent = GetParent();
    // Both windows are placed in the parent's client coordinates, which only works when they share
    // that parent.
    if (pParent == nullptr || m_pBuddy->GetParent() != pParent)
        return;
    RECT rcBuddy;
    RECT rcSelf;
    m_pBuddy->GetWindowRect(&rcBuddy);
    GetWindowRect(&rcSelf);
    pParent->ScreenToClient(&rcBuddy);
    const int nWidth = rcSelf.right - rcSelf.left;
    // The control takes its width out of the buddy's: a buddy at 10..110 and a control 20 wide
    // give a buddy of 80 and, on the right, a control at 90. Each further call would narrow the
    // buddy again, which SetBuddyInPlace avoids.
    const int nBuddyWidth = std::max<LONG>(0, rcBuddy.right - rcBuddy.left - nWidth);
    const int nHeight = rcBuddy.bottom - rcBuddy.top;
    if (GetStyle() & UDS_ALIGNRIGHT)
    {
        m_pBuddy->MoveWindow(rcBuddy.left, rcBuddy.top, nBuddyWidth, nHeight);
        MoveWindow(rcBuddy.left + nBuddyWidth, rcBuddy.top, nWidth, nHeight);
    }
    else
    {
        MoveWindow(rcBuddy.left, rcBuddy.top, nWidth, nHeight);
        m_pBuddy->MoveWindow(rcBuddy.left + nWidth, rcBuddy.top, nBuddyWidth, nHeight);
    }
}

void CSpinButtonCtrl::WriteBuddy()
{
    if (m_pBuddy == nullptr || !(GetStyle() & UDS_SETBUDDYINT) || !m_pBuddy->IsWindow())
        return;
    m_pBuddy->SetWindowText((GetStyle() & UDS_NOTHOUSANDS) ? std::to_string(m_nPos)
                                                           : WithThousands(m_nPos));
}

void CSpinButtonCtrl::Step(int nSteps)
{
    if (nSteps == 0 || !IsWindowEnabled())
        return;
    // Read through the buddy, so a number the user has just typed is where the step starts.
    const int nCurrent = GetPos32();
    // The up arrow moves toward the upper end, whichever way the range runs.
    const int nDelta = m_nUpper >= m_nLower ? nSteps : -nSteps;
    NMUPDOWN kChange;
    kChange.iPos = nCurrent;
    kChange.iDelta = nDelta;
    // The parent may refuse the step, change iDelta in the structure, or destroy this control
    // while it answers.
    if (SendNotify(&kChange.hdr, UDN_DELTAPOS) != 0 || !IsWindow())
        return;
    const int nMin = std::min(m_nLower, m_nUpper);
    const int nMax = std::max(m_nLower, m_nUpper);
    // Wide arithmetic keeps a large delta from overflowing. At 10 in 0..10 a step up gives 11,
    // which becomes 0 with UDS_WRAP and 10 without. Wrapping goes to the opposite end, however far
    // the step overshoots.
    long long iNext = (long long)nCurrent + kChange.iDelta;
    if (iNext > nMax)
        iNext = (GetStyle() & UDS_WRAP) ? nMin : nMax;
    else if (iNext < nMin)
        iNext = (GetStyle() & UDS_WRAP) ? nMax : nMin;
    // At an end without wrapping nothing has moved, so the parent gets no scroll message.
    if ((int)iNext == nCurrent)
        return;
    m_nPos = (int)iNext;
    WriteBuddy();
    CWnd* pParent = GetParent();
    if (pParent == nullptr)
        return;
    const UINT message = (GetStyle() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    pParent->SendMessage(message, MAKEWPARAM((WORD)SB_THUMBPOSITION, (WORD)(SHORT)m_nPos),
                         (LPARAM)this);
    // The first message may have led the parent to destroy or move this control, so both are
    // checked before the second.
    if (IsWindow() && GetParent() == pParent)
        pParent->SendMessage(message, MAKEWPARAM((WORD)SB_ENDSCROLL, (WORD)(SHORT)m_nPos),
                             (LPARAM)this);
}

LRESULT CSpinButtonCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
    {
        // The buddy's keys stop stepping a control that is going.
        delete m_pKeyWatch;
        m_pKeyWatch = nullptr;
        m_pBuddy = nullptr;
    }
    return CControlWnd::DefWindowProc(message, wParam, lParam);
}
