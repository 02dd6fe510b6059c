/*
 * Runs the scanner helper processes from one background thread and carries requests to them and
 * answers back. The public calls that act on a helper put a command in a queue under m_kLock and
 * wake the thread through an eventfd; Run takes the queue, polls the sockets and process handles,
 * and checks the deadlines. A request goes from Send through Apply into a helper's outgoing bytes
 * and its list of pending requests, and ReadAnswers matches what comes back against the front of
 * that list. m_kHelpers and what hangs on it belong to the thread and are used without the lock.
 * Answer handlers run on that thread with the lock free, so they may call the client again.
 */
#include "platform/twain/ScannerClient.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace
{
// A steady clock, so that setting the system time neither fires nor delays a deadline.
typedef std::chrono::steady_clock Clock;

// How many ended helpers' statuses are kept for the tests to read.
constexpr size_t KEPT_STATUSES = 32;
// How often a helper whose end no pidfd tells is looked at.
constexpr std::chrono::milliseconds REAP_POLL{50};
// Read from a helper at once, at most.
constexpr size_t READ_BLOCK = 64 * 1024;

std::mutex& ReportLock()
{
    static std::mutex s_kLock;
    return s_kLock;
}

// The caller holds ReportLock for as long as it uses the returned reference.
CScannerClient::ReportSink& ReportSinkSet()
{
    static CScannerClient::ReportSink s_kSink;
    return s_kSink;
}

// The helper as a line names it.
std::string HelperName(const SScannerProcess& kProcess)
{
    return kProcess.m_kPath.empty() ? SCAN_HELPER_NAME : kProcess.m_kPath;
}
} // namespace

// Whole seconds are written without a fraction, anything else with one decimal: 3000 ms gives "3
// s", 1500 ms "1.5 s", and 40 ms rounds to "0.0 s".
std::string DescribeScanLimit(std::chrono::milliseconds kLimit)
{
    const int64_t lMs = kLimit.count();
    if (lMs % 1000 == 0)
        return std::to_string(lMs / 1000) + " s";
    char acText[32];
    snprintf(acText, sizeof acText, "%.1f s", (double)lMs / 1000.0);
    return acText;
}

// What a caller's thread hands to the client's thread. The kind decides which fields count: type,
// payload and handler belong to a request, the id to a request or an abandon.
struct CScannerClient::SCommand
{
    enum EKind
    {
        REQUEST,
        CANCEL,
        ABANDON,
        LIMIT,
        RETIRE,
        END
    };
    EKind m_eKind = REQUEST;
    uint64_t m_uiHelper = 0;
    uint32_t m_uiId = 0;
    uint16_t m_usType = 0;
    std::vector<uint8_t> m_kPayload;
    std::chrono::milliseconds m_kLimit{0}; // a request's run limit, an abandon's grace, a new limit
    // Taken when the caller builds the command, so the time it spends in the queue counts towards
    // an abandon's grace and a new run limit.
    Clock::time_point m_tGiven = Clock::now();
    AnswerHandler m_kOnAnswer;
};

// A request accepted for a helper and not yet answered. Limits are measured for the front of the
// list only, as the helper answers in order.
struct CScannerClient::SPending
{
    uint32_t m_uiId = 0;
    uint16_t m_usType = 0;
    std::chrono::milliseconds m_kRunLimit{0};
    Clock::time_point m_tLimitFrom; // the run limit counts from here at the earliest
    bool m_bAbandoned = false;
    // Has a meaning only while m_bAbandoned is set.
    Clock::time_point m_tAbandonedBy;
    std::chrono::milliseconds m_kGrace{0};
    AnswerHandler m_kOnAnswer;
};

// One helper as the client's thread sees it. Its connection and its process end separately, in
// either order; the entry is dropped once it is both disconnected and collected.
struct CScannerClient::SHelper
{
    uint64_t m_uiId = 0;
    SScannerProcess m_kProcess;
    bool m_bConnected = false;
    bool m_bGreeted = false;     // its hello came: it started
    bool m_bAwaitingEnd = false; // what it had not answered is told how it ended, once collected
    std::string m_kWhy;          // why it went, when the client knows better than its end
    std::chrono::milliseconds m_kHelloLimit{0};
    Clock::time_point m_tHelloBy;
    int m_iStatus = -1; // its wait status, once collected
    bool m_bRetiring = false;
    bool m_bShut = false; // told to end: the socket's writing side is shut
    bool m_bReaped = false;
    std::vector<uint8_t> m_kOut;
    // How far m_kOut has been sent. It is reset together with m_kOut, never alone, or Flush would
    // start at the wrong byte.
    size_t m_uiSent = 0;
    CScanMessageReader m_kIn;
    std::deque<SPending> m_kPending;
    // When the front request became the front: set when a request joins an empty list, when the
    // hello comes and after each answer.
    Clock::time_point m_tHeadSince;
    // Empty while no end is due. Kill sets it to the largest time, which CheckTimes never reaches,
    // so a killed helper is not killed again.
    std::optional<Clock::time_point> m_tKillAt;
};

