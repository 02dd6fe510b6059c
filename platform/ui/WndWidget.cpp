/*
 * Turns Qt events into Win32-style messages for the CWnd behind a pair of widgets. The client
 * widget handles painting, mouse, keys, focus and timers; the outer one hosts the scroll bars,
 * reports resizing and closing, and passes its keys to the client. Mouse, wheel and key messages
 * go through WalkPreTranslateTree first and reach Dispatch only if not taken there. A handler may
 * destroy the window while it runs, so code that goes on after a call into the program first
 * checks a QPointer guard and m_pOwner.
 */
#include "platform/ui/WndWidget.h"

#include "platform/ui/InputState.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/TextDC.h"
#include "platform/ui/TimerTable.h"
#include "platform/ui/Wnd.h"

#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace
{
// The window whose client last took a press, for the double-click rule.
QPointer<CWndClient> s_pLastPressed;
} // namespace

CWndWidget::CWndWidget(CWnd* pOwner, QWidget* pParent, Qt::WindowFlags kFlags)
    : QWidget(pParent, kFlags), m_pOwner(pOwner)
{
    m_pClient = new CWndClient(pOwner, this);
}

CWndWidget::~CWndWidget()
{
    // Deleted by Qt with a parent the program did not destroy through the
    // layer: the window is gone all the same.
    if (m_pOwner != nullptr)
        m_pOwner->Unlink();
}

// Creates the bar on first request and returns the same one afterwards. nBar indexes m_pBars
// directly, so it must be 0 (horizontal) or 1 (vertical).
QScrollBar* CWndWidget::Bar(int nBar)
{
    if (m_pBars[nBar].isNull())
    {
        auto* pBar = new QScrollBar(nBar == 0 ? Qt::Horizontal : Qt::Vertical, this);
        // The program moves the thumb; Qt only reports what the user did.
        pBar->setTracking(false);
        // An explicit hide keeps Qt from showing the bar along with its parent.
        pBar->hide();
        // The handlers look at m_pOwner when they fire, not when they are connected, because the
        // window may have let go of the widget in between.
        connect(pBar, &QAbstractSlider::actionTriggered, this,
                [this, nBar](int nAction)
                {
                    if (m_pOwner != nullptr)
                        m_pOwner->OnScrollAction(nBar, nAction);
                });
        connect(pBar, &QAbstractSlider::sliderMoved, this,
                [this, nBar](int nPosition)
                {
                    if (m_pOwner != nullptr)
                        m_pOwner->OnScrollTrack(nBar, nPosition);
                });
        connect(pBar, &QAbstractSlider::sliderReleased, this,
                [this, nBar]()
                {
                    if (m_pOwner != nullptr)
                        m_pOwner->OnScrollReleased(nBar);
                });
        m_pBars[nBar] = pBar;
    }
    return m_pBars[nBar];
}

void CWndWidget::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    if (m_pOwner != nullptr)
        m_pOwner->LayoutClient();
}

void CWndWidget::paintEvent(QPaintEvent* pEvent)
{
    // Only the corner between two scroll bars shows through.
    QPainter kPainter(this);
    kPainter.fillRect(rect(), palette().window());
}

void CWndWidget::closeEvent(QCloseEvent* pEvent)
{
    // The program decides: WM_CLOSE destroys the window unless handled.
    pEvent->ignore();
    // Nothing may follow this call that touches the widget, as the handler may have destroyed it.
    if (m_pOwner != nullptr)
        m_pOwner->Dispatch(WM_CLOSE, 0, 0);
}

void CWndWidget::keyPressEvent(QKeyEvent* pEvent)
{
    // Calling the client's handler directly gives these keys the same pre-translation and
    // character messages as keys the client receives itself.
    m_pClient->keyPressEvent(pEvent);
}

void CWndWidget::keyReleaseEvent(QKeyEvent* pEvent)
{
    m_pClient->keyReleaseEvent(pEvent);
}

