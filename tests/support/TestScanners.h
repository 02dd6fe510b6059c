#pragma once
// Scanners for the tests: SANE's virtual test devices, reached through the
// scanner helper this build made (the project's own SANE configuration,
// unless the test command already set one); the stalling devices and
// look-up of tests/fixtures/SaneStallBackend.cpp beside them for the helpers
// of one scope; and stub scanners of our own for the reading of a scan
// (platform/twain/ScanReader.h).

#include "platform/twain/SaneSession.h"
#include "platform/twain/ScanReader.h"
#include "platform/twain/ScanSource.h"
#include "platform/twain/ScannerClient.h"
#include "platform/twain/ScannerProcess.h"
#include "support/TempFolder.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Chosen when the test program starts, before any test: a test that set it
// would leave the environment changed, which the leak check refuses. The
// helpers inherit it.
inline const bool g_bTestScannersChosen = []
{
    SetScannerHelperPath(PLENNIX_SCANNER_HELPER);
    return setenv("SANE_CONFIG_DIR", PLENNIX_TESTS_DIR "sane", 0) == 0;
}();

inline void UseTestScanners()
{
    setenv("SANE_CONFIG_DIR", PLENNIX_TESTS_DIR "sane", 0);
}

// For the helpers started in its scope: SANE's test devices and the stalling
// backend, whose look-up lasts lookupMs (HELD: until the scope ends, unless
// its limit ends it first). Only the helpers' environment names them, never
// the test's own. A short limit is given to a look-up or an opening only
// once the helper is inside the backend's call (LimitTheLookUp,
// CScannerClient::SetRunLimit after WaitForOpening): counted from the
// helper's start, it would race the start on a busy machine. When the scope
// ends, a held look-up answers and the device list is looked up afresh, so
// the tests after it see the test devices as before.
class CStallScanners
{
public:
    static constexpr int HELD = -1;

    explicit CStallScanners(int lookupMs = 0)
    {
        // The list is known and no look-up runs when the scope begins: a
        // look-up in it is one the test started.
        CSaneSession::Get()->EnsureLookup();
        WaitForTheLookUp();
        std::ofstream(m_folder / "dll.conf") << "test\nplennixstall\n";
        std::ifstream testConf(PLENNIX_TESTS_DIR "sane/test.conf");
        std::ofstream(m_folder / "test.conf") << testConf.rdbuf();
        std::string libraries = PLENNIX_SANE_STALL_DIR;
        if (const char* more = getenv("LD_LIBRARY_PATH"))
            libraries += std::string(":") + more;
        m_environment = {"SANE_CONFIG_DIR=" + m_folder.Path(),
                         "LD_LIBRARY_PATH=" + libraries,
                         "PLENNIX_SANE_LOOKUP_MS=" + std::to_string(lookupMs),
                         "PLENNIX_SANE_STALL_MARK=" + Mark(),
                         "PLENNIX_SANE_RELEASE_MARK=" + ReleaseMark(),
                         "PLENNIX_SANE_OPEN_MARK=" + OpenMark(),
                         "PLENNIX_SANE_CHILD_MARK=" + ChildMark(),
                         "PLENNIX_SANE_CHILD_END_MARK=" + ChildEndMark(),
                         "PLENNIX_SANE_STUCK_MARK=" + StuckMark()};
        CScannerClient::Get().SetHelperEnvironment(m_environment);
    }
    ~CStallScanners()
    {
        CScannerClient::Get().SetHelperEnvironment({});
        std::ofstream(ReleaseMark()).flush();
        CSaneSession* session = CSaneSession::Get();
        WaitForTheLookUp();
        session->Refresh();
        WaitForTheLookUp();
    }
    CStallScanners(const CStallScanners&) = delete;
    CStallScanners& operator=(const CStallScanners&) = delete;

    // What a helper started by hand needs for these devices.
    const std::vector<std::string>& Environment() const { return m_environment; }
    // The stalling backend's look-up crashes once it has started, in the
    // helpers started from now on.
    void CrashTheLookUp()
    {
        m_environment.push_back("PLENNIX_SANE_LOOKUP_CRASHES=1");
        CScannerClient::Get().SetHelperEnvironment(m_environment);
    }

