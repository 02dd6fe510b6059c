#include "platform/kestrup/Kestrup.h"

#include "support/LocalHttpServer.h"
#include "support/LocalTlsServer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr auto Answer = &CLocalHttpServer::Answer;
const char* const PRODUCT_KEY = "Software\\Tarvel\\Plennix\\1.0";

std::string Reply(const std::string& version, const std::string& extra = "")
{
    return "PLENNIX-UPDATE 1\nproduct=KTMQ\nversion=" + version + "\n" + extra;
}

// Reads the installed build "1.0.5" under the product's key only; the
// first address may be the plain local server. The timeouts only bound a
// hang: a local TLS handshake may take seconds on a busy machine, and the
// test that waits for a timeout sets its own.
SKDOptions Options()
{
    SKDOptions options;
    options.m_bAllowLoopbackHttp = true;
    options.m_lConnectTimeoutMs = 60000;
    options.m_lTotalTimeoutMs = 120000;
    options.m_kReadSetting = [](const std::string& key, const std::string& name, std::string& value)
    {
        if (key != PRODUCT_KEY || name != KD_BUILD_VALUE)
            return false;
        value = "1.0.5";
        return true;
    };
    return options;
}

int Check(const std::string& url, SKDResult& result, const SKDOptions& options = Options())
{
    UPDATE_RECORD record = {"KTMQ", "", PRODUCT_KEY, ""};
    return KDCheckUpdate(url.c_str(), KD_MODE_CHECK, &record, options, &result);
}
} // namespace

// What the service answers decides the result: a newer version, the same or
// an older one, and every kind of bad answer as an error of its own, never
// as "up to date".
TEST(Kestrup, TheServiceAnswerDecidesTheResult)
{
    struct SCase
    {
        const char* what;
        CLocalHttpServer::SReply reply;
        int result;
    };
    const SCase cases[] = {
        {"newer", Answer(200, Reply("1.1", "page=https://www.example.com/get\n")),
         KD_UPDATE_AVAILABLE},
        {"newer build", Answer(200, Reply("1.0.6")), KD_UPDATE_AVAILABLE},
        {"same", Answer(200, Reply("1.0.5.0")), KD_UP_TO_DATE},
        {"older", Answer(200, Reply("0.9")), KD_UP_TO_DATE},
        {"garbage", Answer(200, "<html>It works!</html>"), KD_ERR_REPLY},
        {"binary",
         Answer(200, std::string("\x7f"
                                 "ELF\x02\x01\x01\0\0",
                                 9)),
         KD_ERR_REPLY},
        {"empty", Answer(200, ""), KD_ERR_REPLY},
        {"not found", Answer(404, Reply("9")), KD_ERR_HTTP},
        {"too large", Answer(200, Reply("2") + std::string(64 * 1024, '#')), KD_ERR_TOO_LARGE},
        {"too large, length untold",
         CLocalHttpServer::Unsized(Reply("2") + "#" + std::string(64 * 1024, 'x')),
         KD_ERR_TOO_LARGE},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CLocalHttpServer server([&c](const std::string&) { return c.reply; });
        SKDResult result;
        EXPECT_EQ(c.result, Check(server.Url("/chk.asp"), result));
        EXPECT_EQ(c.result, result.m_iResult);
        EXPECT_EQ(c.result >= 0, KDSUCCEED(result.m_iResult));
        EXPECT_EQ("1.0.5", result.m_kInstalled);
        EXPECT_EQ(1, server.Requests());
        EXPECT_EQ("/chk.asp?product=KTMQ", server.LastTarget());
    }
}

TEST(Kestrup, ReportsTheNewVersionAndItsPage)
{
    CLocalHttpServer server(
        [](const std::string&)
        { return Answer(200, Reply("1.2.0", "page=https://www.example.com/plennix\n")); });
    SKDResult result;
    ASSERT_EQ(KD_UPDATE_AVAILABLE, Check(server.Url("/chk.asp"), result));
    EXPECT_EQ("1.2.0", result.m_kLatest);
    EXPECT_EQ("https://www.example.com/plennix", result.m_kPage);
    EXPECT_TRUE(result.m_kDetail.empty());
}

