// One Qt application for the window layer's tests.
#include "support/UiTestEnvironment.h"

namespace
{
::testing::Environment* const s_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new CUiTestEnvironment("ui_tests"));
} // namespace
