#pragma once
// Driving modal dialogs from tests.
//
// - In the program's own build of the window layer: a scoped modal hook,
//   and message boxes answered and written down.
// - In a library's build of the layer (libHalvesk.so loaded as the program
//   loads it), whose hooks a test cannot reach: through Qt itself, by the
//   windows' titles and the controls' texts.

#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CScopedModalHook
{
public:
    explicit CScopedModalHook(CDialog::ModalHook hook)
        : m_previous(CDialog::SetModalHook(std::move(hook)))
    {
    }
    ~CScopedModalHook() { CDialog::SetModalHook(std::move(m_previous)); }
    CScopedModalHook(const CScopedModalHook&) = delete;
    CScopedModalHook& operator=(const CScopedModalHook&) = delete;

private:
    CDialog::ModalHook m_previous;
};

// Answers every message box with its first button and keeps what it said.
class CMessageRecorder
{
public:
    struct SMessage
    {
        std::string text;
        std::string caption;
        UINT type = 0;
    };

    CMessageRecorder()
        : m_previous(SetMessageBoxResponder(
              [this](const std::string& text, const std::string& caption, UINT type)
              {
                  m_messages.push_back({text, caption, type});
                  return IDOK;
              }))
    {
    }
    ~CMessageRecorder() { SetMessageBoxResponder(std::move(m_previous)); }
    CMessageRecorder(const CMessageRecorder&) = delete;
    CMessageRecorder& operator=(const CMessageRecorder&) = delete;

    const std::vector<SMessage>& Messages() const { return m_messages; }

private:
    std::vector<SMessage> m_messages;
    MessageBoxResponder m_previous;
};

namespace QtDriving
{
// Delivers events until the condition holds; false after a bound that only
// keeps a missing window from hanging the test (a busy machine may take
// seconds for what takes milliseconds here).
inline bool WaitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition())
    {
        if (timer.elapsed() > 120000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The shown top-level window with the title, or null.
inline QWidget* FindWindow(const QString& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        if (widget->isVisible() && widget->windowTitle() == title)
            return widget;
    }
    return nullptr;
}

inline QWidget* WaitForWindow(const QString& title)
{
    QWidget* found = nullptr;
    WaitFor([&] { return (found = FindWindow(title)) != nullptr; });
    return found;
}

// The shown message box, or null.
inline QMessageBox* FindMessageBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// The button of the window with the text (mnemonic marks ignored).
inline QAbstractButton* Button(QWidget* window, const QString& text)
{
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    {
        if (QString(button->text()).remove('&') == text)
            return button;
    }
    return nullptr;
}

// The first list of the window that offers the item.
inline QComboBox* ComboWithItem(QWidget* window, const QString& item)
{
    for (QComboBox* combo : window->findChildren<QComboBox*>())
    {
        if (combo->findText(item) >= 0)
            return combo;
    }
    return nullptr;
}

// Chooses the item as the user does (the list tells its window).
inline bool Choose(QComboBox* combo, const QString& item)
{
    const int index = combo ? combo->findText(item) : -1;
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
    return true;
}

// Runs fn from the event loop as soon as it is free: inside the next modal
// loop when called just before a modal dialog starts.
inline void Soon(std::function<void()> fn)
{
    QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection);
}
} // namespace QtDriving
