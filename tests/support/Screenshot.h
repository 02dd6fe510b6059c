#pragma once
// Screenshots of windows for looking at: the widget grabbed offscreen and
// written as <name>.png into the folder PLENNIX_SHOTS_DIR names (nothing is
// written when it is not set). The grabbed picture is answered either way,
// so that a test can check it.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <string>

inline QImage GrabScreenshot(QWidget* pWidget, const std::string& strName)
{
    if (pWidget == nullptr)
        return QImage();
    const QImage image = pWidget->grab().toImage();
    const QString folder = qEnvironmentVariable("PLENNIX_SHOTS_DIR");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        image.save(QDir(folder).filePath(QString::fromStdString(strName) + ".png"), "PNG");
    return image;
}

// The widget's window with another top-level window (a box, a dialog) drawn
// over it where it stands, as a screen shows them; written as GrabScreenshot
// writes.
inline QImage GrabScreenshotWith(QWidget* pWidget, QWidget* pOver, const std::string& strName)
{
    if (pWidget == nullptr || pOver == nullptr)
        return QImage();
    QWidget* pWindow = pWidget->window();
    QImage image = pWindow->grab().toImage();
    {
        QPainter painter(&image);
        painter.drawImage(pOver->geometry().topLeft() - pWindow->geometry().topLeft(),
                          pOver->grab().toImage());
    }
    const QString folder = qEnvironmentVariable("PLENNIX_SHOTS_DIR");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        image.save(QDir(folder).filePath(QString::fromStdString(strName) + ".png"), "PNG");
    return image;
}
