#include "app/shell/UpdateCheck.h"

#include "localization/LanguageFile.h"
#include "localization/Localization.h"

#include "platform/win/MessageBoxCodes.h"
#include "platform/win/SettingsStore.h"
#include "support/LocalHttpServer.h"
#include "support/TempFolder.h"

#include <dirent.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace
{
const std::string PRODUCT_KEY = "Software\\Tarvel\\Plennix\\1.0";

// The machine settings under the product's key.
KDSettingReader Settings(std::map<std::string, std::string> values)
{
    return [values](const std::string& key, const std::string& name, std::string& value)
    {
        auto it = values.find(name);
        if (key != PRODUCT_KEY || it == values.end())
            return false;
        value = it->second;
        return true;
    };
}

// The service is the plain local server. The timeouts only bound a hang:
// no test here waits for them, and a busy machine may take seconds.
SKDOptions Local()
{
    SKDOptions options;
    options.m_bAllowLoopbackHttp = true;
    options.m_lConnectTimeoutMs = 60000;
    options.m_lTotalTimeoutMs = 120000;
    return options;
}
} // namespace

// The address comes from the machine settings; the record carries the
// product code and key; the result becomes the message the frame shows.
TEST(UpdateCheck, ChecksTheAddressOfTheSettings)
{
    std::atomic<bool> offerNewer{true};
    CLocalHttpServer server(
        [&offerNewer](const std::string&)
        {
            return CLocalHttpServer::Answer(200,
                                            std::string("PLENNIX-UPDATE 1\nproduct=KTMQ\n") +
                                                (offerNewer ? "version=1.4\n" : "version=1.3.9\n") +
                                                "page=https://www.example.com/new\n");
        });
    KDSettingReader settings =
        Settings({{"Product Build", "1.3.9"}, {"Update Address", server.Url("/chk.asp")}});

    SKDResult newer = CheckForUpdate(PRODUCT_KEY, settings, Local());
    ASSERT_EQ(KD_UPDATE_AVAILABLE, newer.m_iResult);
    SUpdateMessage message = GetUpdateMessage(newer);
    EXPECT_EQ("ID_MESSAGE_UPDATE_NEWER_PAGE", message.textKey);
    EXPECT_EQ(std::vector<std::string>({"1.4", "1.3.9", "https://www.example.com/new"}),
              message.args);
    EXPECT_EQ(MB_ICONINFORMATION, message.icon);

    offerNewer = false;
    SKDResult same = CheckForUpdate(PRODUCT_KEY, settings, Local());
    ASSERT_EQ(KD_UP_TO_DATE, same.m_iResult);
    message = GetUpdateMessage(same);
    EXPECT_EQ("ID_MESSAGE_UPDATE_CURRENT", message.textKey);
    EXPECT_EQ(std::vector<std::string>({"1.3.9"}), message.args);
}

