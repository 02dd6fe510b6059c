#include "app/shell/TwainSource.h"

#include "engine/core/BlockStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

CTwainSource::CTwainSource(ManagerFactory kFactory) : m_kFactory(std::move(kFactory)) {}

CTwainSource::~CTwainSource()
{
    Unload();
    // The scan's file goes with the scanner that wrote it; a newer one
    // written by another scanner at the same path stays.
    struct stat kStat;
    if (!m_kScanPath.empty() && lstat(m_kScanPath.c_str(), &kStat) == 0 &&
        kStat.st_dev == m_kScanDevice && kStat.st_ino == m_kScanInode)
        unlink(m_kScanPath.c_str());
}

int CTwainSource::AcceptImage(const STwImageInfo& kInfo)
{
    return 0;
}

template <class F> BOOL CTwainSource::Call(F kCall)
{
    if (!IsLoaded())
        return FALSE;
    m_usReturnCode = kCall(*m_spManager);
    if (m_usReturnCode == TWRC_CANCEL)
        m_bCancelled = true;
    return m_usReturnCode == TWRC_SUCCESS ? TRUE : FALSE;
}

// Straight to the manager, so that the failed call's return code stays.
void CTwainSource::ReadCondition()
{
    STwStatus kStatus;
    if (IsLoaded() && m_spManager->GetStatus(kStatus) == TWRC_SUCCESS)
        m_usCondition = kStatus.m_usConditionCode;
    else
        m_usCondition = TWCC_BUMMER;
}

BOOL CTwainSource::Init(ITwainFrame* pkOwner)
{
    if (IsLoaded())
        return IsManagerOpen() ? TRUE : FALSE;
    if (!pkOwner)
        return FALSE;
    m_spManager = m_kFactory ? m_kFactory() : nullptr;
    if (!m_spManager)
        return FALSE;
    m_pkOwner = pkOwner;

    m_kApp = STwIdentity();
    m_kApp.m_uiId = 0;
    m_kApp.m_usMajorNum = 1;
    m_kApp.m_usMinorNum = 1;
    m_kApp.m_usLanguage = 13; // USA
    m_kApp.m_usCountry = 1;   // USA
    m_kApp.m_kInfo = "1.5";
    m_kApp.m_usProtocolMajor = 1;
    m_kApp.m_usProtocolMinor = 8;
    m_kApp.m_uiSupportedGroups = 3; // control and image
    m_kApp.m_kManufacturer = "Tarvel";
    m_kApp.m_kProductFamily = "Plennix";
    m_kApp.m_kProductName = "Plennix";

    m_bManagerOpen = Call([this](ITwainManager& m) { return m.OpenManager(m_kApp, m_pkOwner); });
    if (!m_bManagerOpen)
        ReadCondition();
    return m_bManagerOpen ? TRUE : FALSE;
}

BOOL CTwainSource::HasDefaultSource()
{
    // The open source's identity is still needed to close it.
    if (IsSourceOpen())
        return TRUE;
    if (!IsManagerOpen())
        return FALSE;
    m_kSource = STwIdentity();
    return Call([this](ITwainManager& m) { return m.GetDefaultSource(m_kSource); });
}

BOOL CTwainSource::SelectSource()
{
    if (!IsManagerOpen() || IsSourceOpen())
        return FALSE;
    if (!m_bHaveSource)
        Call([this](ITwainManager& m) { return m.GetDefaultSource(m_kSource); });
    m_bHaveSource = Call([this](ITwainManager& m) { return m.UserSelectSource(m_kSource); });
    return m_bHaveSource ? TRUE : FALSE;
}

BOOL CTwainSource::Acquire()
{
    m_bCancelled = false;
    m_usCondition = TWCC_SUCCESS;
    if (!IsManagerOpen())
    {
        m_usCondition = TWCC_NODS;
        return FALSE;
    }
    if (!m_bHaveSource)
    {
        m_bHaveSource = Call([this](ITwainManager& m) { return m.GetDefaultSource(m_kSource); });
        if (!m_bHaveSource)
            ReadCondition();
    }
    if (m_bHaveSource && !IsSourceOpen())
    {
        m_bSourceOpen = Call([this](ITwainManager& m) { return m.OpenSource(m_kSource); });
        if (!m_bSourceOpen)
            ReadCondition();
    }
    if (IsSourceOpen())
    {
        // Any number of pictures; a source that will not hear of it still
        // gives one.
        Call([](ITwainManager& m) { return m.SetTransferCount(-1); });
        if (!m_bSourceEnabled)
        {
            STwUserInterface kUI;
            kUI.m_bShowUI = true;
            kUI.m_bModalUI = false;
            m_bSourceEnabled = Call([&kUI](ITwainManager& m) { return m.EnableSource(kUI); });
            if (!m_bSourceEnabled)
                ReadCondition();
        }
    }
    if (IsSourceEnabled())
    {
        m_usCondition = TWCC_SUCCESS;
        return TRUE;
    }
    // Nothing stays open after a failed acquisition, so the next one
    // starts afresh.
    TW_UINT16 usCondition = m_usCondition;
    CloseSource();
    m_usCondition = usCondition;
    return FALSE;
}

