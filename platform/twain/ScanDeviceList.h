#pragma once
// The scanners the system knows, as the source-selection dialog lists them.
// Looking them up can take seconds (USB probing, network discovery), so it
// runs in the background and the list is kept once known.

#include <string>
#include <vector>

struct SScanDevice
{
    std::string m_kName; // the name the device is opened by
    std::string m_kVendor;
    std::string m_kModel;
    std::string m_kType; // "flatbed scanner", "virtual device" ...
};

class IScanDeviceList
{
public:
    virtual ~IScanDeviceList() = default;

    // True once a look-up has ended; the list then holds its answer
    // (possibly empty) until the next look-up ends.
    virtual bool IsKnown() const = 0;
    // True while a look-up runs.
    virtual bool IsLookingUp() const = 0;
    // True when the last look-up found that the scanner support itself
    // could not be started (the list is then empty): no scanner can be
    // looked for, connected or not.
    virtual bool HasStartFailed() const = 0;
    // True when the last look-up did not finish (it ran out of time, or the
    // scanner support ended in it; the list is then empty): whether a
    // scanner is there is not known.
    virtual bool HasSearchFailed() const = 0;
    virtual std::vector<SScanDevice> GetDevices() const = 0;
    // Starts a new look-up unless one runs; never waits for it. The dialog
    // polls IsLookingUp (a timer) to show the fresh list.
    virtual void Refresh() = 0;
};
