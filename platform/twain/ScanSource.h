#pragma once
// An open scanner as our own scan dialog drives it, in place of a source's
// own user interface: the scan mode and resolution to choose from, Scan and
// Cancel. Every call is made on the window's thread and none waits for the
// scanner: the device may still be opening, a setting is answered later,
// and the picture is read on a worker. When an answer comes the owner
// window is told (ITwainWindow::UpdateSourceDialog).

#include <string>
#include <vector>

class IScanSource
{
public:
    virtual ~IScanSource() = default;

    // "Vendor Model" as the dialog shows it in its title.
    virtual std::string GetDeviceLabel() const = 0;

    // The device is still being looked up or opened: it offers nothing yet.
    virtual bool IsOpening() const = 0;
    // The scanner has not yet answered the opening or a setting: what it
    // offers may change with the answer.
    virtual bool IsWaiting() const = 0;
    // True once after the scanner refused a setting.
    virtual bool TakeRefused() = 0;

    // The scanner's own mode names ("Color", "Gray", "Lineart" ...); the
    // dialog may show its own texts for the usual ones. Empty when the
    // scanner has no choice of mode.
    virtual std::vector<std::string> GetModes() const = 0;
    virtual std::string GetMode() const = 0;
    // Asks for a mode the scanner offers; false when it is not offered. A
    // new mode may change the resolutions offered: read them again once it
    // is answered.
    virtual bool SetMode(const std::string& kMode) = 0;

    // Resolutions in dots per inch, ascending; empty when fixed.
    virtual std::vector<int> GetResolutions() const = 0;
    virtual int GetResolution() const = 0;
    virtual bool SetResolution(int iDpi) = 0;

    // Starts reading a page; false when a scan already runs or the source
    // is not open. The outcome reaches the window through the manager.
    virtual bool Scan() = 0;
    // While a scan runs: stops it (the scan ends as cancelled). Otherwise:
    // asks for the source to be closed, as the dialog's Cancel does.
    virtual void Cancel() = 0;
    virtual bool IsScanning() const = 0;
    // Per cent of the picture read, -1 while its size is not known.
    virtual int GetProgress() const = 0;
};
