// One Qt application for the whole test program on the offscreen platform,
// with a screen of the size the program's window is made for, the resource
// library loaded from the build's program folder, and message boxes
// answered without showing them.
#include "app/shell/ResourceLibrary.h"
#include "platform/ui/MessageBox.h"
#include "support/TempFolder.h"
#include "support/UiTestEnvironment.h"

#include <QByteArray>
#include <QtGlobal>

#include <string>

namespace
{
// A common desktop screen, as the program's own tests give its X server
// (the offscreen platform's own 800 x 600 cannot hold the main window's
// minimum size).
constexpr int SCREEN_WIDTH = 1280;
constexpr int SCREEN_HEIGHT = 1024;

int AnswerOk(const std::string&, const std::string&, UINT)
{
    return IDOK;
}

class CAppUiTestEnvironment : public CUiTestEnvironment
{
public:
    CAppUiTestEnvironment() : CUiTestEnvironment("app_ui_tests", AnswerOk) {}

    void SetUp() override
    {
        m_hadPlatform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
        m_platform = qgetenv("QT_QPA_PLATFORM");
        if (m_platform.isEmpty() || m_platform == "offscreen")
        {
            const std::string config = m_folder.Write(
                "screen.json", "{\"screens\": [{\"name\": \"\", \"x\": 0, \"y\": 0, \"width\": " +
                                   std::to_string(SCREEN_WIDTH) +
                                   ", \"height\": " + std::to_string(SCREEN_HEIGHT) +
                                   ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
            qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString("offscreen:configfile=" + config));
        }
        CUiTestEnvironment::SetUp();
        ASSERT_TRUE(LoadResourceLibrary(PLENNIX_BIN_DIR));
    }
    void TearDown() override
    {
        FreeResourceLibrary();
        CUiTestEnvironment::TearDown();
        if (m_hadPlatform)
            qputenv("QT_QPA_PLATFORM", m_platform);
        else
            qunsetenv("QT_QPA_PLATFORM");
    }

private:
    CTempFolder m_folder;
    bool m_hadPlatform = false;
    QByteArray m_platform;
};

::testing::Environment* const s_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new CAppUiTestEnvironment);
} // namespace