BOOL CTwainSource::ProcessMessage(UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    if (!IsSourceEnabled() || m_bTransferring)
        return FALSE;
    TW_UINT16 usAnswer = MSG_NULL;
    m_usReturnCode = m_spManager->ProcessEvent(usAnswer);
    if (m_usReturnCode != TWRC_DSEVENT)
        return FALSE;
    switch (usAnswer)
    {
    case MSG_XFERREADY:
        m_pkOwner->EnableFrameWindow(true);
        TransferImages();
        return TRUE;
    case MSG_CLOSEDSREQ:
    case MSG_CLOSEDSOK:
        m_pkOwner->EnableFrameWindow(true);
        m_pkOwner->OnTwainEnableUI(true);
        CloseSource();
        return TRUE;
    default:
        return FALSE;
    }
}

void CTwainSource::TransferImages()
{
    m_bTransferring = true;
    const char* pcFailKey = nullptr;
    bool bWritten = false;
    STwPendingXfers kPending;
    kPending.m_sCount = -1;
    auto Reset = [this, &kPending]
    { Call([&kPending](ITwainManager& m) { return m.ResetTransfers(kPending); }); };
    auto End = [this, &kPending]
    { Call([&kPending](ITwainManager& m) { return m.EndTransfer(kPending); }); };
    auto Failed = [this, &pcFailKey]
    {
        if (m_usReturnCode == TWRC_CANCEL)
            return; // the user's own cancel needs no message
        ReadCondition();
        pcFailKey = GetConditionTextKey(m_usCondition);
    };

    // One picture per scan: after it the source is closed, and a closed
    // source has nothing more to give.
    while (IsSourceOpen())
    {
        STwImageInfo kInfo;
        if (!Call([&kInfo](ITwainManager& m) { return m.GetImageInfo(kInfo); }))
        {
            Failed();
            Reset();
            break;
        }
        int iAccept = AcceptImage(kInfo);
        if (iAccept == 1)
        {
            End();
            if (kPending.m_sCount == 0)
                break;
            continue;
        }
        if (iAccept == 2)
        {
            Reset();
            break;
        }
        std::vector<uint8_t> kDib;
        m_usReturnCode = m_spManager->NativeTransfer(kDib);
        if (m_usReturnCode == TWRC_CANCEL)
            m_bCancelled = true;
        if (m_usReturnCode != TWRC_XFERDONE)
        {
            Failed();
            Reset();
            break;
        }
        std::string kPath = GetScanFilePath();
        struct stat kStat;
        if (!kPath.empty() && WriteBitmapFile(kDib.data(), kDib.size(), kPath) &&
            lstat(kPath.c_str(), &kStat) == 0)
        {
            m_kScanPath = kPath;
            m_kScanDevice = kStat.st_dev;
            m_kScanInode = kStat.st_ino;
            bWritten = true;
        }
        else
            pcFailKey = "ID_MESSAGE_SCAN_WRITE";
        End();
        break;
    }
    m_pkOwner->OnTwainEnableUI(true);
    CloseSource();
    m_bTransferring = false;
    // Last: the frame's handlers may open documents and run message loops.
    if (bWritten)
        m_pkOwner->OnTwainImageReady();
    else if (pcFailKey)
        m_pkOwner->ShowTwainMessage(pcFailKey);
}

void CTwainSource::CloseSource()
{
    if (IsSourceEnabled())
    {
        STwUserInterface kUI;
        Call([&kUI](ITwainManager& m) { return m.DisableSource(kUI); });
    }
    m_bSourceEnabled = false;
    if (IsSourceOpen())
        Call([this](ITwainManager& m) { return m.CloseSource(m_kSource); });
    m_bSourceOpen = false;
}

void CTwainSource::Unload()
{
    if (!IsLoaded())
        return;
    CloseSource();
    if (m_bManagerOpen)
        Call([](ITwainManager& m) { return m.CloseManager(); });
    m_bManagerOpen = false;
    m_spManager.reset();
    m_pkOwner = nullptr;
}

bool CTwainSource::TakeSourcesChanged()
{
    return IsManagerOpen() && m_spManager->TakeSourcesChanged();
}

std::string CTwainSource::GetScanFilePath()
{
    std::string kFolder = BlockStoreEnsureFolder();
    return kFolder.empty() ? std::string() : kFolder + "/untitled.bmp";
}

const char* CTwainSource::GetConditionTextKey(TW_UINT16 usCondition)
{
    switch (usCondition)
    {
    case TWCC_NODS:
        return "ID_MESSAGE_SCAN_NODEVICE";
    case TWCC_BUSY:
        return "ID_MESSAGE_SCAN_BUSY";
    case TWCC_DENIED:
        return "ID_MESSAGE_SCAN_DENIED";
    case TWCC_PAPERJAM:
        return "ID_MESSAGE_SCAN_JAMMED";
    case TWCC_NOMEDIA:
        return "ID_MESSAGE_SCAN_NODOCS";
    case TWCC_COVEROPEN:
        return "ID_MESSAGE_SCAN_COVEROPEN";
    case TWCC_IOERROR:
        return "ID_MESSAGE_SCAN_IOERROR";
    case TWCC_SHORTFRAME:
        return "ID_MESSAGE_SCAN_INCOMPLETE";
    case TWCC_BADFRAME:
        return "ID_MESSAGE_SCAN_FORMAT";
    case TWCC_LOWMEMORY:
        return "ID_MESSAGE_SCAN_MEMORY";
    case TWCC_DEVICECANCEL:
        return "ID_MESSAGE_SCAN_DEVICECANCEL";
    default:
        return "ID_MESSAGE_SCAN_FAILED";
    }
}
