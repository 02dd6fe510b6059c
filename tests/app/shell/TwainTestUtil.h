/*
 * A test fills an STwainScript with answers, hands it by reference to the scripted manager and the
 * frame recorder, drives the scanner, and then compares the log with an expected list. Most
 * manager calls go through one helper, Answer, which logs the call, looks up its scripted result
 * and keeps the condition that GetStatus reports afterwards. No device or window is involved, so
 * events arrive only when a test sets one and calls the scanner's message handler. The script has
 * to outlive the manager and the frame, which hold references to it.
 */
#pragma once
// A scripted source manager and a recording frame for the scanner tests.
// Both write into one event log, so a test reads the order of the
// manager's calls and the frame's handlers as one sequence.

#include "app/shell/TwainFrame.h"
#include "platform/twain/TwainManager.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct STwainScript
{
    std::vector<std::string> log;
    // The values each message was shown with, in the order of the messages.
    std::vector<std::vector<std::string>> messageArgs;
    // Answers by call name; a call not listed succeeds (NativeTransfer:
    // TWRC_XFERDONE).
    std::map<std::string, TW_UINT16> answers;
    // The condition a failing call leaves.
    std::map<std::string, TW_UINT16> conditions;
    // What the next ProcessEvent answers (MSG_NULL: not the source's), and
    // for a close request, why the source asks (TWCC_SUCCESS: the user).
    TW_UINT16 event = MSG_NULL;
    TW_UINT16 closeCondition = TWCC_SUCCESS;
    std::vector<uint8_t> dib;
    // Reported after each EndTransfer and not counted down, so a non-zero value keeps announcing
    // more pictures until the test changes it.
    TW_INT16 pendingAfterEnd = 0;
    bool sourcesChanged = false;
    STwIdentity app;
    ITwainWindow* owner = nullptr;

    // Matches whole entries, arguments included: "OpenSource" does not count an entry "OpenSource
    // scripted:0".
    int Count(const std::string& entry) const
    {
        return (int)std::count(log.begin(), log.end(), entry);
    }
    bool Has(const std::string& entry) const { return Count(entry) > 0; }
};

// An 8-bit grey bitmap of 3 by 2 with its whole table.
inline std::vector<uint8_t> SmallDib(int bits = 8)
{
    // Header, 256 table entries of 4 bytes, and two rows of 3 bytes padded to 4: 40 + 1024 + 8 =
    // 1072 bytes.
    std::vector<uint8_t> dib(40 + 1024 + 8, 0);
    dib[0] = 40;
    dib[4] = 3;
    dib[8] = 2;
    dib[12] = 1;
    // Only the header's depth changes with the argument. The table and rows keep their 8-bit
    // layout, so SmallDib(16) gives a block the bitmap writer refuses.
    dib[14] = (uint8_t)bits;
    for (int i = 0; i < 256; i++)
        dib[40 + 4 * i] = dib[41 + 4 * i] = dib[42 + 4 * i] = (uint8_t)i;
    for (int i = 0; i < 8; i++)
        dib[40 + 1024 + i] = (uint8_t)(10 * i);
    return dib;
}

class CScriptedManager : public ITwainManager
{
public:
    explicit CScriptedManager(STwainScript& script) : m_script(script) {}

