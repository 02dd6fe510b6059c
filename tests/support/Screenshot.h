#pragma once
// Screenshots of windows for looking at: the widget grabbed offscreen (or a
// window with another over it) and written as <name>.png into the folder
// PLENNIX_SHOTS_DIR names (nothing is written when it is not set). The
// grabbed picture is answered either way, so that a test can check it.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <algorithm>
#include <initializer_list>
#include <string>

inline void SaveScreenshot(const QImage& image, const std::string& strName)
{
    const QString folder = qEnvironmentVariable("PLENNIX_SHOTS_DIR");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        image.save(QDir(folder).filePath(QString::fromStdString(strName) + ".png"), "PNG");
}

inline QImage GrabScreenshot(QWidget* pWidget, const std::string& strName)
{
    if (pWidget == nullptr)
        return QImage();
    const QImage image = pWidget->grab().toImage();
    SaveScreenshot(image, strName);
    return image;
}

// A window with other windows (a dialog, a message box over it) drawn where
// they sit on the screen, the last on top: what the user sees of them, cut to
// the lowest one's area.
inline QImage GrabScreenshotOver(QWidget* pBelow, std::initializer_list<QWidget*> kAbove,
                                 const std::string& strName)
{
    if (pBelow == nullptr || std::find(kAbove.begin(), kAbove.end(), nullptr) != kAbove.end())
        return QImage();
    QImage image = pBelow->grab().toImage();
    {
        QPainter painter(&image);
        for (QWidget* pAbove : kAbove)
            painter.drawImage(pAbove->mapToGlobal(QPoint(0, 0)) - pBelow->mapToGlobal(QPoint(0, 0)),
                              pAbove->grab().toImage());
    }
    SaveScreenshot(image, strName);
    return image;
}

inline QImage GrabScreenshotOver(QWidget* pBelow, QWidget* pAbove, const std::string& strName)
{
    return GrabScreenshotOver(pBelow, {pAbove}, strName);
}
