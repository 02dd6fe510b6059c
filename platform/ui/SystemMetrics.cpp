#include "platform/ui/SystemMetrics.h"

#include "platform/ui/ClickTracker.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleHints>

int GetSystemMetrics(int nIndex)
{
    // Win32's classic values stand in until an application exists.
    const bool bApp = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    switch (nIndex)
    {
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return bApp ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 17;
    case SM_CXDOUBLECLK:
        return CClickTracker::BOX_WIDTH;
    case SM_CYDOUBLECLK:
        return CClickTracker::BOX_HEIGHT;
    case SM_CXSCREEN:
    case SM_CYSCREEN:
    {
        QScreen* pScreen = bApp ? QGuiApplication::primaryScreen() : nullptr;
        if (pScreen == nullptr)
            return 0;
        QRect rect = pScreen->geometry();
        return nIndex == SM_CXSCREEN ? rect.width() : rect.height();
    }
    default:
        return 0;
    }
}

UINT GetDoubleClickTime()
{
    if (QGuiApplication::instance() == nullptr)
        return 500;
    return (UINT)QGuiApplication::styleHints()->mouseDoubleClickInterval();
}
