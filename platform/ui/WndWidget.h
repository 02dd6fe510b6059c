#pragma once
// Inside the window layer only: the two Qt widgets of a CWnd. The outer one
// is the window rectangle and holds the scroll bars; the client one inside it
// is the client area that takes the input and paints. Both forget their CWnd
// when it lets go of them, so a window destroyed in its own handler leaves no
// dangling pointer behind.

#include "platform/win/WinTypes.h"

#include <QPointer>
#include <QScrollBar>
#include <QWidget>

class CWnd;
class CWndClient;

class CWndWidget : public QWidget
{
public:
    CWndWidget(CWnd* pOwner, QWidget* pParent, Qt::WindowFlags kFlags);
    ~CWndWidget() override;

    CWnd* m_pOwner;
    CWndClient* m_pClient;
    // SB_HORZ, SB_VERT; created on first use.
    QPointer<QScrollBar> m_pBars[2];
    // A frame's menu bar: above the client area, outside it as on Win32.
    QPointer<QWidget> m_pTopBar;

    QScrollBar* Bar(int nBar);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    // Keys that reach a window with no focused child are the window's own.
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
};

class CWndClient : public QWidget
{
    friend class CWndWidget;

public:
    CWndClient(CWnd* pOwner, QWidget* pParent);

    CWnd* m_pOwner;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;
    bool focusNextPrevChild(bool bNext) override;

private:
    void DeliverMouse(QMouseEvent* pEvent, UINT message);
    bool ButtonMessages(Qt::MouseButton eButton, UINT& nDown, UINT& nDblclk, int& nButton) const;

    // A press was delivered and its release has not come yet: Qt may follow
    // the press with a double-click event for the same click.
    bool m_bPressDelivered = false;
};
