#include "platform/twain/SaneManager.h"

#include "platform/twain/SaneTestUtil.h"
#include "platform/twain/TwainWindow.h"
#include "support/TestScanners.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace
{
using namespace std::chrono_literals;

// The owner window: counts wake-ups, runs the dialogs as the test says and
// keeps the stored choice.
class CWindowDouble : public ITwainWindow
{
public:
    void PostSourceEvent() override { wake.Post(); }
    bool ShowSourceDialog(IScanSource& source) override
    {
        log.push_back("show");
        if (onShow)
            onShow(source);
        return showOk;
    }
    void HideSourceDialog() override { log.push_back("hide"); }
    void UpdateSourceDialog() override { log.push_back("update"); }
    bool RunSelectDialog(IScanDeviceList& devices, const std::string& current,
                         std::string& chosen) override
    {
        // As the dialog does: wait for the look-up it was opened with.
        for (int i = 0; i < 60000 && devices.IsLookingUp(); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        listed = devices.GetDevices();
        log.push_back("select " + current);
        chosen = choose;
        return selectOk;
    }
    std::string GetStoredSource() override { return stored; }
    void SetStoredSource(const std::string& name) override { stored = name; }

    CWakeCounter wake;
    std::vector<std::string> log;
    std::function<void(IScanSource&)> onShow;
    bool showOk = true;
    std::vector<SScanDevice> listed;
    std::string choose;
    bool selectOk = true;
    std::string stored;
};

class SaneManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseTestScanners();
        ASSERT_EQ(TWRC_SUCCESS, manager.OpenManager(app, &window));
        CSaneSession::Get()->WaitForLookup();
        // The look-up's listeners have run by now; tests count their own
        // wake-ups from here.
        woken = window.wake.Count();
    }

    bool WaitForWake() { return window.wake.WaitFor(++woken); }

    // The source's next event, as the window's message loop would hand the
    // wake-ups to the manager: answers that are not the source's pass.
    TW_UINT16 NextEvent()
    {
        TW_UINT16 answer = MSG_NULL;
        while (manager.ProcessEvent(answer) != TWRC_DSEVENT)
            if (!WaitForWake())
                return MSG_NULL;
        return answer;
    }

    // Opens the default source, waits for its device to answer, and sets
    // options, each answered in turn.
    void OpenDefault(std::vector<std::pair<std::string, std::string>> options = {})
    {
        ASSERT_EQ(TWRC_SUCCESS, manager.GetDefaultSource(source));
        ASSERT_EQ(TWRC_SUCCESS, manager.OpenSource(source));
        CSaneSource* open = manager.GetOpenSource();
        ASSERT_NE(nullptr, open);
        ASSERT_TRUE(WaitUntil([open] { return !open->IsOpening(); }));
        for (const auto& [name, value] : options)
        {
            ASSERT_TRUE(open->SetOption(name, value)) << name;
            ASSERT_TRUE(WaitUntil([open] { return !open->IsWaiting(); }));
            ASSERT_FALSE(open->TakeRefused()) << name;
        }
        ASSERT_EQ(TWRC_SUCCESS, manager.SetTransferCount(-1));
        // The answers' wake-ups have come by now.
        woken = window.wake.Count();
    }

    // Without our dialog the scan starts at once and its transfer is ready.
    void EnableWithoutDialog()
    {
        STwUserInterface ui;
        ui.m_bShowUI = false;
        ASSERT_EQ(TWRC_SUCCESS, manager.EnableSource(ui));
        EXPECT_EQ(MSG_XFERREADY, NextEvent());
    }

    TW_UINT16 Condition()
    {
        STwStatus status;
        EXPECT_EQ(TWRC_SUCCESS, manager.GetStatus(status));
        return status.m_usConditionCode;
    }

    int woken = 0;
    STwIdentity app;
    STwIdentity source;
    CWindowDouble window;
    CSaneManager manager{SScanLimits()};
};
} // namespace