// The service over https, with a certificate the check is told to trust.
class KestrupHttps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.Path().empty());
        ASSERT_TRUE(m_certificate.IsMade());
    }
    SKDOptions Trusting() const
    {
        SKDOptions options = Options();
        options.m_bAllowLoopbackHttp = false;
        options.m_kCaFile = m_certificate.CaFile();
        return options;
    }

    CTempFolder m_folder{"kestrup"};
    CTestCertificate m_certificate{m_folder / "ca.pem"};
};

// Redirects are followed by hand, a few at most, each to https.
TEST_F(KestrupHttps, FollowsOnlyAFewRedirectsToHttps)
{
    CLocalHttpsServer server(m_certificate,
                             [](const std::string& target)
                             {
                                 if (target.rfind("/moved", 0) == 0)
                                     return CLocalHttpServer::Answer(200, Reply("1.3"));
                                 if (target.rfind("/loop", 0) == 0)
                                     return CLocalHttpServer::Redirect(302, "/loop");
                                 if (target.rfind("/away", 0) == 0)
                                     return CLocalHttpServer::Redirect(
                                         301, "http://example.com/chk.asp");
                                 return CLocalHttpServer::Redirect(301, "/moved");
                             });
    SKDResult result;
    EXPECT_EQ(KD_UPDATE_AVAILABLE, Check(server.Url("/chk.asp"), result, Trusting()));
    EXPECT_EQ(2, server.Requests());

    EXPECT_EQ(KD_ERR_REDIRECT, Check(server.Url("/loop"), result, Trusting()));
    EXPECT_EQ(2 + 4, server.Requests()); // the first ask and three redirects

    EXPECT_EQ(KD_ERR_REDIRECT, Check(server.Url("/away"), result, Trusting()));
    EXPECT_EQ("http://example.com/chk.asp", result.m_kDetail);
    EXPECT_EQ(2 + 4 + 1, server.Requests());

    // Without the certificate among those trusted, nothing is asked.
    EXPECT_EQ(KD_ERR_CERTIFICATE, Check(server.Url("/chk.asp"), result, Options()));
    EXPECT_EQ(2 + 4 + 1, server.Requests());
}

// A redirect to plain http is refused, to this machine too: the allowance
// a test may give covers the first address alone. A local server on plain
// http stands ready to offer a newer version; it is never asked.
TEST_F(KestrupHttps, NeverFollowsARedirectToPlainHttp)
{
    CLocalHttpServer plain([](const std::string& target)
                           { return CLocalHttpServer::Answer(200, Reply("9.0")); });
    const std::string plainAddress = plain.Url("/chk.asp");
    CLocalHttpsServer service(m_certificate, [&plainAddress](const std::string&)
                              { return CLocalHttpServer::Redirect(302, plainAddress); });
    for (bool allowPlain : {false, true})
    {
        SCOPED_TRACE(allowPlain ? "plain first address allowed" : "https only");
        SKDOptions options = Trusting();
        options.m_bAllowLoopbackHttp = allowPlain;
        SKDResult result;
        EXPECT_EQ(KD_ERR_REDIRECT, Check(service.Url("/chk.asp"), result, options));
        EXPECT_EQ(plainAddress, result.m_kDetail);
    }
    EXPECT_EQ(2, service.Requests());

    // The plain server as the first address, allowed, moving the check on
    // within itself.
    CLocalHttpServer moving(
        [](const std::string& target)
        {
            return target.rfind("/moved", 0) == 0 ? CLocalHttpServer::Answer(200, Reply("9.0"))
                                                  : CLocalHttpServer::Redirect(301, "/moved");
        });
    SKDResult result;
    EXPECT_EQ(KD_ERR_REDIRECT, Check(moving.Url("/chk.asp"), result));
    EXPECT_EQ(1, moving.Requests());

    // Not allowed, it is not asked at all.
    SKDOptions httpsOnly = Options();
    httpsOnly.m_bAllowLoopbackHttp = false;
    EXPECT_EQ(KD_ERR_ADDRESS, Check(plain.Url("/chk.asp"), result, httpsOnly));
    EXPECT_EQ(0, plain.Requests());
}