    TW_UINT16 OpenManager(const STwIdentity& app, ITwainWindow* owner) override
    {
        // Recorded before the answer is worked out, so a test can inspect both even when opening
        // is scripted to fail.
        m_script.app = app;
        m_script.owner = owner;
        return Answer("OpenManager");
    }
    TW_UINT16 CloseManager() override { return Answer("CloseManager"); }
    TW_UINT16 GetDefaultSource(STwIdentity& source) override
    {
        TW_UINT16 result = Answer("GetDefaultSource");
        if (result == TWRC_SUCCESS)
            source.m_kDeviceName = "scripted:0";
        return result;
    }
    TW_UINT16 UserSelectSource(STwIdentity& source) override
    {
        TW_UINT16 result = Answer("UserSelectSource");
        // A different device name from the default source's, so the later "OpenSource" entry shows
        // which of the two was opened.
        if (result == TWRC_SUCCESS)
            source.m_kDeviceName = "scripted:1";
        return result;
    }
    TW_UINT16 OpenSource(STwIdentity& source) override
    {
        return Answer("OpenSource " + source.m_kDeviceName);
    }
    TW_UINT16 CloseSource(STwIdentity&) override { return Answer("CloseSource"); }
    TW_UINT16 SetTransferCount(TW_INT16 count) override
    {
        return Answer("SetTransferCount " + std::to_string(count));
    }
    TW_UINT16 GetStatus(STwStatus& status) override
    {
        // Neither logged nor scriptable, and reading does not reset the condition.
        status.m_usConditionCode = m_condition;
        return TWRC_SUCCESS;
    }
    TW_UINT16 EnableSource(const STwUserInterface& ui) override
    {
        return Answer(ui.m_bShowUI ? "EnableSource ui" : "EnableSource");
    }
    TW_UINT16 DisableSource(STwUserInterface&) override { return Answer("DisableSource"); }
    TW_UINT16 ProcessEvent(TW_UINT16& answer) override
    {
        answer = m_script.event;
        // Each event is delivered once; the next call finds MSG_NULL, answers TWRC_NOTDSEVENT and
        // leaves no log entry.
        m_script.event = MSG_NULL;
        if (answer == MSG_NULL)
            return TWRC_NOTDSEVENT;
        if (answer == MSG_CLOSEDSREQ)
            m_condition = m_script.closeCondition;
        m_script.log.push_back("ProcessEvent");
        return TWRC_DSEVENT;
    }
    TW_UINT16 GetImageInfo(STwImageInfo& info) override
    {
        // Fixed values, independent of the script's bitmap, and filled in even when the call is
        // scripted to fail.
        info.m_iImageWidth = 3;
        info.m_iImageLength = 2;
        info.m_sBitsPerPixel = 8;
        return Answer("GetImageInfo");
    }
    TW_UINT16 NativeTransfer(std::vector<uint8_t>& dib) override
    {
        TW_UINT16 result = Answer("NativeTransfer", TWRC_XFERDONE);
        // The bitmap is handed over only for TWRC_XFERDONE; any other answer, TWRC_SUCCESS
        // included, leaves the caller's buffer untouched.
        if (result == TWRC_XFERDONE)
            dib = m_script.dib;
        return result;
    }
    TW_UINT16 EndTransfer(STwPendingXfers& pending) override
    {
        pending.m_sCount = m_script.pendingAfterEnd;
        return Answer("EndTransfer");
    }
    TW_UINT16 ResetTransfers(STwPendingXfers& pending) override
    {
        pending.m_sCount = 0;
        return Answer("ResetTransfers");
    }
    bool TakeSourcesChanged() override
    {
        // Reading clears the flag, so one change is reported once.
        bool changed = m_script.sourcesChanged;
        m_script.sourcesChanged = false;
        return changed;
    }

private:
    TW_UINT16 Answer(const std::string& call, TW_UINT16 success = TWRC_SUCCESS)
    {
        m_script.log.push_back(call);
        // Answers are keyed by the word before the first space, while the log keeps the full text:
        // "SetTransferCount -1" is looked up as "SetTransferCount". Without a space, find gives
        // npos and the whole name is used.
        std::string name = call.substr(0, call.find(' '));
        auto it = m_script.answers.find(name);
        TW_UINT16 result = it == m_script.answers.end() ? success : it->second;
        // Only TWRC_FAILURE sets a condition, TWCC_BUMMER if none is scripted. After a success or
        // a cancel the previous condition stays.
        if (result == TWRC_FAILURE)
        {
            auto condition = m_script.conditions.find(name);
            m_condition =
                condition == m_script.conditions.end() ? (TW_UINT16)TWCC_BUMMER : condition->second;
        }
        return result;
    }

    // A reference, so answers changed after the manager is created, or a whole new script assigned
    // in place, take effect at the next call.
    STwainScript& m_script;
    TW_UINT16 m_condition = TWCC_SUCCESS;
};

// The frame's handlers, logged.
class CTwainFrameRecorder : public ITwainFrame
{
public:
    explicit CTwainFrameRecorder(STwainScript& script) : m_script(script) {}

    // Nothing is queued here; a test calls ProcessMessage itself to have the event handled.
    void PostSourceEvent() override {}
    bool ShowSourceDialog(IScanSource&) override { return true; }
    void HideSourceDialog() override {}
    void UpdateSourceDialog() override {}
    bool RunSelectDialog(IScanDeviceList&, const std::string&, std::string&) override
    {
        return false;
    }
    std::string GetStoredSource() override { return std::string(); }
    void SetStoredSource(const std::string&) override {}

    void EnableFrameWindow(bool enable) override
    {
        m_script.log.push_back(enable ? "frame on" : "frame off");
    }
    void OnTwainEnableUI(bool enable) override
    {
        m_script.log.push_back(enable ? "ui on" : "ui off");
    }
    void OnTwainImageReady() override { m_script.log.push_back("image ready"); }
    void ShowTwainMessage(const std::string& key, const std::vector<std::string>& args) override
    {
        m_script.log.push_back("message " + key);
        // Grows only with messages, so its index counts messages and not log entries; clearing the
        // log does not clear it.
        m_script.messageArgs.push_back(args);
    }
    void OnTwainSourcesChanged() override { m_script.log.push_back("sources changed"); }

private:
    STwainScript& m_script;
};
