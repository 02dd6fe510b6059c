#pragma once
// Texts cut by their controls, for the layout checks of dialogs in every
// language: a label's longest word (labels wrap between words), a button's
// or a group's whole text, a radio button's or check box's text beside its
// mark. Shown controls only.

#include "platform/ui/ControlWnd.h"
#include "support/Languages.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <string>
#include <vector>

inline std::vector<std::string> CutTexts(CWnd& dialog)
{
    std::vector<std::string> cut;
    for (CWnd* child : dialog.GetChildren())
    {
        auto* control = dynamic_cast<CControlWnd*>(child);
        QWidget* widget = control ? control->GetControlWidget() : nullptr;
        if (!widget || !child->IsWindowVisible())
            continue;
        const QFontMetrics metrics(widget->font());
        // The frame and padding around a button's or a group's title.
        constexpr int PADDING = 8;
        int needed = 0;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
        {
            text = label->text();
            for (const QString& word : text.split(' '))
                needed = std::max(needed, metrics.horizontalAdvance(word));
        }
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
        {
            text = group->title();
            needed = metrics.horizontalAdvance(text) + PADDING;
        }
        else if (auto* push = qobject_cast<QPushButton*>(widget))
        {
            text = push->text();
            needed = metrics.horizontalAdvance(QString(text).remove('&')) + PADDING;
        }
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        {
            text = button->text();
            QStyle* style = widget->style();
            needed = metrics.horizontalAdvance(QString(text).remove('&')) +
                     style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, widget) +
                     style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, widget);
        }
        if (needed > widget->width())
            cut.push_back(text.toStdString());
    }
    return cut;
}