// The stored choice is the default while it is listed; otherwise the first
// device.
TEST_F(SaneManagerTest, DefaultSourceIsTheStoredOneWhileListed)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "test:0"}, {"test:1", "test:1"}, {"gone:7", "test:0"}};
    for (const auto& c : cases)
    {
        window.stored = c.first;
        STwIdentity found;
        ASSERT_EQ(TWRC_SUCCESS, manager.GetDefaultSource(found)) << c.first;
        EXPECT_EQ(c.second, found.m_kDeviceName) << c.first;
        EXPECT_EQ("Noname", found.m_kManufacturer);
        EXPECT_EQ("frontend-tester", found.m_kProductName);
    }
}

// A search that did not finish (its helper crashed in the look-up) hides no
// scanner: the stored choice stays the default, as while no list is known,
// and opens; with none stored there is none. A look-up that answered that
// there is no scanner is another matter: the stored one is not there.
TEST_F(SaneManagerTest, AFailedSearchKeepsTheStoredSource)
{
    const struct
    {
        const char* what;
        bool failed; // the look-up crashes, else it finds nothing
        const char* stored;
        TW_UINT16 result;
    } rows[] = {
        {"failed, a scanner stored", true, "test:1", TWRC_SUCCESS},
        {"failed, none stored", true, "", TWRC_FAILURE},
        {"nothing found, a scanner stored", false, "test:1", TWRC_FAILURE},
    };
    CSaneSession* session = CSaneSession::Get();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        CStallScanners stall;
        CTempFolder nothing; // a SANE configuration without backends
        if (row.failed)
            stall.CrashTheLookUp();
        else
            CScannerClient::Get().SetHelperEnvironment({"SANE_CONFIG_DIR=" + nothing.Path()});
        session->Refresh();
        ASSERT_TRUE(WaitUntil([session] { return !session->IsLookingUp(); }));
        ASSERT_EQ(row.failed, session->HasSearchFailed()) << session->GetSearchFailure();
        EXPECT_TRUE(session->GetDevices().empty());

        window.stored = row.stored;
        STwIdentity found;
        ASSERT_EQ(row.result, manager.GetDefaultSource(found));
        if (row.result != TWRC_SUCCESS)
        {
            EXPECT_EQ(TWCC_NODS, Condition());
            continue;
        }
        EXPECT_EQ("test:1", found.m_kDeviceName);
        ASSERT_EQ(TWRC_SUCCESS, manager.OpenSource(found));
        CSaneSource* open = manager.GetOpenSource();
        ASSERT_NE(nullptr, open);
        ASSERT_TRUE(WaitUntil([open] { return !open->IsOpening(); }));
        TW_UINT16 failure = TWCC_SUCCESS;
        EXPECT_FALSE(open->HasOpenFailed(failure)) << failure;
        EXPECT_EQ(TWRC_SUCCESS, manager.CloseSource(found));
    }
}

// A look-up that comes in wakes the window and is told once.
TEST_F(SaneManagerTest, ANewDeviceListWakesTheWindowOnce)
{
    manager.TakeSourcesChanged();
    int before = window.wake.Count();
    CSaneSession::Get()->Refresh();
    ASSERT_TRUE(window.wake.WaitFor(before + 1));
    CSaneSession::Get()->WaitForLookup();
    EXPECT_TRUE(manager.TakeSourcesChanged());
    EXPECT_FALSE(manager.TakeSourcesChanged());
}

