#pragma once
// Help > Check for Updates: the service address (a machine setting under
// the product's key, in the form "https://host/chk.asp"), the update record,
// the library's check, and the message box the frame shows for its result:
// a newer version, up to date, or the check failed and why. The check runs
// on a worker so the window never waits for the network.

#include "platform/kestrup/Kestrup.h"
#include "platform/win/WinTypes.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

constexpr const char* UPDATE_PRODUCT_CODE = "KTMQ";
// The machine setting holding the service address, beside "Product Build".
constexpr const char* UPDATE_ADDRESS_VALUE = "Update Address";
// The address and the key each fit a buffer of this size, terminator
// included; a longer one is refused rather than cut.
constexpr size_t UPDATE_BUFFER_BYTES = 260;

// Reads string values of the machine settings file at machinePath (the
// one beside the program by default; the key's letter case does not
// matter). Each read opens the file afresh, so the check's worker shares no
// store with the window's thread.
KDSettingReader MachineSettingReader(const std::string& machinePath);
KDSettingReader MachineSettingReader();

// The whole check, on the calling thread. A missing address answers
// KD_ERR_ADDRESS with an empty detail; a refused one names it in the detail.
SKDResult CheckForUpdate(const std::string& productKey, const KDSettingReader& readSetting,
                         const SKDOptions& options = SKDOptions());

// What the frame shows: the text key, the values for its "%s" in order, and
// the icon; the caption is "ID_TITTLE_NAME".
struct SUpdateMessage
{
    std::string textKey;
    std::vector<std::string> args;
    UINT icon = 0;
};
SUpdateMessage GetUpdateMessage(const SKDResult& result);

// One check at a time on a worker thread. onDone is called on the worker
// when the result is there; the frame posts itself a message from it and
// takes the result on its own thread.
class CUpdateCheck
{
public:
    CUpdateCheck() = default;
    // Stops a running check (it ends within about a second) and waits.
    ~CUpdateCheck();
    CUpdateCheck(const CUpdateCheck&) = delete;
    CUpdateCheck& operator=(const CUpdateCheck&) = delete;

    // False while a check runs.
    bool Start(const std::string& productKey, KDSettingReader readSetting,
               std::function<void()> onDone, SKDOptions options = SKDOptions());
    bool IsRunning() const;
    // True once per finished check, with its result.
    bool TakeResult(SKDResult& result);

private:
    mutable std::mutex m_lock;
    std::thread m_worker;
    std::atomic<bool> m_abort{false};
    bool m_running = false;
    bool m_hasResult = false;
    SKDResult m_result;
};