CWndClient::CWndClient(CWnd* pOwner, QWidget* pParent) : QWidget(pParent), m_pOwner(pOwner)
{
    // Without tracking, Qt reports moves only while a button is held, and plain hovering would
    // send neither WM_MOUSEMOVE nor WM_SETCURSOR.
    setMouseTracking(true);
    // As on Win32, a click does not move the focus; SetFocus does.
    setFocusPolicy(Qt::NoFocus);
    // Every pixel comes from the paint buffer.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CWndClient::paintEvent(QPaintEvent* pEvent)
{
    QPointer<CWndClient> pGuard(this);
    CWnd* pOwner = m_pOwner;
    if (pOwner == nullptr)
        return;
    // The buffer is prepared before the handlers run and copied to the screen after they return.
    pOwner->EnsurePaintBuffer();
    // A paint the program did not ask for (the window was shown or exposed)
    // erases, as the system's invalidation does.
    const bool bErase = pOwner->m_bErasePending || !pOwner->m_bUpdatePending;
    // Both flags are read above and cleared before the handlers run, so one set again by a handler
    // survives for the next paint. An update pending without an erase skips WM_ERASEBKGND; with
    // neither flag set, the background is erased.
    pOwner->m_bErasePending = false;
    pOwner->m_bUpdatePending = false;
    const QRect rcArea = pEvent->rect();
    // QRect's right and bottom are inclusive while a RECT's are exclusive: an area at x 10, 20
    // wide, has right() 29 and is stored as 10 to 30.
    pOwner->m_rcPaint = {rcArea.left(), rcArea.top(), rcArea.right() + 1, rcArea.bottom() + 1};
    if (bErase)
    {
        CTextDC* pDC = pOwner->GetDC();
        pOwner->Dispatch(WM_ERASEBKGND, (WPARAM)pDC, 0);
        if (pGuard.isNull() || m_pOwner == nullptr)
            return;
    }
    pOwner->m_bInPaint = true;
    pOwner->Dispatch(WM_PAINT, 0, 0);
    // If the window went away, pOwner may be dangling, so even m_bInPaint is left alone.
    if (pGuard.isNull() || m_pOwner == nullptr)
        return;
    pOwner->m_bInPaint = false;
    // Outside a paint the rectangle covers the whole client area again.
    pOwner->m_rcPaint = {0, 0, width(), height()};
    // The painter is opened only now because a handler may destroy the widget, and a painter must
    // not outlive what it paints on.
    QPainter kPainter(this);
    if (!pOwner->m_pPaint)
    {
        // No buffer could be had for this size: a plain area, not garbage.
        kPainter.fillRect(rcArea, palette().color(QPalette::Window));
        return;
    }
    // The one transfer of the paint: the buffer's rows are B, G, R bytes.
    QImage kImage(pOwner->m_pPaint.get(), pOwner->m_nPaintWidth, pOwner->m_nPaintHeight,
                  pOwner->m_nPaintStride, QImage::Format_BGR888);
    // kImage wraps the buffer without copying it, so the buffer must stay in place until this call
    // is done. Qt clips the drawing to the exposed area.
    kPainter.drawImage(QPoint(0, 0), kImage);
}

// The common path of presses, releases and moves: record the input, let the window choose its
// cursor, offer the message to pre-translation, then dispatch it.
void CWndClient::DeliverMouse(QMouseEvent* pEvent, UINT message)
{
    pEvent->accept();
    NoteInput(pEvent->buttons(), pEvent->modifiers());
    SetCursorTarget(this);
    CWnd* pOwner = m_pOwner;
    if (pOwner == nullptr)
        return;
    QPointer<CWndClient> pGuard(this);
    const QPointF ptPosition = pEvent->position();
    // Floor, not a plain cast: -0.5 must become -1, outside the client, where a cast would give 0,
    // inside it.
    const int x = (int)std::floor(ptPosition.x());
    const int y = (int)std::floor(ptPosition.y());
    const UINT uFlags = ToMouseKeyFlags(pEvent->buttons(), pEvent->modifiers());
    // As on Win32, WM_SETCURSOR is not sent while a window holds the capture. Its lParam carries
    // the hit code in the low word and the mouse message in the high word.
    if (CWnd::GetCapture() == nullptr)
    {
        pOwner->Dispatch(WM_SETCURSOR, (WPARAM)pOwner, MAKELPARAM((WORD)HTCLIENT, (WORD)message));
        if (pGuard.isNull() || m_pOwner != pOwner)
            return;
    }
    MSG msg{pOwner, message, uFlags, MakePointLParam(x, y)};
    if (CWnd::WalkPreTranslateTree(pOwner, &msg) || pGuard.isNull() || m_pOwner != pOwner)
        return;
    pOwner->Dispatch(message, uFlags, MakePointLParam(x, y));
}

// On false the three outputs are left unset, and the callers pass uninitialised variables, so the
// result must be tested before they are used.
bool CWndClient::ButtonMessages(Qt::MouseButton eButton, UINT& nDown, UINT& nDblclk,
                                int& nButton) const
{
    switch (eButton)
    {
    case Qt::LeftButton:
        nDown = WM_LBUTTONDOWN;
        nDblclk = WM_LBUTTONDBLCLK;
        nButton = 1;
        return true;
    case Qt::RightButton:
        nDown = WM_RBUTTONDOWN;
        nDblclk = WM_RBUTTONDBLCLK;
        nButton = 2;
        return true;
    case Qt::MiddleButton:
        nDown = WM_MBUTTONDOWN;
        nDblclk = WM_MBUTTONDBLCLK;
        nButton = 3;
        return true;
    default:
        return false;
    }
}

void CWndClient::mousePressEvent(QMouseEvent* pEvent)
{
    UINT nDown;
    UINT nDblclk;
    int nButton;
    if (!ButtonMessages(pEvent->button(), nDown, nDblclk, nButton))
    {
        pEvent->accept();
        return;
    }
    UINT message = nDown;
    // Without CS_DBLCLKS every press stays a plain button-down, however quickly it follows
    // another.
    if (m_pOwner != nullptr && (m_pOwner->GetClassStyle() & CS_DBLCLKS))
    {
        // A press in another client in between breaks the pair, so two presses here around it do
        // not count as a double click.
        if (s_pLastPressed != this)
            m_pOwner->m_clicks.Reset();
        const QPointF ptPosition = pEvent->position();
        if (m_pOwner->m_clicks.Press(nButton, (unsigned long)pEvent->timestamp(),
                                     (int)std::floor(ptPosition.x()),
                                     (int)std::floor(ptPosition.y())))
            message = nDblclk;
    }
    s_pLastPressed = this;
    // Set before delivery, since the handler may destroy this widget. mouseDoubleClickEvent reads
    // it to tell whether the second press has already been sent.
    m_bPressDelivered = true;
    DeliverMouse(pEvent, message);
}

void CWndClient::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // Cleared for every button and before delivery, so a double-click event arriving after the
    // release counts as a new press.
    m_bPressDelivered = false;
    switch (pEvent->button())
    {
    case Qt::LeftButton:
        DeliverMouse(pEvent, WM_LBUTTONUP);
        break;
    case Qt::RightButton:
        DeliverMouse(pEvent, WM_RBUTTONUP);
        break;
    case Qt::MiddleButton:
        DeliverMouse(pEvent, WM_MBUTTONUP);
        break;
    default:
        pEvent->accept();
        break;
    }
}

