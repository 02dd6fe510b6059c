#pragma once
// Help > Check for Updates for the frame: the check runs on its worker
// (CUpdateCheck), the window goes on handling events meanwhile, and the
// result comes back to the window's thread and is shown in a message box: a
// newer version (with the page to get it from), up to date, or why the check
// failed.

#include "app/shell/UpdateCheck.h"
#include "app/shell/ui/ThreadWake.h"

#include <string>

class IMessageService;

class CUpdateCheckUi
{
public:
    // messages: the frame's message boxes (by text key). productKey: the
    // product's key in the machine settings (the application's
    // m_strProductKey); readSetting reads them.
    CUpdateCheckUi(IMessageService* messages, std::string productKey,
                   KDSettingReader readSetting = MachineSettingReader(),
                   SKDOptions options = SKDOptions());
    // A check still running is stopped (within about a second) and its
    // result dropped.
    ~CUpdateCheckUi() = default;
    CUpdateCheckUi(const CUpdateCheckUi&) = delete;
    CUpdateCheckUi& operator=(const CUpdateCheckUi&) = delete;

    // Starts the check and returns at once; false while one runs (the user
    // pressed the command again: that check's answer is still to come).
    bool Run();
    bool IsRunning() const { return m_kCheck.IsRunning(); }
    // How many results were shown.
    int GetShownCount() const { return m_iShown; }

private:
    void ShowResult();

    IMessageService* m_pMessages;
    std::string m_kProductKey;
    KDSettingReader m_kReadSetting;
    SKDOptions m_kOptions;
    int m_iShown = 0;
    CThreadWake m_kWake;
    // Last, so that it goes first: its worker is stopped and joined while
    // the wake it posts to is still there.
    CUpdateCheck m_kCheck;
};
