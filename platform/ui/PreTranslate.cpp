/*
 * An application-wide Qt event filter gives the layer's windows first refusal of key and wheel
 * events aimed at foreign widgets inside them. Each such event is turned into Win32-style
 * messages, and the window found by climbing the widget's parents starts the pre-translation walk.
 * A true result from the filter ends the event there; false lets Qt deliver it as usual. Handlers
 * may destroy or move the widget, so it is held by a guarded pointer and its window is looked up
 * anew for each message.
 */
#include "platform/ui/PreTranslate.h"

#include "platform/ui/InputState.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace
{
// The window of the layer that holds pWidget, when pWidget is a foreign
// widget inside one; null otherwise.
CWnd* NearestWnd(QWidget* pWidget)
{
    for (QWidget* pAt = pWidget; pAt != nullptr; pAt = pAt->parentWidget())
    {
        if (auto* pClient = dynamic_cast<CWndClient*>(pAt))
            return pClient->m_pOwner;
        if (auto* pOuter = dynamic_cast<CWndWidget*>(pAt))
            return pOuter->m_pOwner;
        // Tested after the layer's own types, since one of those may itself be a top-level window.
        // Stopping here keeps a dialog parented to a layer window from being taken as part of it.
        if (pAt->isWindow() || qobject_cast<QMenuBar*>(pAt) != nullptr)
            return nullptr;
    }
    return nullptr;
}

class CForeignInputFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        const QEvent::Type eType = pEvent->type();
        if (eType != QEvent::KeyPress && eType != QEvent::KeyRelease && eType != QEvent::Wheel)
            return false;
        auto* pWidget = qobject_cast<QWidget*>(pObject);
        // The layer's own widgets pre-translate what they deliver.
        if (pWidget == nullptr || dynamic_cast<CWndClient*>(pWidget) != nullptr ||
            dynamic_cast<CWndWidget*>(pWidget) != nullptr)
            return false;
        if (NearestWnd(pWidget) == nullptr)
            return false;
        if (eType == QEvent::Wheel)
            return OfferWheel(pWidget, static_cast<QWheelEvent*>(pEvent));
        return OfferKey(pWidget, static_cast<QKeyEvent*>(pEvent));
    }

private:
    // Offers one message from the window that now holds pWidget.
    static bool Offer(const QPointer<QWidget>& pWidget, UINT message, WPARAM wParam, LPARAM lParam)
    {
        CWnd* pTarget = pWidget.isNull() ? nullptr : NearestWnd(pWidget);
        if (pTarget == nullptr)
            return false;
        MSG msg{pTarget, message, wParam, lParam};
        return CWnd::WalkPreTranslateTree(pTarget, &msg) != FALSE;
    }

    static bool OfferKey(QWidget* pWidget, QKeyEvent* pKey)
    {
        const Qt::KeyboardModifiers kModifiers = pKey->modifiers();
        CInputState::SetModifiers((kModifiers & Qt::ShiftModifier) != 0,
                                  (kModifiers & Qt::ControlModifier) != 0,
                                  (kModifiers & Qt::AltModifier) != 0);
        const int nVirtKey = ToVirtualKey(pKey->key(), kModifiers);
        QPointer<QWidget> pGuard(pWidget);
        if (pKey->type() == QEvent::KeyRelease)
        {
            // Qt also sends releases while a key is held down; dropping them leaves one WM_KEYUP
            // for the real release.
            if (nVirtKey == 0 || pKey->isAutoRepeat())
                return false;
            // Repeat count 1, with bit 30 (key was down) and bit 31 (key is going up) set, as in
            // Win32.
            return Offer(pGuard, WM_KEYUP, (WPARAM)nVirtKey,
                         (LPARAM)(1u | (1u << 30) | (1u << 31)));
        }
        if (nVirtKey != 0 &&
            Offer(pGuard, WM_KEYDOWN, (WPARAM)nVirtKey, 1 | (pKey->isAutoRepeat() ? (1 << 30) : 0)))
            return true;
        // The widget died in a handler, so the event counts as taken and goes no further.
        if (pGuard.isNull())
            return true;
        for (char32_t nChar : pKey->text().toUcs4())
        {
            if (Offer(pGuard, WM_CHAR, (WPARAM)nChar, 1))
                return true;
            if (pGuard.isNull())
                return true;
        }
        return false;
    }

    static bool OfferWheel(QWidget* pWidget, QWheelEvent* pWheel)
    {
        // The delta must fit a signed 16-bit half: 40000 becomes 32767, where a bare cast would
        // wrap to -25536 and reverse the turn.
        const int nDelta = std::clamp(pWheel->angleDelta().y(), -32768, 32767);
        if (nDelta == 0)
            return false;
        const QPointF ptGlobal = pWheel->globalPosition();
        const UINT uFlags = ToMouseKeyFlags(pWheel->buttons(), pWheel->modifiers());
        return Offer(QPointer<QWidget>(pWidget), WM_MOUSEWHEEL,
                     MAKEWPARAM((WORD)uFlags, (WORD)(SHORT)nDelta),
                     MakePointLParam((int)std::floor(ptGlobal.x()), (int)std::floor(ptGlobal.y())));
    }
};

// Becomes null when the filter is destroyed, so a later application can install a new one.
QPointer<QObject> s_pFilter;
} // namespace

void InstallForeignInputRouting()
{
    QCoreApplication* pApp = QCoreApplication::instance();
    if (pApp == nullptr || !s_pFilter.isNull())
        return;
    // Parented to the application: it goes when the application goes.
    s_pFilter = new CForeignInputFilter(pApp);
    pApp->installEventFilter(s_pFilter);
}
