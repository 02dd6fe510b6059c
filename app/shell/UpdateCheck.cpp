/*
 * Checks for a newer version in stages that can be used apart: settings and a library call become
 * a result, the result becomes a text key with its arguments, and CUpdateCheck moves the first
 * stage to a worker thread. The owner calls Start, hears of the end through onDone and collects
 * the outcome with TakeResult. The mutex guards the stored result and the two plain flags; the
 * abort flag is atomic because the library is handed its address and may read it without the lock.
 */
#include "app/shell/UpdateCheck.h"

#include "platform/win/MessageBoxCodes.h"
#include "platform/win/SettingsStore.h"

KDSettingReader MachineSettingReader(const std::string& machinePath)
{
    // The path is captured by value, since the reader outlives this call and may run on the
    // worker.
    return [machinePath](const std::string& key, const std::string& name, std::string& value)
    {
        CSettingsStore machine(machinePath, true);
        return machine.GetString(key, name, value);
    };
}

KDSettingReader MachineSettingReader()
{
    return MachineSettingReader(CSettingsStore::GetMachinePath());
}

SKDResult CheckForUpdate(const std::string& productKey, const KDSettingReader& readSetting,
                         const SKDOptions& options)
{
    SKDResult result;
    std::string address;
    // An empty std::function throws when called, so the reader itself is tested first. The detail
    // stays unset here, and GetUpdateMessage takes that to mean that no address was configured.
    if (!readSetting || !readSetting(productKey, UPDATE_ADDRESS_VALUE, address) || address.empty())
    {
        result.m_iResult = KD_ERR_ADDRESS;
        return result;
    }
    // size() leaves out the terminator, so 259 characters still pass and 260 are refused.
    if (address.size() >= UPDATE_BUFFER_BYTES)
    {
        result.m_iResult = KD_ERR_ADDRESS;
        result.m_kDetail = address;
        return result;
    }
    if (productKey.size() >= UPDATE_BUFFER_BYTES)
    {
        result.m_iResult = KD_ERR_ARGUMENT;
        return result;
    }
    // The record only borrows the key's characters; productKey must live until KDCheckUpdate
    // returns.
    UPDATE_RECORD record = {UPDATE_PRODUCT_CODE, "", productKey.c_str(), ""};
    // A reader already present in the options wins for the library's own reads, though the address
    // above came through readSetting.
    SKDOptions withReader = options;
    if (!withReader.m_kReadSetting)
        withReader.m_kReadSetting = readSetting;
    int code = KDCheckUpdate(address.c_str(), KD_MODE_CHECK, &record, withReader, &result);
    KDSUCCEED(code);
    // The library may refuse the address too. Without the detail the user would be told that none
    // is set.
    if (code == KD_ERR_ADDRESS)
        result.m_kDetail = address;
    return result;
}

// Starts from the warning icon, which only the two successful outcomes replace. The order of args
// must follow the "%s" marks of the text named by the key.
SUpdateMessage GetUpdateMessage(const SKDResult& result)
{
    SUpdateMessage message;
    message.icon = MB_ICONEXCLAMATION;
    switch (result.m_iResult)
    {
    case KD_UPDATE_AVAILABLE:
        message.icon = MB_ICONINFORMATION;
        if (result.m_kPage.empty())
        {
            message.textKey = "ID_MESSAGE_UPDATE_NEWER";
            message.args = {result.m_kLatest, result.m_kInstalled};
        }
        else
        {
            message.textKey = "ID_MESSAGE_UPDATE_NEWER_PAGE";
            message.args = {result.m_kLatest, result.m_kInstalled, result.m_kPage};
        }
        break;
    case KD_UP_TO_DATE:
        message.icon = MB_ICONINFORMATION;
        message.textKey = "ID_MESSAGE_UPDATE_CURRENT";
        message.args = {result.m_kInstalled};
        break;
    case KD_ERR_ADDRESS:
        if (result.m_kDetail.empty())
            message.textKey = "ID_MESSAGE_UPDATE_NOADDRESS";
        else
        {
            message.textKey = "ID_MESSAGE_UPDATE_ADDRESS";
            message.args = {result.m_kDetail};
        }
        break;
    case KD_ERR_BUILD:
        message.textKey = "ID_MESSAGE_UPDATE_NOBUILD";
        break;
    case KD_ERR_NETWORK:
        message.textKey = "ID_MESSAGE_UPDATE_NETWORK";
        message.args = {result.m_kDetail};
        break;
    case KD_ERR_TIMEOUT:
        message.textKey = "ID_MESSAGE_UPDATE_TIMEOUT";
        break;
    case KD_ERR_CERTIFICATE:
        message.textKey = "ID_MESSAGE_UPDATE_CERT";
        break;
    case KD_ERR_HTTP:
        message.textKey = "ID_MESSAGE_UPDATE_HTTP";
        message.args = {result.m_kDetail};
        break;
    case KD_ERR_TOO_LARGE:
        message.textKey = "ID_MESSAGE_UPDATE_TOOLARGE";
        break;
    case KD_ERR_REDIRECT:
        message.textKey = "ID_MESSAGE_UPDATE_REDIRECT";
        break;
    case KD_ERR_REPLY:
        message.textKey = "ID_MESSAGE_UPDATE_REPLY";
        break;
    default:
        message.textKey = "ID_MESSAGE_UPDATE_FAILED";
        break;
    }
    return message;
}

CUpdateCheck::~CUpdateCheck()
{
    // The abort flag goes up before the join, which would otherwise last as long as the whole
    // check. A thread still joinable at its destruction would end the program. onDone can still
    // run during this wait, so whatever it uses must outlive this object.
    m_abort = true;
    if (m_worker.joinable())
        m_worker.join();
}

// Joins the previous worker outside the lock, because its onDone may be calling TakeResult or
// IsRunning, which need the same lock. Call it from one thread, as the running flag is tested in
// one locked scope and set in another, and not from onDone, which runs on the very thread being
// joined.
bool CUpdateCheck::Start(const std::string& productKey, KDSettingReader readSetting,
                         std::function<void()> onDone, SKDOptions options)
{
    std::thread finished;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_running)
            return false;
        finished.swap(m_worker);
    }
    // The last worker has its result in; it may still be telling of it.
    if (finished.joinable())
        finished.join();
    std::lock_guard<std::mutex> guard(m_lock);
    m_running = true;
    // A result that nobody took from the last check is dropped here.
    m_hasResult = false;
    m_abort = false;
    options.m_pbAbort = &m_abort;
    // The arguments are copied into the thread, while "this" stays valid because the destructor
    // joins. The lock is still held, so even a very quick worker cannot publish its result before
    // m_worker is assigned.
    m_worker = std::thread(
        [this, productKey, readSetting, onDone, options]
        {
            // The check runs without the lock, so IsRunning answers at once in the meantime.
            SKDResult result = CheckForUpdate(productKey, readSetting, options);
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_result = result;
                m_hasResult = true;
                m_running = false;
            }
            if (onDone)
                onDone();
        });
    return true;
}

bool CUpdateCheck::IsRunning() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_running;
}

bool CUpdateCheck::TakeResult(SKDResult& result)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_hasResult)
        return false;
    result = m_result;
    m_hasResult = false;
    return true;
}
