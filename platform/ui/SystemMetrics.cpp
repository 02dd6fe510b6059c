/*
 * Answers Win32's questions about sizes, times and colours from Qt's style, screen, style hints
 * and palette. The answers that depend on Qt fall back to fixed values while there is no
 * application object, so callers may ask early. Nothing is cached, so a changed style or palette
 * shows in the next answer.
 */
#include "platform/ui/SystemMetrics.h"

#include "platform/ui/ClickTracker.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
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
        // Both sizes are 0 without an application and also when Qt has no primary screen, so a
        // caller that divides by them must allow for 0.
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

COLORREF GetSysColor(int nIndex)
{
    struct SColor
    {
        int nIndex;
        QPalette::ColorGroup kGroup;
        QPalette::ColorRole kRole;
        COLORREF kClassic;
    };
    // A row ties an index to a palette group and role, and to the colour used without an
    // application. Grey text is the one row read from the Disabled group.
    static const SColor kColors[] = {
        {COLOR_WINDOW, QPalette::Active, QPalette::Base, RGB(255, 255, 255)},
        {COLOR_WINDOWTEXT, QPalette::Active, QPalette::Text, RGB(0, 0, 0)},
        {COLOR_HIGHLIGHT, QPalette::Active, QPalette::Highlight, RGB(0, 120, 215)},
        {COLOR_HIGHLIGHTTEXT, QPalette::Active, QPalette::HighlightedText, RGB(255, 255, 255)},
        {COLOR_BTNFACE, QPalette::Active, QPalette::Button, RGB(240, 240, 240)},
        {COLOR_BTNSHADOW, QPalette::Active, QPalette::Mid, RGB(160, 160, 160)},
        {COLOR_GRAYTEXT, QPalette::Disabled, QPalette::Text, RGB(109, 109, 109)},
        {COLOR_BTNTEXT, QPalette::Active, QPalette::ButtonText, RGB(0, 0, 0)},
        {COLOR_BTNHIGHLIGHT, QPalette::Active, QPalette::Light, RGB(255, 255, 255)},
        {COLOR_3DDKSHADOW, QPalette::Active, QPalette::Shadow, RGB(105, 105, 105)},
        {COLOR_3DLIGHT, QPalette::Active, QPalette::Midlight, RGB(227, 227, 227)},
    };
    // The cast accepts only a QApplication, since the style's palette belongs to the widget
    // application.
    const bool bApp = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    for (const SColor& rkColor : kColors)
    {
        if (rkColor.nIndex != nIndex)
            continue;
        if (!bApp)
            return rkColor.kClassic;
        const QColor kQt = QApplication::palette().color(rkColor.kGroup, rkColor.kRole);
        // Qt's channels run from 0 to 255, so the casts lose nothing; the alpha is dropped.
        return RGB((BYTE)kQt.red(), (BYTE)kQt.green(), (BYTE)kQt.blue());
    }
    return RGB(0, 0, 0);
}
