// The client over a helper played by the test (FakeScannerHelper.h): answers
// matched to their requests, the helper ended for anything that is no
// answer, for a request past its time and for an abandoned one past its
// grace, a retired helper told to end once it answered, and a helper that
// did not start (or speaks another protocol) told from one that went away.
#include "platform/twain/ScannerClient.h"

#include "FakeScannerHelper.h"
#include "RawScanHeader.h"
#include "SaneTestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{
using namespace std::chrono_literals;

// The answers a test's requests got, as they come in on the client's thread.
class CAnswers
{
public:
    CScannerClient::AnswerHandler Handler()
    {
        return [this](const SScanAnswer& answer)
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_answers.push_back(answer);
            m_changed.notify_all();
        };
    }
    // The n-th answer (from 0), once it came.
    bool Wait(size_t n, SScanAnswer& answer)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        if (!m_changed.wait_for(guard, 20s, [&] { return m_answers.size() > n; }))
            return false;
        answer = m_answers[n];
        return true;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_answers.size();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<SScanAnswer> m_answers;
};
} // namespace

// Answers reach their requests in order, with what the helper wrote; the
// helper is started once, for the first request.
TEST(ScannerClient, AnswersReachTheirRequests)
{
    CAnswers answers; // outlives the client that answers it
    CFakeScannerHelper fake;
    const SScanTicket first = fake.Client().Send(SCAN_LOOKUP, {}, 0, 0ms, answers.Handler());
    const SScanTicket second = fake.Client().Send(SCAN_OPEN, {1, 2}, 0, 0ms, answers.Handler());
    EXPECT_EQ(first.m_uiHelper, second.m_uiHelper);
    SScanMessage request;
    ASSERT_TRUE(fake.NextRequest(request));
    EXPECT_EQ(SCAN_LOOKUP, request.m_usType);
    EXPECT_EQ(first.m_uiId, request.m_uiId);
    ASSERT_TRUE(fake.NextRequest(request));
    EXPECT_EQ(SCAN_OPEN, request.m_usType);
    EXPECT_EQ(std::vector<uint8_t>({1, 2}), request.m_kPayload);

    fake.Answer(SCAN_DEVICES, first.m_uiId, {5});
    fake.Answer(SCAN_SETTINGS, second.m_uiId, {6});
    SScanAnswer answer;
    ASSERT_TRUE(answers.Wait(0, answer));
    EXPECT_EQ(SScanAnswer::ANSWERED, answer.m_eEnd);
    EXPECT_EQ(std::vector<uint8_t>({5}), answer.m_kMessage.m_kPayload);
    ASSERT_TRUE(answers.Wait(1, answer));
    EXPECT_EQ(SCAN_SETTINGS, answer.m_kMessage.m_usType);
    EXPECT_EQ(1, fake.Starts());
}

