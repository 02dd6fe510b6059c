// One Qt application for the whole test program on the offscreen platform,
// with a screen of the size the program's window is made for, the resource
// library loaded from the build's program folder, and message boxes
// answered without showing them.
#include "app/shell/ResourceLibrary.h"
#include "platform/ui/MessageBox.h"
#include "support/UiTestEnvironment.h"

namespace
{
// A common desktop screen, as the program's own tests give its X server.
constexpr int SCREEN_WIDTH = 1280;
constexpr int SCREEN_HEIGHT = 1024;

class CAppUiTestEnvironment : public CUiTestEnvironment
{
public:
    CAppUiTestEnvironment() : CUiTestEnvironment("app_ui_tests", SCREEN_WIDTH, SCREEN_HEIGHT) {}

    void SetUp() override
    {
        CUiTestEnvironment::SetUp();
        SetMessageBoxResponder([](const std::string&, const std::string&, UINT) { return IDOK; });
        ASSERT_TRUE(LoadResourceLibrary(PLENNIX_BIN_DIR));
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        FreeResourceLibrary();
        CUiTestEnvironment::TearDown();
    }
};

::testing::Environment* const s_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new CAppUiTestEnvironment);
} // namespace
