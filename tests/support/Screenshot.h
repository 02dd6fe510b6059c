#pragma once
// Screenshots of windows for looking at: the widget grabbed offscreen and
// written as <name>.png into the folder PLENNIX_SHOTS_DIR names (nothing is
// written when it is not set). The grabbed picture is answered either way,
// so that a test can check it.

#include <QDir>
#include <QImage>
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
