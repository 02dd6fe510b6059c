// One Qt application for the whole test program on the offscreen platform,
// the resource library loaded from the build's program folder, and message
// boxes answered without showing them.
#include "app/shell/ResourceLibrary.h"
#include "platform/ui/MessageBox.h"
#include "support/UiTestEnvironment.h"

namespace
{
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
        CUiTestEnvironment::SetUp();
        ASSERT_TRUE(LoadResourceLibrary(PLENNIX_BIN_DIR));
    }
    void TearDown() override
    {
        FreeResourceLibrary();
        CUiTestEnvironment::TearDown();
    }
};

::testing::Environment* const s_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new CAppUiTestEnvironment);
} // namespace
