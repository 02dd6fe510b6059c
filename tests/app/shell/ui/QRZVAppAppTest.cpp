// The program object from start-up to its end, on the offscreen platform:
// the application's start-up with the real frame, view, display window and
// a panel; the book and whiteboard visits to Ok and Save As through the
// save-as dialog; and start-up with the input that goes wrong.

#include "app/shell/ui/QRZVAppApp.h"

#include "ProgramFixtures.h"
#include "app/enhance/PanelControls.h"
#include "app/enhance/QRZVAppView.h"
#include "app/res/FrameResources.h"
#include "app/res/ProgramResources.h"
#include "app/shell/TwainTestUtil.h"
#include "app/shell/ui/DisplayWnd.h"
#include "app/shell/ui/MainFrame.h"
#include "engine/core/ClassFactory.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceScript.h"
#include "platform/win/SettingsStore.h"
#include "support/InstanceProbeRun.h"
#include "support/Screenshot.h"
#include "support/UiTestEnvironment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRect>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A start of the program played by the probe in the given runtime folder.
class CInstanceProbe : public CInstanceProbeRun
{
public:
    CInstanceProbe(const std::vector<std::string>& args, const std::string& runtime)
        : CInstanceProbeRun(args, "", {"XDG_RUNTIME_DIR=" + runtime})
    {
    }
};

// The save-as dialog's types by filter index.
constexpr int TYPE_JPEG = 1;
constexpr int TYPE_BMP = 2;

class QRZVAppAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEngineClasses();
        InstallProgramResources();
        ASSERT_TRUE(LoadResourceScript(GetFrameResourceScript()));
        // The machine's settings as the build writes them.
        m_kMachine = m_kFolder / "Plennix.settings";
        WriteText(m_kMachine, "[SOFTWARE\\Tarvel\\Plennix\\1.0]\nLanguage ID=sz:1\n"
                              "Product Build=sz:1.0\n");
        m_kOptions.m_kMachineSettings = m_kMachine;
        m_kOptions.m_kProfile = m_kFolder / "config/profile.settings";
        ASSERT_EQ(mkdir((m_kFolder / "run").c_str(), 0700), 0);
        m_kOptions.m_kRuntimeFolder = m_kFolder / "run";
        // A scanner of the test's own, which has one source.
        m_kOptions.m_kScannerFactory = [this]()
        { return std::make_unique<CScriptedManager>(m_kScanner); };
        SetMessageBoxResponder(
            [this](const std::string& text, const std::string&, UINT type) -> int
            {
                m_kBoxes.push_back(text);
                return (type & 0x0F) == MB_YESNOCANCEL ? IDNO : IDOK;
            });
    }

    void TearDown() override
    {
        if (m_pApp)
            m_pApp->ExitInstance();
        m_pApp.reset();
        ClearQuitRequest();
        SetMessageBoxResponder([](const std::string&, const std::string&, UINT) { return IDOK; });
        SetFileDialogResponder(nullptr);
        SetFileDialogHook(nullptr);
    }

    static void WriteText(const std::string& path, const std::string& text)
    {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs(text.c_str(), f);
        fclose(f);
    }

    // The application as main makes it, started with the arguments.
    BOOL Start(const std::vector<std::string>& args,
               const std::string& language = PLENNIX_BIN_DIR "language.txt")
    {
        m_pApp = std::make_unique<CQRZVAppApp>(m_kOptions);
        m_pApp->LoadLanguageFile(language);
        return m_pApp->InitInstance(args);
    }

    CMainFrame& Frame() { return *m_pApp->GetMainFrame(); }
    CQRZVAppView& View() { return *Frame().GetView(); }
    std::string Text(const char* key) { return m_pApp->m_kLanguage.GetString(key); }
    bool Told(const char* key)
    {
        const std::string text = Text(key);
        for (const std::string& box : m_kBoxes)
            if (!text.empty() && box.compare(0, text.size(), text) == 0)
                return true;
        return false;
    }
    // A second start in book mode with the file, run to its end: what it was
    // answered, and its exit code ("refused Y 11"; " 10" when it handed the
    // file over).
    std::string SecondStart(const std::string& file)
    {
        CInstanceProbe second({"QRandZV_Qr", file, "5000"}, m_kFolder / "run");
        EXPECT_TRUE(QTest::qWaitFor([&]() { return second.HasEnded(); }, 20000));
        return second.ReadLine() + " " + std::to_string(second.ExitCode());
    }

    // A click on one of the panel's buttons, as the user gives it.
    void Press(int id)
    {
        auto* button = dynamic_cast<CButton*>(Frame().GetPanelWnd()->GetDlgItem(id));
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->IsWindowVisible() && button->IsWindowEnabled()) << id;
        button->Click();
    }

    // The 800 x 600 start picture is on the display, and no document.
    bool ShowsStartPicture()
    {
        const CLayerCanvas* canvas = Frame().GetDisplayWnd()->GetCanvas();
        return View().m_pOriginalImage && View().m_pOriginalImage->m_kPixels.m_iWidth == 800 &&
               canvas->GetWidth() == 800 && canvas->GetHeight() == 600 &&
               Frame().m_bDocumentLoaded == 0;
    }

    // The user closes the window while the message loop runs, as main runs
    // it; the loop's exit code. The quit the frame's end asks for then ends
    // this loop, not a later one.
    static int CloseInTheLoop(CMainFrame& frame)
    {
        QObject scope;
        QTimer::singleShot(0, &scope, [&frame]() { frame.SendClose(); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, []() { QCoreApplication::exit(-1); });
        watchdog.start(120000);
        return QCoreApplication::exec();
    }

    // Lets the boxes that run shows come up for real: each is recorded as
    // the responder records it, grabbed as <shot>.png and answered OK.
    void WithRealBoxes(const std::string& shot, const std::function<void()>& run)
    {
        MessageBoxResponder responder = SetMessageBoxResponder(nullptr);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout,
                         [&]()
                         {
                             auto* box =
                                 qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                             if (!box || !box->isVisible())
                                 return;
                             m_kBoxes.push_back(box->text().toStdString());
                             GrabScreenshot(box, shot);
                             box->button(QMessageBox::Ok)->click();
                         });
        poll.start(20);
        run();
        poll.stop();
        SetMessageBoxResponder(responder);
    }

    // The program started on a book photo, its hand-over socket in a folder
    // of its own, and another picture beside it for a second start to hand.
    bool StartForSecondStarts(const std::string& photo, const std::string& other)
    {
        if (mkdir((m_kFolder / "run/plennix").c_str(), 0700) != 0)
            return false;
        m_kOptions.m_kRuntimeFolder = m_kFolder / "run/plennix";
        return MakeBookPhoto(photo) && WritePicture(other, 200, 100, Gradient()) && Start({photo});
    }

    // Save As through the save-as dialog: the type, then the name, then OK.
    void SaveAs(const std::string& name, int type)
    {
        SetFileDialogHook(
            [&](CFileDialog& running)
            {
                running.SelectFilter(type);
                running.SetFileNameText(name);
                running.PressOk();
            });
        Frame().SendCommand(ID_FILE_SAVE_AS);
        SetFileDialogHook(nullptr);
    }

    CTempFolder m_kFolder;
    std::string m_kMachine;
    CQRZVAppApp::SOptions m_kOptions;
    std::unique_ptr<CQRZVAppApp> m_pApp;
    std::vector<std::string> m_kBoxes;
    STwainScript m_kScanner;
};
} // namespace