// An address that is missing, too long for its buffer or not allowed stops
// the check before any request, each with its own message.
TEST(UpdateCheck, AnAddressItMayNotUseStopsTheCheck)
{
    const std::string tooLong = "https://updates.example.com/" + std::string(240, 'a');
    struct SCase
    {
        KDSettingReader settings;
        std::string key;
        const char* textKey;
        std::vector<std::string> args;
    };
    const SCase cases[] = {
        {Settings({{"Product Build", "1.0"}}), PRODUCT_KEY, "ID_MESSAGE_UPDATE_NOADDRESS", {}},
        {Settings({{"Update Address", ""}}), PRODUCT_KEY, "ID_MESSAGE_UPDATE_NOADDRESS", {}},
        {nullptr, PRODUCT_KEY, "ID_MESSAGE_UPDATE_NOADDRESS", {}},
        {Settings({{"Product Build", "1.0"}, {"Update Address", tooLong}}),
         PRODUCT_KEY,
         "ID_MESSAGE_UPDATE_ADDRESS",
         {tooLong}},
        {Settings({{"Product Build", "1.0"}, {"Update Address", "http://example.com/chk.asp"}}),
         PRODUCT_KEY,
         "ID_MESSAGE_UPDATE_ADDRESS",
         {"http://example.com/chk.asp"}},
        {Settings({{"Update Address", "https://example.com/chk.asp"}}),
         PRODUCT_KEY,
         "ID_MESSAGE_UPDATE_NOBUILD",
         {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.textKey);
        SKDResult result = CheckForUpdate(c.key, c.settings, Local());
        EXPECT_FALSE(KDSUCCEED(result.m_iResult));
        SUpdateMessage message = GetUpdateMessage(result);
        EXPECT_EQ(c.textKey, message.textKey);
        EXPECT_EQ(c.args, message.args);
        EXPECT_EQ(MB_ICONEXCLAMATION, message.icon);
    }
    // Without the tests' allowance, as the frame checks, a plain local
    // server is not asked either.
    CLocalHttpServer server([](const std::string&)
                            { return CLocalHttpServer::Answer(200, "PLENNIX-UPDATE 1\n"); });
    SKDResult plain = CheckForUpdate(
        PRODUCT_KEY,
        Settings({{"Product Build", "1.0"}, {"Update Address", server.Url("/chk.asp")}}));
    EXPECT_EQ(KD_ERR_ADDRESS, plain.m_iResult);
    EXPECT_EQ(0, server.Requests());
    std::string longKey(UPDATE_BUFFER_BYTES, 'k');
    EXPECT_EQ(KD_ERR_ARGUMENT, CheckForUpdate(longKey,
                                              [](auto&, auto&, std::string& value)
                                              {
                                                  value = "https://example.com/chk.asp";
                                                  return true;
                                              })
                                   .m_iResult);
}

// Every failure has a message of its own that says it failed.
TEST(UpdateCheck, EveryFailureHasItsMessage)
{
    const std::pair<int, const char*> cases[] = {
        {KD_ERR_NETWORK, "ID_MESSAGE_UPDATE_NETWORK"},
        {KD_ERR_TIMEOUT, "ID_MESSAGE_UPDATE_TIMEOUT"},
        {KD_ERR_CERTIFICATE, "ID_MESSAGE_UPDATE_CERT"},
        {KD_ERR_HTTP, "ID_MESSAGE_UPDATE_HTTP"},
        {KD_ERR_TOO_LARGE, "ID_MESSAGE_UPDATE_TOOLARGE"},
        {KD_ERR_REDIRECT, "ID_MESSAGE_UPDATE_REDIRECT"},
        {KD_ERR_REPLY, "ID_MESSAGE_UPDATE_REPLY"},
        {KD_ERR_BUILD, "ID_MESSAGE_UPDATE_NOBUILD"},
        {KD_ERR_ARGUMENT, "ID_MESSAGE_UPDATE_FAILED"},
        {-99, "ID_MESSAGE_UPDATE_FAILED"},
    };
    for (const auto& c : cases)
    {
        SKDResult result;
        result.m_iResult = c.first;
        result.m_kDetail = "503";
        SUpdateMessage message = GetUpdateMessage(result);
        EXPECT_EQ(c.second, message.textKey) << c.first;
        EXPECT_EQ(MB_ICONEXCLAMATION, message.icon) << c.first;
    }
    SKDResult http;
    http.m_iResult = KD_ERR_HTTP;
    http.m_kDetail = "503";
    EXPECT_EQ(std::vector<std::string>({"503"}), GetUpdateMessage(http).args);
}

// The check runs on a worker: the window is told when it is done, takes the
// result once, and cannot start a second check meanwhile. A check that waits
// on a silent service is stopped when its owner goes.
TEST(UpdateCheck, RunsOffTheWindowsThread)
{
    std::mutex lock;
    std::condition_variable changed;
    int done = 0;
    auto onDone = [&]
    {
        std::lock_guard<std::mutex> guard(lock);
        done++;
        changed.notify_all();
    };
    auto WaitDone = [&](int count)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(120), [&] { return done >= count; });
    };

    std::atomic<bool> silent{true};
    CLocalHttpServer server(
        [&silent](const std::string&)
        { return silent ? CLocalHttpServer::Silent() : CLocalHttpServer::Answer(200, "garbage"); });
    KDSettingReader settings =
        Settings({{"Product Build", "1.0"}, {"Update Address", server.Url("/chk.asp")}});
    {
        CUpdateCheck check;
        SKDOptions options = Local();
        options.m_lTotalTimeoutMs = 600000;
        ASSERT_TRUE(check.Start(PRODUCT_KEY, settings, onDone, options));
        EXPECT_TRUE(check.IsRunning());
        EXPECT_FALSE(check.Start(PRODUCT_KEY, settings, onDone, options));
        SKDResult result;
        EXPECT_FALSE(check.TakeResult(result));
        for (int i = 0; i < 120000 && server.Requests() == 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } // the owner goes while the service keeps silent
    ASSERT_TRUE(WaitDone(1));

    silent = false;
    CUpdateCheck check;
    ASSERT_TRUE(check.Start(PRODUCT_KEY, settings, onDone, Local()));
    ASSERT_TRUE(WaitDone(2));
    SKDResult result;
    ASSERT_TRUE(check.TakeResult(result));
    EXPECT_EQ(KD_ERR_REPLY, result.m_iResult);
    EXPECT_EQ("ID_MESSAGE_UPDATE_REPLY", GetUpdateMessage(result).textKey);
    EXPECT_FALSE(check.TakeResult(result));
    EXPECT_FALSE(check.IsRunning());
    ASSERT_TRUE(check.Start(PRODUCT_KEY, settings, onDone, Local()));
    ASSERT_TRUE(WaitDone(3));
}

