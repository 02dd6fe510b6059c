#pragma once
// The application object: the language table, the mode chosen by the
// command line, one running instance per mode, the document and the main
// frame, and the start-up that ends with the start picture, the file given
// on the command line, or File Open at a given folder. Its members are read
// by the frame, the document and the view.
//
// main reads the language file first (LoadLanguageFile), then makes the
// window layer's application and calls InitInstance; when that answers TRUE
// the message loop runs; ExitInstance ends it either way.

#include "app/shell/DocumentHosts.h"
#include "app/shell/QRZVAppDoc.h"
#include "app/shell/ui/DialogFontScaler.h"
#include "app/shell/ui/EventPump.h"
#include "app/shell/ui/FileDialogs.h"
#include "app/shell/ui/MainFrame.h"
#include "app/shell/ui/MessageService.h"
#include "localization/Localization.h"
#include "platform/win/RecentFileList.h"
#include "platform/win/SingleInstance.h"

#include <memory>
#include <string>
#include <vector>

class CFdWatcher;
class CSettingsStore;

class CQRZVAppApp : public IShellApp
{
public:
    static constexpr int TEMPLATE_BOARD = 130;
    static constexpr int TEMPLATE_BOOK = 131;
    // The language number of Japanese (the dialogs' control font).
    static constexpr int LANGUAGE_JAPANESE = 4;
    static constexpr const char* LANGUAGE_FILE_NAME = "language.txt";

    // Where the program finds what lies around it; tests point these
    // elsewhere. Empty strings take the program's own places.
    struct SOptions
    {
        // The machine settings file (default: beside the program).
        std::string m_kMachineSettings;
        // The folder of the print-preview library and the help pages, with
        // its trailing '/' (default: the program's).
        std::string m_kProgramFolder;
        // The user's profile (default: under the user's configuration folder).
        std::string m_kProfile;
        // The folder of the instance locks and sockets (default: the user's
        // private runtime folder).
        std::string m_kRuntimeFolder;
        int m_iHandOverWaitMs = CSingleInstance::DEFAULT_WAIT_MS;
        // Makes the mode's operation panel (empty: the program's panels).
        OperationPanelFactory m_kPanelFactory;
        // Opens the scanners' manager (empty: the one over SANE).
        CTwainSource::ManagerFactory m_kScannerFactory;
        // SIGINT, SIGTERM and SIGHUP close the main window as the user would.
        bool m_bCloseOnSignals = false;
    };

    CQRZVAppApp();
    explicit CQRZVAppApp(SOptions options);
    ~CQRZVAppApp() override;
    CQRZVAppApp(const CQRZVAppApp&) = delete;
    CQRZVAppApp& operator=(const CQRZVAppApp&) = delete;

    // Reads the language file (English until the machine settings choose);
    // when it cannot be read the table takes the built-in English texts and
    // m_bLanguageFileLoaded stays 0. Answers m_bLanguageFileLoaded.
    bool LoadLanguageFile(const std::string& path);

    // args are the arguments after the program's name. FALSE: the process
    // ends (another instance took over, or the window could not be made).
    BOOL InitInstance(const std::vector<std::string>& args);
    // Writes the recent files and lets the windows go. The exit code:
    // loopResult after a run, 1 when start-up failed, including a second
    // start whose file the running instance did not take (0 when it took
    // it over).
    int ExitInstance(int loopResult = 0);
    // TRUE when this process is the mode's first instance (or could not be
    // checked); otherwise the running one got the path or the user was told
    // why not.
    BOOL CheckSingleInstance();

    // IShellApp.
    bool IsOpenAtStart() const override { return m_bOpenAtStart != 0; }
    bool IsOpenAtFolder() const override { return m_bOpenAtFolder != 0; }
    std::string GetStartFolder() const override { return m_strStartFolder; }
    void SetStartFolder(const std::string& folder) override;
    void ClearStartFolder() override;
    bool OpenDocumentFile(const std::string& path) override;
    bool OpenScannedFile(const std::string& path) override;
    std::string GetRecentFile(int index) const override { return m_kRecentFiles[index]; }
    void RemoveRecentFile(int index) override { m_kRecentFiles.Remove(index); }

    CMainFrame* GetMainFrame() const { return m_pFrame.get(); }
    CQRZVAppDoc& GetDocument() { return m_kDocument; }
    CEventPump& GetPump() { return m_kPump; }
    CSingleInstance* GetInstance() const { return m_pInstance.get(); }
    const CRecentFileList& GetRecentFiles() const { return m_kRecentFiles; }
    CSettingsStore* GetProfile() const { return m_pProfile.get(); }

    CKDLocalization m_kLanguage;
    int m_nTemplateId = TEMPLATE_BOOK;
    std::string m_strPath;
    std::string m_strSwitch;
    std::string m_strStartFolder;
    CDialogFontScaler m_kFontScaler;
    int m_bLanguageFileLoaded = 0;
    int m_bOpenAtStart = 0;
    int m_bShowStartPicture = 1;
    int m_bStarted = 0;
    int m_bOpenAtFolder = 0;
    int m_nLanguage = 1;
    std::string m_strProductKey;
    std::string m_strProductBuild;

private:
    class CSignalWatch;

    bool IsWhiteboard() const { return m_strSwitch == "/ZV"; }
    void ReadProfile();
    void ReadMachineValues();
    bool CreateFrame();
    void Listen();
    void TellStartProblems();
    void TellSettingsNotSaved();
    int Say(const std::string& key, const std::vector<std::string>& args = {});

    SOptions m_kOptions;
    std::string m_kLanguageFilePath;
    std::unique_ptr<CSettingsStore> m_pProfile;
    // Why the profile cannot be saved; empty when it can.
    std::string m_kProfileProblem;
    // The window was closed for a signal (a session or a terminal ending):
    // nobody is there to answer a box at the end.
    bool m_bClosedBySignal = false;
    CRecentFileList m_kRecentFiles;
    CMessageService m_kMessages;
    CEventPump m_kPump;
    std::unique_ptr<CFileDialogs> m_pFileDialogs;
    CQRZVAppDoc m_kDocument;
    std::unique_ptr<CSingleInstance> m_pInstance;
    std::unique_ptr<CFdWatcher> m_pHandOverWatcher;
    std::unique_ptr<CSignalWatch> m_pSignals;
    std::unique_ptr<CMainFrame> m_pFrame;
    bool m_bHandedOver = false;
};