TEST_F(QRZVAppAppTest, ABookPhotoGoesThroughTheVisitToOkAndIsSavedAs)
{
    const std::string photo = m_kFolder / "book.jpg";
    ASSERT_TRUE(MakeBookPhoto(photo));
    ASSERT_TRUE(Start({photo}));
    EXPECT_EQ(m_pApp->m_nTemplateId, CQRZVAppApp::TEMPLATE_BOOK);
    EXPECT_EQ(m_pApp->m_bStarted, 1);
    EXPECT_EQ(m_pApp->m_bOpenAtStart, 0);
    EXPECT_TRUE(Frame().IsWindowVisible());
    EXPECT_EQ(m_pApp->GetDocument().m_strPathName, photo);
    EXPECT_EQ(View().m_pOriginalImage->m_kPixels.m_iWidth, 1280);
    EXPECT_EQ(m_pApp->m_strProductBuild, "1.0");
    EXPECT_TRUE(m_kBoxes.empty()) << m_kBoxes.front();

    // Open the panel, Next (which processes), Ok.
    Frame().SendCommand(ID_EDIT_QR);
    ASSERT_EQ(Frame().m_bPanelShown, 1);
    ASSERT_TRUE(Frame().GetPanelWnd()->IsWindowVisible());
    GrabScreenshot(Frame().GetWidget(), "program_book_points");
    ASSERT_NO_FATAL_FAILURE(Press(IDC_BOOK_NEXT));
    EXPECT_EQ(Frame().m_bProcessRan, 1);
    EXPECT_EQ(Frame().GetPanel()->GetStep(), 2);
    GrabScreenshot(Frame().GetWidget(), "program_book_processed");
    ASSERT_NO_FATAL_FAILURE(Press(IDC_BOOK_OK));
    EXPECT_EQ(Frame().m_bPanelShown, 0);
    EXPECT_EQ(View().m_bModified, 1);
    const int width = View().m_pWorkingImage->m_kPixels.m_iWidth;
    const int height = View().m_pWorkingImage->m_kPixels.m_iHeight;

    // Save As a new JPEG: written, then opened as the document.
    SaveAs("clean.jpg", TYPE_JPEG);
    const std::string saved = m_kFolder / "clean.jpg";
    int readWidth = 0, readHeight = 0;
    ASSERT_TRUE(ReadPictureSize(saved, readWidth, readHeight));
    EXPECT_EQ(readWidth, width);
    EXPECT_EQ(readHeight, height);
    EXPECT_EQ(m_pApp->GetDocument().m_strPathName, saved);
    EXPECT_EQ(View().m_bModified, 0);

    // The end writes the recent files into the profile.
    EXPECT_EQ(m_pApp->ExitInstance(0), 0);
    CSettingsStore profile(m_kOptions.m_kProfile, true);
    CRecentFileList recent;
    recent.ReadList(profile);
    ASSERT_EQ(recent.GetCount(), 2);
    EXPECT_EQ(recent[0], saved);
    EXPECT_EQ(recent[1], photo);
}