// Whatever is no answer to the request under way ends the helper: the
// request answers GONE, saying how it went, the helper finds its socket
// closed, and the next request starts a fresh one. Nothing a header
// announces is held before it comes.
TEST(ScannerClient, WhatIsNoAnswerEndsTheHelper)
{
    const struct
    {
        const char* what;
        std::function<std::vector<uint8_t>(uint32_t id)> bytes;
    } rows[] = {
        {"a payload past the bound", [](uint32_t id)
         { return RawScanHeader((uint32_t)SCAN_MAX_PAYLOAD + 1, SCAN_DEVICES, id); }},
        {"a payload of 4 GiB",
         [](uint32_t id) { return RawScanHeader(0xFFFFFFFFu, SCAN_DEVICES, id); }},
        {"a type in the high half",
         [](uint32_t id) { return RawScanHeader(0, 0x10000u | SCAN_DEVICES, id); }},
        {"the answer to another request",
         [](uint32_t id)
         {
             std::vector<uint8_t> bytes;
             AppendScanMessage(bytes, SCAN_DEVICES, id + 1, {});
             return bytes;
         }},
        {"an answer of another kind",
         [](uint32_t id)
         {
             std::vector<uint8_t> bytes;
             AppendScanMessage(bytes, SCAN_DATA, id, {});
             return bytes;
         }},
        {"a request's own type sent back",
         [](uint32_t id)
         {
             std::vector<uint8_t> bytes;
             AppendScanMessage(bytes, SCAN_LOOKUP, id, {});
             return bytes;
         }},
        {"half a message, then the end",
         [](uint32_t id)
         {
             std::vector<uint8_t> bytes = RawScanHeader(10, SCAN_DEVICES, id);
             bytes.push_back(1);
             return bytes;
         }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        CAnswers answers; // outlives the client that answers it
        CFakeScannerHelper fake;
        const SScanTicket ticket = fake.Client().Send(SCAN_LOOKUP, {}, 0, 0ms, answers.Handler());
        SScanMessage request;
        ASSERT_TRUE(fake.NextRequest(request));
        fake.Write(row.bytes(ticket.m_uiId));
        if (std::string(row.what) == "half a message, then the end")
            fake.HangUp();
        else
            EXPECT_TRUE(fake.SeesTheEnd());
        SScanAnswer answer;
        ASSERT_TRUE(answers.Wait(0, answer));
        EXPECT_EQ(SScanAnswer::GONE, answer.m_eEnd);
        // How it went: the test's socket ends without a status.
        EXPECT_EQ(std::string(row.what) == "half a message, then the end" ? "ended"
                                                                          : "broke the protocol",
                  answer.m_kWhy);

        // The gone helper takes nothing more; any helper is a fresh one.
        fake.Client().Send(SCAN_LOOKUP, {}, ticket.m_uiHelper, 0ms, answers.Handler());
        ASSERT_TRUE(answers.Wait(1, answer));
        EXPECT_EQ(SScanAnswer::GONE, answer.m_eEnd);
        const SScanTicket again = fake.Client().Send(SCAN_LOOKUP, {}, 0, 0ms, answers.Handler());
        EXPECT_NE(ticket.m_uiHelper, again.m_uiHelper);
        ASSERT_TRUE(fake.NextRequest(request));
        EXPECT_EQ(2, fake.Starts());
    }
}

// A request that runs past its limit (its own, or one given once it is
// under way, counted from then), or an abandoned one past its grace, kills
// its helper: it answers TIMED_OUT, those behind it GONE. An abandoned
// request answered in time keeps its helper.
TEST(ScannerClient, ARequestPastItsTimeEndsTheHelper)
{
    {
        CAnswers answers; // outlives the client that answers it
        CFakeScannerHelper fake;
        const SScanTicket ticket = fake.Client().Send(SCAN_READ, {}, 0, 0ms, answers.Handler());
        SScanMessage request;
        ASSERT_TRUE(fake.NextRequest(request));
        const auto limited = std::chrono::steady_clock::now();
        fake.Client().SetRunLimit(ticket.m_uiHelper, 50ms);
        SScanAnswer answer;
        ASSERT_TRUE(answers.Wait(0, answer));
        EXPECT_GE(std::chrono::steady_clock::now() - limited, 50ms);
        EXPECT_EQ(SScanAnswer::TIMED_OUT, answer.m_eEnd);
        EXPECT_TRUE(fake.SeesTheEnd());
    }
    {
        CAnswers answers; // outlives the client that answers it
        CFakeScannerHelper fake;
        fake.Client().Send(SCAN_READ, {}, 0, 50ms, answers.Handler());
        fake.Client().Send(SCAN_END, {}, 0, 0ms, answers.Handler());
        SScanMessage request;
        ASSERT_TRUE(fake.NextRequest(request));
        SScanAnswer answer;
        ASSERT_TRUE(answers.Wait(0, answer));
        EXPECT_EQ(SScanAnswer::TIMED_OUT, answer.m_eEnd);
        ASSERT_TRUE(answers.Wait(1, answer));
        EXPECT_EQ(SScanAnswer::GONE, answer.m_eEnd);
        EXPECT_TRUE(fake.SeesTheEnd());
    }
    for (bool answered : {false, true})
    {
        SCOPED_TRACE(answered);
        CAnswers answers; // outlives the client that answers it
        CFakeScannerHelper fake;
        const SScanTicket ticket = fake.Client().Send(SCAN_READ, {}, 0, 0ms, answers.Handler());
        SScanMessage request;
        ASSERT_TRUE(fake.NextRequest(request));
        fake.Client().Cancel(ticket.m_uiHelper);
        fake.Client().Abandon(ticket, answered ? 20000ms : 50ms);
        // The cancel goes out at once, out of turn.
        ASSERT_TRUE(fake.NextRequest(request));
        EXPECT_EQ(SCAN_CANCEL, request.m_usType);
        EXPECT_EQ(0u, request.m_uiId);
        if (answered)
            fake.Answer(SCAN_DATA, ticket.m_uiId, {});
        SScanAnswer answer;
        ASSERT_TRUE(answers.Wait(0, answer));
        EXPECT_EQ(answered ? SScanAnswer::ANSWERED : SScanAnswer::TIMED_OUT, answer.m_eEnd);
        if (!answered)
        {
            EXPECT_TRUE(fake.SeesTheEnd());
        }
        else
        {
            fake.Client().Send(SCAN_END, {}, ticket.m_uiHelper, 0ms, answers.Handler());
            ASSERT_TRUE(fake.NextRequest(request));
            EXPECT_EQ(SCAN_END, request.m_usType);
        }
    }
}

// A retired helper answers what it was asked, then finds the end of its
// input; it takes nothing new, and any helper asked for is a fresh one.
TEST(ScannerClient, ARetiredHelperAnswersWhatItHasThenSeesTheEnd)
{
    CAnswers answers; // outlives the client that answers it
    CFakeScannerHelper fake;
    const SScanTicket ticket = fake.Client().Send(SCAN_CLOSE, {}, 0, 0ms, answers.Handler());
    fake.Client().Retire(ticket.m_uiHelper);
    fake.Client().Send(SCAN_END, {}, ticket.m_uiHelper, 0ms, answers.Handler());
    SScanAnswer answer;
    ASSERT_TRUE(answers.Wait(0, answer));
    EXPECT_EQ(SScanAnswer::GONE, answer.m_eEnd); // the one sent after it retired
    SScanMessage request;
    ASSERT_TRUE(fake.NextRequest(request));
    EXPECT_EQ(SCAN_CLOSE, request.m_usType);
    fake.Answer(SCAN_DONE, ticket.m_uiId, {0, 0});
    ASSERT_TRUE(answers.Wait(1, answer));
    EXPECT_EQ(SScanAnswer::ANSWERED, answer.m_eEnd);
    EXPECT_TRUE(fake.SeesTheEnd());
    const SScanTicket next = fake.Client().Send(SCAN_LOOKUP, {}, 0, 0ms, answers.Handler());
    EXPECT_NE(ticket.m_uiHelper, next.m_uiHelper);
}

// A helper that cannot be started answers every request sent to it
// NOT_STARTED, with its path and the error; the line on the program's
// errors is said once for the same reason, again for another. The next
// request tries again. After the client stops, a request answers at once.
TEST(ScannerClient, AHelperThatCannotStartAnswersNotStarted)
{
    CReportedLines lines;
    int tries = 0;
    int error = ENOENT;
    CAnswers answers;
    CScannerClient client(
        [&](const std::vector<std::string>&, SScannerProcess& process)
        {
            tries++;
            process.m_kPath = "/opt/plennix/plennix-scanner";
            process.m_iError = error;
            return false;
        });
    // Both asked of one helper before it was started: both are told why.
    client.Send(SCAN_LOOKUP, {}, 0, 0ms, answers.Handler());
    client.Send(SCAN_OPEN, {}, 0, 0ms, answers.Handler());
    const std::string missing = "/opt/plennix/plennix-scanner: No such file or directory";
    for (size_t n : {0u, 1u})
    {
        SScanAnswer answer;
        ASSERT_TRUE(answers.Wait(n, answer));
        EXPECT_EQ(SScanAnswer::NOT_STARTED, answer.m_eEnd);
        EXPECT_EQ(missing, answer.m_kWhy);
    }
    EXPECT_EQ(1, tries);
    client.Send(SCAN_LOOKUP, {}, 0, 0ms, answers.Handler());
    SScanAnswer answer;
    ASSERT_TRUE(answers.Wait(2, answer));
    EXPECT_EQ(missing, answer.m_kWhy);
    error = EACCES;
    client.Send(SCAN_LOOKUP, {}, 0, 0ms, answers.Handler());
    ASSERT_TRUE(answers.Wait(3, answer));
    EXPECT_EQ("/opt/plennix/plennix-scanner: Permission denied", answer.m_kWhy);
    EXPECT_EQ(3, tries);
    EXPECT_EQ(std::vector<std::string>(
                  {"the scanner support could not be started: " + missing,
                   "the scanner support could not be started: /opt/plennix/plennix-scanner: "
                   "Permission denied"}),
              lines.Lines());
    client.Shutdown();
    client.Send(SCAN_LOOKUP, {}, 0, 0ms, answers.Handler());
    EXPECT_EQ(5u, answers.Count());
    EXPECT_EQ(3, tries);
}

// The hello tells a helper that did not start from one that went away
// while it served: what it was asked answers NOT_STARTED when its socket
// ended before the hello, GONE after it, each with how it ended (a socket of
// the test's ends without a status). An answer in the place of the hello is
// no helper of this build's: it did not start.
TEST(ScannerClient, TheHelloTellsAHelperThatDidNotStartFromOneThatWentAway)
{
    const struct
    {
        const char* what;
        bool greets;
        bool answers; // writes an answer in the place of the hello
        SScanAnswer::EEnd end;
        const char* why;
    } rows[] = {
        {"ends before its hello", false, false, SScanAnswer::NOT_STARTED, "plennix-scanner ended"},
        {"ends after its hello", true, false, SScanAnswer::GONE, "ended"},
        {"answers without a hello", false, true, SScanAnswer::NOT_STARTED,
         "plennix-scanner spoke another protocol"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        CReportedLines lines;
        CAnswers answers; // outlives the client that answers it
        CFakeScannerHelper fake(row.greets);
        const SScanTicket ticket = fake.Client().Send(SCAN_LOOKUP, {}, 0, 0ms, answers.Handler());
        fake.Client().Send(SCAN_OPEN, {}, 0, 0ms, answers.Handler());
        SScanMessage request;
        ASSERT_TRUE(fake.NextRequest(request));
        ASSERT_TRUE(fake.NextRequest(request));
        EXPECT_EQ(SCAN_OPEN, request.m_usType);
        if (row.answers)
        {
            fake.Answer(SCAN_DEVICES, ticket.m_uiId, {0, 0, 0, 0, 0, 0});
            EXPECT_TRUE(fake.SeesTheEnd());
        }
        else
            fake.HangUp();
        for (size_t n : {0u, 1u})
        {
            SScanAnswer answer;
            ASSERT_TRUE(answers.Wait(n, answer));
            EXPECT_EQ(row.end, answer.m_eEnd);
            EXPECT_EQ(row.why, answer.m_kWhy);
        }
        EXPECT_EQ(row.end == SScanAnswer::NOT_STARTED ? 1u : 0u, lines.Lines().size());
        // Either way the next request starts a fresh helper.
        const SScanTicket again = fake.Client().Send(SCAN_LOOKUP, {}, 0, 0ms, answers.Handler());
        EXPECT_NE(ticket.m_uiHelper, again.m_uiHelper);
        ASSERT_TRUE(fake.NextRequest(request));
        EXPECT_EQ(again.m_uiId, request.m_uiId);
        EXPECT_EQ(2, fake.Starts());
    }
}

// A helper that says anything but this build's hello first (the hello of
// another version, another message, bytes no message has), or nothing
// within the hello's limit, is one that could not be started: everything it
// was asked answers NOT_STARTED with why, the program's errors say so once,
// and its connection is ended. The limit is short here: the test's helper
// is there at once and says nothing however long it is given.
TEST(ScannerClient, AHelperOfAnotherProtocolOrNoneIsOneThatDidNotStart)
{
    typedef CFakeScannerHelper::Bytes Bytes;
    const std::string ours = std::to_string(SCAN_PROTOCOL_VERSION);
    const std::string later = std::to_string(SCAN_PROTOCOL_VERSION + 1);
    const struct
    {
        const char* what;
        Bytes first;
        std::string why;
    } rows[] = {
        {"the first version's hello", CFakeScannerHelper::Message(SCAN_HELLO, 0, {}),
         "speaks protocol version 1, not " + ours},
        {"a later version's hello",
         CFakeScannerHelper::Message(SCAN_HELLO, 0,
                                     {(uint8_t)(SCAN_PROTOCOL_VERSION + 1), 0, 0, 0}),
         "speaks protocol version " + later + ", not " + ours},
        {"a hello with another id", CFakeScannerHelper::Message(SCAN_HELLO, 7, ScanHelloPayload()),
         "spoke another protocol"},
        {"an answer first", CFakeScannerHelper::Message(SCAN_DEVICES, 1, {0, 0, 0, 0, 0, 0}),
         "spoke another protocol"},
        {"bytes no message has", RawScanHeader(0xFFFFFFFFu, SCAN_HELLO, 0),
         "spoke another protocol"},
        {"nothing", {}, "did not say hello within 0.2 s"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        CReportedLines lines;
        CAnswers answers; // outlives the client that answers it
        CFakeScannerHelper fake(row.first);
        fake.Client().SetHelloLimit(200ms);
        fake.Client().Send(SCAN_LOOKUP, {}, 0, 0ms, answers.Handler());
        fake.Client().Send(SCAN_OPEN, {}, 0, 0ms, answers.Handler());
        EXPECT_TRUE(fake.SeesTheEnd());
        for (size_t n : {0u, 1u})
        {
            SScanAnswer answer;
            ASSERT_TRUE(answers.Wait(n, answer));
            EXPECT_EQ(SScanAnswer::NOT_STARTED, answer.m_eEnd);
            EXPECT_EQ("plennix-scanner " + row.why, answer.m_kWhy);
        }
        EXPECT_EQ(std::vector<std::string>(
                      {"the scanner support could not be started: plennix-scanner " + row.why}),
                  lines.Lines());
    }
}
