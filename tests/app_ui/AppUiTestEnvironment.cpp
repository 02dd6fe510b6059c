// One Qt application for the whole test program on the offscreen platform,
// the resource library loaded from the build's program folder, and message
// boxes answered without showing them.
#include "app/shell/ResourceLibrary.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApplication.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace
{
int s_argc = 1;
char s_szName[] = "app_ui_tests";
char* s_argv[] = {s_szName, nullptr};

class CAppUiTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
        m_pApp = new CUiApplication(s_argc, s_argv);
        SetMessageBoxResponder([](const std::string&, const std::string&, UINT) { return IDOK; });
        ASSERT_TRUE(LoadResourceLibrary(PLENNIX_BIN_DIR));
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        FreeResourceLibrary();
        delete m_pApp;
        m_pApp = nullptr;
    }

private:
    CUiApplication* m_pApp = nullptr;
};

::testing::Environment* const s_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new CAppUiTestEnvironment);
} // namespace
