/*
 * Keeps the process's list of scanners and runs the look-ups that fill it, one at a time, each in
 * a helper of its own. Refresh marks a look-up as running and sends it; TakeAnswer stores the
 * outcome, raises the generation, and wakes WaitForLookup and the listeners. The list and its
 * state are guarded by m_kStateLock, and the getters return copies. Requests to the client are
 * made with the lock released, because answers come back through TakeAnswer, which takes it.
 */
#include "platform/twain/SaneSession.h"

#include "platform/twain/ScanReplies.h"

CSaneSession* CSaneSession::Get()
{
    // Never destroyed: an answer may come in while the process ends.
    static CSaneSession* s_pkSession = new CSaneSession(CScannerClient::Get());
    return s_pkSession;
}

CSaneSession::CSaneSession(CScannerClient& rkClient) : m_rkClient(rkClient) {}

bool CSaneSession::IsKnown() const
{
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    // True from the first answer on, even a failed one, and still true while a later look-up runs.
    return m_bKnown;
}

bool CSaneSession::IsLookingUp() const
{
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    return m_bLookingUp;
}

bool CSaneSession::HasStartFailed() const
{
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    // Set when the helper did not start at all; a search that started and went wrong sets the
    // search failure instead. One answer never sets both.
    return !m_kStartFailure.empty();
}

std::string CSaneSession::GetStartFailure() const
{
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    return m_kStartFailure;
}

bool CSaneSession::HasSearchFailed() const
{
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    return !m_kSearchFailure.empty();
}

std::string CSaneSession::GetSearchFailure() const
{
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    return m_kSearchFailure;
}

std::vector<SScanDevice> CSaneSession::GetDevices() const
{
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    return m_kDevices;
}

uint64_t CSaneSession::GetGeneration() const
{
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    return m_uiGeneration;
}

void CSaneSession::Refresh()
{
    std::chrono::milliseconds kLimit;
    {
        std::lock_guard<std::mutex> kGuard(m_kStateLock);
        // A call during a look-up joins the one under way. Test and set share one lock, so two
        // threads cannot both start one.
        if (m_bLookingUp)
            return;
        m_bLookingUp = true;
        kLimit = m_kLookupLimit;
        // Kept apart from m_kLookupLimit, which may change meanwhile, so that a timeout names the
        // limit this look-up really had.
        m_kRunningLimit = kLimit;
    }
    const uint64_t uiHelper = m_rkClient.NewHelper();
    {
        std::lock_guard<std::mutex> kGuard(m_kStateLock);
        m_uiLookupHelper = uiHelper;
    }
    m_rkClient.Send(SCAN_LOOKUP, {}, uiHelper, kLimit,
                    [this](const SScanAnswer& kAnswer) { TakeAnswer(kAnswer); });
    // It answers the look-up, then ends.
    m_rkClient.Retire(uiHelper);
}

void CSaneSession::EnsureLookup()
{
    {
        std::lock_guard<std::mutex> kGuard(m_kStateLock);
        // The lock is dropped before Refresh, which takes it again. If another thread starts a
        // look-up in between, Refresh sees it and returns. A failed look-up counts as known, so
        // only Refresh itself tries again.
        if (m_bKnown || m_bLookingUp)
            return;
    }
    Refresh();
}

void CSaneSession::WaitForLookup()
{
    std::unique_lock<std::mutex> kGuard(m_kStateLock);
    // Returns at once when nothing is running. Must not be called on the thread that delivers the
    // answer, which would then wait for itself.
    m_kLookupDone.wait(kGuard, [this] { return !m_bLookingUp; });
}

void CSaneSession::SetLookupLimit(std::chrono::milliseconds kLimit)
{
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    // Applies from the next look-up; LimitRunningLookup changes the one under way.
    m_kLookupLimit = kLimit;
}

std::chrono::milliseconds CSaneSession::GetLookupLimit() const
{
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    return m_kLookupLimit;
}

void CSaneSession::LimitRunningLookup(std::chrono::milliseconds kLimit)
{
    uint64_t uiHelper = 0;
    {
        std::lock_guard<std::mutex> kGuard(m_kStateLock);
        if (!m_bLookingUp)
            return;
        uiHelper = m_uiLookupHelper;
        // Recorded for the failure text, which would otherwise name the old limit.
        m_kRunningLimit = kLimit;
    }
    if (uiHelper)
        m_rkClient.SetRunLimit(uiHelper, kLimit);
}

int CSaneSession::AddListener(std::function<void()> kListener)
{
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    m_kListeners.emplace_back(m_iNextListener, std::move(kListener));
    // Gives back the number just stored and moves on: with the counter at 4 the listener gets 4
    // and the next one 5.
    return m_iNextListener++;
}

void CSaneSession::RemoveListener(int iId)
{
    // TakeAnswer calls listeners under this same lock, so after the return the removed one is not
    // called again. A listener must not call back into the session, as it would block on the lock.
    // An unknown number is ignored.
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    for (auto it = m_kListeners.begin(); it != m_kListeners.end(); ++it)
        if (it->first == iId)
        {
            m_kListeners.erase(it);
            return;
        }
}

void CSaneSession::TakeAnswer(const SScanAnswer& kAnswer)
{
    std::vector<SScanDevice> kFound;
    std::string kStartFailure;
    std::string kSearchFailure;
    TW_UINT16 usCondition = TWCC_BUMMER;
    switch (kAnswer.m_eEnd)
    {
    case SScanAnswer::ANSWERED:
        if (!DecodeScanDevices(kAnswer.m_kMessage.m_kPayload, usCondition, kFound))
            kSearchFailure = "the helper's answer did not read back";
        else if (usCondition != TWCC_SUCCESS)
            kSearchFailure = "SANE refused it (condition " + std::to_string(usCondition) + ")";
        break;
    case SScanAnswer::TIMED_OUT:
    {
        // LimitRunningLookup may change the limit from another thread. The lock ends with this
        // block, since it is taken again below and is not recursive.
        std::lock_guard<std::mutex> kGuard(m_kStateLock);
        kSearchFailure = "it ran out after " + DescribeScanLimit(m_kRunningLimit);
        break;
    }
    case SScanAnswer::GONE:
        kSearchFailure = "the helper " + (kAnswer.m_kWhy.empty() ? "went away" : kAnswer.m_kWhy);
        break;
    case SScanAnswer::NOT_STARTED:
        kStartFailure = kAnswer.m_kWhy;
        break;
    }
    // Said for each search that failed: each is the user's, or the program's
    // first. Not when the client itself ended the helper, as the program
    // does at its end.
    if (!kSearchFailure.empty() && !(kAnswer.m_eEnd == SScanAnswer::GONE && kAnswer.m_kWhy.empty()))
        CScannerClient::Report("the search for scanners failed: " + kSearchFailure);
    // A failure empties the list instead of keeping the last one. CSaneManager::GetDefaultSource
    // then relies on HasSearchFailed to go by the stored choice.
    if (!kStartFailure.empty() || !kSearchFailure.empty())
        kFound.clear();

    // Listeners are called under the state lock so that one removed after
    // this point is never called; they only post a wake-up.
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    m_kDevices = std::move(kFound);
    m_kStartFailure = std::move(kStartFailure);
    m_kSearchFailure = std::move(kSearchFailure);
    m_bKnown = true;
    // Raised for every answer, also when the list is the same or the search failed, so listeners
    // can tell that a look-up has ended.
    m_uiGeneration++;
    // Cleared before the notification, because WaitForLookup tests it on waking.
    m_bLookingUp = false;
    m_kLookupDone.notify_all();
    for (auto& kListener : m_kListeners)
        kListener.second();
}
