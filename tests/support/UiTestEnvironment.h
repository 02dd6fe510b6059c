#pragma once
// One Qt application for a whole test program that drives real windows, on
// the offscreen platform unless the caller chose another. A program adds one
// (or a derived one that sets up more) as a global test environment.
//
// The offscreen platform's one screen is 800 x 600 unless a program asks
// for another size (the main window's minimum size does not fit on that).

#include "platform/ui/UiApplication.h"
#include "support/TempFolder.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <memory>
#include <string>

class CUiTestEnvironment : public ::testing::Environment
{
public:
    explicit CUiTestEnvironment(const char* programName, int screenWidth = 0, int screenHeight = 0)
        : m_name(programName), m_screenWidth(screenWidth), m_screenHeight(screenHeight)
    {
    }

    void SetUp() override
    {
        m_hadPlatform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
        m_platform = qgetenv("QT_QPA_PLATFORM");
        if (m_platform.isEmpty())
            qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
        if (m_screenWidth > 0 && (m_platform.isEmpty() || m_platform == "offscreen"))
        {
            const std::string config = m_folder.Write(
                "screen.json", "{\"screens\": [{\"name\": \"\", \"x\": 0, \"y\": 0, \"width\": " +
                                   std::to_string(m_screenWidth) +
                                   ", \"height\": " + std::to_string(m_screenHeight) +
                                   ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
            qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString("offscreen:configfile=" + config));
        }
        // The application keeps the argument count and vector: they live
        // as long as the environment.
        m_argv[0] = m_name.data();
        m_app = std::make_unique<CUiApplication>(m_argc, m_argv);
    }
    void TearDown() override
    {
        m_app.reset();
        if (m_hadPlatform)
            qputenv("QT_QPA_PLATFORM", m_platform);
        else
            qunsetenv("QT_QPA_PLATFORM");
    }

private:
    std::string m_name;
    int m_screenWidth;
    int m_screenHeight;
    CTempFolder m_folder;
    bool m_hadPlatform = false;
    QByteArray m_platform;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
    std::unique_ptr<CUiApplication> m_app;
};