// A service that never answers: the check gives up at its own timeout and
// says so.
TEST(Kestrup, AServiceThatNeverAnswersTimesOut)
{
    CLocalHttpServer server([](const std::string&) { return CLocalHttpServer::Silent(); });
    SKDOptions options = Options();
    options.m_lTotalTimeoutMs = 1000;
    SKDResult result;
    EXPECT_EQ(KD_ERR_TIMEOUT, Check(server.Url("/chk.asp"), result, options));
    EXPECT_FALSE(KDSUCCEED(result.m_iResult));
    EXPECT_FALSE(result.m_kDetail.empty());
}

// The caller can stop a check that waits, long before its timeout.
TEST(Kestrup, AnAbortStopsAWaitingCheck)
{
    std::atomic<bool> abort{false};
    CLocalHttpServer server(
        [&abort](const std::string&)
        {
            abort = true;
            return CLocalHttpServer::Silent();
        });
    SKDOptions options = Options();
    options.m_lTotalTimeoutMs = 600000;
    options.m_pbAbort = &abort;
    SKDResult result;
    EXPECT_EQ(KD_ERR_NETWORK, Check(server.Url("/chk.asp"), result, options));
}

// Nothing is asked of the network without a record, the mode, a build to
// compare with and an address the check may use.
TEST(Kestrup, RefusesBadArguments)
{
    SKDResult result;
    UPDATE_RECORD record = {"KTMQ", "", PRODUCT_KEY, ""};
    const SKDOptions options = Options();
    EXPECT_EQ(KD_ERR_ARGUMENT,
              KDCheckUpdate("https://a.example/chk.asp", 2, &record, options, &result));
    EXPECT_EQ(KD_ERR_ARGUMENT,
              KDCheckUpdate("https://a.example/chk.asp", KD_MODE_CHECK, nullptr, options, &result));
    UPDATE_RECORD noCode = {"", "", PRODUCT_KEY, ""};
    EXPECT_EQ(KD_ERR_ARGUMENT,
              KDCheckUpdate("https://a.example/chk.asp", KD_MODE_CHECK, &noCode, options, &result));
    UPDATE_RECORD otherKey = {"KTMQ", "", "Software\\Other", ""};
    EXPECT_EQ(KD_ERR_BUILD, KDCheckUpdate("https://a.example/chk.asp", KD_MODE_CHECK, &otherKey,
                                          options, &result));
    SKDOptions badBuild = options;
    badBuild.m_kReadSetting = [](const std::string&, const std::string&, std::string& value)
    {
        value = "1.0 beta";
        return true;
    };
    EXPECT_EQ(KD_ERR_BUILD, KDCheckUpdate("https://a.example/chk.asp", KD_MODE_CHECK, &record,
                                          badBuild, &result));
    EXPECT_EQ(KD_ERR_ADDRESS, KDCheckUpdate("http://updates.example.com/chk.asp", KD_MODE_CHECK,
                                            &record, options, &result));
    // The plain entry point uses the process's reader; none is set here.
    EXPECT_EQ(KD_ERR_BUILD, KDByCheckUpdate("https://a.example/chk.asp", KD_MODE_CHECK, &record));
    EXPECT_FALSE(KDSUCCEED(KD_ERR_BUILD));
}

TEST(Kestrup, AllowsOnlySecureAddressesAndForTestsTheLoopback)
{
    struct SCase
    {
        std::string url;
        bool allowed;
        bool allowedForTests; // with plain http to the loopback allowed
    };
    const SCase cases[] = {
        {"https://updates.example.com/chk.asp", true, true},
        {"https://updates.example.com:8443/chk.asp", true, true},
        {"https://127.0.0.1:8443/chk.asp", true, true},
        {"http://127.0.0.1:8080/chk.asp", false, true},
        {"http://localhost/chk.asp", false, true},
        {"http://[::1]/chk.asp", false, true},
        {"http://updates.example.com/chk.asp", false, false},
        {"http://127.0.0.1.example.com/chk.asp", false, false},
        {"ftp://updates.example.com/chk.asp", false, false},
        {"file:///etc/passwd", false, false},
        {"https://user:secret@updates.example.com/chk.asp", false, false},
        {"https://updates.example.com/" + std::string(240, 'a'), false, false},
        {"not an address", false, false},
        {"", false, false},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(c.allowed, KDIsAllowedAddress(c.url.c_str())) << c.url;
        EXPECT_EQ(c.allowedForTests, KDIsAllowedAddress(c.url.c_str(), true)) << c.url;
    }
    EXPECT_FALSE(KDIsAllowedAddress(nullptr, true));
}
