// The program's side of the library's tests: a Qt application made by this
// program's own window layer, as the program makes it. The library's dialogs
// run in it through the library's own build of the layer.
#include "support/UiTestEnvironment.h"

namespace
{
::testing::Environment* const s_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new CUiTestEnvironment("halvesk_library_tests"));
} // namespace
