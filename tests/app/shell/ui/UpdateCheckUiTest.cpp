// Check for Updates as the frame runs it, against a local service: the
// window goes on while the check runs, and the result is shown in a real
// message box (newer, up to date, failed), looked at and closed by the test.
#include "app/shell/ui/UpdateCheckUi.h"

#include "app/enhance/ViewHost.h"
#include "localization/Localization.h"
#include "platform/ui/MessageBox.h"
#include "support/ControlTestSupport.h"
#include "support/LocalHttpServer.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
const std::string PRODUCT_KEY = "Software\\Tarvel\\Plennix\\1.0";

KDSettingReader Settings(const std::string& address)
{
    return [address](const std::string& key, const std::string& name, std::string& value)
    {
        const std::map<std::string, std::string> values = {{"Product Build", "1.3.9"},
                                                           {"Update Address", address}};
        auto it = values.find(name);
        if (key != PRODUCT_KEY || it == values.end())
            return false;
        value = it->second;
        return true;
    };
}

// Message boxes as the frame's service shows them: the key's text with its
// values, the caption's text, a real box. The box is grabbed and closed once
// it is up.
class CBoxMessages : public IMessageService
{
public:
    CBoxMessages(const CKDLocalization& table, std::string shot)
        : m_rTable(table), m_kShot(std::move(shot))
    {
    }
    int ShowMessage(const std::string& key, const std::vector<std::string>& args,
                    const std::string& captionKey, UINT flags) override
    {
        m_kKeys.push_back(key);
        m_kArgs.push_back(args);
        m_kFlags.push_back(flags);
        std::string text = m_rTable.GetString(key);
        size_t at = 0;
        for (const std::string& arg : args)
            if ((at = text.find("%s", at)) != std::string::npos)
            {
                text.replace(at, 2, arg);
                at += arg.size();
            }
        m_kExpected = text;
        CloseWhenShown(200);
        return MessageBox(nullptr, text, m_rTable.GetString(captionKey), flags);
    }

    std::vector<std::string> m_kKeys;
    std::vector<std::vector<std::string>> m_kArgs;
    std::vector<UINT> m_kFlags;
    std::string m_kExpected;
    std::string m_kShown;

private:
    // From the box's own loop; a box that never shows fails the test.
    void CloseWhenShown(int triesLeft)
    {
        QTimer::singleShot(10,
                           [this, triesLeft]
                           {
                               auto* box =
                                   qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                               if (!box)
                               {
                                   if (triesLeft > 0)
                                       CloseWhenShown(triesLeft - 1);
                                   else
                                       ADD_FAILURE() << "no message box was shown";
                                   return;
                               }
                               m_kShown = box->text().toStdString();
                               GrabScreenshot(box, m_kShot);
                               box->button(QMessageBox::Ok)->click();
                           });
    }

    const CKDLocalization& m_rTable;
    std::string m_kShot;
};

// The service is the plain local server.
SKDOptions Patient()
{
    SKDOptions options;
    options.m_bAllowLoopbackHttp = true;
    options.m_lConnectTimeoutMs = 5000;
    options.m_lTotalTimeoutMs = 120000;
    return options;
}
} // namespace

// Each result in its box, with the window handling events all the while:
// the service answers only once the window's own timer has run, so a check
// that held the window would never see an answer. A second press while
// the check runs starts nothing.
TEST(UpdateCheckUiTest, ShowsTheResultWhileTheWindowGoesOn)
{
    const struct
    {
        const char* shot;
        int status;
        const char* version;
        const char* key;
        std::vector<std::string> args;
        UINT icon;
    } rows[] = {
        {"update_newer",
         200,
         "1.4",
         "ID_MESSAGE_UPDATE_NEWER_PAGE",
         {"1.4", "1.3.9", "https://www.example.com/plennix"},
         MB_ICONINFORMATION},
        {"update_current",
         200,
         "1.3.9",
         "ID_MESSAGE_UPDATE_CURRENT",
         {"1.3.9"},
         MB_ICONINFORMATION},
        {"update_failed", 503, "", "ID_MESSAGE_UPDATE_HTTP", {"503"}, MB_ICONEXCLAMATION},
    };
    CKDLocalization table;
    ASSERT_TRUE(table.Load(std::string(PLENNIX_BIN_DIR) + "language.txt", "ENGLISH"));
    MessageBoxResponder previous = SetMessageBoxResponder(nullptr);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.shot);
        std::atomic<bool> release{false};
        CLocalHttpServer server(
            [&](const std::string&)
            {
                for (int i = 0; i < 120000 && !release; i++)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return CLocalHttpServer::Answer(
                    row.status, std::string("PLENNIX-UPDATE 1\nproduct=KTMQ\nversion=") +
                                    row.version + "\npage=https://www.example.com/plennix\n");
            });
        CBoxMessages messages(table, row.shot);
        CUpdateCheckUi check(&messages, PRODUCT_KEY, Settings(server.Url("/chk.asp")), Patient());

        ASSERT_TRUE(check.Run());
        EXPECT_TRUE(check.IsRunning());
        EXPECT_FALSE(check.Run());
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout,
                         [&]
                         {
                             if (++ticks == 5)
                                 release = true;
                         });
        ticker.start(10);
        ASSERT_TRUE(ProcessUntil([&] { return check.GetShownCount() == 1; }, 120000));
        ticker.stop();
        EXPECT_GE(ticks, 5);

        ASSERT_EQ(1u, messages.m_kKeys.size());
        EXPECT_EQ(row.key, messages.m_kKeys[0]);
        EXPECT_EQ(row.args, messages.m_kArgs[0]);
        EXPECT_EQ((UINT)(MB_OK | row.icon), messages.m_kFlags[0]);
        EXPECT_EQ(messages.m_kExpected, messages.m_kShown);
        EXPECT_EQ(std::string::npos, messages.m_kShown.find("%s"));
        EXPECT_FALSE(check.IsRunning());
        // Later wake-ups find no second result to show.
        ProcessPending();
        EXPECT_EQ(1, check.GetShownCount());
    }
    SetMessageBoxResponder(previous);
}

// The window going while the service keeps silent stops the check and shows
// nothing.
TEST(UpdateCheckUiTest, ACheckStillRunningWhenTheWindowGoesShowsNothing)
{
    CLocalHttpServer server([](const std::string&) { return CLocalHttpServer::Silent(); });
    CKDLocalization table;
    CBoxMessages messages(table, "unused");
    {
        CUpdateCheckUi check(&messages, PRODUCT_KEY, Settings(server.Url("/chk.asp")), Patient());
        ASSERT_TRUE(check.Run());
        ASSERT_TRUE(ProcessUntil([&] { return server.Requests() > 0; }, 120000));
    }
    ProcessPending();
    EXPECT_TRUE(messages.m_kKeys.empty());
}
