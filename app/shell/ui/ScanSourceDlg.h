#pragma once
// Our choice of scanner, in place of a source manager's own: the devices as
// the background look-up gives them, "Looking for scanners..." while it runs
// and "No scanner found" when it found none (or that the scanner support
// could not be started, or that the search did not finish, when that is
// why), the current choice selected when
// it is listed (else the first device), and a button that looks again. The
// list is watched by a timer, so the dialog never waits for the look-up.

#include "platform/twain/ScanDeviceList.h"
#include "platform/ui/Dialog.h"

#include <string>
#include <vector>

class CKDLocalization;

class CScanSourceDlg : public CDialog
{
public:
    // How often the open dialog looks at the device list.
    static constexpr UINT POLL_MS = 200;

    // current: the device to select when it is listed. table: the language
    // table (null: the template's texts).
    CScanSourceDlg(IScanDeviceList& devices, const std::string& current,
                   const CKDLocalization* table, CWnd* parent = nullptr);

    // After OK: the name of the device picked.
    const std::string& GetChosen() const { return m_kChosen; }
    // The devices the list shows, in its order.
    const std::vector<SScanDevice>& GetListed() const { return m_kListed; }
    // A device as a line of the list: vendor, model and the name it is
    // opened by, which tells two of one model apart.
    static std::string DeviceLine(const SScanDevice& device);

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static constexpr UINT_PTR POLL_TIMER = 1;

    // The list, the status line and the buttons as the device list is now.
    void Update();
    void Fill(const std::vector<SScanDevice>& devices);

    IScanDeviceList& m_kDevices;
    const CKDLocalization* m_pTable;
    // The device to keep selected: the current one until the user picks.
    std::string m_kWanted;
    std::string m_kChosen;
    std::vector<SScanDevice> m_kListed;
};
