#include "app/shell/TwainSource.h"

#include "app/shell/TwainTestUtil.h"
#include "engine/core/MagickIO.h"
#include "localization/LanguageFile.h"
#include "localization/Localization.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace
{
class TwainSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        script.dib = SmallDib();
        unlink(CTwainSource::GetScanFilePath().c_str());
    }

    CTwainSource::ManagerFactory Factory()
    {
        return [this] { return std::make_unique<CScriptedManager>(script); };
    }

    // A scanner opened for the frame with its dialog up, the log cleared.
    std::unique_ptr<CTwainSource> Acquired()
    {
        auto scanner = std::make_unique<CTwainSource>(Factory());
        EXPECT_TRUE(scanner->Init(&frame));
        EXPECT_TRUE(scanner->Acquire());
        script.log.clear();
        return scanner;
    }

    std::vector<std::string> Tail(size_t from) const
    {
        return std::vector<std::string>(script.log.begin() + (long)from, script.log.end());
    }

    STwainScript script;
    CTwainFrameRecorder frame{script};
};

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}
} // namespace

// The manager is opened for the frame with the application's identity; a
// manager that does not open is a failure, not a success.
TEST_F(TwainSourceTest, InitOpensTheManagerForTheFrame)
{
    CTwainSource scanner(Factory());
    EXPECT_FALSE(scanner.Init(nullptr));
    EXPECT_FALSE(scanner.IsLoaded());
    ASSERT_TRUE(scanner.Init(&frame));
    EXPECT_TRUE(scanner.IsManagerOpen());
    EXPECT_EQ(&frame, script.owner);
    EXPECT_EQ("Plennix", script.app.m_kProductName);
    EXPECT_EQ("Plennix", script.app.m_kProductFamily);
    EXPECT_EQ("Tarvel", script.app.m_kManufacturer);
    EXPECT_EQ("1.5", script.app.m_kInfo);
    EXPECT_EQ(1, script.app.m_usProtocolMajor);
    EXPECT_EQ(8, script.app.m_usProtocolMinor);
    EXPECT_EQ(3u, script.app.m_uiSupportedGroups);
    EXPECT_TRUE(scanner.Init(&frame)); // already loaded
    EXPECT_EQ(1, script.Count("OpenManager"));

    STwainScript failing;
    failing.answers["OpenManager"] = TWRC_FAILURE;
    failing.conditions["OpenManager"] = TWCC_NODS;
    CTwainSource refused([&failing] { return std::make_unique<CScriptedManager>(failing); });
    EXPECT_FALSE(refused.Init(&frame));
    EXPECT_FALSE(refused.IsManagerOpen());
    EXPECT_EQ(TWCC_NODS, refused.GetCondition());
    EXPECT_FALSE(refused.Init(&frame));
    EXPECT_FALSE(refused.HasDefaultSource());

    CTwainSource noManager([] { return std::unique_ptr<ITwainManager>(); });
    EXPECT_FALSE(noManager.Init(&frame));
    EXPECT_FALSE(noManager.IsLoaded());
}

// Without a manager every call answers FALSE and nothing happens.
TEST_F(TwainSourceTest, NothingAnswersBeforeTheManagerIsLoaded)
{
    CTwainSource scanner(Factory());
    EXPECT_FALSE(scanner.HasDefaultSource());
    EXPECT_FALSE(scanner.SelectSource());
    EXPECT_FALSE(scanner.Acquire());
    EXPECT_FALSE(scanner.ProcessMessage(0, 0, 0));
    scanner.Unload();
    EXPECT_TRUE(script.log.empty());
}

