/*
 * Runs one source through its life on behalf of the owner window: OpenManager, OpenSource,
 * EnableSource, ProcessEvent until a picture is announced, NativeTransfer, EndTransfer, then the
 * closing calls in reverse. Calls that need an earlier step fail with TWCC_SEQERROR when it is
 * missing. Callbacks of the session and the source only post a wake-up through the shared SWake;
 * what happened is read from the source in ProcessEvent. The reason for a failure stays in
 * m_usCondition for GetStatus.
 */
#include "platform/twain/SaneManager.h"

#include "platform/twain/TwainWindow.h"

// Hands wake-ups from other threads to the owner window while it is there;
// the manager disarms it when it closes.
struct CSaneManager::SWake
{
    std::mutex m_kLock;
    ITwainWindow* m_pkOwner = nullptr;

    void Post()
    {
        // Held across the call to the window, so that once Set(nullptr) returns no wake-up is
        // still using the old owner. PostSourceEvent must therefore not lead back into Set or Post
        // on the same thread.
        std::lock_guard<std::mutex> kGuard(m_kLock);
        if (m_pkOwner)
            m_pkOwner->PostSourceEvent();
    }
    void Set(ITwainWindow* pkOwner)
    {
        std::lock_guard<std::mutex> kGuard(m_kLock);
        m_pkOwner = pkOwner;
    }
};

std::unique_ptr<ITwainManager> CreateSaneManager(const SScanLimits& kLimits)
{
    return std::make_unique<CSaneManager>(kLimits);
}

CSaneManager::CSaneManager(const SScanLimits& kLimits)
    : m_kLimits(kLimits), m_spWake(std::make_shared<SWake>())
{
}

CSaneManager::~CSaneManager()
{
    if (m_bOpen)
        CloseManager();
}

TW_UINT16 CSaneManager::Fail(TW_UINT16 usCondition)
{
    // A later success does not clear it, so it is meaningful only right after a failure or a close
    // request.
    m_usCondition = usCondition;
    return TWRC_FAILURE;
}

TW_UINT16 CSaneManager::OpenManager(const STwIdentity& kApp, ITwainWindow* pkOwner)
{
    if (m_bOpen)
        return Fail(TWCC_SEQERROR);
    if (!pkOwner)
        return Fail(TWCC_BADVALUE);
    m_pkSession = CSaneSession::Get();
    m_pkOwner = pkOwner;
    m_spWake->Set(pkOwner);
    std::shared_ptr<SWake> spWake = m_spWake;
    // The listener captures the wake and not the manager, so it touches nothing that goes away
    // with this object.
    m_iListener = m_pkSession->AddListener([spWake] { spWake->Post(); });
    // Read before a look-up is asked for, so that its result counts as a change in
    // TakeSourcesChanged.
    m_uiSeenGeneration = m_pkSession->GetGeneration();
    m_pkSession->EnsureLookup();
    m_bOpen = true;
    return TWRC_SUCCESS;
}

TW_UINT16 CSaneManager::CloseManager()
{
    if (!m_bOpen)
        return Fail(TWCC_SEQERROR);
    // Goes first, while m_pkOwner is still set: closing an enabled source may have to hide its
    // dialog through the owner.
    if (m_spSource)
    {
        STwIdentity kSource;
        CloseSource(kSource);
    }
    m_pkSession->RemoveListener(m_iListener);
    m_spWake->Set(nullptr);
    m_pkOwner = nullptr;
    m_bOpen = false;
    return TWRC_SUCCESS;
}

SScanDevice CSaneManager::FindDevice(const std::string& kName) const
{
    for (const SScanDevice& kDevice : m_pkSession->GetDevices())
        if (kDevice.m_kName == kName)
            return kDevice;
    // A device that is not listed still gets a record with its name alone, so a stored choice can
    // be opened before any look-up has answered.
    SScanDevice kUnlisted;
    kUnlisted.m_kName = kName;
    return kUnlisted;
}

void CSaneManager::FillIdentity(const SScanDevice& kDevice, uint32_t uiId,
                                STwIdentity& rkSource) const
{
    rkSource = STwIdentity();
    rkSource.m_uiId = uiId;
    rkSource.m_kManufacturer = TwainStr32(kDevice.m_kVendor);
    rkSource.m_kProductFamily = TwainStr32(kDevice.m_kType);
    rkSource.m_kProductName =
        TwainStr32(kDevice.m_kModel.empty() ? kDevice.m_kName : kDevice.m_kModel);
    // The full name is what OpenSource and UserSelectSource go by; the id is not used to find the
    // device again.
    rkSource.m_kDeviceName = kDevice.m_kName;
}

