#include "app/shell/TwainSource.h"

#include "engine/core/BlockStore.h"
#include "engine/core/MagickIO.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

SScanLimits ScannerLimits()
{
    // What the view's open takes (MagickPictureFits): a scan it would refuse
    // is refused before it is read. One side limit for both: the shorter of
    // the two, should the image library's policy ever set them apart.
    const SMagickLimits& view = MagickLimits();
    SScanLimits limits;
    limits.m_lMaxPixels = view.m_iMaxPixels;
    limits.m_lMaxSide = std::min(view.m_iMaxWidth, view.m_iMaxHeight);
    return limits;
}

std::unique_ptr<ITwainManager> CreateScannerManager()
{
    return CreateSaneManager(ScannerLimits());
}

CTwainSource::CTwainSource(ManagerFactory factory) : m_kFactory(std::move(factory)) {}

CTwainSource::~CTwainSource()
{
    Unload();
    // The scan's file goes with the scanner that wrote it; a newer one
    // written by another scanner at the same path stays.
    struct stat fileStat;
    if (!m_kScanPath.empty() && lstat(m_kScanPath.c_str(), &fileStat) == 0 &&
        fileStat.st_dev == m_kScanDevice && fileStat.st_ino == m_kScanInode)
        unlink(m_kScanPath.c_str());
}

int CTwainSource::AcceptImage(const STwImageInfo& info)
{
    return 0;
}

template <class F> BOOL CTwainSource::Call(F call)
{
    if (!IsLoaded())
        return FALSE;
    m_usReturnCode = call(*m_spManager);
    if (m_usReturnCode == TWRC_CANCEL)
        m_bCancelled = true;
    return m_usReturnCode == TWRC_SUCCESS ? TRUE : FALSE;
}

// Straight to the manager, so that the failed call's return code stays.
void CTwainSource::ReadCondition()
{
    STwStatus status;
    if (IsLoaded() && m_spManager->GetStatus(status) == TWRC_SUCCESS)
        m_usCondition = status.m_usConditionCode;
    else
        m_usCondition = TWCC_BUMMER;
}

BOOL CTwainSource::Init(ITwainFrame* owner)
{
    if (IsLoaded())
        return IsManagerOpen() ? TRUE : FALSE;
    if (!owner)
        return FALSE;
    m_spManager = m_kFactory ? m_kFactory() : nullptr;
    if (!m_spManager)
        return FALSE;
    m_pkOwner = owner;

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
            STwUserInterface ui;
            ui.m_bShowUI = true;
            ui.m_bModalUI = false;
            m_bSourceEnabled = Call([&ui](ITwainManager& m) { return m.EnableSource(ui); });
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
    TW_UINT16 condition = m_usCondition;
    CloseSource();
    m_usCondition = condition;
    return FALSE;
}