CScannerClient& CScannerClient::Get()
{
    // Never destroyed: a scan's worker may still ask it while the process
    // ends. Its helpers are ended at exit, within a moment.
    static CScannerClient* s_pkClient = []
    {
        auto* pkClient = new CScannerClient(
            [](const std::vector<std::string>& kOverrides, SScannerProcess& rkProcess)
            { return StartScannerHelper(GetScannerHelperPath(), kOverrides, rkProcess); });
        // Ends the thread and its helpers but leaves the object in place, so a later request still
        // gets an answer, directly from Post.
        atexit([] { s_pkClient->Shutdown(); });
        return pkClient;
    }();
    return *s_pkClient;
}

CScannerClient::CScannerClient(Starter kStart) : m_kStart(std::move(kStart)), m_iOwner(getpid())
{
    // Must exist before the thread starts, because Run polls it. Close-on-exec keeps it out of
    // started programs, and non-blocking keeps a wake-up from ever holding up a caller.
    m_iWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The helpers are started from this thread, which lives as long as the
    // client: their parent-death signal follows it.
    m_kThread = std::thread(&CScannerClient::Run, this);
}

// The thread has to be joined before the eventfd is closed, since it polls and reads it until its
// loop ends.
CScannerClient::~CScannerClient()
{
    Shutdown();
    if (m_iWake >= 0)
        close(m_iWake);
}

// Queues the command and wakes the thread. Once stopping, nothing is queued: a request's handler
// is called here on the caller's thread with a default answer, outside the lock, and other
// commands are dropped.
void CScannerClient::Post(SCommand kCommand)
{
    {
        std::lock_guard<std::mutex> kGuard(m_kLock);
        if (!m_bStopping)
        {
            m_kCommands.push_back(std::move(kCommand));
            // A moved-from std::function may still hold something. Clearing it lets the test below
            // tell a queued request from a refused one, so the handler is not called twice.
            kCommand.m_kOnAnswer = nullptr;
        }
    }
    // A request that came after the end is answered here and now.
    if (kCommand.m_eKind == SCommand::REQUEST && kCommand.m_kOnAnswer)
    {
        kCommand.m_kOnAnswer(SScanAnswer());
        return;
    }
    // The eventfd adds up what is written, so several posts may end in a single wake-up. That is
    // enough, as TakeCommands empties the whole queue.
    const uint64_t uiOne = 1;
    [[maybe_unused]] const ssize_t iWritten = write(m_iWake, &uiOne, sizeof(uiOne));
}

// Only reserves a number; the process starts with the first request sent to it. m_uiCurrent stays
// as it is, so requests sent with helper 0 do not land here.
uint64_t CScannerClient::NewHelper()
{
    std::lock_guard<std::mutex> kGuard(m_kLock);
    const uint64_t uiHelper = ++m_uiLastHelper;
    m_kUnstarted.insert(uiHelper);
    return uiHelper;
}

// Helper 0 means the shared current one, which is chosen here if there is none. Nothing is waited
// for, and the handler may already have run by the time the ticket is returned.
SScanTicket CScannerClient::Send(uint16_t usType, std::vector<uint8_t> kPayload, uint64_t uiHelper,
                                 std::chrono::milliseconds kRunLimit, AnswerHandler kOnAnswer)
{
    SCommand kCommand;
    kCommand.m_eKind = SCommand::REQUEST;
    kCommand.m_usType = usType;
    kCommand.m_kPayload = std::move(kPayload);
    kCommand.m_kLimit = kRunLimit;
    kCommand.m_kOnAnswer = std::move(kOnAnswer);
    {
        std::lock_guard<std::mutex> kGuard(m_kLock);
        if (uiHelper == 0)
        {
            // The client's thread starts it when it comes to the request.
            if (m_uiCurrent == 0)
            {
                m_uiCurrent = ++m_uiLastHelper;
                m_kUnstarted.insert(m_uiCurrent);
            }
            uiHelper = m_uiCurrent;
        }
        // Ids skip 0 when the counter wraps, the id a cancel message carries. Two threads may
        // queue their requests in another order than their ids; answers are matched by equality
        // with the front request, so that does no harm.
        kCommand.m_uiId = m_uiNextId++;
        if (m_uiNextId == 0)
            m_uiNextId = 1;
    }
    kCommand.m_uiHelper = uiHelper;
    const SScanTicket kTicket{uiHelper, kCommand.m_uiId};
    Post(std::move(kCommand));
    return kTicket;
}

void CScannerClient::Cancel(uint64_t uiHelper)
{
    SCommand kCommand;
    kCommand.m_eKind = SCommand::CANCEL;
    kCommand.m_uiHelper = uiHelper;
    Post(std::move(kCommand));
}

// Does not withdraw the request: its handler is still called. If the request is at the front and
// unanswered when the grace is over, the whole helper is killed and the request ends as TIMED_OUT.
void CScannerClient::Abandon(const SScanTicket& kTicket, std::chrono::milliseconds kGrace)
{
    SCommand kCommand;
    kCommand.m_eKind = SCommand::ABANDON;
    kCommand.m_uiHelper = kTicket.m_uiHelper;
    kCommand.m_uiId = kTicket.m_uiId;
    kCommand.m_kLimit = kGrace;
    Post(std::move(kCommand));
}