TW_UINT16 CSaneManager::GetDefaultSource(STwIdentity& kSource)
{
    if (!m_bOpen)
        return Fail(TWCC_SEQERROR);
    std::string kStored = m_pkOwner->GetStoredSource();
    if (!m_pkSession->IsKnown() || m_pkSession->HasSearchFailed())
    {
        // Until a look-up answers, or when it did not finish, the stored
        // choice stands; opening it tells whether it is still there.
        if (kStored.empty())
            return Fail(TWCC_NODS);
        FillIdentity(FindDevice(kStored), 1, kSource);
        return TWRC_SUCCESS;
    }
    std::vector<SScanDevice> kDevices = m_pkSession->GetDevices();
    if (kDevices.empty())
        return Fail(TWCC_NODS);
    // Falls back to the first device when the stored one is not listed. With three devices and the
    // third stored, uiPick is 2 and the id 3; with an unlisted one they are 0 and 1.
    size_t uiPick = 0;
    for (size_t i = 0; i < kDevices.size(); i++)
        if (kDevices[i].m_kName == kStored)
            uiPick = i;
    FillIdentity(kDevices[uiPick], (uint32_t)uiPick + 1, kSource);
    return TWRC_SUCCESS;
}

TW_UINT16 CSaneManager::UserSelectSource(STwIdentity& kSource)
{
    if (!m_bOpen)
        return Fail(TWCC_SEQERROR);
    // The user asks to choose: look again, the dialog shows the new list
    // when it comes.
    m_pkSession->Refresh();
    // The dialog starts on the caller's source if it names one, else on the stored choice.
    std::string kCurrent =
        kSource.m_kDeviceName.empty() ? m_pkOwner->GetStoredSource() : kSource.m_kDeviceName;
    std::string kChosen;
    // An empty choice counts as a cancel; the caller's identity and the stored choice are then
    // left alone.
    if (!m_pkOwner->RunSelectDialog(*m_pkSession, kCurrent, kChosen) || kChosen.empty())
        return TWRC_CANCEL;
    FillIdentity(FindDevice(kChosen), 1, kSource);
    m_pkOwner->SetStoredSource(kChosen);
    return TWRC_SUCCESS;
}

TW_UINT16 CSaneManager::OpenSource(STwIdentity& kSource)
{
    if (!m_bOpen || m_spSource)
        return Fail(TWCC_SEQERROR);
    if (kSource.m_kDeviceName.empty())
        return Fail(TWCC_NODS);
    // The helper opens the device; its answer comes as an event.
    std::shared_ptr<SWake> spWake = m_spWake;
    // Success here means only that opening was asked for. A device that refuses is reported later,
    // by ProcessEvent.
    m_spSource = CSaneSource::Open(
        FindDevice(kSource.m_kDeviceName), [spWake] { spWake->Post(); }, m_kLimits);
    // These flags describe the source just opened; left over from the one before, m_bOpenTold
    // would hide a failure to open.
    m_bEnabled = false;
    m_bAnnounced = false;
    m_bOpenTold = false;
    return TWRC_SUCCESS;
}

TW_UINT16 CSaneManager::CloseSource(STwIdentity& kSource)
{
    if (!m_spSource)
        return Fail(TWCC_SEQERROR);
    // The dialog was given a reference to the source, so it has to be hidden before the source is
    // destroyed.
    if (m_bEnabled)
    {
        STwUserInterface kUI;
        DisableSource(kUI);
    }
    m_spSource.reset();
    return TWRC_SUCCESS;
}

TW_UINT16 CSaneManager::SetTransferCount(TW_INT16 sCount)
{
    if (!m_spSource)
        return Fail(TWCC_SEQERROR);
    // One scan gives one picture; any positive count, or any number, is met.
    if (sCount == 0 || sCount < -1)
        return Fail(TWCC_BADVALUE);
    // The count is checked but not kept: -1, 1 and 5 all lead to one picture for each scan.
    return TWRC_SUCCESS;
}

TW_UINT16 CSaneManager::GetStatus(STwStatus& kStatus)
{
    kStatus.m_usConditionCode = m_usCondition;
    return TWRC_SUCCESS;
}

TW_UINT16 CSaneManager::EnableSource(const STwUserInterface& kUI)
{
    if (!m_spSource || m_bEnabled)
        return Fail(TWCC_SEQERROR);
    if (kUI.m_bShowUI)
    {
        if (!m_pkOwner->ShowSourceDialog(*m_spSource))
            return Fail(TWCC_BUMMER);
    }
    else if (!m_spSource->Scan())
        return Fail(TWCC_SEQERROR); // without an interface the scan starts at once
    // Set only after the dialog or the scan has started, so a failed call leaves the source open
    // but not enabled, and it may be enabled again.
    m_bEnabled = true;
    m_bShowingUI = kUI.m_bShowUI;
    m_bAnnounced = false;
    return TWRC_SUCCESS;
}