// Acquire: the default source, opened, any number of pictures, enabled with
// our dialog. Each way it can fail answers FALSE with nothing left open.
TEST_F(TwainSourceTest, AcquireOpensAndEnablesTheSource)
{
    struct SCase
    {
        const char* call;
        TW_UINT16 answer;
        BOOL acquired;
        bool cancelled;
        TW_UINT16 condition;
        std::vector<std::string> log;
    };
    const SCase cases[] = {
        {"",
         TWRC_SUCCESS,
         TRUE,
         false,
         TWCC_SUCCESS,
         {"GetDefaultSource", "OpenSource scripted:0", "SetTransferCount -1", "EnableSource ui"}},
        {"SetTransferCount",
         TWRC_FAILURE,
         TRUE,
         false,
         TWCC_SUCCESS,
         {"GetDefaultSource", "OpenSource scripted:0", "SetTransferCount -1", "EnableSource ui"}},
        {"GetDefaultSource", TWRC_FAILURE, FALSE, false, TWCC_NODS, {"GetDefaultSource"}},
        {"OpenSource",
         TWRC_FAILURE,
         FALSE,
         false,
         TWCC_BUSY,
         {"GetDefaultSource", "OpenSource scripted:0"}},
        {"EnableSource",
         TWRC_FAILURE,
         FALSE,
         false,
         TWCC_BUMMER,
         {"GetDefaultSource", "OpenSource scripted:0", "SetTransferCount -1", "EnableSource ui",
          "CloseSource"}},
        {"EnableSource",
         TWRC_CANCEL,
         FALSE,
         true,
         TWCC_SUCCESS,
         {"GetDefaultSource", "OpenSource scripted:0", "SetTransferCount -1", "EnableSource ui",
          "CloseSource"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.answer));
        STwainScript run;
        run.answers[c.call] = c.answer;
        run.conditions[c.call] = c.condition;
        CTwainFrameRecorder owner(run);
        CTwainSource scanner([&run] { return std::make_unique<CScriptedManager>(run); });
        ASSERT_TRUE(scanner.Init(&owner));
        run.log.clear();
        EXPECT_EQ(c.acquired, scanner.Acquire());
        EXPECT_EQ(c.log, run.log);
        EXPECT_EQ(c.cancelled, scanner.IsCancelled());
        EXPECT_EQ(c.acquired != FALSE, scanner.IsSourceEnabled());
        EXPECT_EQ(c.acquired != FALSE, scanner.IsSourceOpen());
        if (!c.acquired && !c.cancelled)
        {
            EXPECT_EQ(c.condition, scanner.GetCondition());
        }
    }
}

