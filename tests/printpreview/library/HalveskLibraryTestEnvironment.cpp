// The program's side of the library's tests: a Qt application made by this
// program's own window layer, as the program makes it, on the offscreen
// platform unless the caller chose another. The library's dialogs run in it
// through the library's own build of the layer.
#include "platform/ui/UiApplication.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace
{
int s_argc = 1;
char s_szName[] = "halvesk_library_tests";
char* s_argv[] = {s_szName, nullptr};

class CHalveskLibraryTestEnvironment : public ::testing::Environment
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
    ::testing::AddGlobalTestEnvironment(new CHalveskLibraryTestEnvironment);
} // namespace