TW_UINT16 CSaneManager::DisableSource(STwUserInterface& kUI)
{
    if (!m_spSource || !m_bEnabled)
        return Fail(TWCC_SEQERROR);
    if (m_bShowingUI)
        m_pkOwner->HideSourceDialog();
    // The source stays open after this; only a scan still running is cancelled.
    if (m_spSource->IsScanning())
        m_spSource->Cancel();
    m_bEnabled = false;
    m_bShowingUI = false;
    kUI.m_bShowUI = false;
    return TWRC_SUCCESS;
}

TW_UINT16 CSaneManager::ProcessEvent(TW_UINT16& usAnswer)
{
    // One call gives at most one message, looked for in this order: a failed opening, a finished
    // scan, a close request.
    usAnswer = MSG_NULL;
    if (!m_spSource || !m_bEnabled)
        return TWRC_NOTDSEVENT;
    // Wake-ups may come together: the dialog shows the answers first, then
    // what they end.
    if (m_spSource->TakeSettingsChanged() && m_bShowingUI)
        m_pkOwner->UpdateSourceDialog();
    TW_UINT16 usFailure = TWCC_SUCCESS;
    // m_bOpenTold lets the failure through once; without it each later event would ask for the
    // close again.
    if (!m_bOpenTold && m_spSource->HasOpenFailed(usFailure))
    {
        // A device that could not be opened ends the acquisition as a close
        // request that tells why. It may have gone: the next ask finds the
        // list as it is.
        m_bOpenTold = true;
        if (usFailure == TWCC_NODS || usFailure == TWCC_IOERROR)
            m_pkSession->Refresh();
        m_usCondition = usFailure;
        usAnswer = MSG_CLOSEDSREQ;
        return TWRC_DSEVENT;
    }
    // HasEnded must still hold when the picture is fetched, so m_bAnnounced is what keeps the same
    // scan from being announced twice.
    if (m_spSource->HasEnded() && !m_bAnnounced)
    {
        m_bAnnounced = true;
        usAnswer = MSG_XFERREADY;
        return TWRC_DSEVENT;
    }
    if (m_spSource->TakeCloseRequest())
    {
        // Tells this close request from the one after a failed opening, which sends the same
        // message with its reason as the condition.
        m_usCondition = TWCC_SUCCESS;
        usAnswer = MSG_CLOSEDSREQ;
        return TWRC_DSEVENT;
    }
    return TWRC_NOTDSEVENT;
}

TW_UINT16 CSaneManager::GetImageInfo(STwImageInfo& kInfo)
{
    if (!m_spSource || !m_spSource->HasEnded())
        return Fail(TWCC_SEQERROR);
    // Asked before the image info, so that a cancelled scan is reported as a cancel and not as a
    // failure.
    if (m_spSource->WasCancelled())
        return TWRC_CANCEL;
    if (!m_spSource->GetImageInfo(kInfo))
        return Fail(m_spSource->GetEndCondition());
    return TWRC_SUCCESS;
}

TW_UINT16 CSaneManager::NativeTransfer(std::vector<uint8_t>& rkDib)
{
    if (!m_spSource || !m_spSource->HasEnded())
        return Fail(TWCC_SEQERROR);
    TW_UINT16 usCondition = TWCC_SUCCESS;
    TW_UINT16 usResult = m_spSource->TakeBitmap(rkDib, usCondition);
    // Other results, such as a cancel, pass through without touching the last condition.
    if (usResult == TWRC_FAILURE)
        m_usCondition = usCondition;
    return usResult;
}

TW_UINT16 CSaneManager::EndTransfer(STwPendingXfers& kPending)
{
    if (!m_spSource)
        return Fail(TWCC_SEQERROR);
    kPending.m_sCount = 0;
    m_spSource->DiscardScan();
    // With the source still enabled, the next scan to finish can then be announced.
    m_bAnnounced = false;
    return TWRC_SUCCESS;
}

TW_UINT16 CSaneManager::ResetTransfers(STwPendingXfers& kPending)
{
    // With no more than one picture to a scan, dropping all pending transfers is the same as
    // ending the current one.
    return EndTransfer(kPending);
}

bool CSaneManager::TakeSourcesChanged()
{
    if (!m_bOpen)
        return false;
    uint64_t uiGeneration = m_pkSession->GetGeneration();
    if (uiGeneration == m_uiSeenGeneration)
        return false;
    // Reports a change once: if 3 was seen and the session is at 5, this call says true and the
    // next false, however many look-ups came between.
    m_uiSeenGeneration = uiGeneration;
    return true;
}
