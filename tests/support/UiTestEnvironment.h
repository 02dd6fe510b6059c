#pragma once
// One Qt application for a whole test program that drives real windows, on
// the offscreen platform unless the caller chose another. A program adds one
// (or a derived one that sets up more) as a global test environment.

#include "platform/ui/UiApplication.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTimer>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <memory>
#include <string>

class CUiTestEnvironment : public ::testing::Environment
{
public:
    explicit CUiTestEnvironment(const char* programName) : m_name(programName) {}

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
        // The application keeps the argument count and vector: they live
        // as long as the environment.
        m_argv[0] = m_name.data();
        m_app = std::make_unique<CUiApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::string m_name;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
    std::unique_ptr<CUiApplication> m_app;
};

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