// Every message of the check is in the shipped language file in every
// language, with a "%s" for each value the message is given.
TEST(UpdateCheck, EveryMessageHasItsTextsInEveryLanguage)
{
    const std::string path = std::string(PLENNIX_BIN_DIR) + "language.txt";
    for (int id = 1; id <= 17; ++id)
    {
        CKDLocalization table;
        ASSERT_TRUE(table.Load(path, GetLanguageName(id))) << GetLanguageName(id);
        for (int code = KD_ERR_REPLY; code <= KD_UPDATE_AVAILABLE; code++)
            for (bool withDetail : {false, true})
            {
                SKDResult result;
                result.m_iResult = code;
                result.m_kPage = withDetail ? "https://www.example.com/" : "";
                result.m_kDetail = withDetail ? "detail" : "";
                SUpdateMessage message = GetUpdateMessage(result);
                std::string text = table.GetString(message.textKey);
                ASSERT_FALSE(text.empty()) << message.textKey << " " << GetLanguageName(id);
                size_t holes = 0;
                for (size_t at = text.find("%s"); at != std::string::npos;
                     at = text.find("%s", at + 2))
                    holes++;
                EXPECT_EQ(message.args.size(), holes)
                    << message.textKey << " " << GetLanguageName(id);
            }
    }
}

// The program's own reader: the machine settings file, whose key is written
// in capitals while the application names it in mixed case.
TEST(UpdateCheck, ReadsTheMachineSettingsFile)
{
    CLocalHttpServer server(
        [](const std::string&) {
            return CLocalHttpServer::Answer(200, "PLENNIX-UPDATE 1\nproduct=KTMQ\nversion=1.0.0\n");
        });
    CTempFolder temp("plennix_machine");
    const std::string folder = temp.Path();
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/Plennix.settings";
    {
        CSettingsStore writer(path, false);
        ASSERT_EQ(ERROR_SUCCESS,
                  writer.WriteString(CSettingsStore::PRODUCT_KEY, "Product Build", "1.0"));
        ASSERT_EQ(ERROR_SUCCESS, writer.WriteString(CSettingsStore::PRODUCT_KEY, "Update Address",
                                                    server.Url("/chk.asp")));
    }
    SKDResult result = CheckForUpdate(PRODUCT_KEY, MachineSettingReader(path), Local());
    EXPECT_EQ(KD_UP_TO_DATE, result.m_iResult);
    EXPECT_EQ("1.0", result.m_kInstalled);
    EXPECT_EQ(1, server.Requests());

    SKDResult missing =
        CheckForUpdate(PRODUCT_KEY, MachineSettingReader(folder + "/none"), Local());
    EXPECT_EQ("ID_MESSAGE_UPDATE_NOADDRESS", GetUpdateMessage(missing).textKey);
    // The settings files only: the reader leaves no folder behind.
    for (const std::string& name : temp.Names())
        EXPECT_TRUE(std::filesystem::is_regular_file(temp / name)) << name;
}
