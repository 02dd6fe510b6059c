#pragma once
// The owner window as the source manager and its sources see it. The
// manager's selection dialog and a source's user interface are ours to
// show, so the window that owns them is asked to show them.

#include <string>

class IScanDeviceList;
class IScanSource;

class ITwainWindow
{
public:
    virtual ~ITwainWindow() = default;

    // Called from any thread: the manager or a source has something for
    // the window's thread (a finished scan, a close request, a new device
    // list). The window answers by handing its next message to the
    // acquisition (CTwainSource::ProcessMessage); posting itself a message
    // is enough. Must not block.
    virtual void PostSourceEvent() = 0;

    // The source's user interface: our scan dialog over the source,
    // modeless (shown while the frame is disabled, until HideSourceDialog).
    // False when it cannot be shown.
    virtual bool ShowSourceDialog(IScanSource& kSource) = 0;
    virtual void HideSourceDialog() = 0;
    // The source shown answered (its device opened, a setting was taken or
    // refused): the dialog shows it anew. On the window's thread.
    virtual void UpdateSourceDialog() = 0;

    // The manager's source-selection dialog, modal. kCurrent is the device
    // to preselect; on OK kChosen names the device picked. False when the
    // user cancelled or there was nothing to pick.
    virtual bool RunSelectDialog(IScanDeviceList& kDevices, const std::string& kCurrent,
                                 std::string& kChosen) = 0;

    // The chosen scanner kept between runs (the user's profile); empty when
    // none was chosen yet.
    virtual std::string GetStoredSource() = 0;
    virtual void SetStoredSource(const std::string& kName) = 0;
};
