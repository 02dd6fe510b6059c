#pragma once
// The program's side of the scanner helper: requests queued from any
// thread and written to the helper, its answers read back, all on a thread
// of the client's own, which hands each answer to the handler the request
// came with. No caller ever waits for the helper.
//
// Every request gets exactly one answer: the helper's, or the news that the
// helper went away first. A request may have a time limit, counted from
// when the helper takes it up (it takes one request at a time, in order):
// past it, or past the grace an abandoned request is given, the helper is
// killed, so that a backend stuck in a call holds nothing of the program's.
// The helper is started on first use; one that ended, or that its source
// retired, is followed by a fresh one for the next request that asks for
// any helper. A request that must not wait behind another's gets a helper
// of its own (NewHelper). A helper's end is seen at once through its
// pidfd: its connection ends then, even while a backend's child still
// holds its socket, and whatever it had not answered answers GONE, with how
// it ended. A helper that could not be started, that ended before its
// hello, that spoke another protocol or said nothing within the hello's
// limit, is said once per reason on the program's errors: that is an
// installation's fault, not a scanner's.

#include "platform/twain/ScanMessage.h"
#include "platform/twain/ScannerProcess.h"

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct SScanAnswer
{
    enum EEnd
    {
        ANSWERED,   // m_kMessage is the helper's answer, of the request's answer type
        TIMED_OUT,  // the request ran past its limit or its grace: the helper was killed
        GONE,       // the helper ended or broke the protocol, or the client stopped
        NOT_STARTED // the helper could not be started, ended before its hello, spoke
                    // another protocol or said nothing within the hello's limit
    };
    EEnd m_eEnd = GONE;
    SScanMessage m_kMessage;
    // NOT_STARTED: the helper's path and what became of it. GONE: how the
    // helper ended ("ended by signal 11 (SIGSEGV)", "broke the protocol");
    // empty when the client ended it.
    std::string m_kWhy;
};

// A time limit as a line of errors says it: "90 s", "0.3 s".
std::string DescribeScanLimit(std::chrono::milliseconds kLimit);

// A request sent: the helper it went to and its id there.
struct SScanTicket
{
    uint64_t m_uiHelper = 0;
    uint32_t m_uiId = 0;
};

class CScannerClient
{
public:
    // Runs on the client's thread; must not block.
    typedef std::function<void(const SScanAnswer&)> AnswerHandler;
    // Starts a helper with the given environment overrides.
    typedef std::function<bool(const std::vector<std::string>&, SScannerProcess&)> Starter;
    // Takes a line meant for the program's errors (without the program's
    // name); called on a client's thread.
    typedef std::function<void(const std::string&)> ReportSink;

    // How long a helper told to end (its socket closed) may take before it
    // is killed: at the program's exit, and after it answered everything a
    // retiring source asked.
    static constexpr std::chrono::milliseconds EXIT_GRACE{300};
    static constexpr std::chrono::milliseconds RETIRE_GRACE{5000};
    // How long a helper may take to say hello, as long as an opening may:
    // it says it before SANE starts, within a second on a loaded machine.
    // A request's own limit counts from the hello.
    static constexpr std::chrono::milliseconds HELLO_LIMIT{60000};

    // The program's client over the helper beside the program; its helpers
    // are ended at exit.
    static CScannerClient& Get();

    explicit CScannerClient(Starter kStart);
    ~CScannerClient();
    CScannerClient(const CScannerClient&) = delete;
    CScannerClient& operator=(const CScannerClient&) = delete;

