#pragma once
// The owner window's side of scanning, for a given window (the frame): the
// wake-ups of the scanner layer turned into a call on the window's thread,
// our scan dialog shown modeless over the owner while the owner is disabled,
// our choice of scanner run modally, and the chosen scanner kept in the
// user's profile.
//
// The scanner must be unloaded (its manager closed) before this object goes,
// so that no thread posts to it any more.

#include "app/shell/TwainFrame.h"
#include "app/shell/ui/ThreadWake.h"

#include <functional>
#include <memory>
#include <string>

class CKDLocalization;
class CScanDlg;
class CSettingsStore;
class CWnd;

class CTwainWindow : public ITwainFrameWindow
{
public:
    // Where the chosen scanner is kept in the user's profile.
    static constexpr const char* PROFILE_SECTION = "Scanner";
    static constexpr const char* PROFILE_SOURCE = "Source";

    // owner: the window the dialogs belong to. table: the language table of
    // the dialogs' texts (null: the templates' own). profile: the user's
    // profile (null: the choice lasts for this run only). onSourceEvent runs
    // on the window's thread after PostSourceEvent: the frame hands the
    // scanner a message from it (CScanCommands::ProcessMessage).
    CTwainWindow(CWnd* owner, const CKDLocalization* table, CSettingsStore* profile,
                 std::function<void()> onSourceEvent);
    ~CTwainWindow() override;
    CTwainWindow(const CTwainWindow&) = delete;
    CTwainWindow& operator=(const CTwainWindow&) = delete;

    void PostSourceEvent() override;
    bool ShowSourceDialog(IScanSource& source) override;
    void HideSourceDialog() override;
    void UpdateSourceDialog() override;
    bool RunSelectDialog(IScanDeviceList& devices, const std::string& current,
                         std::string& chosen) override;
    std::string GetStoredSource() override;
    void SetStoredSource(const std::string& name) override;
    void EnableOwnerWindow(bool enable) override;

    // The scan dialog while it shows; null otherwise.
    CScanDlg* GetScanDialog() const;

private:
    CWnd* m_pOwner;
    const CKDLocalization* m_pTable;
    CSettingsStore* m_pProfile;
    // The choice when there is no profile, or it could not be written.
    std::string m_kChosen;
    std::unique_ptr<CScanDlg> m_spScanDlg;
    // A dialog hidden while one of its own handlers may still run; it goes
    // with the next one or with this object.
    std::unique_ptr<CScanDlg> m_spRetired;
    CThreadWake m_kWake;
};