// One scan through our dialog: the window shows it, the dialog scans, the
// finished scan is announced once, the picture transferred, the dialog taken
// down when the source is disabled.
TEST_F(SaneManagerTest, OneScanThroughOurDialog)
{
    OpenDefault();
    window.onShow = [](IScanSource& dialog)
    {
        EXPECT_TRUE(dialog.SetMode("Color"));
        EXPECT_TRUE(dialog.SetResolution(75));
        EXPECT_TRUE(dialog.Scan());
    };
    STwUserInterface ui;
    ASSERT_EQ(TWRC_SUCCESS, manager.EnableSource(ui));
    EXPECT_EQ(MSG_XFERREADY, NextEvent());
    TW_UINT16 answer = MSG_NULL;
    EXPECT_EQ(TWRC_NOTDSEVENT, manager.ProcessEvent(answer));

    STwImageInfo info;
    ASSERT_EQ(TWRC_SUCCESS, manager.GetImageInfo(info));
    EXPECT_EQ(24, info.m_sBitsPerPixel);
    EXPECT_EQ(75, info.m_iXResolution);
    std::vector<uint8_t> dib;
    ASSERT_EQ(TWRC_XFERDONE, manager.NativeTransfer(dib));
    EXPECT_EQ(24, dib[14]);
    EXPECT_EQ((uint32_t)info.m_iImageWidth, (uint32_t)(dib[4] | dib[5] << 8));
    STwPendingXfers pending;
    pending.m_sCount = -1;
    EXPECT_EQ(TWRC_SUCCESS, manager.EndTransfer(pending));
    EXPECT_EQ(0, pending.m_sCount);

    STwUserInterface off;
    EXPECT_EQ(TWRC_SUCCESS, manager.DisableSource(off));
    EXPECT_EQ(TWRC_SUCCESS, manager.CloseSource(source));
    EXPECT_EQ("show", window.log.front());
    EXPECT_EQ("hide", window.log.back());
    EXPECT_EQ(nullptr, manager.GetOpenSource());
}

// Without an interface the scan starts at once.
TEST_F(SaneManagerTest, WithoutOurDialogTheScanStartsAtOnce)
{
    OpenDefault();
    ASSERT_NO_FATAL_FAILURE(EnableWithoutDialog());
    std::vector<uint8_t> dib;
    EXPECT_EQ(TWRC_XFERDONE, manager.NativeTransfer(dib));
    EXPECT_TRUE(window.log.empty());
}

// A setting's answer has the window show the dialog anew; the dialog's
// Cancel asks for the source to close, for no fault of the source; a dialog
// that cannot be shown fails the enabling.
TEST_F(SaneManagerTest, TheDialogsCancelAsksToClose)
{
    OpenDefault();
    IScanSource* dialog = nullptr;
    window.onShow = [&dialog](IScanSource& shown) { dialog = &shown; };
    STwUserInterface ui;
    ASSERT_EQ(TWRC_SUCCESS, manager.EnableSource(ui));
    ASSERT_NE(nullptr, dialog);
    TW_UINT16 answer = MSG_NULL;
    EXPECT_EQ(TWRC_NOTDSEVENT, manager.ProcessEvent(answer));
    ASSERT_TRUE(dialog->SetMode("Color"));
    ASSERT_TRUE(WaitUntil([dialog] { return !dialog->IsWaiting(); }));
    window.log.clear();
    EXPECT_EQ(TWRC_NOTDSEVENT, manager.ProcessEvent(answer));
    EXPECT_EQ(std::vector<std::string>({"update"}), window.log);
    EXPECT_EQ("Color", dialog->GetMode());
    dialog->Cancel();
    EXPECT_EQ(MSG_CLOSEDSREQ, NextEvent());
    EXPECT_EQ(TWCC_SUCCESS, Condition());
    STwUserInterface off;
    EXPECT_EQ(TWRC_SUCCESS, manager.DisableSource(off));

    window.showOk = false;
    EXPECT_EQ(TWRC_FAILURE, manager.EnableSource(ui));
}

