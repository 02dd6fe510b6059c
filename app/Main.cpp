// The program: the language file first, then the machine's and the engine's
// set-up, the window layer, the program's resources and the resource
// library, and the application object's start-up and message loop.

#include "app/res/FrameResources.h"
#include "app/res/ProgramResources.h"
#include "app/shell/ResourceLibrary.h"
#include "app/shell/ui/QRZVAppApp.h"
#include "engine/core/ClassFactory.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceScript.h"
#include "platform/ui/UiApplication.h"
#include "platform/win/ModuleFolderPath.h"
#include "platform/win/PictureHeap.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
bool IsSet(const char* name)
{
    const char* value = getenv(name);
    return value && *value;
}

// Without any of these Qt has no screen to open and would end the process
// with an abort.
bool HasDisplay()
{
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

void ShowResourceNotice(const std::string& text, const std::string& caption)
{
    MessageBox(nullptr, text, caption, MB_OK | MB_ICONINFORMATION);
}
} // namespace

int main(int argc, char** argv)
{
    CQRZVAppApp::SOptions options;
    options.m_bCloseOnSignals = true;
    CQRZVAppApp app(options);
    app.LoadLanguageFile(GetModuleFolderPath(CQRZVAppApp::LANGUAGE_FILE_NAME));

    if (!HasDisplay())
    {
        fprintf(stderr, "plennix: there is no display to show the window on: neither DISPLAY "
                        "nor WAYLAND_DISPLAY is set.\n"
                        "Start it from a desktop session, or under a virtual X server "
                        "(xvfb-run -a plennix).\n");
        return 2;
    }

    Platform::KeepPictureMemory();
    RegisterEngineClasses();

    CUiApplication ui(argc, argv);
    InstallProgramResources();
    std::string scriptError;
    if (!LoadResourceScript(GetFrameResourceScript(), &scriptError))
        fprintf(stderr, "plennix: the menus cannot be read: %s\n", scriptError.c_str());
    SetResourceNotice(ShowResourceNotice);
    LoadResourceLibrary();

    const std::vector<std::string> args(argv + 1, argv + argc);
    const BOOL started = app.InitInstance(args);
    const int loopResult = started ? ui.Run() : 0;
    const int exitCode = app.ExitInstance(loopResult);
    SetResourceNotice(nullptr);
    FreeResourceLibrary();
    return exitCode;
}