// A finished scan, in the order the frame relies on: the transfer ended,
// the frame's menus and bars back, the source closed, then the picture
// ready in a file of the user's alone.
TEST_F(TwainSourceTest, AFinishedScanEndsInThisOrder)
{
    auto scanner = Acquired();
    EXPECT_FALSE(scanner->ProcessMessage(0x0200, 0, 0)); // not the source's
    script.event = MSG_XFERREADY;
    EXPECT_TRUE(scanner->ProcessMessage(0, 0, 0));
    EXPECT_EQ(std::vector<std::string>({"ProcessEvent", "frame on", "GetImageInfo",
                                        "NativeTransfer", "EndTransfer", "ui on", "DisableSource",
                                        "CloseSource", "image ready"}),
              script.log);
    EXPECT_FALSE(scanner->IsSourceOpen());
    EXPECT_TRUE(scanner->IsManagerOpen());

    const std::string path = scanner->GetScanPath();
    EXPECT_EQ(CTwainSource::GetScanFilePath(), path);
    EXPECT_EQ("/untitled.bmp", path.substr(path.rfind('/')));
    struct stat st;
    ASSERT_EQ(0, lstat(path.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_EQ(14u + 40 + 1024 + 8, (size_t)st.st_size);

    // Nothing more comes from a closed source.
    script.event = MSG_XFERREADY;
    EXPECT_FALSE(scanner->ProcessMessage(0, 0, 0));
    scanner.reset();
    EXPECT_FALSE(Exists(path));
}

// Whatever ends a transfer without a picture: the transfers are reset, the
// frame gets its menus and bars back once, the source is closed, no file is
// written, and the user learns why unless it was the user's own cancel.
TEST_F(TwainSourceTest, AFailedTransferWritesNoFile)
{
    struct SCase
    {
        const char* what;
        const char* call;
        TW_UINT16 answer;
        TW_UINT16 condition;
        std::vector<uint8_t> dib;
        std::vector<std::string> log;
    };
    const std::vector<std::string> resetAndClose = {"ResetTransfers", "ui on", "DisableSource",
                                                    "CloseSource"};
    const SCase cases[] = {
        {"no information",
         "GetImageInfo",
         TWRC_FAILURE,
         TWCC_PAPERJAM,
         SmallDib(),
         {"GetImageInfo", "ResetTransfers", "ui on", "DisableSource", "CloseSource",
          "message ID_MESSAGE_SCAN_JAMMED"}},
        {"cancelled at information",
         "GetImageInfo",
         TWRC_CANCEL,
         0,
         SmallDib(),
         {"GetImageInfo", "ResetTransfers", "ui on", "DisableSource", "CloseSource"}},
        {"transfer failed",
         "NativeTransfer",
         TWRC_FAILURE,
         TWCC_IOERROR,
         SmallDib(),
         {"GetImageInfo", "NativeTransfer", "ResetTransfers", "ui on", "DisableSource",
          "CloseSource", "message ID_MESSAGE_SCAN_IOERROR"}},
        {"incomplete picture",
         "NativeTransfer",
         TWRC_FAILURE,
         TWCC_SHORTFRAME,
         SmallDib(),
         {"GetImageInfo", "NativeTransfer", "ResetTransfers", "ui on", "DisableSource",
          "CloseSource", "message ID_MESSAGE_SCAN_INCOMPLETE"}},
        {"transfer cancelled",
         "NativeTransfer",
         TWRC_CANCEL,
         0,
         SmallDib(),
         {"GetImageInfo", "NativeTransfer", "ResetTransfers", "ui on", "DisableSource",
          "CloseSource"}},
        {"a bitmap the writer refuses",
         "",
         0,
         0,
         SmallDib(16),
         {"GetImageInfo", "NativeTransfer", "EndTransfer", "ui on", "DisableSource", "CloseSource",
          "message ID_MESSAGE_SCAN_WRITE"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        script = STwainScript();
        script.dib = c.dib;
        auto scanner = Acquired();
        script.answers[c.call] = c.answer;
        script.conditions[c.call] = c.condition;
        script.event = MSG_XFERREADY;
        EXPECT_TRUE(scanner->ProcessMessage(0, 0, 0));
        std::vector<std::string> expected = {"ProcessEvent", "frame on"};
        expected.insert(expected.end(), c.log.begin(), c.log.end());
        EXPECT_EQ(expected, script.log);
        EXPECT_TRUE(scanner->GetScanPath().empty());
        EXPECT_FALSE(Exists(CTwainSource::GetScanFilePath()));
        EXPECT_FALSE(scanner->IsSourceOpen());
    }
}

// The dialog's Cancel: the frame back, the source closed, no message.
TEST_F(TwainSourceTest, ACloseRequestGivesTheFrameBack)
{
    auto scanner = Acquired();
    script.event = MSG_CLOSEDSREQ;
    EXPECT_TRUE(scanner->ProcessMessage(0, 0, 0));
    EXPECT_EQ(std::vector<std::string>(
                  {"ProcessEvent", "frame on", "ui on", "DisableSource", "CloseSource"}),
              script.log);
    EXPECT_FALSE(scanner->IsSourceOpen());
}

// A picture the program declines is skipped; when none is left the source
// is closed all the same.
TEST_F(TwainSourceTest, SkippedPicturesStillCloseTheSource)
{
    struct CSkipping : CTwainSource
    {
        using CTwainSource::CTwainSource;
        int AcceptImage(const STwImageInfo&) override { return 1; }
    };
    CSkipping scanner(Factory());
    ASSERT_TRUE(scanner.Init(&frame));
    ASSERT_TRUE(scanner.Acquire());
    script.log.clear();
    script.event = MSG_XFERREADY;
    EXPECT_TRUE(scanner.ProcessMessage(0, 0, 0));
    EXPECT_EQ(std::vector<std::string>({"ProcessEvent", "frame on", "GetImageInfo", "EndTransfer",
                                        "ui on", "DisableSource", "CloseSource"}),
              script.log);
}

// Unloading closes what is open, the source first; the scanner's file goes
// with it, but not a newer file another scanner wrote at the same path.
TEST_F(TwainSourceTest, UnloadClosesEverythingAndKeepsOthersFiles)
{
    auto first = Acquired();
    script.event = MSG_XFERREADY;
    ASSERT_TRUE(first->ProcessMessage(0, 0, 0));
    auto second = Acquired();
    script.event = MSG_XFERREADY;
    ASSERT_TRUE(second->ProcessMessage(0, 0, 0));
    first.reset();
    EXPECT_TRUE(Exists(CTwainSource::GetScanFilePath()));

    auto third = Acquired();
    third->Unload();
    EXPECT_EQ(std::vector<std::string>({"DisableSource", "CloseSource", "CloseManager"}),
              script.log);
    EXPECT_FALSE(third->IsLoaded());
    second.reset();
    EXPECT_FALSE(Exists(CTwainSource::GetScanFilePath()));
}

// Selecting: the default first when none is known, then our selection
// dialog; its cancel is a cancel.
TEST_F(TwainSourceTest, SelectSourceRunsTheSelectionDialog)
{
    CTwainSource scanner(Factory());
    ASSERT_TRUE(scanner.Init(&frame));
    script.log.clear();
    EXPECT_TRUE(scanner.SelectSource());
    EXPECT_EQ(std::vector<std::string>({"GetDefaultSource", "UserSelectSource"}), script.log);
    script.log.clear();
    ASSERT_TRUE(scanner.Acquire());
    EXPECT_EQ("OpenSource scripted:1", script.log.front());
    EXPECT_FALSE(scanner.SelectSource()); // not while a source is open
    scanner.Unload();

    CTwainSource cancelled(Factory());
    ASSERT_TRUE(cancelled.Init(&frame));
    script.answers["UserSelectSource"] = TWRC_CANCEL;
    EXPECT_FALSE(cancelled.SelectSource());
    EXPECT_TRUE(cancelled.IsCancelled());
}

// Every message a scan can end with is in the shipped language file in every
// language, with a "%s" for each value it is shown with.
TEST(TwainSourceMessages, EveryMessageHasItsTextsInEveryLanguage)
{
    std::vector<std::pair<std::string, size_t>> messages = {{"ID_MESSAGE_TWAIN", 0},
                                                            {"ID_MESSAGE_SCAN_WRITE", 0}};
    for (int condition = TWCC_SUCCESS; condition <= TWCC_SIDETOOLONG + 1; condition++)
        messages.emplace_back(CTwainSource::GetConditionTextKey((TW_UINT16)condition),
                              CTwainSource::GetConditionTextArgs((TW_UINT16)condition).size());
    const std::string path = std::string(PLENNIX_BIN_DIR) + "language.txt";
    for (int id = 1; id <= 17; ++id)
    {
        CKDLocalization table;
        ASSERT_TRUE(table.Load(path, GetLanguageName(id))) << GetLanguageName(id);
        for (const auto& message : messages)
        {
            const std::string text = table.GetString(message.first);
            EXPECT_FALSE(text.empty()) << message.first << " " << GetLanguageName(id);
            size_t values = 0;
            for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2))
                values++;
            EXPECT_EQ(message.second, values) << message.first << " " << GetLanguageName(id);
        }
    }
}

// The scan's bound is the view's: a picture of the longest side or of the
// most pixels the scan takes, the view opens; a pixel more it does not. A
// scan refused for either is told the limit that refused it.
TEST(TwainSourceMessages, AScanRefusedAsTooLargeIsToldTheLimitThatRefusedIt)
{
    const SScanLimits limits = ScannerLimits();
    const int64_t side = limits.m_lMaxSide, pixels = limits.m_lMaxPixels;
    ASSERT_GT(side, 0);
    ASSERT_GT(pixels, side);
    EXPECT_EQ(MagickLimits().m_iMaxPixels, pixels);
    EXPECT_TRUE(MagickPictureFits(side, 1));
    EXPECT_TRUE(MagickPictureFits(1, side));
    EXPECT_FALSE(MagickPictureFits(side + 1, 1) && MagickPictureFits(1, side + 1));
    EXPECT_TRUE(MagickPictureFits(side, pixels / side));
    EXPECT_FALSE(MagickPictureFits(side, pixels / side + 1));

    const struct
    {
        TW_UINT16 condition;
        const char* key;
        int64_t limit;
    } rows[] = {
        {TWCC_SIDETOOLONG, "ID_MESSAGE_SCAN_SIDETOOLONG", side},
        {TWCC_TOOLARGE, "ID_MESSAGE_SCAN_TOOLARGE", pixels},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.key);
        EXPECT_STREQ(row.key, CTwainSource::GetConditionTextKey(row.condition));
        EXPECT_EQ(std::vector<std::string>{std::to_string(row.limit)},
                  CTwainSource::GetConditionTextArgs(row.condition));
    }
    EXPECT_TRUE(CTwainSource::GetConditionTextArgs(TWCC_LOWMEMORY).empty());
}
