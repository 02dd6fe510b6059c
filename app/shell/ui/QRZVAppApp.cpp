// The application object: start-up in its fixed order, one instance per
// mode, opening documents, and the end of the program.

#include "app/shell/ui/QRZVAppApp.h"

#include "app/enhance/QRZVAppView.h"
#include "app/res/ResourceIds.h"
#include "app/shell/CommandLine.h"
#include "app/shell/MachineValues.h"
#include "app/shell/ui/BuiltInTexts.h"
#include "localization/LanguageFile.h"
#include "platform/ui/FdWatcher.h"
#include "platform/ui/ResourceModule.h"
#include "platform/win/FullPath.h"
#include "platform/win/SettingsStore.h"
#include "platform/win/SystemPaths.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

// ---------------------------------------------------------------------------
// Closing on the signals a desktop or a terminal sends: the main window is
// closed as the user would close it (the save question included).

class CQRZVAppApp::CSignalWatch
{
public:
    // The signal handler only puts a byte into a pipe; the event loop sees it through the watcher
    // and runs onSignal in ordinary context, where windows may be used. The pipe is static because
    // a handler gets no object pointer, so only one watch may exist at a time.
    explicit CSignalWatch(std::function<void()> onSignal) : m_kOnSignal(std::move(onSignal))
    {
        // Non-blocking on both ends: the handler can never hang on a full pipe, and the read loop
        // in OnReadable ends once the pipe is empty. Close-on-exec keeps the pipe out of started
        // programs.
        if (pipe2(s_aiPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        {
            // Without a pipe no handler is installed, and -1 tells the destructor that there is
            // nothing to undo.
            s_aiPipe[0] = s_aiPipe[1] = -1;
            return;
        }
        m_pWatcher = std::make_unique<CFdWatcher>(s_aiPipe[0], [this]() { OnReadable(); });
        struct sigaction action = {};
        action.sa_handler = &CSignalWatch::Handler;
        sigemptyset(&action.sa_mask);
        // Lets many system calls interrupted by the signal resume instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        for (int i = 0; i < SIGNAL_COUNT; ++i)
            sigaction(SIGNALS[i], &action, &m_akPrevious[i]);
    }
    ~CSignalWatch()
    {
        if (s_aiPipe[0] < 0)
            return;
        // The former handlers return first; only then may the watcher and the pipe go, or a late
        // signal could write to a closed or reused descriptor.
        for (int i = 0; i < SIGNAL_COUNT; ++i)
            sigaction(SIGNALS[i], &m_akPrevious[i], nullptr);
        m_pWatcher.reset();
        close(s_aiPipe[0]);
        close(s_aiPipe[1]);
        s_aiPipe[0] = s_aiPipe[1] = -1;
    }
    // A copy would restore the handlers and close the pipe a second time.
    CSignalWatch(const CSignalWatch&) = delete;
    CSignalWatch& operator=(const CSignalWatch&) = delete;

private:
    static constexpr int SIGNAL_COUNT = 3;
    static constexpr int SIGNALS[SIGNAL_COUNT] = {SIGINT, SIGTERM, SIGHUP};

    static void Handler(int)
    {
        // The handler may interrupt code that is about to test errno, so the value is put back.
        // write is one of the few calls permitted in a signal handler.
        const int saved = errno;
        if (s_aiPipe[1] >= 0)
        {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = write(s_aiPipe[1], &byte, 1);
        }
        errno = saved;
    }

    void OnReadable()
    {
        // Empties the pipe before acting, so signals that pile up count once: three waiting bytes
        // lead to one call of m_kOnSignal.
        char buffer[64];
        while (read(s_aiPipe[0], buffer, sizeof(buffer)) > 0)
        {
        }
        if (m_kOnSignal)
            m_kOnSignal();
    }

    static inline int s_aiPipe[2] = {-1, -1};
    std::function<void()> m_kOnSignal;
    std::unique_ptr<CFdWatcher> m_pWatcher;
    struct sigaction m_akPrevious[SIGNAL_COUNT] = {};
};

// ---------------------------------------------------------------------------
// Construction and the language file

CQRZVAppApp::CQRZVAppApp() : CQRZVAppApp(SOptions()) {}

CQRZVAppApp::CQRZVAppApp(SOptions options)
    : m_kOptions(std::move(options)), m_kMessages(&m_kLanguage)
{
    // English holds until ReadMachineValues sets the language of this machine.
    m_kLanguage.SetLanguage("ENGLISH");
}

CQRZVAppApp::~CQRZVAppApp()
{
    // Covers runs that end without ExitInstance; resetting an empty pointer after it does nothing.
    // The signal watch goes first because its callback uses the frame, and the document lets go of
    // the view before the frame is destroyed.
    m_pSignals.reset();
    m_pHandOverWatcher.reset();
    m_kDocument.Attach(CQRZVAppDoc::SHosts());
    m_kMessages.SetOwner(nullptr);
    m_pFrame.reset();
}

bool CQRZVAppApp::LoadLanguageFile(const std::string& path)
{
    m_kLanguageFilePath = path;
    // InitInstance does not load the file, so this must be called before it: CreateFrame and
    // TellStartProblems go by this flag. The result is false even though the built-in texts then
    // take over.
    m_bLanguageFileLoaded = m_kLanguage.SetFile(path) ? 1 : 0;
    // Message boxes still need words: the texts built into the program.
    if (!m_bLanguageFileLoaded)
        LoadBuiltInTexts(m_kLanguage);
    return m_bLanguageFileLoaded != 0;
}

int CQRZVAppApp::Say(const std::string& key, const std::vector<std::string>& args)
{
    return m_kMessages.ShowMessage(key, args, "ID_TITTLE_NAME", MB_OK | MB_ICONINFORMATION);
}

// ---------------------------------------------------------------------------
// Start-up

void CQRZVAppApp::ReadProfile()
{
    const std::string path =
        m_kOptions.m_kProfile.empty() ? CSettingsStore::GetUserPath() : m_kOptions.m_kProfile;
    m_pProfile = std::make_unique<CSettingsStore>(path, false);
    // Told once at start; every write checks again and changes nothing then.
    if (m_pProfile->CheckWritable(&m_kProfileProblem) == ERROR_SUCCESS)
        m_kProfileProblem.clear();
    // The list is read even from a profile that cannot be written; ExitInstance merely skips
    // writing it back.
    m_kRecentFiles.ReadList(*m_pProfile);
}

void CQRZVAppApp::ReadMachineValues()
{
    CSettingsStore machine(m_kOptions.m_kMachineSettings.empty() ? CSettingsStore::GetMachinePath()
                                                                 : m_kOptions.m_kMachineSettings,
                           true);
    m_nLanguage = ReadLanguageId(machine);
    m_kLanguage.SetLanguage(GetLanguageName(m_nLanguage));
    std::string maker, product, version;
    AfxLoadString(IDS_COMPANY_NAME, maker);
    AfxLoadString(IDS_PRODUCT_NAME, product);
    AfxLoadString(IDS_PRODUCT_VERSION, version);
    // The key is built from the three resource texts and must exist before the build is looked up
    // under it; CreateFrame later passes it to the frame.
    m_strProductKey = MakeProductKey(maker, product, version);
    m_strProductBuild = ReadProductBuild(machine, m_strProductKey);
}

BOOL CQRZVAppApp::InitInstance(const std::vector<std::string>& args)
{
    ReadProfile();

    const SCommandLine line = SplitCommandLine(args);
    m_strSwitch = line.switchText;
    m_strPath = line.path;
    if (!m_strPath.empty())
    {
        // Any path counts as a document for now; a folder is sorted out after the instance check.
        m_bShowStartPicture = 0;
        m_bOpenAtStart = 1;
    }

    // Comes before the first message box, so that it already appears in the chosen language.
    ReadMachineValues();

    if (line.HasSeveralPaths())
        Say("ID_MESSAGE_FILEMOREOPEN");

    // Stands before any window is made, so a second start leaves without showing a frame. A folder
    // path is still marked for opening at this point and is therefore offered to the running
    // window too.
    if (!CheckSingleInstance())
        return FALSE;

    if (Platform::IsFolder(m_strPath))
    {
        // A folder is not opened as a document: the start picture is shown and the open command
        // follows at the end.
        m_bOpenAtStart = 0;
        m_bShowStartPicture = 1;
        m_bOpenAtFolder = 1;
        m_strStartFolder = m_strPath;
    }

    m_nTemplateId = IsWhiteboard() ? TEMPLATE_BOARD : TEMPLATE_BOOK;
    // The window class must be registered before the frame is created; the || keeps that order and
    // stops at the first failure.
    if (!RegisterMainFrameClass(IsWhiteboard()) || !CreateFrame())
        return FALSE;

    // A file that cannot be opened is told now; the program starts with the
    // start picture instead of ending.
    if (m_bOpenAtStart && !m_kDocument.OnOpenDocument(m_strPath))
    {
        m_bOpenAtStart = 0;
        m_bShowStartPicture = 1;
    }

    // Every window made above takes its texts.
    m_kLanguage.SetLanguage(m_kLanguage.GetLanguage());

    m_pFrame->DrawMenuBar();
    m_pFrame->ShowWindow(SW_SHOW);
    m_pFrame->UpdateWindow();
    // ExitInstance goes by this: only a started run saves its list and returns the loop's result.
    m_bStarted = 1;
    // Second starts can reach this window only now that the frame is complete and shown.
    Listen();
    TellStartProblems();

    if (m_bShowStartPicture)
    {
        m_pFrame->GetView()->ShowStartPicture();
        m_bShowStartPicture = 0;
    }
    if (m_bOpenAtStart)
    {
        // The file opened before the window was shown; it is opened again now that the view is
        // visible, and this result decides between the recent list and the start picture.
        m_bOpenAtStart = 0;
        m_pFrame->BeginWaitCursor();
        if (m_kDocument.OnOpenDocument(m_strPath))
            m_kRecentFiles.Add(Platform::GetFullPath(m_strPath));
        else
            m_pFrame->GetView()->ShowStartPicture(); // told; the program starts as without it
        m_pFrame->EndWaitCursor();
        m_pFrame->UpdateMenuState();
    }
    // The folder flag stays set after this; ClearStartFolder takes it back.
    if (m_bOpenAtFolder && m_pFrame)
        m_pFrame->SendCommand(ID_FILE_OPEN);
    return m_pFrame ? TRUE : FALSE;
}

bool CQRZVAppApp::CreateFrame()
{
    const bool board = IsWhiteboard();
    // The file dialogs get no table if the language file failed, even though m_kLanguage then
    // holds the built-in texts.
    const SDialogTexts texts{m_bLanguageFileLoaded ? &m_kLanguage : nullptr,
                             m_nLanguage == LANGUAGE_JAPANESE};
    m_pFileDialogs = std::make_unique<CFileDialogs>(texts);

    // The context carries plain pointers to members of this object, so the frame must go before
    // them. The profile has to be read by now.
    SMainFrameContext context;
    context.m_pApp = this;
    context.m_pDocument = &m_kDocument;
    context.m_pTable = &m_kLanguage;
    context.m_bLanguageLoaded = m_bLanguageFileLoaded != 0;
    context.m_pMessages = &m_kMessages;
    context.m_pPump = &m_kPump;
    context.m_pProfile = m_pProfile.get();
    context.m_kPanelFactory =
        m_kOptions.m_kPanelFactory ? m_kOptions.m_kPanelFactory : ProgramPanelFactory();
    // Destroying the main window is what ends the message loop, with result 0.
    context.m_kOnDestroyed = [this]() { m_kPump.RequestQuit(0); };
    context.m_kProgramFolder = m_kOptions.m_kProgramFolder;
    context.m_kMachineSettings = m_kOptions.m_kMachineSettings;
    context.m_kProductKey = m_strProductKey;
    context.m_kScannerFactory = m_kOptions.m_kScannerFactory;
    auto frame = std::make_unique<CMainFrame>(board, std::move(context));
    // The frame stays in a local until it has loaded, so m_pFrame never holds a half-made one; on
    // failure it is destroyed on return.
    if (!frame->LoadFrame(m_kLanguage.GetString("ID_TITTLE_NAME")))
        return false;
    m_pFrame = std::move(frame);
    m_kMessages.SetOwner(m_pFrame.get());
    m_pFileDialogs->SetOwner(m_pFrame.get());

    CQRZVAppDoc::SHosts hosts;
    hosts.m_pView = m_pFrame->GetView();
    hosts.m_pFrame = m_pFrame.get();
    hosts.m_pApp = this;
    hosts.m_pDialogs = m_pFileDialogs.get();
    hosts.m_pMessages = &m_kMessages;
    hosts.m_pLocalization = &m_kLanguage;
    // The document needs its hosts before OnNewDocument is called on it.
    m_kDocument.Attach(hosts);
    m_kDocument.OnNewDocument();
    if (m_kOptions.m_bCloseOnSignals)
        m_pSignals = std::make_unique<CSignalWatch>(
            [this]()
            {
                // As the user would close it, once no dialog is up.
                if (m_pFrame && m_pFrame->IsWindow())
                {
                    // Read at the end by TellSettingsNotSaved, which then puts up no box that
                    // would hold up the shutdown.
                    m_bClosedBySignal = true;
                    m_pFrame->CloseWhenIdle();
                }
            });
    return true;
}

void CQRZVAppApp::Listen()
{
    // A run that goes on unchecked holds no lock and takes no files from others.
    if (!m_pInstance || !m_pInstance->HoldsLock())
        return;
    // The callbacks keep this plain pointer, so ExitInstance drops the watcher and the instance
    // before the frame.
    CMainFrame* frame = m_pFrame.get();
    // A file this window cannot take now is refused before the answer goes
    // out: for an open visit this window says why, for anything else the
    // second start does.
    const auto judge = [frame](const std::string& path)
    {
        switch (frame->JudgeHandOver(path))
        {
        case CMainFrameCore::TAKE_HANDOVER:
            return HANDOVER_ACCEPTED;
        case CMainFrameCore::REFUSE_WITH_NOTICE:
            return HANDOVER_REFUSED_TOLD;
        case CMainFrameCore::REFUSE_BUSY:
            break;
        }
        // The answer for REFUSE_BUSY and for any value not listed above.
        return HANDOVER_REFUSED_BUSY;
    };
    if (!m_pInstance->Listen([frame](const std::string& path) { frame->OnHandOver(path); }, judge,
                             [frame](const std::string&) { frame->OnHandOverRefusedForVisit(); }))
    {
        // Not fatal: the program runs on, only without taking files from later starts.
        fprintf(stderr, "plennix: a second start cannot reach this one: %s\n",
                m_pInstance->GetError().c_str());
        return;
    }
    CSingleInstance* instance = m_pInstance.get();
    m_pHandOverWatcher = std::make_unique<CFdWatcher>(instance->GetServer()->GetFd(),
                                                      [instance]()
                                                      {
                                                          // The server is fetched anew for each event, so
                                                          // nothing is dispatched once it is gone.
                                                          if (instance->GetServer())
                                                              instance->GetServer()->Dispatch();
                                                      });
}

void CQRZVAppApp::TellStartProblems()
{
    // The space separates the message text from the path put into it.
    if (!m_bLanguageFileLoaded)
        Say("ID_MESSAGE_LANGUAGEFILE", {" " + m_kLanguageFilePath});
    if (!m_kProfileProblem.empty())
        Say("ID_MESSAGE_PROFILEREADONLY", {" " + m_kProfileProblem});
}

void CQRZVAppApp::TellSettingsNotSaved()
{
    // Once, when what the close wrote was refused or the run's last write
    // was (one that a later write made good is not lost): the start-up
    // check cannot see everything (a file made immutable, a profile the
    // next write would grow past what is read back).
    std::string why;
    // Asked after the recent list has been written, so that write is included.
    if (m_pProfile->GetWriteFailure(&why) == ERROR_SUCCESS)
        return;
    fprintf(stderr, "plennix: your settings could not be saved: %s\n", why.c_str());
    if (!m_bClosedBySignal)
        Say("ID_MESSAGE_PROFILENOTSAVED", {" " + why});
}

// ---------------------------------------------------------------------------
// One instance per mode

BOOL CQRZVAppApp::CheckSingleInstance()
{
    // Each mode has its own name, so a book window and a board window can run side by side.
    m_pInstance = std::make_unique<CSingleInstance>(IsWhiteboard() ? CSingleInstance::BOARD_NAME
                                                                   : CSingleInstance::BOOK_NAME,
                                                    m_kOptions.m_kRuntimeFolder);
    switch (m_pInstance->Start(m_bOpenAtStart ? m_strPath : std::string(),
                               m_kOptions.m_iHandOverWaitMs))
    {
    case INSTANCE_FIRST:
        return TRUE;
    case INSTANCE_UNCHECKED:
        // Without a private folder the program runs on unchecked.
        fprintf(stderr, "plennix: running without the one-instance check: %s\n",
                m_pInstance->GetError().c_str());
        return TRUE;
    case INSTANCE_HANDED_OVER:
        m_bOpenAtStart = 0;
        // Makes ExitInstance return 0: the running window has taken over the work. The refusals
        // below leave it unset and end with 1.
        m_bHandedOver = true;
        return FALSE;
    case INSTANCE_NOT_REACHED:
        Say("ID_MESSAGE_INSTANCENOANSWER");
        return FALSE;
    case INSTANCE_REFUSED:
        switch (m_pInstance->GetRefusal())
        {
        case HANDOVER_REFUSED_BUSY:
            fprintf(stderr, "plennix: the running window is busy and did not take %s\n",
                    m_strPath.c_str());
            Say("ID_MESSAGE_HANDOVERBUSY", {"\n" + m_strPath});
            break;
        case HANDOVER_REFUSED_TOLD:
            // The running window tells the user itself; a box here would be
            // a second one about the same thing.
            fprintf(stderr,
                    "plennix: the running window has an enhancement open and did not take %s\n",
                    m_strPath.c_str());
            break;
        default:
            Say("ID_MESSAGE_HANDOVERREFUSED", {"\n" + m_strPath});
            break;
        }
        return FALSE;
    }
    // Reached only with a result not listed above; the program then does not start.
    return FALSE;
}

// ---------------------------------------------------------------------------
// Documents and the start folder

void CQRZVAppApp::SetStartFolder(const std::string& folder)
{
    m_strStartFolder = folder;
    m_bOpenAtFolder = 1;
}

void CQRZVAppApp::ClearStartFolder()
{
    m_bOpenAtFolder = 0;
    m_strStartFolder.clear();
}

bool CQRZVAppApp::OpenDocumentFile(const std::string& path)
{
    // The recent list gets successful opens only, with the full path, so an entry does not depend
    // on the current folder.
    if (!m_kDocument.OnOpenDocument(path))
        return false;
    m_kRecentFiles.Add(Platform::GetFullPath(path));
    return true;
}

bool CQRZVAppApp::OpenScannedFile(const std::string& path)
{
    // Unlike OpenDocumentFile, this leaves the recent list alone.
    return m_kDocument.OnOpenDocument(path) != FALSE;
}

// ---------------------------------------------------------------------------
// The end

int CQRZVAppApp::ExitInstance(int loopResult)
{
    // The watchers go first because their callbacks use the frame and the instance; the hand-over
    // watcher also watches a descriptor of the instance's server.
    m_pSignals.reset();
    m_pHandOverWatcher.reset();
    // The lock goes with the instance: a later start is the first again.
    m_pInstance.reset();
    // Skipped if the profile was already found unwritable, which TellStartProblems has reported,
    // or if the window never came up.
    if (m_pProfile && m_kProfileProblem.empty() && m_bStarted)
    {
        m_kRecentFiles.WriteList(*m_pProfile);
        TellSettingsNotSaved();
    }
    // The windows go while the window layer's application still exists.
    m_kDocument.Attach(CQRZVAppDoc::SHosts());
    // The message boxes and file dialogs drop their owner before the frame is destroyed, so
    // neither keeps a pointer to it.
    m_kMessages.SetOwner(nullptr);
    if (m_pFileDialogs)
        m_pFileDialogs->SetOwner(nullptr);
    m_pFrame.reset();
    if (m_bStarted)
        return loopResult;
    // Without a started window, 0 means that the file was handed over; every other early end gives
    // 1.
    return m_bHandedOver ? 0 : 1;
}
