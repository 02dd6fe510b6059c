#pragma once
// Driving modal dialogs in offscreen tests: run one with a test that acts
// once it is up, let queued notices arrive, click a control.

#include "platform/ui/ControlWnd.h"
#include "platform/ui/Dialog.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

// Delivers what the event loop holds (the controls' queued notices).
inline void SettleEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Runs the dialog modally; test runs once it is up and settled. A dialog
// that the test leaves open is cancelled.
inline INT_PTR RunModal(CDialog& dialog, const std::function<void(CDialog*)>& test)
{
    CDialog::ModalHook previous = CDialog::SetModalHook(
        [&](CDialog* shown)
        {
            SettleEvents();
            test(shown);
            if (!shown->HasEnded())
                shown->EndDialog(IDCANCEL);
        });
    const INT_PTR result = dialog.DoModal();
    CDialog::SetModalHook(previous);
    return result;
}

inline QWidget* ControlWidget(CWnd* dialog, int id)
{
    auto* control = dynamic_cast<CControlWnd*>(dialog->GetDlgItem(id));
    return control ? control->GetControlWidget() : nullptr;
}

// A left click in the control, as the user makes it.
inline void ClickControl(CWnd* dialog, int id)
{
    QWidget* widget = ControlWidget(dialog, id);
    ASSERT_NE(widget, nullptr) << id;
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(6, widget->height() / 2));
}