// Changes the limit of the request at the front when the command is applied; those behind it keep
// their own. A limit of 0 means none, and with nothing pending the call has no effect.
void CScannerClient::SetRunLimit(uint64_t uiHelper, std::chrono::milliseconds kLimit)
{
    SCommand kCommand;
    kCommand.m_eKind = SCommand::LIMIT;
    kCommand.m_uiHelper = uiHelper;
    kCommand.m_kLimit = kLimit;
    Post(std::move(kCommand));
}

// The number is forgotten on the caller's thread, before the command is queued, so the next Send
// with helper 0 already gets a new helper while the old one finishes what it was given.
void CScannerClient::Retire(uint64_t uiHelper)
{
    {
        std::lock_guard<std::mutex> kGuard(m_kLock);
        if (m_uiCurrent == uiHelper)
            m_uiCurrent = 0;
    }
    SCommand kCommand;
    kCommand.m_eKind = SCommand::RETIRE;
    kCommand.m_uiHelper = uiHelper;
    Post(std::move(kCommand));
}

// Unlike Retire, kills the helper without letting it finish. If it was still connected, what it
// had not answered ends as GONE.
void CScannerClient::End(uint64_t uiHelper)
{
    SCommand kCommand;
    kCommand.m_eKind = SCommand::END;
    kCommand.m_uiHelper = uiHelper;
    Post(std::move(kCommand));
}

// Start reads the overrides, so a running helper keeps the environment it began with. It is
// retired to make the next shared request start one with the new values.
void CScannerClient::SetHelperEnvironment(std::vector<std::string> kOverrides)
{
    uint64_t uiRunning = 0;
    {
        std::lock_guard<std::mutex> kGuard(m_kLock);
        m_kOverrides = std::move(kOverrides);
        uiRunning = m_uiCurrent;
    }
    // Called with the lock released, because Retire takes the same non-recursive mutex.
    if (uiRunning)
        Retire(uiRunning);
}

std::vector<pid_t> CScannerClient::GetHelperPids() const
{
    std::lock_guard<std::mutex> kGuard(m_kLock);
    std::vector<pid_t> kPids;
    for (const auto& kEntry : m_kPids)
        kPids.push_back(kEntry.second);
    return kPids;
}

// Gives -1 before the helper's process is started and again once it has been collected.
pid_t CScannerClient::GetHelperPid(uint64_t uiHelper) const
{
    std::lock_guard<std::mutex> kGuard(m_kLock);
    auto it = m_kPids.find(uiHelper);
    return it == m_kPids.end() ? -1 : it->second;
}

// Applies to helpers started from now on; Start copies the limit into the helper.
void CScannerClient::SetHelloLimit(std::chrono::milliseconds kLimit)
{
    std::lock_guard<std::mutex> kGuard(m_kLock);
    m_kHelloLimit = kLimit;
}

// The sink runs with ReportLock held, so it must not call Report or SetReportSink itself.
void CScannerClient::Report(const std::string& kLine)
{
    std::lock_guard<std::mutex> kGuard(ReportLock());
    if (ReportSinkSet())
        ReportSinkSet()(kLine);
    else
        fprintf(stderr, "plennix: %s\n", kLine.c_str());
}

// Returns the former sink so that a caller can put it back. An empty sink sends the lines to
// stderr.
CScannerClient::ReportSink CScannerClient::SetReportSink(ReportSink kSink)
{
    std::lock_guard<std::mutex> kGuard(ReportLock());
    return std::exchange(ReportSinkSet(), std::move(kSink));
}

// Knows only helpers that were collected, and of those no more than KEPT_STATUSES; otherwise
// riStatus is left untouched.
bool CScannerClient::GetExitStatus(pid_t iPid, int& riStatus) const
{
    std::lock_guard<std::mutex> kGuard(m_kLock);
    auto it = m_kEnded.find(iPid);
    if (it == m_kEnded.end())
        return false;
    riStatus = it->second;
    return true;
}

// Tells the thread to end and waits for it. Run gives the helpers up to twice EXIT_GRACE, so the
// caller may be held for about that long.
void CScannerClient::Shutdown()
{
    // A child forked from the program has the client's memory but not its
    // thread, nor its helpers.
    if (getpid() != m_iOwner)
        return;
    {
        std::lock_guard<std::mutex> kGuard(m_kLock);
        if (m_bStopping)
            return;
        m_bStopping = true;
    }
    const uint64_t uiOne = 1;
    [[maybe_unused]] const ssize_t iWritten = write(m_iWake, &uiOne, sizeof(uiOne));
    // A thread cannot join itself: when a handler calls this on the client's thread, the loop ends
    // after the handler has returned.
    if (m_kThread.joinable() && m_kThread.get_id() != std::this_thread::get_id())
        m_kThread.join();
}

// Compares first, since after a Retire another helper may already be the current one and must stay
// so.
void CScannerClient::Forget(uint64_t uiHelper)
{
    std::lock_guard<std::mutex> kGuard(m_kLock);
    if (m_uiCurrent == uiHelper)
        m_uiCurrent = 0;
}