BOOL CTwainSource::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsSourceEnabled() || m_bTransferring)
        return FALSE;
    TW_UINT16 answer = MSG_NULL;
    m_usReturnCode = m_spManager->ProcessEvent(answer);
    if (m_usReturnCode != TWRC_DSEVENT)
        return FALSE;
    switch (answer)
    {
    case MSG_XFERREADY:
        m_pkOwner->EnableFrameWindow(true);
        TransferImages();
        return TRUE;
    case MSG_CLOSEDSREQ:
    case MSG_CLOSEDSOK:
    {
        // A source whose device could not be opened asks to close too, and
        // says why; the user's own close needs no message.
        ReadCondition();
        const TW_UINT16 condition = m_usCondition;
        m_pkOwner->EnableFrameWindow(true);
        m_pkOwner->OnTwainEnableUI(true);
        CloseSource();
        if (condition != TWCC_SUCCESS)
            m_pkOwner->ShowTwainMessage(GetConditionTextKey(condition),
                                        GetConditionTextArgs(condition));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void CTwainSource::TransferImages()
{
    m_bTransferring = true;
    const char* failKey = nullptr;
    std::vector<std::string> failArgs;
    bool written = false;
    STwPendingXfers pending;
    pending.m_sCount = -1;
    auto Reset = [this, &pending]
    { Call([&pending](ITwainManager& m) { return m.ResetTransfers(pending); }); };
    auto End = [this, &pending]
    { Call([&pending](ITwainManager& m) { return m.EndTransfer(pending); }); };
    auto Failed = [this, &failKey, &failArgs]
    {
        if (m_usReturnCode == TWRC_CANCEL)
            return; // the user's own cancel needs no message
        ReadCondition();
        failKey = GetConditionTextKey(m_usCondition);
        failArgs = GetConditionTextArgs(m_usCondition);
    };

    // One picture per scan: after it the source is closed, and a closed
    // source has nothing more to give.
    while (IsSourceOpen())
    {
        STwImageInfo info;
        if (!Call([&info](ITwainManager& m) { return m.GetImageInfo(info); }))
        {
            Failed();
            Reset();
            break;
        }
        int accept = AcceptImage(info);
        if (accept == 1)
        {
            End();
            if (pending.m_sCount == 0)
                break;
            continue;
        }
        if (accept == 2)
        {
            Reset();
            break;
        }
        std::vector<uint8_t> dib;
        m_usReturnCode = m_spManager->NativeTransfer(dib);
        if (m_usReturnCode == TWRC_CANCEL)
            m_bCancelled = true;
        if (m_usReturnCode != TWRC_XFERDONE)
        {
            Failed();
            Reset();
            break;
        }
        std::string path = GetScanFilePath();
        struct stat fileStat;
        if (!path.empty() && WriteBitmapFile(dib.data(), dib.size(), path) &&
            lstat(path.c_str(), &fileStat) == 0)
        {
            m_kScanPath = path;
            m_kScanDevice = fileStat.st_dev;
            m_kScanInode = fileStat.st_ino;
            written = true;
        }
        else
            failKey = "ID_MESSAGE_SCAN_WRITE";
        End();
        break;
    }
    m_pkOwner->OnTwainEnableUI(true);
    CloseSource();
    m_bTransferring = false;
    // Last: the frame's handlers may open documents and run message loops.
    if (written)
        m_pkOwner->OnTwainImageReady();
    else if (failKey)
        m_pkOwner->ShowTwainMessage(failKey, failArgs);
}

void CTwainSource::CloseSource()
{
    if (IsSourceEnabled())
    {
        STwUserInterface ui;
        Call([&ui](ITwainManager& m) { return m.DisableSource(ui); });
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
    std::string folder = BlockStoreEnsureFolder();
    return folder.empty() ? std::string() : folder + "/untitled.bmp";
}

const char* CTwainSource::GetConditionTextKey(TW_UINT16 condition)
{
    switch (condition)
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
    case TWCC_TOOLARGE:
        return "ID_MESSAGE_SCAN_TOOLARGE";
    case TWCC_SIDETOOLONG:
        return "ID_MESSAGE_SCAN_SIDETOOLONG";
    case TWCC_NODATA:
        return "ID_MESSAGE_SCAN_NODATA";
    case TWCC_DEVICECANCEL:
        return "ID_MESSAGE_SCAN_DEVICECANCEL";
    default:
        return "ID_MESSAGE_SCAN_FAILED";
    }
}

std::vector<std::string> CTwainSource::GetConditionTextArgs(TW_UINT16 condition)
{
    // Plain digits: a group separator reads as a decimal point in half the
    // languages, and a space splits the number in right-to-left text.
    switch (condition)
    {
    case TWCC_TOOLARGE:
        return {std::to_string(ScannerLimits().m_lMaxPixels)};
    case TWCC_SIDETOOLONG:
        return {std::to_string(ScannerLimits().m_lMaxSide)};
    default:
        return {};
    }
}
