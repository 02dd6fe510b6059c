#pragma once
// The main frame as the scanner acquisition sees it. The acquisition's two
// messages to the frame become typed calls; the frame implements them with
// its handlers of WM_TWAIN_ENABLEUI and WM_TWAIN_IMAGEREADY. Over the
// manager's own needs (ITwainWindow: wake-ups, our scan and selection
// dialogs, the stored choice) it adds the frame's own window and messages.

#include "platform/twain/TwainWindow.h"
#include "platform/win/WinTypes.h"

#include <string>
#include <vector>

constexpr UINT WM_TWAIN_IMAGEREADY = WM_USER + 12;
constexpr UINT WM_TWAIN_ENABLEUI = WM_USER + 13;

class ITwainFrame : public ITwainWindow
{
public:
    // The frame window itself enabled or disabled (EnableWindow).
    virtual void EnableFrameWindow(bool enable) = 0;
    // WM_TWAIN_ENABLEUI: true gives the four menu popups, the toolbar and
    // the view back; false greys and disables them while a scan dialog runs.
    virtual void OnTwainEnableUI(bool enable) = 0;
    // WM_TWAIN_IMAGEREADY: the scanned picture is in the file the scanner
    // names (CTwainSource::GetScanPath); the frame opens it as a scan.
    virtual void OnTwainImageReady() = 0;
    // A message box with this text key, its "%s" filled by args in order,
    // the caption of "ID_TITTLE_NAME" and the information icon.
    virtual void ShowTwainMessage(const std::string& textKey,
                                  const std::vector<std::string>& args) = 0;
    // Whether a scanner is there may have changed (the device list came
    // in): the frame repaints its toolbar.
    virtual void OnTwainSourcesChanged() = 0;
};

// The owner window as the frame's logic hands it to the acquisition: the
// manager's needs and the frame window itself enabled or disabled, which
// only the window can do. The window layer's CTwainWindow is one.
class ITwainFrameWindow : public ITwainWindow
{
public:
    virtual void EnableOwnerWindow(bool enable) = 0;
};