    // Starts a fresh look-up of the device list and waits until it is in
    // the stalling backend; false when it ended before it got there.
    bool StartLookUp()
    {
        unlink(Mark().c_str());
        CSaneSession::Get()->Refresh();
        return WaitForTheLookUpInTheBackend();
    }
    // Waits until the look-up under way is in the stalling backend; each
    // look-up is told once. False when it ended before it got there.
    bool WaitForTheLookUpInTheBackend()
    {
        return WaitForFile(Mark(), [] { return CSaneSession::Get()->IsLookingUp(); }) &&
               unlink(Mark().c_str()) == 0;
    }
    // Once the look-up under way is in the stalling backend, it may run
    // limit more; false when it ended before it got there.
    bool LimitTheLookUp(std::chrono::milliseconds limit)
    {
        if (!WaitForTheLookUpInTheBackend())
            return false;
        CSaneSession::Get()->LimitRunningLookup(limit);
        return true;
    }
    // Waits for the look-up under way to end; false when it did not in a
    // test's time, as one past its limit would not.
    static bool WaitForTheLookUp()
    {
        return WaitBounded([] { return !CSaneSession::Get()->IsLookingUp(); });
    }
    // Waits until the source's helper is in the stalling backend's endless
    // opening; each opening is told once. False when the opening ended
    // before it got there.
    bool WaitForOpening(const IScanSource& source)
    {
        return WaitForFile(OpenMark(), [&source] { return source.IsOpening(); }) &&
               unlink(OpenMark().c_str()) == 0;
    }
    // Waits until a helper is in a read or a setting that blocks for ever,
    // while waitingOn holds; each is told once.
    bool WaitForStuck(const std::function<bool()>& waitingOn)
    {
        return WaitForFile(StuckMark(), waitingOn) && unlink(StuckMark().c_str()) == 0;
    }
    // The children the backend forked, in order, and the wait statuses of
    // those it ended.
    std::vector<pid_t> Children() const { return Numbers(ChildMark()); }
    std::vector<int> ChildEnds() const { return Numbers(ChildEndMark()); }

private:
    std::string Mark() const { return m_folder / "lookup-started"; }
    std::string ReleaseMark() const { return m_folder / "lookup-released"; }
    std::string OpenMark() const { return m_folder / "open-started"; }
    std::string ChildMark() const { return m_folder / "children"; }
    std::string ChildEndMark() const { return m_folder / "children-ended"; }
    std::string StuckMark() const { return m_folder / "stuck"; }
    static std::vector<int> Numbers(const std::string& path)
    {
        std::vector<int> numbers;
        std::ifstream in(path);
        for (int number = 0; in >> number;)
            numbers.push_back(number);
        return numbers;
    }
    // True once done() holds; the bound only keeps a broken build from
    // hanging.
    static bool WaitBounded(const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // The file is there; false once what would make it has ended without.
    static bool WaitForFile(const std::string& path, const std::function<bool()>& underWay)
    {
        const auto there = [&path] { return access(path.c_str(), F_OK) == 0; };
        WaitBounded([&] { return there() || !underWay(); });
        return there();
    }

    CTempFolder m_folder;
    std::vector<std::string> m_environment;
};

// A stub scanner: its frames as described, each sending its bytes (grey
// 0x80) in chunks of at most a read's size, then ending the frame; or,
// for a frame of a quiet scanner, then sending nothing for ever.
class CStubScanner : public IScanDevice
{
public:
    struct SFrame
    {
        int m_iFormat = SCAN_FRAME_GRAY;
        int m_iBytesPerLine = 0;
        int m_iPixelsPerLine = 0;
        int m_iLines = -1;
        int m_iDepth = 8;
        int64_t m_lBytes = -1; // what it sends; -1: without end
        bool m_bQuietAfter = false;
    };
    explicit CStubScanner(std::vector<SFrame> kFrames) : m_kFrames(std::move(kFrames)) {}

    TW_UINT16 StartFrame(SScanFrame& rkFrame, bool& rbLast) override
    {
        if (m_iStarted >= (int)m_kFrames.size())
            return TWCC_SEQERROR;
        const SFrame& kFrame = m_kFrames[m_iStarted++];
        rkFrame.m_iFormat = kFrame.m_iFormat;
        rkFrame.m_iBytesPerLine = kFrame.m_iBytesPerLine;
        rkFrame.m_iPixelsPerLine = kFrame.m_iPixelsPerLine;
        rkFrame.m_iLines = kFrame.m_iLines;
        rkFrame.m_iDepth = kFrame.m_iDepth;
        rbLast = m_iStarted == (int)m_kFrames.size();
        m_lLeft = kFrame.m_lBytes;
        return TWCC_SUCCESS;
    }

    ERead Read(uint8_t* pucBuffer, size_t uiMax, size_t& ruiLength, TW_UINT16&) override
    {
        m_lReads++;
        const SFrame& kFrame = m_kFrames[m_iStarted - 1];
        ruiLength = 0;
        if (m_lLeft == 0)
            return kFrame.m_bQuietAfter ? READ_DATA : READ_END;
        ruiLength = m_lLeft < 0 ? uiMax : (size_t)std::min<int64_t>(m_lLeft, (int64_t)uiMax);
        memset(pucBuffer, 0x80, ruiLength);
        if (m_lLeft > 0)
            m_lLeft -= (int64_t)ruiLength;
        m_lSent += (int64_t)ruiLength;
        return READ_DATA;
    }

    // All the bytes it sent, and how often it was read.
    int64_t Sent() const { return m_lSent; }
    int64_t Reads() const { return m_lReads; }

private:
    std::vector<SFrame> m_kFrames;
    int m_iStarted = 0;
    int64_t m_lLeft = 0;
    std::atomic<int64_t> m_lSent{0};
    std::atomic<int64_t> m_lReads{0};
};