// In the order press, release, press, double-click, the flag is still set and this event is
// swallowed. In the order press, release, double-click, the release has cleared it, and this event
// is delivered as the second press.
void CWndClient::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    UINT nDown;
    UINT nDblclk;
    int nButton;
    // Qt either follows the second press with this event (the press was
    // judged already) or sends this event in place of the second press.
    if (m_bPressDelivered || !ButtonMessages(pEvent->button(), nDown, nDblclk, nButton))
    {
        pEvent->accept();
        return;
    }
    const bool bDoubleClicks = m_pOwner != nullptr && (m_pOwner->GetClassStyle() & CS_DBLCLKS) != 0;
    // The pair is used up, so a third quick press starts a new count instead of pairing with this
    // one.
    if (bDoubleClicks)
        m_pOwner->m_clicks.Reset();
    s_pLastPressed = this;
    m_bPressDelivered = true;
    DeliverMouse(pEvent, bDoubleClicks ? nDblclk : nDown);
}

void CWndClient::mouseMoveEvent(QMouseEvent* pEvent)
{
    DeliverMouse(pEvent, WM_MOUSEMOVE);
}

void CWndClient::wheelEvent(QWheelEvent* pEvent)
{
    pEvent->accept();
    NoteInput(pEvent->buttons(), pEvent->modifiers());
    CWnd* pOwner = m_pOwner;
    if (pOwner == nullptr)
        return;
    // The delta travels in a signed 16-bit half of wParam, hence the clamp. A purely horizontal
    // scroll has y 0 and sends nothing.
    const int nDelta = std::clamp(pEvent->angleDelta().y(), -32768, 32767);
    if (nDelta == 0)
        return;
    // WM_MOUSEWHEEL carries screen coordinates, unlike the client coordinates DeliverMouse sends.
    const QPointF ptGlobal = pEvent->globalPosition();
    const UINT uFlags = ToMouseKeyFlags(pEvent->buttons(), pEvent->modifiers());
    // The cast through SHORT keeps the sign in the high word: -120 is stored as 0xFF88.
    MSG msg{pOwner, WM_MOUSEWHEEL, MAKEWPARAM((WORD)uFlags, (WORD)(SHORT)nDelta),
            MakePointLParam((int)std::floor(ptGlobal.x()), (int)std::floor(ptGlobal.y()))};
    QPointer<CWndClient> pGuard(this);
    if (CWnd::WalkPreTranslateTree(pOwner, &msg) || pGuard.isNull() || m_pOwner != pOwner)
        return;
    pOwner->Dispatch(msg.message, msg.wParam, msg.lParam);
}