// A scan the device fails: announced, described, and its transfer fails
// with the device's reason.
TEST_F(SaneManagerTest, AFailedScanTellsWhy)
{
    OpenDefault({{"read-return-value", "SANE_STATUS_IO_ERROR"}});
    ASSERT_NO_FATAL_FAILURE(EnableWithoutDialog());
    STwImageInfo info;
    EXPECT_EQ(TWRC_SUCCESS, manager.GetImageInfo(info));
    std::vector<uint8_t> dib;
    EXPECT_EQ(TWRC_FAILURE, manager.NativeTransfer(dib));
    EXPECT_EQ(TWCC_IOERROR, Condition());
    EXPECT_TRUE(dib.empty());
}

// Our selection dialog lists the devices, preselects the current one and
// its choice is kept; a cancel keeps nothing.
TEST_F(SaneManagerTest, TheSelectionDialogChoosesAndKeeps)
{
    window.stored = "test:0";
    window.choose = "test:1";
    STwIdentity chosen;
    ASSERT_EQ(TWRC_SUCCESS, manager.UserSelectSource(chosen));
    EXPECT_EQ("test:1", chosen.m_kDeviceName);
    EXPECT_EQ("test:1", window.stored);
    ASSERT_EQ(2u, window.listed.size());
    EXPECT_EQ(std::vector<std::string>({"select test:0"}), window.log);

    window.selectOk = false;
    window.choose = "test:0";
    EXPECT_EQ(TWRC_CANCEL, manager.UserSelectSource(chosen));
    EXPECT_EQ("test:1", window.stored);
    EXPECT_EQ("select test:1", window.log.back());
}

// Calls out of order, and sources that are not there, are refused with a
// condition that says so.
TEST_F(SaneManagerTest, RefusesCallsOutOfOrder)
{
    STwUserInterface ui;
    std::vector<uint8_t> dib;
    STwImageInfo info;
    STwPendingXfers pending;
    TW_UINT16 answer;
    EXPECT_EQ(TWRC_FAILURE, manager.OpenManager(app, &window));
    EXPECT_EQ(TWCC_SEQERROR, Condition());
    EXPECT_EQ(TWRC_FAILURE, manager.EnableSource(ui));
    EXPECT_EQ(TWRC_FAILURE, manager.SetTransferCount(-1));
    EXPECT_EQ(TWRC_FAILURE, manager.GetImageInfo(info));
    EXPECT_EQ(TWRC_FAILURE, manager.NativeTransfer(dib));
    EXPECT_EQ(TWRC_FAILURE, manager.EndTransfer(pending));
    EXPECT_EQ(TWRC_NOTDSEVENT, manager.ProcessEvent(answer));
    EXPECT_EQ(TWCC_SEQERROR, Condition());

    STwIdentity missing;
    EXPECT_EQ(TWRC_FAILURE, manager.OpenSource(missing));
    EXPECT_EQ(TWCC_NODS, Condition());

    OpenDefault();
    EXPECT_EQ(TWRC_FAILURE, manager.OpenSource(source)); // one at a time
    EXPECT_EQ(TWRC_FAILURE, manager.SetTransferCount(0));
    EXPECT_EQ(TWCC_BADVALUE, Condition());
    EXPECT_EQ(TWRC_FAILURE, manager.GetImageInfo(info)); // no scan yet

    CSaneManager other{SScanLimits()};
    EXPECT_EQ(TWRC_FAILURE, other.OpenManager(app, nullptr));
    EXPECT_EQ(TWRC_FAILURE, other.GetDefaultSource(missing));
    EXPECT_EQ(TWRC_FAILURE, other.CloseManager());
    EXPECT_EQ(TWRC_SUCCESS, manager.CloseManager());
    EXPECT_EQ(nullptr, manager.GetOpenSource());
}