TEST_F(QRZVAppAppTest, AWhiteboardPhotoTakesATemplateAndIsSavedAsABitmap)
{
    const std::string photo = m_kFolder / "board.jpg";
    ASSERT_TRUE(MakeBoardPhoto(photo));
    ASSERT_TRUE(Start({"/zv", photo}));
    EXPECT_EQ(m_pApp->m_strSwitch, "/ZV");
    EXPECT_EQ(m_pApp->m_nTemplateId, CQRZVAppApp::TEMPLATE_BOARD);
    EXPECT_TRUE(Frame().IsWhiteboardMode());
    EXPECT_TRUE(m_kBoxes.empty()) << m_kBoxes.front();

    Frame().SendCommand(ID_EDIT_ZV);
    ASSERT_EQ(Frame().m_bPanelShown, 1);
    GrabScreenshot(Frame().GetWidget(), "program_board_points");
    ASSERT_NO_FATAL_FAILURE(Press(IDC_BOARD_NEXT));
    EXPECT_EQ(Frame().m_bProcessRan, 0) << "the board waits for a template or Process";
    ASSERT_NO_FATAL_FAILURE(Press(IDC_TEMPLATE_DETAILED));
    EXPECT_EQ(Frame().m_bProcessRan, 1);
    GrabScreenshot(Frame().GetWidget(), "program_board_processed");
    ASSERT_NO_FATAL_FAILURE(Press(IDC_BOARD_OK));
    EXPECT_EQ(View().m_bModified, 1);
    const int width = View().m_pWorkingImage->m_kPixels.m_iWidth;

    SaveAs("board_clean", TYPE_BMP);
    const std::string saved = m_kFolder / "board_clean.bmp";
    int readWidth = 0, readHeight = 0;
    ASSERT_TRUE(ReadPictureSize(saved, readWidth, readHeight));
    EXPECT_EQ(readWidth, width);
    EXPECT_EQ(m_pApp->GetDocument().m_strPathName, saved);
}

TEST_F(QRZVAppAppTest, AFileThatCannotBeOpenedIsToldAndTheStartPictureShows)
{
    const std::string broken = m_kFolder / "broken.jpg";
    WriteText(broken, "not a picture");
    ASSERT_TRUE(Start({broken}));
    EXPECT_TRUE(Told("ID_MESSAGE_FILECANNTOPEN"));
    EXPECT_TRUE(Frame().IsWindow());
    EXPECT_TRUE(m_pApp->GetDocument().m_strPathName.empty());
    EXPECT_EQ(Frame().m_bDocumentLoaded, 0);
    EXPECT_TRUE(ShowsStartPicture());

    // A file that is not there: the same, the program runs on.
    m_pApp.reset();
    m_kBoxes.clear();
    ASSERT_TRUE(Start({m_kFolder / "missing.jpg"}));
    EXPECT_TRUE(Told("ID_MESSAGE_FILECANNTOPEN"));
}

TEST_F(QRZVAppAppTest, AFolderShowsTheStartPictureThenFileOpenThere)
{
    std::string initialFolder;
    SetFileDialogResponder(
        [&](CFileDialog& dialog)
        {
            initialFolder = dialog.m_ofn.strInitialDir;
            return IDCANCEL;
        });
    ASSERT_TRUE(Start({m_kFolder.Path()}));
    EXPECT_EQ(initialFolder, m_kFolder.Path());
    EXPECT_EQ(m_pApp->m_bOpenAtFolder, 1) << "kept after a cancel: the next Open starts there";
    EXPECT_EQ(m_pApp->m_bShowStartPicture, 0);
    EXPECT_TRUE(ShowsStartPicture());
}

TEST_F(QRZVAppAppTest, AnotherSwitchWithAFileCountsTwoPathsAndOpensTheFileInBookMode)
{
    const std::string photo = m_kFolder / "page.bmp";
    ASSERT_TRUE(WritePicture(photo, 300, 200, Gradient()));
    ASSERT_TRUE(Start({"/P", photo}));
    EXPECT_TRUE(Told("ID_MESSAGE_FILEMOREOPEN"));
    EXPECT_EQ(m_pApp->m_nTemplateId, CQRZVAppApp::TEMPLATE_BOOK);
    EXPECT_EQ(m_pApp->GetDocument().m_strPathName, photo);
}

TEST_F(QRZVAppAppTest, MissingLanguageFileAndUnwritableSettingsAreToldAndTheProgramRuns)
{
    // The profile's folder cannot be made: a file stands where it would be.
    WriteText(m_kFolder / "config", "in the way");
    const std::string photo = m_kFolder / "page.bmp";
    ASSERT_TRUE(WritePicture(photo, 300, 200, Gradient()));
    ASSERT_TRUE(Start({photo}, m_kFolder / "no-language.txt"));
    EXPECT_EQ(m_pApp->m_bLanguageFileLoaded, 0);
    // The boxes still speak English, from the texts built into the program.
    EXPECT_TRUE(Told("ID_MESSAGE_LANGUAGEFILE"));
    EXPECT_TRUE(Told("ID_MESSAGE_PROFILEREADONLY"));
    EXPECT_FALSE(Text("ID_MESSAGE_LANGUAGEFILE").empty());
    EXPECT_EQ(m_pApp->GetDocument().m_strPathName, photo);
    // The menus keep the texts of their resources.
    std::string text;
    Frame().GetMenu()->GetMenuString(ID_FILE_SAVE_AS, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "Save &As...");
    EXPECT_EQ(CloseInTheLoop(Frame()), 0) << "the loop ends with the window";
    EXPECT_FALSE(Frame().IsWindow());
    EXPECT_EQ(m_pApp->ExitInstance(0), 0);
}