// For the client's thread only. The pointer survives growth of the list, which holds its helpers
// by unique_ptr, and is good until Run drops the helper.
CScannerClient::SHelper* CScannerClient::Find(uint64_t uiHelper)
{
    for (auto& spHelper : m_kHelpers)
        if (spHelper->m_uiId == uiHelper)
            return spHelper.get();
    return nullptr;
}

// Copies the settings and releases the lock before starting the process, so callers of Send are
// not held up meanwhile. Returns null on failure, with the reason kept by NotStarted.
CScannerClient::SHelper* CScannerClient::Start(uint64_t uiHelper)
{
    std::vector<std::string> kOverrides;
    std::chrono::milliseconds kHelloLimit;
    {
        std::lock_guard<std::mutex> kGuard(m_kLock);
        kOverrides = m_kOverrides;
        kHelloLimit = m_kHelloLimit;
    }
    SScannerProcess kProcess;
    if (!m_kStart || !m_kStart(kOverrides, kProcess))
    {
        Forget(uiHelper);
        NotStarted(uiHelper,
                   HelperName(kProcess) + ": " +
                       (kProcess.m_iError ? strerror(kProcess.m_iError) : "could not be started"));
        return nullptr;
    }
    auto spHelper = std::make_unique<SHelper>();
    spHelper->m_uiId = uiHelper;
    spHelper->m_kProcess = kProcess;
    spHelper->m_bConnected = true;
    spHelper->m_kHelloLimit = kHelloLimit;
    spHelper->m_tHelloBy = Clock::now() + kHelloLimit;
    // Without a process id there is nothing to collect, so the helper counts as collected and goes
    // as soon as its connection closes.
    spHelper->m_bReaped = kProcess.m_iPid <= 0;
    if (kProcess.m_iPid > 0)
    {
        std::lock_guard<std::mutex> kGuard(m_kLock);
        m_kPids[uiHelper] = kProcess.m_iPid;
    }
    m_kHelpers.push_back(std::move(spHelper));
    return m_kHelpers.back().get();
}

// Applies the commands with the lock released, because handlers called from Apply may post new
// ones. Those are taken in the next round, which their wake-up starts at once.
void CScannerClient::TakeCommands()
{
    std::vector<SCommand> kCommands;
    {
        std::lock_guard<std::mutex> kGuard(m_kLock);
        kCommands.swap(m_kCommands);
    }
    for (SCommand& rkCommand : kCommands)
        Apply(rkCommand);
}

void CScannerClient::Apply(SCommand& rkCommand)
{
    SHelper* pkHelper = Find(rkCommand.m_uiHelper);
    switch (rkCommand.m_eKind)
    {
    case SCommand::REQUEST:
    {
        // A helper asked for the first time is started; one asked again
        // after it went is gone for good.
        bool bUnstarted = false;
        // Nothing is started any more while the program ends; such a request falls through to the
        // default answer below.
        if (!pkHelper && !m_bWinding)
        {
            std::lock_guard<std::mutex> kGuard(m_kLock);
            bUnstarted = m_kUnstarted.erase(rkCommand.m_uiHelper) > 0;
        }
        if (bUnstarted)
            pkHelper = Start(rkCommand.m_uiHelper);
        // Requests already queued behind the one whose start failed get the same reason. Only the
        // last failed helper is remembered.
        if (!pkHelper && rkCommand.m_uiHelper == m_uiFailedHelper)
        {
            SScanAnswer kAnswer;
            kAnswer.m_eEnd = SScanAnswer::NOT_STARTED;
            kAnswer.m_kWhy = m_kFailedWhy;
            if (rkCommand.m_kOnAnswer)
                rkCommand.m_kOnAnswer(kAnswer);
            return;
        }
        // Commands are applied in the order they were queued, so a request given before the Retire
        // is already pending and still gets its answer.
        if (!pkHelper || !pkHelper->m_bConnected || pkHelper->m_bRetiring)
        {
            if (rkCommand.m_kOnAnswer)
                rkCommand.m_kOnAnswer(SScanAnswer());
            return;
        }
        AppendScanMessage(pkHelper->m_kOut, rkCommand.m_usType, rkCommand.m_uiId,
                          rkCommand.m_kPayload);
        SPending kPending;
        kPending.m_uiId = rkCommand.m_uiId;
        kPending.m_usType = rkCommand.m_usType;
        kPending.m_kRunLimit = rkCommand.m_kLimit;
        kPending.m_kOnAnswer = std::move(rkCommand.m_kOnAnswer);
        if (pkHelper->m_kPending.empty())
            pkHelper->m_tHeadSince = Clock::now();
        // Listed before it is sent: if Flush finds the connection gone, the request must be among
        // the pending ones to be answered at all.
        pkHelper->m_kPending.push_back(std::move(kPending));
        Flush(*pkHelper);
        return;
    }
    case SCommand::CANCEL:
        if (pkHelper && pkHelper->m_bConnected && !pkHelper->m_bShut)
        {
            // No pending entry is made for a cancel, so no answer is expected to it. The requests
            // under way stay pending until they are answered or their time runs out.
            AppendScanMessage(pkHelper->m_kOut, SCAN_CANCEL, 0, {});
            Flush(*pkHelper);
        }
        return;
    case SCommand::ABANDON:
        if (pkHelper)
            for (SPending& rkPending : pkHelper->m_kPending)
                if (rkPending.m_uiId == rkCommand.m_uiId && !rkPending.m_bAbandoned)
                {
                    // The first abandon decides; a later one for the same request does not extend
                    // the grace.
                    rkPending.m_bAbandoned = true;
                    rkPending.m_kGrace = rkCommand.m_kLimit;
                    rkPending.m_tAbandonedBy = rkCommand.m_tGiven + rkCommand.m_kLimit;
                }
        return;
    case SCommand::LIMIT:
        if (pkHelper && !pkHelper->m_kPending.empty())
        {
            SPending& rkHead = pkHelper->m_kPending.front();
            rkHead.m_kRunLimit = rkCommand.m_kLimit;
            rkHead.m_tLimitFrom = rkCommand.m_tGiven;
        }
        return;
    case SCommand::RETIRE:
        if (pkHelper)
            pkHelper->m_bRetiring = true;
        return;
    case SCommand::END:
        if (pkHelper)
            Kill(*pkHelper, SScanAnswer::GONE);
        return;
    }
}

