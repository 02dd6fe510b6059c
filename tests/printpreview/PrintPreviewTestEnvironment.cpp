// One Qt application for the print-preview library's tests, on the
// offscreen platform unless the caller chose another: its dialogs are real
// windows of the library's window layer.
#include "platform/ui/UiApplication.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace
{
int s_argc = 1;
char s_szName[] = "printpreview_tests";
char* s_argv[] = {s_szName, nullptr};

class CPrintPreviewTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
        m_pApp = new CUiApplication(s_argc, s_argv);
    }
    void TearDown() override
    {
        delete m_pApp;
        m_pApp = nullptr;
    }

private:
    CUiApplication* m_pApp = nullptr;
};

::testing::Environment* const s_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new CPrintPreviewTestEnvironment);
} // namespace
