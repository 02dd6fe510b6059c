#pragma once
// One Qt application for a whole test program that drives real windows, on
// the offscreen platform unless the caller chose another. A program adds one
// (or a derived one that sets up more) as a global test environment. A test
// that leaves a window, a timer or a hook behind fails (UiLeakCheck.h).

#include "platform/ui/UiApplication.h"
#include "support/UiLeakCheck.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <memory>
#include <string>

class CUiTestEnvironment : public ::testing::Environment
{
public:
    // answer answers every message box that no test answers itself; null
    // lets them show.
    explicit CUiTestEnvironment(const char* programName,
                                CUiLeakCheck::MessageBoxAnswer answer = nullptr)
        : m_name(programName), m_answer(answer)
    {
    }

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
        // The application keeps the argument count and vector: they live
        // as long as the environment.
        m_argv[0] = m_name.data();
        m_app = std::make_unique<CUiApplication>(m_argc, m_argv);
        if (m_answer)
            SetMessageBoxResponder(m_answer);
        m_pLeakCheck = new CUiLeakCheck(m_answer);
        ::testing::UnitTest::GetInstance()->listeners().Append(m_pLeakCheck);
    }
    void TearDown() override
    {
        delete ::testing::UnitTest::GetInstance()->listeners().Release(m_pLeakCheck);
        m_pLeakCheck = nullptr;
        SetMessageBoxResponder(nullptr);
        m_app.reset();
    }

private:
    std::string m_name;
    CUiLeakCheck::MessageBoxAnswer m_answer;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
    std::unique_ptr<CUiApplication> m_app;
    CUiLeakCheck* m_pLeakCheck = nullptr;
};
