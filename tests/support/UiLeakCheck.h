#pragma once
// What a test of windows must not leave behind for the tests after it, in a
// program that runs them all in one process and in any order: a top-level
// window, a one-shot timer still to fire (its function may hold the ended
// test's locals), an override cursor, a mouse or keyboard grab, a modal
// window, an open popup, a mouse button QTest still holds, a hook of the
// window layer, or a quit told to the application outside its loop. The check
// fails the test that left it, where it happened, and clears what it safely
// can so the next test starts clean.
// CUiTestEnvironment installs it for the length of the program.

#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SystemVersion.h"
#include "platform/ui/UiLog.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// A test that asked the application to quit while no application loop ran
// (a window closed as the user closes it, a pump's quit) leaves Qt holding
// that request, and every modal loop of a later test would end at once. An
// application loop run to its end takes the request; a test that may leave
// one calls this at its end.
inline void ClearQuitRequest()
{
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

class CUiLeakCheck : public ::testing::EmptyTestEventListener
{
public:
    // How the program's environment answers message boxes between the
    // tests' own responders; null when it lets them show. It is put back
    // after every test.
    using MessageBoxAnswer = int (*)(const std::string&, const std::string&, UINT);
    explicit CUiLeakCheck(MessageBoxAnswer pfnAnswer) : m_pfnAnswer(pfnAnswer) {}

    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_kWindows.clear();
        for (QWidget* window : QApplication::topLevelWidgets())
            m_kWindows.push_back(window);
        m_kTimers.clear();
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        {
            for (QObject* timer : dispatcher->children())
                m_kTimers.push_back(timer);
        }
    }

    // Runs once the test's fixture is gone, before its result is printed.
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // What the test deleted later is deleted now, in its own time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        std::string left;
        for (QWidget* window : QApplication::topLevelWidgets())
        {
            if (Had(m_kWindows, window))
                continue;
            left += "\n  window " + Describe(window);
            // Out of the way of the next test's input; its owner deletes it.
            window->hide();
        }
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        {
            // Qt parents each pending QTimer::singleShot to the dispatcher.
            for (QObject* timer : dispatcher->children())
            {
                if (Had(m_kTimers, timer) ||
                    qstrcmp(timer->metaObject()->className(), "QSingleShotTimer") != 0)
                    continue;
                left += "\n  a pending QTimer::singleShot (a test's timers are QTimer objects of "
                        "its own)";
                delete timer;
            }
        }
        // A zero-time one without a context is a call queued to the main
        // thread's object: it is dropped here, not run.
        CQueuedCalls queued;
        QThread* thread = QThread::currentThread();
        thread->installEventFilter(&queued);
        QCoreApplication::sendPostedEvents(thread, QEvent::MetaCall);
        thread->removeEventFilter(&queued);
        if (queued.m_iDropped > 0)
            left += "\n  " + std::to_string(queued.m_iDropped) +
                    " queued call(s) without a context, such as QTimer::singleShot(0, ...)";
        if (QGuiApplication::overrideCursor())
        {
            left += "\n  an override cursor";
            while (QGuiApplication::overrideCursor())
                QGuiApplication::restoreOverrideCursor();
        }
        if (QWidget* grabber = QWidget::mouseGrabber())
        {
            left += "\n  the mouse grabbed by " + Describe(grabber);
            grabber->releaseMouse();
        }
        if (QWidget* grabber = QWidget::keyboardGrabber())
        {
            left += "\n  the keyboard grabbed by " + Describe(grabber);
            grabber->releaseKeyboard();
        }
        // QTest's own idea of the buttons held: a press or a widget's double
        // click without its release turns the next test's moves into drags.
        if (QTestPrivate::qtestMouseButtons != Qt::NoButton)
        {
            left +=
                "\n  a mouse button held in QTest (a press or double click without its release)";
            QTestPrivate::qtestMouseButtons = Qt::NoButton;
        }
        if (QWidget* popup = QApplication::activePopupWidget())
            left += "\n  an open popup " + Describe(popup);
        if (QWidget* modal = QApplication::activeModalWidget())
            left += "\n  a modal window " + Describe(modal);
        // The window layer's hooks: each set by a test holds functions of
        // that test, which a later one would call.
        if (CDialog::SetModalHook(nullptr))
            left += "\n  the modal hook of CDialog";
        if (SetFileDialogResponder(nullptr))
            left += "\n  a file dialog responder";
        if (SetFileDialogHook(nullptr))
            left += "\n  a file dialog hook";
        if (SetUiErrorSink(nullptr))
            left += "\n  an error sink of the window layer";
        if (SetSystemVersion50Query(nullptr))
            left += "\n  a system version query";
        // Tests set a responder of their own and put back one that answers
        // OK; the environment's own comes back after each.
        SetMessageBoxResponder(m_pfnAnswer);
        // QCoreApplication::exit outside the application's exec stays told:
        // every later loop, a modal dialog's included, returns at once.
        QEventLoop probe;
        QTimer::singleShot(0, &probe, [&probe]() { probe.exit(1); });
        if (probe.exec() != 1)
        {
            left += "\n  a quit told to the application outside its exec, which ends every "
                    "later loop at once";
            ClearQuitRequest();
        }
        if (!left.empty())
            ADD_FAILURE() << "the test left behind:" << left;
    }

private:
    class CQueuedCalls : public QObject
    {
    public:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != QEvent::MetaCall)
                return false;
            ++m_iDropped;
            return true;
        }
        int m_iDropped = 0;
    };

    template <class T> static bool Had(const std::vector<QPointer<T>>& list, T* object)
    {
        for (const QPointer<T>& had : list)
        {
            if (had == object)
                return true;
        }
        return false;
    }

    static std::string Describe(QWidget* widget)
    {
        return std::string(widget->metaObject()->className()) + " \"" +
               widget->windowTitle().toStdString() + "\"" +
               (widget->isVisible() ? " (shown)" : " (hidden)");
    }

    MessageBoxAnswer m_pfnAnswer;
    std::vector<QPointer<QWidget>> m_kWindows;
    std::vector<QPointer<QObject>> m_kTimers;
};
