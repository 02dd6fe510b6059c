/*
 * Turns a scan's frame starts and reads into requests to the scanner helper and blocks the worker
 * until each one ends. StartFrame and Read both go through Ask, which sends the request, sleeps on
 * the shared slot and wakes for the answer or for a cancel signalled by Interrupt. The idle clock
 * m_tLastData restarts only when a frame starts or bytes arrive. Once m_bLost is set, Ask fails
 * without sending and End does nothing.
 */
#include "platform/twain/HelperScanDevice.h"

#include "platform/twain/ScanReplies.h"
#include "platform/twain/ScannerClient.h"

#include <algorithm>
#include <cstring>

// One answer at a time, handed from the client's thread to the worker.
struct CHelperScanDevice::SSlot
{
    std::mutex m_kLock;
    std::condition_variable m_kChanged;
    bool m_bAnswered = false;
    SScanAnswer m_kAnswer;
};

CHelperScanDevice::CHelperScanDevice(CScannerClient& rkClient, uint64_t uiHelper,
                                     std::chrono::milliseconds kIdleLimit,
                                     const std::atomic<bool>& rbCancel)
    : m_rkClient(rkClient), m_uiHelper(uiHelper), m_kIdleLimit(kIdleLimit), m_rbCancel(rbCancel),
      m_spSlot(std::make_shared<SSlot>()), m_tLastData(std::chrono::steady_clock::now())
{
}

void CHelperScanDevice::Interrupt()
{
    // The lock is taken though nothing changes under it: otherwise the notification could fall
    // between the worker's check of the cancel flag and its sleep, and be lost.
    std::lock_guard<std::mutex> kGuard(m_spSlot->m_kLock);
    m_spSlot->m_kChanged.notify_all();
}

bool CHelperScanDevice::Ask(uint16_t usType, std::vector<uint8_t> kPayload, SScanMessage& rkAnswer,
                            TW_UINT16& rusCondition)
{
    rusCondition = TWCC_BUMMER;
    if (m_bLost)
        return false;
    // The scanner may send nothing for the idle limit, counted from its
    // last byte; a request gets what is left of it.
    const auto kQuiet = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - m_tLastData);
    // With a limit of 60 s and 20 s of quiet the request gets 40 s. The floor of 1 ms keeps the
    // limit positive when the quiet has already used it up.
    const std::chrono::milliseconds kLimit =
        std::max(std::chrono::milliseconds(1), m_kIdleLimit - kQuiet);
    // The callback holds its own reference, so the lock outlives this object if the worker returns
    // and destroys it while the callback is still letting go.
    std::shared_ptr<SSlot> spSlot = m_spSlot;
    const SScanTicket kTicket =
        m_rkClient.Send(usType, std::move(kPayload), m_uiHelper, kLimit,
                        [spSlot](const SScanAnswer& kAnswer)
                        {
                            std::lock_guard<std::mutex> kGuard(spSlot->m_kLock);
                            spSlot->m_kAnswer = kAnswer;
                            spSlot->m_bAnswered = true;
                            spSlot->m_kChanged.notify_all();
                        });
    std::unique_lock<std::mutex> kGuard(spSlot->m_kLock);
    for (;;)
    {
        // The cancel flag stays set, so m_bCancelSent must be part of the test; without it the
        // loop would spin instead of sleeping until the answer.
        spSlot->m_kChanged.wait(kGuard, [&]
                                { return spSlot->m_bAnswered || (m_rbCancel && !m_bCancelSent); });
        if (spSlot->m_bAnswered)
            break;
        // The user stopped the scan: the helper cancels the read under it at
        // once, and has a moment to answer.
        m_bCancelSent = true;
        // The answer callback takes this lock too, so it is released during the calls into the
        // client.
        kGuard.unlock();
        m_rkClient.Cancel(m_uiHelper);
        m_rkClient.Abandon(kTicket, CANCEL_GRACE);
        kGuard.lock();
    }
    SScanAnswer kAnswer = std::move(spSlot->m_kAnswer);
    // Left set, it would end the next request's wait at once with an old answer.
    spSlot->m_bAnswered = false;
    kGuard.unlock();
    switch (kAnswer.m_eEnd)
    {
    case SScanAnswer::ANSWERED:
        rkAnswer = std::move(kAnswer.m_kMessage);
        return true;
    case SScanAnswer::TIMED_OUT:
        m_bLost = true;
        rusCondition = TWCC_NODATA;
        return false;
    default:
        m_bLost = true;
        return false;
    }
}

TW_UINT16 CHelperScanDevice::Refuse()
{
    // Returns the condition as well, so that callers can give up and report in one step.
    m_bLost = true;
    m_rkClient.End(m_uiHelper);
    return TWCC_BUMMER;
}

TW_UINT16 CHelperScanDevice::StartFrame(SScanFrame& rkFrame, bool& rbLast)
{
    SScanMessage kAnswer;
    TW_UINT16 usCondition = TWCC_BUMMER;
    if (!Ask(SCAN_START, {}, kAnswer, usCondition))
        return usCondition;
    SScanFrameStart kStart;
    if (!DecodeScanFrame(kAnswer.m_kPayload, usCondition, kStart))
        return Refuse();
    // A condition the helper reports is an orderly answer: the helper stays usable, unlike after a
    // payload that does not decode.
    if (usCondition != TWCC_SUCCESS)
        return usCondition;
    rkFrame = std::move(kStart.m_kFrame);
    rbLast = kStart.m_bLast;
    m_iDpi = kStart.m_iDpi;
    m_tLastData = std::chrono::steady_clock::now();
    return TWCC_SUCCESS;
}

IScanDevice::ERead CHelperScanDevice::Read(uint8_t* pucBuffer, size_t uiMax, size_t& ruiLength,
                                           TW_UINT16& rusCondition)
{
    ruiLength = 0;
    const uint32_t uiAsked = (uint32_t)std::min<size_t>(uiMax, SCAN_READ_CHUNK);
    SScanMessage kAnswer;
    if (uiAsked == 0)
    {
        rusCondition = TWCC_BADVALUE;
        return READ_FAILED;
    }
    if (!Ask(SCAN_READ, EncodeScanRead(uiAsked), kAnswer, rusCondition))
        return READ_FAILED;
    ERead eRead = READ_FAILED;
    const uint8_t* pucBytes = nullptr;
    size_t uiLength = 0;
    if (!DecodeScanData(kAnswer.m_kPayload, uiAsked, eRead, rusCondition, pucBytes, uiLength))
    {
        rusCondition = Refuse();
        return READ_FAILED;
    }
    // An answer without bytes does not restart the idle clock, so a scanner that keeps answering
    // with nothing still runs out of time.
    if (uiLength > 0)
    {
        // uiAsked is at most uiMax, so an answer no longer than what was asked fits the buffer.
        memcpy(pucBuffer, pucBytes, uiLength);
        m_tLastData = std::chrono::steady_clock::now();
    }
    ruiLength = uiLength;
    return eRead;
}

void CHelperScanDevice::End()
{
    if (!m_bLost)
        m_rkClient.Send(SCAN_END, {}, m_uiHelper, END_LIMIT, nullptr);
}
