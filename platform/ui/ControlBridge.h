#pragma once
// Inside the window layer only: what ties a control's Qt widget to its CWnd.
// It watches the window's two widgets (which paint nothing, so the parent
// shows through) and the control widget: it keeps the widget the size of the
// client area, turns mouse buttons into the control's messages (the widget
// sees them only when the control lets them through), routes the dialog keys,
// asks the parent for colours before each paint and reports look changes.
// It forgets the control when either goes first.

#include "platform/ui/ControlWnd.h"

#include <QBrush>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>

class CControlBridge : public QObject
{
public:
    CControlBridge(CControlWnd* pControl, QWidget* pOuter, QWidget* pClient);
    ~CControlBridge() override;

    void SetInner(QWidget* pInner);

    // The control while it and its window live; null after.
    CControlWnd* Owner() const;
    void Forget() { m_pControl = nullptr; }
    QWidget* Inner() const { return qobject_cast<QWidget*>(m_pInner.data()); }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    bool FilterMouse(QEvent* pEvent);
    // A held press that will get no release (the widget was hidden or
    // disabled, or its window lost activation) ends as Win32 ends a press
    // whose capture went elsewhere: WM_CAPTURECHANGED to the control.
    void LosePress();
    bool FilterKey(QEvent* pEvent);
    void ApplyCtlColor();
    QBrush BrushOf(const CBrush* pBrush) const;

    // The control while its object lives (it forgets the bridge when it goes).
    CControlWnd* m_pControl;
    // Held as objects only: while Qt takes a widget apart, the filter may
    // still see it, and it is no longer the widget it was.
    QPointer<QObject> m_pOuter;
    QPointer<QObject> m_pClient;
    QPointer<QObject> m_pInner;

    // A left press reached the control's default handling (which on Win32
    // takes the capture) and its release has not come yet.
    bool m_bPressHeld = false;

    // The look last applied from the parent's answer.
    bool m_bLookApplied = false;
    QColor m_kText;
    bool m_bFilled = false;
    QBrush m_kFill;
};
