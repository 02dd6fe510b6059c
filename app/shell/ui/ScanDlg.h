#pragma once
// Our scan dialog, in place of a scanner's own: the device, its mode and
// resolution, Scan and Cancel, and the progress of the scan. It is modeless
// and never waits: it shows at once, "Looking for scanners..." with nothing
// to choose while the device is looked up and opened; a setting is sent and
// the choices wait for the scanner's answer, which the owner passes on
// (OnSourceChanged); the scan is read on the scanner layer's worker and the
// dialog only looks at its progress on a timer. How the scan ends reaches the
// frame through the manager, which then closes the source and has the owner
// hide this dialog; the dialog never ends itself.

#include "platform/ui/Dialog.h"

#include <string>
#include <vector>

class CKDLocalization;
class IScanSource;

class CScanDlg : public CDialog
{
public:
    // How often the progress is looked at while a scan runs.
    static constexpr UINT POLL_MS = 100;

    // The source must outlive the dialog's window. table: the language table
    // (null: the template's texts).
    CScanDlg(IScanSource& source, const CKDLocalization* table);

    // Makes the window, owned by owner and centred over it, and shows it.
    BOOL Create(CWnd* owner);

    // Scan (the default button and Enter).
    void OnOK() override;
    // Cancel, Escape and closing the window: a running scan is stopped (it
    // ends as cancelled); otherwise the source is asked to close.
    void OnCancel() override;
    // The source answered: its device opened, or a setting was taken or
    // refused. The choices and the status show it.
    void OnSourceChanged();

    IScanSource& GetSource() const { return m_kSource; }
    // Whether Scan started a scan, and whether Cancel was pressed since.
    bool IsScanStarted() const { return m_bScanStarted; }
    bool IsCancelling() const { return m_bCancelling; }
    // The modes and resolutions as the two lists offer them.
    const std::vector<std::string>& GetModes() const { return m_kModes; }
    const std::vector<int>& GetResolutions() const { return m_kResolutions; }

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static constexpr UINT_PTR PROGRESS_TIMER = 1;

    void FillModes();
    void FillResolutions();
    void OnModeChanged();
    void OnResolutionChanged();
    void ShowProgress();
    void EnableSettings(bool enable);
    void ShowRefused();
    std::string LookingText() const;
    std::string ReadyText() const;
    std::string Text(const char* key, const char* fallback) const;

    IScanSource& m_kSource;
    const CKDLocalization* m_pTable;
    std::vector<std::string> m_kModes;
    std::vector<int> m_kResolutions;
    bool m_bScanStarted = false;
    bool m_bCancelling = false;
    // The setting that had the focus before the settings waited for the
    // scanner; 0 when none.
    int m_iFocusKept = 0;
};