// Sends WM_KEYDOWN if the key has a virtual code, then one WM_CHAR for each character of its text.
// A key without a code still sends its characters.
void CWndClient::keyPressEvent(QKeyEvent* pEvent)
{
    pEvent->accept();
    const Qt::KeyboardModifiers kModifiers = pEvent->modifiers();
    CInputState::SetModifiers((kModifiers & Qt::ShiftModifier) != 0,
                              (kModifiers & Qt::ControlModifier) != 0,
                              (kModifiers & Qt::AltModifier) != 0);
    const int nVirtKey = ToVirtualKey(pEvent->key(), pEvent->modifiers());
    QPointer<CWndClient> pGuard(this);
    CWnd* pOwner = m_pOwner;
    if (nVirtKey != 0)
    {
        CInputState::SetKeyDown(nVirtKey, true);
        if (pOwner == nullptr)
            return;
        // lParam: repeat count 1; bit 30 when the key was down already.
        LPARAM lParam = 1 | (pEvent->isAutoRepeat() ? (1 << 30) : 0);
        // A key down taken by pre-translation (an accelerator) takes its
        // characters with it, as a message never translated makes none.
        MSG msg{pOwner, WM_KEYDOWN, (WPARAM)nVirtKey, lParam};
        if (CWnd::WalkPreTranslateTree(pOwner, &msg) || pGuard.isNull() || m_pOwner != pOwner)
            return;
        pOwner->Dispatch(WM_KEYDOWN, (WPARAM)nVirtKey, lParam);
        if (pGuard.isNull() || m_pOwner != pOwner)
            return;
    }
    if (pOwner == nullptr)
        return;
    const QString kText = pEvent->text();
    // Going by code points gives a character beyond U+FFFF one message: U+1F600 arrives as
    // 0x1F600, not as two surrogates.
    for (char32_t nChar : kText.toUcs4())
    {
        MSG msg{pOwner, WM_CHAR, (WPARAM)nChar, 1};
        const BOOL bTaken = CWnd::WalkPreTranslateTree(pOwner, &msg);
        if (pGuard.isNull() || m_pOwner != pOwner)
            return;
        // Taking a character drops only that one, while taking the key down above drops them all.
        if (bTaken)
            continue;
        pOwner->Dispatch(WM_CHAR, (WPARAM)nChar, 1);
        if (pGuard.isNull() || m_pOwner != pOwner)
            return;
    }
}

void CWndClient::keyReleaseEvent(QKeyEvent* pEvent)
{
    pEvent->accept();
    // Qt also sends releases while a held key repeats; skipping them keeps the key marked down
    // until it is really let go.
    if (pEvent->isAutoRepeat())
        return;
    const int nVirtKey = ToVirtualKey(pEvent->key(), pEvent->modifiers());
    if (nVirtKey == 0)
        return;
    CInputState::SetKeyDown(nVirtKey, false);
    CWnd* pOwner = m_pOwner;
    if (pOwner == nullptr)
        return;
    // Repeat count 1, bit 30 for a key that was down and bit 31 for its release, together
    // 0xC0000001.
    const LPARAM lParam = (LPARAM)(1u | (1u << 30) | (1u << 31));
    MSG msg{pOwner, WM_KEYUP, (WPARAM)nVirtKey, lParam};
    QPointer<CWndClient> pGuard(this);
    if (CWnd::WalkPreTranslateTree(pOwner, &msg) || pGuard.isNull() || m_pOwner != pOwner)
        return;
    pOwner->Dispatch(WM_KEYUP, (WPARAM)nVirtKey, lParam);
}

void CWndClient::focusInEvent(QFocusEvent* pEvent)
{
    if (m_pOwner == nullptr)
        return;
    CWnd* pPrevious = CWnd::s_pFocus;
    // Updated before the message, so a handler that asks for the focus window finds this one.
    CWnd::s_pFocus = m_pOwner;
    m_pOwner->Dispatch(WM_SETFOCUS, (WPARAM)pPrevious, 0);
}

void CWndClient::focusOutEvent(QFocusEvent* pEvent)
{
    if (m_pOwner == nullptr)
        return;
    // Cleared only while it still names this window, so a focus already given to another is not
    // lost.
    if (CWnd::s_pFocus == m_pOwner)
        CWnd::s_pFocus = nullptr;
    m_pOwner->Dispatch(WM_KILLFOCUS, 0, 0);
}

void CWndClient::timerEvent(QTimerEvent* pEvent)
{
    CWnd* pOwner = m_pOwner;
    UINT_PTR nIDEvent = 0;
    // Qt's timer id is translated to the program's own; an id not in the table is ignored.
    if (pOwner == nullptr || !pOwner->m_pTimers ||
        !pOwner->m_pTimers->FindByHandle(pEvent->timerId(), nIDEvent))
        return;
    pOwner->Dispatch(WM_TIMER, nIDEvent, 0);
}

bool CWndClient::focusNextPrevChild(bool bNext)
{
    // Tab is a key like any other for the program's windows.
    return false;
}
