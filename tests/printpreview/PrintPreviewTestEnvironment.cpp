// One Qt application for the print-preview library's tests: its dialogs are
// real windows of the library's window layer.
#include "support/UiTestEnvironment.h"

namespace
{
::testing::Environment* const s_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new CUiTestEnvironment("printpreview_tests"));
} // namespace
