#pragma once
// The press-and-hold Compare button of both operation panels: it only
// reports the press and the release to the application's main window, which
// switches between the working picture and the result. The widget layer
// forwards the button's mouse messages here and performs the default
// handling (look, capture, click notice) that each handler asks for.

#include "app/enhance/PanelMessages.h"

#include <functional>

// A window that messages are sent to, synchronously.
class IMessageTarget
{
public:
    virtual ~IMessageTarget() = default;
    virtual LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

class CCompareButton
{
public:
    // The main window of the current thread, or none.
    using MainWindowQuery = std::function<IMessageTarget*()>;

    explicit CCompareButton(MainWindowQuery mainWindow);

    // Each sends its message first, so that the picture switches before the
    // button is drawn pressed or released; the default handling follows.
    void OnLButtonDown();
    void OnLButtonUp();
    // A double click is the button's own: it presses the button (default
    // handling) but sends nothing; the release that follows sends the up.
    void OnLButtonDblClk();
    // The capture went elsewhere while the button was held: the release will
    // never come, so the result picture is restored now.
    void OnCaptureChanged();

    bool IsPressed() const { return m_bPressed; }

private:
    void Send(UINT message);

    MainWindowQuery m_kMainWindow;
    bool m_bPressed = false;
};
