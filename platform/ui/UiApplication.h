#pragma once
// The one Qt application of the program and its message loop. Built first in
// main (before any window); it also installs what the layer needs process-
// wide: the text service of the device contexts and the tracking of mouse
// buttons and keys (InputState.h) over all of the application's input.

#include <memory>

class QApplication;
class QObject;

class CUiApplication
{
public:
    // argc and argv must outlive the object. When a Qt application exists
    // already (a test's), it is used and left alone.
    CUiApplication(int& argc, char** argv);
    ~CUiApplication();
    CUiApplication(const CUiApplication&) = delete;
    CUiApplication& operator=(const CUiApplication&) = delete;

    // Runs the message loop until Quit; answers the exit code.
    int Run();
    static void Quit(int nExitCode = 0);
    // Delivers what is pending (input, timers, paints) and returns: the pump
    // that long work calls between its steps.
    static void PumpMessages();
    // Whether a modal window (a dialog, a message box, an open menu) has the
    // input now.
    static bool IsModalActive();

private:
    std::unique_ptr<QApplication> m_pApp;
    std::unique_ptr<QObject> m_pInputFilter;
};