    // A helper of its own, started by the first request sent to it.
    uint64_t NewHelper();
    // Queues a request for helper uiHelper, or for the running one (0),
    // started when there is none. A zero kRunLimit: no limit.
    SScanTicket Send(uint16_t usType, std::vector<uint8_t> kPayload, uint64_t uiHelper,
                     std::chrono::milliseconds kRunLimit, AnswerHandler kOnAnswer);
    // Tells the helper to stop the scan under way at once (no answer).
    void Cancel(uint64_t uiHelper);
    // Nobody waits for the request beyond kGrace from now, or from when the
    // helper takes it up if that is later: the helper is killed then.
    void Abandon(const SScanTicket& kTicket, std::chrono::milliseconds kGrace);
    // The request the helper has under way may run kLimit more from now, in
    // place of its own limit. For tests: a short limit counted from the
    // helper's start would race the start itself, so a test sets it once
    // the backend is inside the call.
    void SetRunLimit(uint64_t uiHelper, std::chrono::milliseconds kLimit);
    // The helper takes nothing new; once it has answered what it has, it is
    // told to end.
    void Retire(uint64_t uiHelper);
    // Kills the helper now; what it had not answered answers GONE.
    void End(uint64_t uiHelper);
    // Tells every helper to end, kills those still there after EXIT_GRACE,
    // and stops the client's thread; later requests answer GONE at once.
    void Shutdown();

    // Helpers started from now on get these environment entries ("NAME=
    // value") over the program's; the running helper retires. For tests.
    void SetHelperEnvironment(std::vector<std::string> kOverrides);
    // The processes of the helpers not yet collected, the process of one
    // (-1 when there is none), and how one ended (its wait status, once
    // collected). For tests.
    std::vector<pid_t> GetHelperPids() const;
    pid_t GetHelperPid(uint64_t uiHelper) const;
    bool GetExitStatus(pid_t iPid, int& riStatus) const;
    // The hello's limit for the helpers started from now on. For tests.
    void SetHelloLimit(std::chrono::milliseconds kLimit);
    // Writes a line on the program's errors (without the program's name).
    static void Report(const std::string& kLine);
    // Sends what the clients say to kSink instead of the program's errors
    // (null: back to them); answers the sink it replaces. For tests.
    static ReportSink SetReportSink(ReportSink kSink);

private:
    struct SCommand;
    struct SPending;
    struct SHelper;

    void Post(SCommand kCommand);
    void Run();
    void TakeCommands();
    void Apply(SCommand& rkCommand);
    SHelper* Find(uint64_t uiHelper);
    SHelper* Start(uint64_t uiHelper);
    void Flush(SHelper& rkHelper);
    void ReadAnswers(SHelper& rkHelper);
    void TakeHello(SHelper& rkHelper, const SScanMessage& kMessage);
    void Lost(SHelper& rkHelper);
    void Break(SHelper& rkHelper, std::string kWhy);
    void Disconnect(SHelper& rkHelper, SScanAnswer::EEnd eFirst);
    void Kill(SHelper& rkHelper, SScanAnswer::EEnd eFirst);
    void Reap(SHelper& rkHelper);
    void CheckTimes(SHelper& rkHelper);
    std::chrono::steady_clock::time_point HeadDeadline(const SHelper& kHelper) const;
    void Forget(uint64_t uiHelper);
    void NotStarted(uint64_t uiHelper, const std::string& kWhy);
    void AnswerEnded(SHelper& rkHelper);

    Starter m_kStart;
    pid_t m_iOwner;
    int m_iWake = -1;
    mutable std::mutex m_kLock;
    std::vector<SCommand> m_kCommands;
    std::vector<std::string> m_kOverrides;
    std::chrono::milliseconds m_kHelloLimit = HELLO_LIMIT;
    uint64_t m_uiCurrent = 0; // the helper new requests go to; 0: none yet
    uint64_t m_uiLastHelper = 0;
    std::set<uint64_t> m_kUnstarted; // given out, not yet asked anything
    uint32_t m_uiNextId = 1;
    bool m_bStopping = false;
    std::map<uint64_t, pid_t> m_kPids;
    std::map<pid_t, int> m_kEnded;
    // Only the client's thread touches these.
    std::vector<std::unique_ptr<SHelper>> m_kHelpers;
    bool m_bWinding = false; // the client stops: no helper is started any more
    // The last helper that did not start, why, and every reason said.
    uint64_t m_uiFailedHelper = 0;
    std::string m_kFailedWhy;
    std::set<std::string> m_kReported;
    std::vector<uint8_t> m_kReadBlock;
    std::thread m_kThread;
};