// Sends as much as the socket takes now and keeps the rest for when Run sees it writable. With
// 1000 bytes queued and 600 taken, m_uiSent is 600 and the next send offers the remaining 400.
void CScannerClient::Flush(SHelper& rkHelper)
{
    while (rkHelper.m_bConnected && rkHelper.m_uiSent < rkHelper.m_kOut.size())
    {
        // MSG_NOSIGNAL turns writing to a helper that has gone into an error, handled as Lost,
        // where SIGPIPE would by default end the program.
        const ssize_t iSent =
            send(rkHelper.m_kProcess.m_iSocket, rkHelper.m_kOut.data() + rkHelper.m_uiSent,
                 rkHelper.m_kOut.size() - rkHelper.m_uiSent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (iSent > 0)
            rkHelper.m_uiSent += (size_t)iSent;
        else if (iSent < 0 && errno == EINTR)
            continue;
        else if (iSent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        else
        {
            Lost(rkHelper);
            return;
        }
    }
    rkHelper.m_kOut.clear();
    rkHelper.m_uiSent = 0;
}

// Reads until the socket has nothing more and hands out the complete messages. A message may
// arrive in pieces over several calls, which is why the reader is kept with the helper.
void CScannerClient::ReadAnswers(SHelper& rkHelper)
{
    std::vector<uint8_t>& kBlock = m_kReadBlock;
    kBlock.resize(READ_BLOCK);
    while (rkHelper.m_bConnected)
    {
        const ssize_t iRead =
            recv(rkHelper.m_kProcess.m_iSocket, kBlock.data(), kBlock.size(), MSG_DONTWAIT);
        if (iRead < 0 && errno == EINTR)
            continue;
        if (iRead < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (iRead <= 0)
        {
            Lost(rkHelper);
            return;
        }
        rkHelper.m_kIn.Feed(kBlock.data(), (size_t)iRead);
        SScanMessage kMessage;
        // The connection is tested again before each message because TakeHello may have closed it.
        while (rkHelper.m_bConnected && rkHelper.m_kIn.Take(kMessage))
        {
            if (!rkHelper.m_bGreeted)
            {
                TakeHello(rkHelper, kMessage);
                continue;
            }
            // Answers come in the order of their requests, each of its
            // request's kind; anything else is a helper that cannot be
            // trusted with the next request.
            if (rkHelper.m_kPending.empty() ||
                kMessage.m_uiId != rkHelper.m_kPending.front().m_uiId ||
                kMessage.m_usType != ScanAnswerType(rkHelper.m_kPending.front().m_usType))
            {
                Break(rkHelper, "broke the protocol");
                return;
            }
            // Taken off the list before its handler runs, so whatever ends the helper later cannot
            // answer it a second time.
            SPending kDone = std::move(rkHelper.m_kPending.front());
            rkHelper.m_kPending.pop_front();
            // The run limit of the next request starts here, not when it was sent, so waiting
            // behind others costs it nothing.
            rkHelper.m_tHeadSince = Clock::now();
            SScanAnswer kAnswer;
            kAnswer.m_eEnd = SScanAnswer::ANSWERED;
            kAnswer.m_kMessage = std::move(kMessage);
            if (kDone.m_kOnAnswer)
                kDone.m_kOnAnswer(kAnswer);
        }
        if (rkHelper.m_kIn.IsBroken())
        {
            Break(rkHelper, rkHelper.m_bGreeted ? "broke the protocol" : "spoke another protocol");
            return;
        }
    }
}

void CScannerClient::TakeHello(SHelper& rkHelper, const SScanMessage& kMessage)
{
    // What speaks first without this build's hello is another build's
    // helper, or no helper at all: one that could not be started.
    uint32_t uiVersion = 0;
    if (IsScanHello(kMessage))
    {
        // From here on the helper counts as started: if it ends now, its requests end as GONE and
        // no longer as NOT_STARTED.
        rkHelper.m_bGreeted = true;
        // The request at the head is taken up from now.
        rkHelper.m_tHeadSince = Clock::now();
    }
    else if (ReadScanHello(kMessage, uiVersion))
        Break(rkHelper, "speaks protocol version " + std::to_string(uiVersion) + ", not " +
                            std::to_string(SCAN_PROTOCOL_VERSION));
    else
        Break(rkHelper, "spoke another protocol");
}

void CScannerClient::Lost(SHelper& rkHelper)
{
    // Its connection ended by itself: how it ended tells why, known once it
    // is collected, which is soon (or it is killed at its grace).
    rkHelper.m_bAwaitingEnd = true;
    Disconnect(rkHelper, rkHelper.m_bGreeted ? SScanAnswer::GONE : SScanAnswer::NOT_STARTED);
}

// The reason is stored before the kill because it takes precedence over the exit status in
// AnswerEnded, which would otherwise only tell of the kill.
void CScannerClient::Break(SHelper& rkHelper, std::string kWhy)
{
    rkHelper.m_kWhy = std::move(kWhy);
    Kill(rkHelper, rkHelper.m_bGreeted ? SScanAnswer::GONE : SScanAnswer::NOT_STARTED);
}

// Closes the connection once; later calls do nothing. The pending requests are answered at once,
// or, if the helper's end is to be their reason, kept until it is collected.
void CScannerClient::Disconnect(SHelper& rkHelper, SScanAnswer::EEnd eFirst)
{
    if (!rkHelper.m_bConnected)
        return;
    close(rkHelper.m_kProcess.m_iSocket);
    rkHelper.m_kProcess.m_iSocket = -1;
    rkHelper.m_bConnected = false;
    rkHelper.m_kOut.clear();
    rkHelper.m_uiSent = 0;
    Forget(rkHelper.m_uiId);
    // A helper whose socket is closed ends by itself, or is made to.
    if (!rkHelper.m_bReaped && !rkHelper.m_tKillAt)
        rkHelper.m_tKillAt = Clock::now() + EXIT_GRACE;
    // A failed start is told with its reason, which may come from the exit status, so its requests
    // wait for that.
    if (eFirst == SScanAnswer::NOT_STARTED)
        rkHelper.m_bAwaitingEnd = true;
    if (rkHelper.m_bAwaitingEnd)
    {
        if (rkHelper.m_bReaped)
            AnswerEnded(rkHelper);
        return;
    }
    std::deque<SPending> kPending;
    kPending.swap(rkHelper.m_kPending);
    SScanAnswer kAnswer;
    kAnswer.m_eEnd = eFirst;
    if (eFirst == SScanAnswer::GONE)
        kAnswer.m_kWhy = rkHelper.m_kWhy;
    for (SPending& rkDone : kPending)
    {
        if (rkDone.m_kOnAnswer)
            rkDone.m_kOnAnswer(kAnswer);
        // Only the front request ends with the given outcome. If three are pending and the first
        // runs out of time, they end as TIMED_OUT, GONE and GONE.
        kAnswer.m_eEnd = SScanAnswer::GONE;
    }
}

// m_tKillAt is filled before Disconnect is called, which would otherwise see it empty and plan a
// second kill after EXIT_GRACE.
void CScannerClient::Kill(SHelper& rkHelper, SScanAnswer::EEnd eFirst)
{
    if (!rkHelper.m_bReaped)
        KillScannerHelper(rkHelper.m_kProcess);
    // Killed: nothing more to wait for but its end.
    rkHelper.m_tKillAt = Clock::time_point::max();
    Disconnect(rkHelper, eFirst);
}

void CScannerClient::Reap(SHelper& rkHelper)
{
    if (rkHelper.m_bReaped)
        return;
    const pid_t iPid = rkHelper.m_kProcess.m_iPid;
    int iStatus = 0;
    if (!ReapScannerHelper(rkHelper.m_kProcess, iStatus))
        return;
    // Set before Lost can run below: Disconnect then answers the waiting requests straight away
    // and plans no kill for a process already collected.
    rkHelper.m_bReaped = true;
    rkHelper.m_iStatus = iStatus;
    {
        std::lock_guard<std::mutex> kGuard(m_kLock);
        m_kPids.erase(rkHelper.m_uiId);
        // Makes room first, so the table never grows beyond KEPT_STATUSES entries.
        if (m_kEnded.size() >= KEPT_STATUSES)
            m_kEnded.erase(m_kEnded.begin());
        m_kEnded[iPid] = iStatus;
    }
    if (rkHelper.m_bConnected)
    {
        // A backend's child may still hold its socket, which then never
        // ends: what the helper wrote before it went is taken, the rest is
        // gone. Gone before its hello, it did not start.
        ReadAnswers(rkHelper);
        if (rkHelper.m_bConnected)
            Lost(rkHelper);
    }
    else if (rkHelper.m_bAwaitingEnd)
        AnswerEnded(rkHelper);
}

// Keeps the number and the reason for requests to this helper that are still in the queue, see
// Apply.
void CScannerClient::NotStarted(uint64_t uiHelper, const std::string& kWhy)
{
    m_uiFailedHelper = uiHelper;
    m_kFailedWhy = kWhy;
    // Once per reason: a retry that fails alike says nothing new.
    if (m_kReported.insert(kWhy).second)
        Report("the scanner support could not be started: " + kWhy);
}

// Called only once the helper is collected, so its status is known. One that never greeted gives,
// for a hello limit of 1500 ms, its name followed by "did not say hello within 1.5 s".
void CScannerClient::AnswerEnded(SHelper& rkHelper)
{
    const std::string kHow =
        rkHelper.m_kWhy.empty() ? DescribeScannerHelperEnd(rkHelper.m_iStatus) : rkHelper.m_kWhy;
    SScanAnswer kAnswer;
    kAnswer.m_eEnd = SScanAnswer::GONE;
    kAnswer.m_kWhy = kHow;
    if (!rkHelper.m_bGreeted)
    {
        kAnswer.m_eEnd = SScanAnswer::NOT_STARTED;
        kAnswer.m_kWhy = HelperName(rkHelper.m_kProcess) + " " + kHow;
        NotStarted(rkHelper.m_uiId, kAnswer.m_kWhy);
    }
    std::deque<SPending> kPending;
    kPending.swap(rkHelper.m_kPending);
    for (SPending& rkDone : kPending)
        if (rkDone.m_kOnAnswer)
            rkDone.m_kOnAnswer(kAnswer);
}

// When the front request, or the awaited hello, runs out of time; the largest time means never.
// CheckTimes acts on it and Run sizes its wait by it, so both must use this one calculation.
Clock::time_point CScannerClient::HeadDeadline(const SHelper& kHelper) const
{
    Clock::time_point tDeadline = Clock::time_point::max();
    if (!kHelper.m_bConnected)
        return tDeadline;
    if (!kHelper.m_bGreeted)
        tDeadline = kHelper.m_tHelloBy;
    if (kHelper.m_kPending.empty())
        return tDeadline;
    const SPending& kHead = kHelper.m_kPending.front();
    // Run limits count only after the hello. A request at the front since second 10 with a limit
    // of 5 s ends at 15; a new limit of 20 s given at second 12 moves that to 32.
    if (kHelper.m_bGreeted && kHead.m_kRunLimit.count() > 0)
        tDeadline = std::max(kHelper.m_tHeadSince, kHead.m_tLimitFrom) + kHead.m_kRunLimit;
    // The grace runs from the abandon or from reaching the front, whichever ends later. With a
    // grace of 1 s, abandoned at second 13 while in front since 10, it ends at 14; abandoned at 3
    // while still waiting, at 11.
    if (kHead.m_bAbandoned)
        tDeadline = std::min(tDeadline,
                             std::max(kHead.m_tAbandonedBy, kHelper.m_tHeadSince + kHead.m_kGrace));
    return tDeadline;
}

void CScannerClient::CheckTimes(SHelper& rkHelper)
{
    const Clock::time_point tNow = Clock::now();
    // Comes before the general deadline, which includes the hello's: the helper is then already
    // disconnected and its requests get this reason, not TIMED_OUT.
    if (rkHelper.m_bConnected && !rkHelper.m_bGreeted && tNow >= rkHelper.m_tHelloBy)
        Break(rkHelper, "did not say hello within " + DescribeScanLimit(rkHelper.m_kHelloLimit));
    if (rkHelper.m_bConnected && tNow >= HeadDeadline(rkHelper))
        Kill(rkHelper, SScanAnswer::TIMED_OUT);
    if (!rkHelper.m_bReaped && rkHelper.m_tKillAt && tNow >= *rkHelper.m_tKillAt)
        Kill(rkHelper, SScanAnswer::GONE);
    // Without a pidfd no event tells of the end, so it is looked for in every round.
    if (!rkHelper.m_bReaped && rkHelper.m_kProcess.m_iPidFd < 0)
        Reap(rkHelper);
}

// The client's thread. A round takes the commands, moves retiring and ended helpers along, waits
// for an event or the nearest deadline, then handles the events and checks the times.
void CScannerClient::Run()
{
    std::optional<Clock::time_point> tGiveUpAt;
    for (;;)
    {
        TakeCommands();
        bool bStopping;
        {
            std::lock_guard<std::mutex> kGuard(m_kLock);
            bStopping = m_bStopping;
        }
        const Clock::time_point tNow = Clock::now();
        if (bStopping && !tGiveUpAt)
        {
            // The program ends: every helper is told to, and killed if it
            // does not within the grace. One that does not even go then is
            // left to the system.
            tGiveUpAt = tNow + 2 * EXIT_GRACE;
            m_bWinding = true;
            // Helpers already disconnected are passed over, as Disconnect gave them their kill
            // time.
            for (auto& spHelper : m_kHelpers)
                if (spHelper->m_bConnected)
                {
                    spHelper->m_tKillAt = tNow + EXIT_GRACE;
                    Disconnect(*spHelper, SScanAnswer::GONE);
                }
        }
        for (auto& spHelper : m_kHelpers)
        {
            SHelper& rkHelper = *spHelper;
            // The writing side is shut only when nothing is left to send, or requests already
            // accepted would never reach the helper.
            if (rkHelper.m_bConnected && rkHelper.m_bRetiring && !rkHelper.m_bShut &&
                rkHelper.m_kOut.empty())
            {
                // It answers what it has, then finds the end of its input.
                shutdown(rkHelper.m_kProcess.m_iSocket, SHUT_WR);
                rkHelper.m_bShut = true;
            }
            // RETIRE_GRACE starts once the last answer is in, so a long scan is not cut short by
            // retiring its helper.
            if (rkHelper.m_bConnected && rkHelper.m_bShut && rkHelper.m_kPending.empty() &&
                !rkHelper.m_tKillAt)
                rkHelper.m_tKillAt = tNow + RETIRE_GRACE;
        }
        // Both conditions are needed: a helper dropped before it is collected would leave its
        // process unreaped and the requests waiting for its end unanswered.
        m_kHelpers.erase(std::remove_if(m_kHelpers.begin(), m_kHelpers.end(),
                                        [](const std::unique_ptr<SHelper>& spHelper)
                                        { return !spHelper->m_bConnected && spHelper->m_bReaped; }),
                         m_kHelpers.end());
        if (bStopping && (m_kHelpers.empty() || tNow >= *tGiveUpAt))
            break;

        // kWho runs parallel to kFds, index by index. Its pointers hold for the whole round, since
        // helpers are removed only above and handlers merely queue commands.
        std::vector<pollfd> kFds;
        std::vector<std::pair<SHelper*, bool>> kWho; // the helper, and whether its socket
        kFds.push_back({m_iWake, POLLIN, 0});
        kWho.push_back({nullptr, false});
        Clock::time_point tNext = tGiveUpAt ? *tGiveUpAt : Clock::time_point::max();
        for (auto& spHelper : m_kHelpers)
        {
            SHelper& rkHelper = *spHelper;
            if (rkHelper.m_bConnected)
            {
                // Writability is asked for only while bytes are waiting; a socket with room would
                // otherwise end every poll at once.
                kFds.push_back({rkHelper.m_kProcess.m_iSocket,
                                (short)(POLLIN | (rkHelper.m_kOut.empty() ? 0 : POLLOUT)), 0});
                kWho.push_back({&rkHelper, true});
                tNext = std::min(tNext, HeadDeadline(rkHelper));
            }
            if (!rkHelper.m_bReaped)
            {
                if (rkHelper.m_kProcess.m_iPidFd >= 0)
                {
                    kFds.push_back({rkHelper.m_kProcess.m_iPidFd, POLLIN, 0});
                    kWho.push_back({&rkHelper, false});
                }
                else
                    tNext = std::min(tNext, tNow + REAP_POLL);
                if (rkHelper.m_tKillAt)
                    tNext = std::min(tNext, *rkHelper.m_tKillAt);
            }
        }
        // Rounded up, so the wait does not end a fraction of a millisecond early and spin: 2.3 ms
        // becomes 3. A time already past gives 0, more than a minute is cut to 60000 and worked
        // out again next round, and -1 waits without limit.
        int iTimeout = -1;
        if (tNext != Clock::time_point::max())
            iTimeout = (int)std::clamp<int64_t>(
                std::chrono::ceil<std::chrono::milliseconds>(tNext - Clock::now()).count(), 0,
                60000);
        // After a signal the round goes on: the revents are still the zeros set above, so only the
        // times are checked.
        if (poll(kFds.data(), kFds.size(), iTimeout) < 0 && errno != EINTR)
            continue;

        for (size_t i = 0; i < kFds.size(); i++)
        {
            if (!kFds[i].revents)
                continue;
            SHelper* pkHelper = kWho[i].first;
            if (!pkHelper)
            {
                uint64_t uiCount = 0;
                [[maybe_unused]] const ssize_t iRead = read(m_iWake, &uiCount, sizeof(uiCount));
                continue;
            }
            // A helper's socket stands before its pidfd in the list, so its last answers are read
            // before it is collected.
            if (!kWho[i].second)
                Reap(*pkHelper);
            else if (pkHelper->m_bConnected)
            {
                if (kFds[i].revents & POLLOUT)
                    Flush(*pkHelper);
                // A hang-up or an error is handled by reading too: recv first gives what is still
                // buffered, then the end, which leads to Lost.
                if (kFds[i].revents & (POLLIN | POLLHUP | POLLERR))
                    ReadAnswers(*pkHelper);
            }
        }
        for (auto& spHelper : m_kHelpers)
            CheckTimes(*spHelper);
    }
    // Nothing is sent any more; what is still queued is answered.
    std::vector<SCommand> kLeft;
    {
        // m_bStopping is set by now, so Post adds nothing after this swap and no request is left
        // behind.
        std::lock_guard<std::mutex> kGuard(m_kLock);
        kLeft.swap(m_kCommands);
    }
    for (SCommand& rkCommand : kLeft)
        if (rkCommand.m_eKind == SCommand::REQUEST && rkCommand.m_kOnAnswer)
            rkCommand.m_kOnAnswer(SScanAnswer());
    // What is still listed was given up on. Its socket was closed when stopping began, so only the
    // pidfd remains to be closed.
    for (auto& spHelper : m_kHelpers)
    {
        if (spHelper->m_kProcess.m_iPidFd >= 0)
            close(spHelper->m_kProcess.m_iPidFd);
        // One that did not start and was never collected still answers.
        for (SPending& rkDone : spHelper->m_kPending)
            if (rkDone.m_kOnAnswer)
                rkDone.m_kOnAnswer(SScanAnswer());
    }
    m_kHelpers.clear();
}
