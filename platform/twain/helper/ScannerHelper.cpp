/*
 * Serves scan requests from a socket with two threads. Run reads and splits the input, acts on a
 * cancel itself and queues the rest; Work takes them one by one through Handle, which calls SANE
 * and sends the answer. m_kLock guards the queue and the flags that end the work, m_kDeviceLock
 * the device pointer shared with a cancel. At the end the order is fixed: the worker is joined,
 * the device closed, and only then SANE shut down.
 */
#include "platform/twain/helper/ScannerHelper.h"

#include "platform/twain/ScanReplies.h"
#include "platform/twain/helper/SaneStatus.h"

#include <dlfcn.h>
#include <link.h>
#include <sane/sane.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace
{
std::string Text(const char* pc)
{
    return pc ? std::string(pc) : std::string();
}

// The process ends after sane_exit: the backends it loaded stay mapped until
// then, so that what one of them lost is still named by its library.
void KeepBackendsMapped()
{
    std::vector<std::string> kBackends;
    dl_iterate_phdr(
        [](dl_phdr_info* pkInfo, size_t, void* pData)
        {
            if (pkInfo->dlpi_name && strstr(pkInfo->dlpi_name, "/libsane-"))
                static_cast<std::vector<std::string>*>(pData)->push_back(pkInfo->dlpi_name);
            return 0;
        },
        &kBackends);
    // RTLD_NOLOAD finds only what is already loaded, and RTLD_NODELETE keeps it mapped when
    // sane_exit closes it. The handles are not needed afterwards. This must run before sane_exit,
    // while the backends are still there to be found.
    for (const std::string& kBackend : kBackends)
        dlopen(kBackend.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Cut to what an answer may hold.
std::string Bounded(const char* pc)
{
    std::string kText = Text(pc);
    if (kText.size() > SCAN_MAX_TEXT)
        kText.resize(SCAN_MAX_TEXT);
    return kText;
}
} // namespace

int CScannerHelper::Run()
{
    // Before SANE or anything that may fail: from here on the program knows
    // the helper started, and that a later end is a backend's doing.
    Answer(SCAN_HELLO, 0, ScanHelloPayload());
    std::thread kWorker(&CScannerHelper::Work, this);
    CScanMessageReader kReader(MAX_REQUEST);
    std::vector<uint8_t> kBlock(4096);
    int iStatus = 0;
    for (;;)
    {
        const ssize_t iRead = read(m_iSocket, kBlock.data(), kBlock.size());
        if (iRead < 0 && errno == EINTR)
            continue;
        if (iRead <= 0)
            break;
        kReader.Feed(kBlock.data(), (size_t)iRead);
        SScanMessage kMessage;
        bool bBroken = false;
        // One block may bring several messages or only part of one, so messages are taken until
        // none is ready. A cancel gets no answer of its own; a type without an answer type marks
        // the stream as broken.
        while (!bBroken && kReader.Take(kMessage))
        {
            if (kMessage.m_usType == SCAN_CANCEL)
                CancelScan();
            else if (ScanAnswerType(kMessage.m_usType) == 0)
                bBroken = true;
            else
            {
                std::lock_guard<std::mutex> kGuard(m_kLock);
                m_kQueue.push_back(std::move(kMessage));
                m_kQueued.notify_all();
            }
        }
        // Whatever speaks this way is not the program: nothing more is
        // taken from it.
        if (bBroken || kReader.IsBroken())
        {
            iStatus = 2;
            break;
        }
    }
    {
        // Set under the lock so the worker cannot miss it between testing its condition and going
        // to sleep. Requests already queued are still handled, after a broken stream as well.
        std::lock_guard<std::mutex> kGuard(m_kLock);
        m_bInputEnded = true;
        m_kQueued.notify_all();
    }
    // The worker uses the device without m_kDeviceLock, so it must have finished before the device
    // is destroyed.
    kWorker.join();
    {
        std::lock_guard<std::mutex> kGuard(m_kDeviceLock);
        m_spDevice.reset();
    }
    if (m_bSaneStarted)
    {
        KeepBackendsMapped();
        sane_exit();
    }
    return iStatus;
}

void CScannerHelper::Work()
{
    for (;;)
    {
        SScanMessage kRequest;
        {
            std::unique_lock<std::mutex> kGuard(m_kLock);
            m_kQueued.wait(kGuard, [this] { return !m_kQueue.empty() || m_bInputEnded; });
            // An empty queue here means the input has ended. With the program gone, requests still
            // queued are dropped.
            if (m_kQueue.empty() || m_bProgramGone)
                return;
            kRequest = std::move(m_kQueue.front());
            m_kQueue.pop_front();
        }
        Handle(kRequest);
    }
}

// Run sends the hello before the worker exists, and after that only the worker answers, so
// messages cannot mix on the socket and sending needs no lock.
void CScannerHelper::Answer(uint16_t usType, uint32_t uiId, const std::vector<uint8_t>& kPayload)
{
    std::vector<uint8_t> kOut;
    AppendScanMessage(kOut, usType, uiId, kPayload);
    size_t uiSent = 0;
    while (uiSent < kOut.size())
    {
        // send may take only part of the message: of 1000 bytes with 600 sent, the next turn sends
        // the remaining 400.
        const ssize_t iSent =
            send(m_iSocket, kOut.data() + uiSent, kOut.size() - uiSent, MSG_NOSIGNAL);
        if (iSent < 0 && errno == EINTR)
            continue;
        if (iSent <= 0)
        {
            std::lock_guard<std::mutex> kGuard(m_kLock);
            m_bProgramGone = true;
            return;
        }
        uiSent += (size_t)iSent;
    }
}

bool CScannerHelper::StartSane()
{
    // SANE is tried once and the result kept, so a failed start is not repeated for later
    // requests. Run reads m_bSaneStarted after the join to know whether sane_exit is due.
    if (!m_bSaneTried)
    {
        m_bSaneTried = true;
        SANE_Int iVersion = 0;
        m_bSaneStarted = sane_init(&iVersion, nullptr) == SANE_STATUS_GOOD;
    }
    return m_bSaneStarted;
}

std::vector<uint8_t> CScannerHelper::LookUp()
{
    std::vector<SScanDevice> kFound;
    if (!StartSane())
        return EncodeScanDevices(TWCC_NODS, kFound);
    const SANE_Device** ppkList = nullptr;
    const SANE_Status eStatus = sane_get_devices(&ppkList, SANE_FALSE);
    if (eStatus != SANE_STATUS_GOOD || !ppkList)
        return EncodeScanDevices(ConditionOfSaneStatus(eStatus), kFound);
    for (int i = 0; ppkList[i] && kFound.size() < SCAN_MAX_DEVICES; i++)
    {
        const SANE_Device* pkDevice = ppkList[i];
        // A device is opened by its whole name.
        const std::string kName = Text(pkDevice->name);
        // A name that is too long is skipped, not cut, because a shortened one would not open the
        // device. Maker, model and type are only shown, so Bounded may cut them.
        if (kName.empty() || kName.size() > SCAN_MAX_TEXT)
            continue;
        kFound.push_back(
            {kName, Bounded(pkDevice->vendor), Bounded(pkDevice->model), Bounded(pkDevice->type)});
    }
    return EncodeScanDevices(TWCC_SUCCESS, kFound);
}

void CScannerHelper::CancelScan()
{
    std::lock_guard<std::mutex> kGuard(m_kDeviceLock);
    if (m_spDevice)
        m_spDevice->CancelFromListener();
}

void CScannerHelper::Handle(const SScanMessage& kRequest)
{
    const uint16_t usAnswer = ScanAnswerType(kRequest.m_usType);
    // Read without m_kDeviceLock: while the worker runs, it alone changes m_spDevice, and the
    // listener only reads it.
    CSaneDevice* pkDevice = m_spDevice.get();
    switch (kRequest.m_usType)
    {
    case SCAN_LOOKUP:
        Answer(usAnswer, kRequest.m_uiId, LookUp());
        return;
    case SCAN_OPEN:
    {
        std::string kName;
        TW_UINT16 usCondition = TWCC_SUCCESS;
        std::unique_ptr<CSaneDevice> spDevice;
        if (!DecodeScanOpen(kRequest.m_kPayload, kName))
            usCondition = TWCC_BADVALUE;
        else if (pkDevice)
            usCondition = TWCC_SEQERROR; // one device at a time
        else if (!StartSane())
            usCondition = TWCC_NODS;
        else
            spDevice = CSaneDevice::Open(kName, usCondition);
        // The settings are read before the device is stored, so a cancel cannot reach it yet. If
        // opening failed they are empty and the condition tells why.
        const SScanSettings kSettings = spDevice ? spDevice->GetSettings() : SScanSettings();
        if (spDevice)
        {
            std::lock_guard<std::mutex> kGuard(m_kDeviceLock);
            m_spDevice = std::move(spDevice);
        }
        Answer(usAnswer, kRequest.m_uiId, EncodeScanSettings(usCondition, kSettings));
        return;
    }
    case SCAN_SET_OPTION:
    {
        std::string kName, kValue;
        TW_UINT16 usCondition = TWCC_SEQERROR;
        if (!DecodeScanSetOption(kRequest.m_kPayload, kName, kValue))
            usCondition = TWCC_BADVALUE;
        else if (pkDevice)
            usCondition = pkDevice->SetOption(kName, kValue);
        // The settings are read again even when the value was refused, since setting one SANE
        // option can change the choices or values of others.
        Answer(
            usAnswer, kRequest.m_uiId,
            EncodeScanSettings(usCondition, pkDevice ? pkDevice->GetSettings() : SScanSettings()));
        return;
    }
    case SCAN_START:
    {
        SScanFrameStart kStart;
        const TW_UINT16 usCondition =
            pkDevice ? pkDevice->StartFrame(kStart) : (TW_UINT16)TWCC_SEQERROR;
        Answer(usAnswer, kRequest.m_uiId, EncodeScanFrame(usCondition, kStart));
        return;
    }
    case SCAN_READ:
    {
        uint32_t uiMax = 0;
        TW_UINT16 usCondition = TWCC_SEQERROR;
        IScanDevice::ERead eRead = IScanDevice::READ_FAILED;
        std::vector<uint8_t> kBytes;
        size_t uiLength = 0;
        if (!DecodeScanRead(kRequest.m_kPayload, uiMax))
            usCondition = TWCC_BADVALUE;
        else if (pkDevice)
        {
            kBytes.resize(uiMax);
            eRead = pkDevice->Read(kBytes.data(), kBytes.size(), uiLength, usCondition);
        }
        Answer(usAnswer, kRequest.m_uiId,
               EncodeScanData(eRead, usCondition, kBytes.data(), uiLength));
        return;
    }
    // Answered with success even when no device is open, as there is then no scan to end.
    case SCAN_END:
        if (pkDevice)
            pkDevice->EndScan();
        Answer(usAnswer, kRequest.m_uiId, EncodeScanDone(TWCC_SUCCESS));
        return;
    case SCAN_CLOSE:
    {
        // The device leaves m_spDevice under the lock but is destroyed outside it. The swap waits
        // for a cancel in progress, and later ones find no device; the slow closing then does not
        // hold up the listener.
        std::unique_ptr<CSaneDevice> spDevice;
        {
            std::lock_guard<std::mutex> kGuard(m_kDeviceLock);
            spDevice.swap(m_spDevice);
        }
        spDevice.reset();
        Answer(usAnswer, kRequest.m_uiId, EncodeScanDone(TWCC_SUCCESS));
        return;
    }
    default:
        return;
    }
}