// A device that cannot be opened: opening answers at once and the dialog
// shows; the device's answer ends the acquisition as a close request that
// tells why.
TEST_F(SaneManagerTest, ADeviceThatCannotBeOpenedAsksToCloseAndSaysWhy)
{
    STwIdentity missing;
    missing.m_kDeviceName = "test:99";
    ASSERT_EQ(TWRC_SUCCESS, manager.OpenSource(missing));
    STwUserInterface ui;
    ASSERT_EQ(TWRC_SUCCESS, manager.EnableSource(ui));
    EXPECT_EQ(std::vector<std::string>({"show"}), window.log);
    EXPECT_EQ(MSG_CLOSEDSREQ, NextEvent());
    EXPECT_EQ(TWCC_NODS, Condition());
    TW_UINT16 answer = MSG_NULL;
    EXPECT_EQ(TWRC_NOTDSEVENT, manager.ProcessEvent(answer)); // told once
    STwUserInterface off;
    EXPECT_EQ(TWRC_SUCCESS, manager.DisableSource(off));
    EXPECT_EQ(TWRC_SUCCESS, manager.CloseSource(missing));
}

// A look-up that never comes back holds no opening back: the stored device
// opens in a helper of its own and scans while the look-up still hangs (it
// is held until the test ends).
TEST_F(SaneManagerTest, ALookUpThatHangsHoldsNoOpening)
{
    CStallScanners stall(CStallScanners::HELD);
    window.stored = "test:0";
    ASSERT_TRUE(stall.StartLookUp());
    ASSERT_EQ(TWRC_SUCCESS, manager.GetDefaultSource(source));
    EXPECT_EQ("test:0", source.m_kDeviceName);
    ASSERT_EQ(TWRC_SUCCESS, manager.OpenSource(source));
    CSaneSource* open = manager.GetOpenSource();
    ASSERT_NE(nullptr, open);
    CSaneSession* session = CSaneSession::Get();
    ASSERT_TRUE(WaitUntil([&] { return !open->IsOpening(); }))
        << "the opening waited for the look-up";
    EXPECT_TRUE(session->IsLookingUp());
    TW_UINT16 failure = TWCC_SUCCESS;
    ASSERT_FALSE(open->HasOpenFailed(failure)) << failure;

    ASSERT_NO_FATAL_FAILURE(EnableWithoutDialog());
    std::vector<uint8_t> dib;
    EXPECT_EQ(TWRC_XFERDONE, manager.NativeTransfer(dib));
    EXPECT_FALSE(dib.empty());
    EXPECT_EQ(TWRC_SUCCESS, manager.CloseSource(source));
}

// A device whose opening does not answer within the opening's limit (a few
// seconds here, where the helper is long in the backend's opening; only its
// end is asserted) ends the acquisition as a close request, as a device that
// could not be opened.
TEST_F(SaneManagerTest, AnOpeningPastItsLimitAsksToCloseAsADeviceNotThere)
{
    CStallScanners stall;
    SScanLimits limits;
    limits.m_kOpenLimit = 3s;
    CSaneManager limited{limits};
    ASSERT_EQ(TWRC_SUCCESS, manager.CloseManager());
    ASSERT_EQ(TWRC_SUCCESS, limited.OpenManager(app, &window));
    STwIdentity stuck;
    stuck.m_kDeviceName = "plennixstall:opens-never";
    ASSERT_EQ(TWRC_SUCCESS, limited.OpenSource(stuck));
    STwUserInterface ui;
    ASSERT_EQ(TWRC_SUCCESS, limited.EnableSource(ui));
    TW_UINT16 answer = MSG_NULL;
    while (limited.ProcessEvent(answer) != TWRC_DSEVENT)
        ASSERT_TRUE(WaitForWake());
    EXPECT_EQ(MSG_CLOSEDSREQ, answer);
    STwStatus status;
    EXPECT_EQ(TWRC_SUCCESS, limited.GetStatus(status));
    EXPECT_EQ(TWCC_NODS, status.m_usConditionCode);
    STwUserInterface off;
    EXPECT_EQ(TWRC_SUCCESS, limited.DisableSource(off));
    EXPECT_EQ(TWRC_SUCCESS, limited.CloseSource(stuck));
    EXPECT_EQ(TWRC_SUCCESS, limited.CloseManager());
}