TEST_F(QRZVAppAppTest, ADamagedProfileIsReadAsFarAsItIsSound)
{
    ASSERT_EQ(mkdir((m_kFolder / "config").c_str(), 0700), 0);
    WriteText(m_kOptions.m_kProfile, "\x01\x02 garbage [[[\n[MainFrame]\nWP=bin:0102\n"
                                     "[Recent File List]\nFile1=sz:relative.jpg\n");
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(m_kBoxes.empty()) << m_kBoxes.front();
    EXPECT_EQ(m_pApp->GetRecentFiles().GetCount(), 0);
    EXPECT_EQ(CloseInTheLoop(Frame()), 0) << "the loop ends with the window";
    m_pApp->ExitInstance(0);
    // The placement is stored again, whole.
    CSettingsStore profile(m_kOptions.m_kProfile, true);
    std::vector<BYTE> placement;
    ASSERT_TRUE(profile.GetBinary("MainFrame", "WP", placement));
    EXPECT_EQ(placement.size(), 44u);
}

// A profile the program must not write (read only, or too large to have
// been read) is told once at start, and the run leaves it as it was: no
// placement, recent file or scanner source is written into it at the close.
TEST_F(QRZVAppAppTest, AProfileThatCannotBeSavedIsToldOnceAndLeftAsItIs)
{
    const std::string full =
        "[Recent File List]\nFile1=sz:/p/kept.jpg\n[Scanner]\nSource=sz:test:0\n";
    struct SCase
    {
        const char* name;
        std::string text;
        mode_t mode;
        const char* why;
    };
    const SCase cases[] = {
        {"read only", full, 0444, ": read only"},
        {"over the size limit", full + "#" + std::string(CSettingsFile::MAX_FILE_BYTES, '#') + "\n",
         0600, ": too large"},
    };
    ASSERT_EQ(mkdir((m_kFolder / "config").c_str(), 0700), 0);
    const std::string photo = m_kFolder / "page.bmp";
    ASSERT_TRUE(WritePicture(photo, 300, 200, Gradient()));
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        unlink(m_kOptions.m_kProfile.c_str());
        WriteText(m_kOptions.m_kProfile, c.text);
        ASSERT_EQ(chmod(m_kOptions.m_kProfile.c_str(), c.mode), 0);
        m_kBoxes.clear();
        ASSERT_TRUE(Start({photo}));
        const std::string notice = Text("ID_MESSAGE_PROFILEREADONLY");
        ASSERT_EQ(m_kBoxes.size(), 1u);
        EXPECT_EQ(m_kBoxes[0].rfind(notice, 0), 0u) << m_kBoxes[0];
        EXPECT_NE(m_kBoxes[0].find(m_kOptions.m_kProfile + c.why), std::string::npos)
            << m_kBoxes[0];
        Frame().SetStoredSource("other");
        EXPECT_EQ(CloseInTheLoop(Frame()), 0) << "the loop ends with the window";
        EXPECT_EQ(m_pApp->ExitInstance(0), 0);
        m_pApp.reset();
        EXPECT_EQ(m_kBoxes.size(), 1u) << "told once";
        std::ifstream in(m_kOptions.m_kProfile, std::ios::binary);
        const std::string after((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        EXPECT_TRUE(after == c.text) << "the profile was written";
        struct stat st;
        ASSERT_EQ(stat(m_kOptions.m_kProfile.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
}

namespace
{
// The file's immutable flag (not even the superuser may replace the file);
// false where the machine does not allow it (an ordinary user, or a file
// system without the flag). Cleared again when it goes.
class CImmutableFile
{
public:
    explicit CImmutableFile(std::string path) : m_kPath(std::move(path)) { m_bSet = Flag(true); }
    ~CImmutableFile()
    {
        if (m_bSet)
            Flag(false);
    }
    CImmutableFile(const CImmutableFile&) = delete;
    CImmutableFile& operator=(const CImmutableFile&) = delete;
    bool IsSet() const { return m_bSet; }

private:
    bool Flag(bool on) const
    {
        const int fd = open(m_kPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done)
        {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return done;
    }

    std::string m_kPath;
    bool m_bSet = false;
};
} // namespace

// A profile that the start finds writable but that cannot be written when
// the program closes loses this run's settings: the user is told once, with
// the file and the reason, and the file stays as it was. A write of the run
// that the close's writes made good is not told.
TEST_F(QRZVAppAppTest, AProfileThatCannotBeWrittenAtTheCloseIsToldOnce)
{
    // Values filling the profile up to a few bytes short of the limit.
    CSettingsFile nearlyFull;
    nearlyFull.Set("Recent File List", "File1", REG_SZ, "/p/kept.jpg");
    constexpr size_t SLACK = 40;
    for (int i = 0;; ++i)
    {
        const std::string name = "V" + std::to_string(i);
        nearlyFull.Set("Filler", name, REG_SZ, "");
        const size_t room = CSettingsFile::MAX_FILE_BYTES - SLACK - nearlyFull.Format().size();
        nearlyFull.Set("Filler", name, REG_SZ,
                       std::string(std::min(room, CSettingsFile::MAX_VALUE_BYTES), 'x'));
        if (room <= CSettingsFile::MAX_VALUE_BYTES)
            break;
    }
    const std::string small = "[Recent File List]\nFile1=sz:/p/kept.jpg\n";
    struct SCase
    {
        const char* name;
        std::string text;
        bool immutable; // made so before the start
        // A write of the run's own: none, refused (the file read only for
        // it) or made.
        char runWrite;
        bool readOnlyAtClose;
        // Writable again once the window has gone: the close's recent-file
        // list is made after its placement was refused.
        bool listWritten;
        const char* why; // null: nothing told
    };
    const SCase cases[] = {
        {"a window placement would pass the size limit", nearlyFull.Format(), false, 0, false,
         false, ": too large for a settings file"},
        {"made read only while the program runs", small, false, 0, true, false, ": read only"},
        {"made immutable", small, true, 0, false, false, ": "},
        {"a write of the run made, then the close's refused", small, false, 'w', true, false,
         ": read only"},
        {"a write of the run refused, then the close's made", small, false, 'r', false, true,
         nullptr},
        {"the close's placement refused, its recent files made", small, false, 0, true, true,
         ": read only"},
    };
    ASSERT_EQ(mkdir((m_kFolder / "config").c_str(), 0700), 0);
    const std::string photo = m_kFolder / "page.bmp";
    ASSERT_TRUE(WritePicture(photo, 300, 200, Gradient()));
    const auto readProfile = [&]()
    {
        std::ifstream in(m_kOptions.m_kProfile, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        unlink(m_kOptions.m_kProfile.c_str());
        WriteText(m_kOptions.m_kProfile, c.text);
        std::unique_ptr<CImmutableFile> immutable;
        if (c.immutable)
        {
            immutable = std::make_unique<CImmutableFile>(m_kOptions.m_kProfile);
            if (!immutable->IsSet())
            {
                fprintf(stderr, "(the machine keeps no immutable files here: case left out)\n");
                continue;
            }
        }
        m_kBoxes.clear();
        ASSERT_TRUE(Start({photo}));
        EXPECT_TRUE(m_kBoxes.empty()) << "the start cannot see it: " << m_kBoxes.front();
        if (c.runWrite != 0)
        {
            // As the scanner's choice is kept while the program runs.
            ASSERT_EQ(chmod(m_kOptions.m_kProfile.c_str(), c.runWrite == 'r' ? 0444 : 0600), 0);
            EXPECT_EQ(m_pApp->GetProfile()->WriteString("Scanner", "Source", "test:0"),
                      c.runWrite == 'r' ? ERROR_ACCESS_DENIED : ERROR_SUCCESS);
            ASSERT_EQ(chmod(m_kOptions.m_kProfile.c_str(), 0600), 0);
        }
        if (c.readOnlyAtClose)
        {
            ASSERT_EQ(chmod(m_kOptions.m_kProfile.c_str(), 0444), 0);
        }
        const std::string beforeClose = readProfile();
        EXPECT_EQ(CloseInTheLoop(Frame()), 0) << "the loop ends with the window";
        if (c.readOnlyAtClose && c.listWritten)
        {
            ASSERT_EQ(chmod(m_kOptions.m_kProfile.c_str(), 0600), 0);
        }
        // The first box is shown as the user sees it.
        int exitCode = -1;
        if (&c == &cases[0])
            WithRealBoxes("profile_not_saved", [&]() { exitCode = m_pApp->ExitInstance(0); });
        else
            exitCode = m_pApp->ExitInstance(0);
        EXPECT_EQ(exitCode, 0);
        const std::string notice = Text("ID_MESSAGE_PROFILENOTSAVED");
        m_pApp.reset();
        const std::string after = readProfile();
        if (c.why)
        {
            ASSERT_EQ(m_kBoxes.size(), 1u) << "told once";
            EXPECT_FALSE(notice.empty());
            EXPECT_EQ(m_kBoxes[0].rfind(notice, 0), 0u) << m_kBoxes[0];
            EXPECT_NE(m_kBoxes[0].find(m_kOptions.m_kProfile + c.why), std::string::npos)
                << m_kBoxes[0];
        }
        else
        {
            EXPECT_TRUE(m_kBoxes.empty()) << m_kBoxes.front();
        }
        if (c.listWritten)
        {
            EXPECT_NE(after.find(photo), std::string::npos) << after;
        }
        else
        {
            EXPECT_TRUE(after == beforeClose) << "the profile was written";
        }
        // The next start reads it and finds nothing to tell.
        immutable.reset();
        chmod(m_kOptions.m_kProfile.c_str(), 0600);
        m_kBoxes.clear();
        ASSERT_TRUE(Start({}));
        EXPECT_TRUE(m_kBoxes.empty()) << m_kBoxes.front();
        EXPECT_EQ(m_pApp->GetRecentFiles()[0], c.listWritten ? photo : "/p/kept.jpg");
        m_pApp->ExitInstance(0);
        m_pApp.reset();
    }
}

TEST_F(QRZVAppAppTest, AnInstanceThatDoesNotAnswerIsToldAndThisStartEnds)
{
    // Another process holds the book mode's lock and never listens.
    const std::string lock = m_kFolder / "run/QRandZV_Qr.lock";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0)
    {
        const int fd = open(lock.c_str(), O_CREAT | O_RDWR, 0600);
        if (fd < 0 || flock(fd, LOCK_EX) != 0)
            _exit(1);
        [[maybe_unused]] const ssize_t n = write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    close(ready[1]);
    m_kOptions.m_iHandOverWaitMs = 300;
    const std::string photo = m_kFolder / "page.bmp";
    ASSERT_TRUE(WritePicture(photo, 300, 200, Gradient()));
    const BOOL started = Start({photo});
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_FALSE(started);
    EXPECT_TRUE(Told("ID_MESSAGE_INSTANCENOANSWER"));
    EXPECT_EQ(m_pApp->GetMainFrame(), nullptr);
    EXPECT_NE(m_pApp->ExitInstance(0), 0);
    m_pApp.reset();

    // The lock is free again: this start is the first.
    m_kBoxes.clear();
    ASSERT_TRUE(Start({photo}));
    EXPECT_TRUE(m_pApp->GetInstance()->HoldsLock());
}

TEST_F(QRZVAppAppTest, ARunningInstanceTakesTheFileOrRefusesAPathItCannotOpen)
{
    // The running book instance, played by the probe, in the test's runtime
    // folder; it ends when its input closes.
    CInstanceProbe running({"QRandZV_Qr", "-"}, m_kFolder / "run");
    ASSERT_EQ(running.ReadLine(), "listening");
    m_kOptions.m_kRuntimeFolder = m_kFolder / "run/plennix";

    // A path it cannot open: refused, and this start tells the user why.
    const std::string missing = m_kFolder / "missing.jpg";
    EXPECT_FALSE(Start({missing}));
    EXPECT_TRUE(Told("ID_MESSAGE_HANDOVERREFUSED"));
    ASSERT_FALSE(m_kBoxes.empty());
    EXPECT_NE(m_kBoxes.back().find(missing), std::string::npos) << m_kBoxes.back();
    EXPECT_NE(m_pApp->ExitInstance(0), 0);
    m_pApp.reset();

    // A file: taken by the running one; this start ends quietly.
    m_kBoxes.clear();
    const std::string photo = m_kFolder / "page.bmp";
    ASSERT_TRUE(WritePicture(photo, 300, 200, Gradient()));
    EXPECT_FALSE(Start({photo}));
    EXPECT_TRUE(m_kBoxes.empty()) << m_kBoxes.front();
    EXPECT_EQ(m_pApp->ExitInstance(0), 0);
    m_pApp.reset();
    EXPECT_EQ(running.ReadLine(), "received " + photo);
    EXPECT_EQ(running.Finish(), 0);
}

// A running window that cannot take a file now answers busy; this start
// then tells the user, with the file, and does not end as if it were
// delivered.
TEST_F(QRZVAppAppTest, ASecondStartAnsweredBusyTellsTheUser)
{
    CInstanceProbe running({"QRandZV_Qr", "-", "5000", "busy"}, m_kFolder / "run");
    ASSERT_EQ(running.ReadLine(), "listening");
    m_kOptions.m_kRuntimeFolder = m_kFolder / "run/plennix";
    const std::string photo = m_kFolder / "page.bmp";
    ASSERT_TRUE(WritePicture(photo, 300, 200, Gradient()));
    EXPECT_FALSE(Start({photo}));
    EXPECT_TRUE(Told("ID_MESSAGE_HANDOVERBUSY"));
    EXPECT_FALSE(Told("ID_MESSAGE_HANDOVERREFUSED"));
    ASSERT_EQ(m_kBoxes.size(), 1u);
    EXPECT_NE(m_kBoxes.back().find(photo), std::string::npos) << m_kBoxes.back();
    EXPECT_NE(m_pApp->ExitInstance(0), 0);
    m_pApp.reset();
    EXPECT_EQ(running.Finish(), 0);
}

// This window with its File Open dialog up is busy for a second start's
// file: the second start is answered busy and nothing opens here; once the
// dialog has gone the next one is taken and opened.
TEST_F(QRZVAppAppTest, WhileADialogIsUpASecondStartsFileIsAnsweredBusy)
{
    ASSERT_EQ(mkdir((m_kFolder / "run/plennix").c_str(), 0700), 0);
    m_kOptions.m_kRuntimeFolder = m_kFolder / "run/plennix";
    const std::string photo = m_kFolder / "page.bmp";
    const std::string other = m_kFolder / "other.bmp";
    ASSERT_TRUE(WritePicture(photo, 300, 200, Gradient()));
    ASSERT_TRUE(WritePicture(other, 200, 100, Gradient()));
    ASSERT_TRUE(Start({photo}));

    std::string answer;
    SetFileDialogHook(
        [&](CFileDialog& running)
        {
            answer = SecondStart(other);
            running.PressCancel();
        });
    Frame().SendCommand(ID_FILE_OPEN);
    SetFileDialogHook(nullptr);
    EXPECT_EQ(answer, "refused Y 11");
    EXPECT_EQ(m_pApp->GetDocument().m_strPathName, photo);

    EXPECT_EQ(SecondStart(other), " 10");
    EXPECT_EQ(m_pApp->GetDocument().m_strPathName, other);
    EXPECT_TRUE(m_kBoxes.empty()) << m_kBoxes.front();
}

// A running window that tells its user itself why it did not take the
// file: this start ends without a box of its own, and not as if the file
// had been delivered.
TEST_F(QRZVAppAppTest, ASecondStartTheRunningWindowTellsAboutEndsWithoutABox)
{
    CInstanceProbe running({"QRandZV_Qr", "-", "5000", "told"}, m_kFolder / "run");
    ASSERT_EQ(running.ReadLine(), "listening");
    m_kOptions.m_kRuntimeFolder = m_kFolder / "run/plennix";
    const std::string photo = m_kFolder / "page.bmp";
    ASSERT_TRUE(WritePicture(photo, 300, 200, Gradient()));
    EXPECT_FALSE(Start({photo}));
    EXPECT_TRUE(m_kBoxes.empty()) << m_kBoxes.front();
    EXPECT_EQ(m_pApp->GetMainFrame(), nullptr);
    EXPECT_EQ(m_pApp->ExitInstance(0), 1);
    m_pApp.reset();
    EXPECT_EQ(running.ReadLine(), "told " + photo);
    EXPECT_EQ(running.Finish(), 0);
}

// A second start's file goes through this window's judge before it is
// answered. While a visit is open this window shows its notice (the view's
// flag set until it is closed with OK; a start meanwhile gets the same
// answer and no second notice), whatever else is up beside the visit, opens
// nothing, and the second start ends without a box. With a dialog, a colour
// dialog, the print or the About box up and no visit, the second start is
// answered busy and tells the user itself; this window says nothing.
TEST_F(QRZVAppAppTest, ASecondStartsFileIsJudgedHereBeforeItIsAnswered)
{
    const std::string photo = m_kFolder / "book.jpg";
    const std::string other = m_kFolder / "other.bmp";
    ASSERT_TRUE(StartForSecondStarts(photo, other));
    const std::string told = "refused T 11";
    const std::string busy = "refused Y 11";

    Frame().SendCommand(ID_EDIT_QR);
    ASSERT_EQ(Frame().m_bPanelShown, 1);
    // The notice as it shows, over the window.
    const MessageBoxResponder recorder = SetMessageBoxResponder(nullptr);
    std::string text, caption, meanwhile;
    int icon = -1, flagUp = -1;
    bool secondNotice = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&]()
                     {
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         if (!box)
                             return;
                         watch.stop();
                         text = box->text().toStdString();
                         caption = box->windowTitle().toStdString();
                         icon = box->icon();
                         flagUp = View().m_bDropBusy;
                         GrabScreenshotOver(Frame().GetWidget()->window(), box,
                                            "program_visit_notice");
                         meanwhile = SecondStart(other);
                         secondNotice = QApplication::activeModalWidget() != box;
                         box->button(QMessageBox::Ok)->click();
                     });
    watch.start(20);
    const std::string answer = SecondStart(other);
    watch.stop();
    SetMessageBoxResponder(recorder);
    EXPECT_EQ(answer, told);
    EXPECT_EQ(text, Text("ID_MESSAGE_MODTHREAD"));
    EXPECT_EQ(caption, Text("ID_TITTLE_NAME"));
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(flagUp, 1);
    EXPECT_EQ(meanwhile, told);
    EXPECT_FALSE(secondNotice);
    EXPECT_EQ(View().m_bDropBusy, 0);
    EXPECT_EQ(m_pApp->GetDocument().m_strPathName, photo);
    EXPECT_EQ(Frame().m_bPanelShown, 1);
    // Closed with OK, the next refusal is told again.
    EXPECT_EQ(SecondStart(other), told);
    EXPECT_EQ(m_kBoxes, std::vector<std::string>{Text("ID_MESSAGE_MODTHREAD")});
    m_kBoxes.clear();

    // The About box, a colour dialog or a dialog of the document beside the
    // visit: told here all the same.
    for (int* cause : {&Frame().m_bAboutOpen, &Frame().m_bColorDialogOpen,
                       &m_pApp->GetDocument().m_bDialogShowing})
    {
        *cause = 1;
        EXPECT_EQ(SecondStart(other), told);
        *cause = 0;
    }
    EXPECT_EQ(m_kBoxes, std::vector<std::string>(3, Text("ID_MESSAGE_MODTHREAD")));
    m_kBoxes.clear();
    ASSERT_NO_FATAL_FAILURE(Press(IDC_BOOK_CANCEL));
    ASSERT_EQ(Frame().m_bPanelShown, 0);
    for (int* cause : {&Frame().m_bColorDialogOpen, &Frame().m_bPrinting, &Frame().m_bAboutOpen,
                       &m_pApp->GetDocument().m_bDialogShowing})
    {
        *cause = 1;
        EXPECT_EQ(SecondStart(other), busy);
        *cause = 0;
    }
    EXPECT_TRUE(m_kBoxes.empty()) << m_kBoxes.front();
    EXPECT_EQ(m_pApp->GetDocument().m_strPathName, photo);

    // Free, the file is taken and opened.
    EXPECT_EQ(SecondStart(other), " 10");
    EXPECT_EQ(m_pApp->GetDocument().m_strPathName, other);
}

// A start during a visit while a modal window of this one is up (the About
// box, the panel's own box): the notice goes over that window, where it is
// seen and answered, and then the window under it is answered as ever.
TEST_F(QRZVAppAppTest, ANoticeOverAnotherModalWindowIsShownOverItAndAnswered)
{
    const std::string photo = m_kFolder / "book.jpg";
    const std::string other = m_kFolder / "other.bmp";
    ASSERT_TRUE(StartForSecondStarts(photo, other));
    Frame().SendCommand(ID_EDIT_QR);
    ASSERT_EQ(Frame().m_bPanelShown, 1);
    QWidget* frame = Frame().GetWidget()->window();

    // What a second start meets while the modal window is up.
    struct SSeen
    {
        std::string answer, notice, modalText;
        bool ownedByModal = false, onTop = false;
        QRect modalArea, noticeArea;
    };
    const auto secondStartOver = [&](QWidget* modal, SSeen& seen, const std::string& shot)
    {
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout,
                         [&]()
                         {
                             auto* box =
                                 qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                             if (!box || box == modal || !box->isVisible())
                                 return;
                             watch.stop();
                             seen.notice = box->text().toStdString();
                             seen.ownedByModal = box->parentWidget() == modal;
                             seen.onTop = QApplication::activeModalWidget() == box;
                             seen.modalArea =
                                 QRect(modal->mapToGlobal(QPoint(0, 0)), modal->size());
                             seen.noticeArea = QRect(box->mapToGlobal(QPoint(0, 0)), box->size());
                             GrabScreenshotOver(frame, {modal, box}, shot);
                             box->button(QMessageBox::Ok)->click();
                         });
        watch.start(20);
        seen.answer = SecondStart(other);
    };

    const MessageBoxResponder recorder = SetMessageBoxResponder(nullptr);
    SSeen about, panelBox;
    CDialog::SetModalHook(
        [&](CDialog* dialog)
        {
            secondStartOver(dialog->GetWidget(), about, "visit_notice_over_about");
            dialog->EndDialog(IDOK);
        });
    Frame().SendCommand(ID_APP_QR_ABOUT);
    CDialog::SetModalHook(nullptr);

    // The panel's box: Next with points that make no shape.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&]()
                     {
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         if (!box || !box->isVisible())
                             return;
                         watch.stop();
                         panelBox.modalText = box->text().toStdString();
                         secondStartOver(box, panelBox, "visit_notice_over_panel_box");
                         box->button(QMessageBox::Ok)->click();
                     });
    watch.start(20);
    const POINT crossed[4] = {{10, 10}, {80, 60}, {80, 10}, {10, 60}};
    ASSERT_TRUE(CQRZVAppView::SetMeshPoints(View().m_pQuadMesh, crossed, 0, 4));
    if (View().m_pFoldMesh)
    {
        ASSERT_TRUE(CQRZVAppView::SetMeshPoints(View().m_pFoldMesh, crossed, 0, 4));
    }
    memcpy(View().m_ptFoldBand, crossed, sizeof(crossed));
    ASSERT_NO_FATAL_FAILURE(Press(IDC_BOOK_NEXT));
    watch.stop();
    SetMessageBoxResponder(recorder);
    EXPECT_EQ(panelBox.modalText, Text("ID_MESSAGE_CONTROLPOINT"));

    for (const SSeen* seen : {&about, &panelBox})
    {
        SCOPED_TRACE(seen == &about ? "the About box" : "the panel's box");
        EXPECT_EQ(seen->answer, "refused T 11");
        EXPECT_EQ(seen->notice, Text("ID_MESSAGE_MODTHREAD"));
        EXPECT_TRUE(seen->ownedByModal);
        EXPECT_TRUE(seen->onTop);
        EXPECT_TRUE(seen->modalArea.contains(seen->noticeArea.center()))
            << seen->modalArea.x() << "," << seen->modalArea.y() << " " << seen->noticeArea.x()
            << "," << seen->noticeArea.y();
    }
    EXPECT_EQ(Frame().m_bAboutOpen, 0);
    EXPECT_EQ(View().m_bDropBusy, 0);
    EXPECT_EQ(Frame().m_bPanelShown, 1);
    EXPECT_EQ(m_pApp->GetDocument().m_strPathName, photo);
}

TEST_F(QRZVAppAppTest, AScannedPictureOpensAsAnUnsavedScanAndStaysOffTheRecentList)
{
    const std::string photo = m_kFolder / "book.jpg";
    ASSERT_TRUE(MakeBookPhoto(photo));
    ASSERT_TRUE(Start({photo}));
    ASSERT_EQ(m_pApp->GetRecentFiles().GetCount(), 1);
    ASSERT_TRUE(Frame().IsCommandEnabled(ID_FILE_ACQUIRE));

    // Scan Image opens the default source; its picture is ready at the
    // next message the frame meets.
    m_kScanner.dib = SmallDib(8);
    Frame().SendCommand(ID_FILE_ACQUIRE);
    ASSERT_TRUE(m_kScanner.Has("OpenSource scripted:0"));
    m_kScanner.event = MSG_XFERREADY;
    Frame().ProcessScannerMessage(0, 0, 0);

    EXPECT_TRUE(m_kScanner.Has("NativeTransfer"));
    EXPECT_EQ(Frame().m_bScanned, 1);
    EXPECT_EQ(View().m_bModified, 1) << "a scan counts as unsaved";
    ASSERT_TRUE(View().m_pOriginalImage);
    EXPECT_EQ(View().m_pOriginalImage->m_kPixels.m_iWidth, 3);
    EXPECT_EQ(View().m_pOriginalImage->m_kPixels.m_iHeight, 2);
    // The temporary file the next scan overwrites is no file to come back to.
    ASSERT_EQ(m_pApp->GetRecentFiles().GetCount(), 1);
    EXPECT_EQ(m_pApp->GetRecentFiles()[0], photo);
    EXPECT_TRUE(m_kBoxes.empty()) << m_kBoxes.front();
}
