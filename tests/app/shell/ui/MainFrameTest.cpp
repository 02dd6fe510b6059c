// The main frame over the window layer, on the offscreen platform: its
// parts and where they sit, commands through their rules whatever their
// source, the panel column, dropped files, placement, a close held while a
// pipeline runs, and a second start's hand-over.

#include "app/shell/ui/MainFrame.h"

#include "FrameTestPanel.h"
#include "ProgramFixtures.h"
#include "app/enhance/PanelControls.h"
#include "app/enhance/QRZVAppView.h"
#include "app/res/FrameResources.h"
#include "app/res/ProgramResources.h"
#include "app/res/ResourceIds.h"
#include "app/shell/QRZVAppDoc.h"
#include "app/shell/StatusTexts.h"
#include "app/shell/TwainTestUtil.h"
#include "app/shell/ui/AboutDlg.h"
#include "app/shell/ui/DisplayWnd.h"
#include "app/shell/ui/EventPump.h"
#include "app/shell/ui/FileDialogs.h"
#include "app/shell/ui/MessageService.h"
#include "app/shell/ui/ViewWnd.h"
#include "localization/Localization.h"
#include "platform/ui/DialogWnd.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Icon.h"
#include "platform/ui/InputState.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceScript.h"
#include "platform/win/SettingsStore.h"
#include "support/DialogDriving.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct SBox
{
    std::string m_kText;
    std::string m_kCaption;
};

class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CInputState::Reset();
        InstallProgramResources();
        ASSERT_TRUE(LoadResourceScript(GetFrameResourceScript()));
        ASSERT_TRUE(RegisterMainFrameClass(false));
        ASSERT_TRUE(RegisterMainFrameClass(true));
        ASSERT_TRUE(m_kTable.SetFile(PLENNIX_BIN_DIR "language.txt"));
        m_pProfile = std::make_unique<CSettingsStore>(m_kFolder / "profile.settings", false);
        SetMessageBoxResponder(
            [this](const std::string& text, const std::string& caption, UINT type) -> int
            {
                m_kBoxes.push_back({text, caption});
                // The save question is answered No unless a test says otherwise.
                return (type & 0x0F) == MB_YESNOCANCEL ? m_iQuestionAnswer : IDOK;
            });
    }

    void TearDown() override
    {
        CloseFrame();
        SetMessageBoxResponder([](const std::string&, const std::string&, UINT) { return IDOK; });
        SetFileDialogResponder(nullptr);
        SetFileDialogHook(nullptr);
    }

    // The frame of a mode, made and shown, with the document wired to it.
    void MakeFrame(bool whiteboard)
    {
        m_kApp.m_pDocument = &m_kDocument;
        SMainFrameContext context;
        context.m_pApp = &m_kApp;
        context.m_pDocument = &m_kDocument;
        context.m_pTable = &m_kTable;
        context.m_bLanguageLoaded = true;
        context.m_pMessages = &m_kMessages;
        context.m_pPump = &m_kPump;
        context.m_pProfile = m_pProfile.get();
        context.m_kPanelFactory =
            m_bProgramPanels ? ProgramPanelFactory() : TestPanelFactory(&m_pPanel);
        context.m_kOnDestroyed = [this]() { ++m_iDestroyed; };
        context.m_kProgramFolder = m_kProgramFolder;
        context.m_kMachineSettings = m_kMachineSettings;
        context.m_kScannerFactory = [this]()
        { return std::make_unique<CScriptedManager>(m_kScanner); };
        m_pFrame = std::make_unique<CMainFrame>(whiteboard, std::move(context));
        ASSERT_TRUE(m_pFrame->LoadFrame("Plennix"));
        m_kMessages.SetOwner(m_pFrame.get());
        m_kDialogs.SetOwner(m_pFrame.get());
        CQRZVAppDoc::SHosts hosts;
        hosts.m_pView = m_pFrame->GetView();
        hosts.m_pFrame = m_pFrame.get();
        hosts.m_pApp = &m_kApp;
        hosts.m_pDialogs = &m_kDialogs;
        hosts.m_pMessages = &m_kMessages;
        hosts.m_pLocalization = &m_kTable;
        m_kDocument.Attach(hosts);
        m_pFrame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame->GetWidget()));
    }

    void CloseFrame()
    {
        m_kDocument.Attach(CQRZVAppDoc::SHosts());
        m_pFrame.reset();
    }

    // A book or board photo in the test's folder, opened as the document.
    std::string OpenPhoto(bool whiteboard)
    {
        const std::string path = m_kFolder / (whiteboard ? "board.jpg" : "book.jpg");
        EXPECT_TRUE(whiteboard ? MakeBoardPhoto(path) : MakeBookPhoto(path));
        EXPECT_TRUE(m_kApp.OpenDocumentFile(path));
        return path;
    }

    CQRZVAppView& View() { return *m_pFrame->GetView(); }
    CDisplayWnd& Display() { return *m_pFrame->GetDisplayWnd(); }

    static RECT WindowRectOf(CWnd* wnd)
    {
        RECT rc;
        wnd->GetWindowRect(&rc);
        return rc;
    }
    static int Width(const RECT& rc) { return rc.right - rc.left; }
    static int Height(const RECT& rc) { return rc.bottom - rc.top; }

    void TypeOn(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(target, &release);
        CInputState::Reset();
    }

    void DropOnPicture(const std::vector<std::string>& paths)
    {
        QList<QUrl> urls;
        for (const std::string& path : paths)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        QMimeData data;
        data.setUrls(urls);
        QWidget* client = Display().GetClientWidget();
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(client, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(client, &drop);
    }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const SBox& box : m_kBoxes)
            texts.push_back(box.m_kText);
        return texts;
    }

    CTempFolder m_kFolder;
    CKDLocalization m_kTable;
    std::unique_ptr<CSettingsStore> m_pProfile;
    CMessageService m_kMessages{&m_kTable};
    CEventPump m_kPump;
    CFileDialogs m_kDialogs{SDialogTexts{&m_kTable, false}};
    CFakeApp m_kApp;
    CQRZVAppDoc m_kDocument;
    std::unique_ptr<CMainFrame> m_pFrame;
    CFrameTestPanel* m_pPanel = nullptr;
    int m_iDestroyed = 0;
    std::vector<SBox> m_kBoxes;
    int m_iQuestionAnswer = IDNO;
    STwainScript m_kScanner;
    std::string m_kProgramFolder = PLENNIX_BIN_DIR;
    std::string m_kMachineSettings = PLENNIX_BIN_DIR "Plennix.settings";
    bool m_bProgramPanels = false;
};
} // namespace

TEST_F(MainFrameTest, TheViewFillsTheFrameAndThePanelColumnOpensBesideIt)
{
    ASSERT_NO_FATAL_FAILURE(MakeFrame(false));
    CMainFrame& frame = *m_pFrame;
    // The book menu: four popups, the book command and not the board's.
    ASSERT_NE(frame.GetMenu(), nullptr);
    EXPECT_EQ(frame.GetMenu()->GetMenuItemCount(), 4u);
    EXPECT_NE(frame.GetMenu()->GetMenuState(ID_EDIT_QR, MF_BYCOMMAND), MENU_ITEM_NOT_FOUND);
    EXPECT_EQ(frame.GetMenu()->GetMenuState(ID_EDIT_ZV, MF_BYCOMMAND), MENU_ITEM_NOT_FOUND);

    // The splitter fills the client area between the toolbar and the status
    // bar; the view is its left pane, the panel its right one, hidden; the
    // display window covers the view.
    CFixedSplitterWnd& splitter = frame.GetSplitter();
    EXPECT_EQ(splitter.GetPane(0, 0), frame.GetViewWnd());
    EXPECT_EQ(splitter.GetPane(0, 1), frame.GetPanelWnd());
    EXPECT_FALSE(splitter.IsColumnShown(1));
    EXPECT_FALSE(frame.GetPanelWnd()->IsWindowVisible());
    EXPECT_EQ(Display().GetParent(), frame.GetViewWnd());
    EXPECT_EQ(Display().GetBackgroundColor(), CMainFrame::DISPLAY_BACKGROUND);
    EXPECT_EQ(Display().GetLimit(), CMainFrame::DISPLAY_UNDO_LIMIT);
    RECT client, view, display;
    frame.GetClientRect(&client);
    view = WindowRectOf(frame.GetViewWnd());
    display = WindowRectOf(&Display());
    const RECT statusBar = WindowRectOf(&frame.GetStatusBar());
    EXPECT_EQ(Width(view), Width(client));
    const RECT toolBar = WindowRectOf(&frame.GetToolBar());
    EXPECT_EQ(Height(view), Height(client) - Height(statusBar) - Height(toolBar));
    EXPECT_EQ(toolBar.bottom, view.top) << "the toolbar lies above the view";
    EXPECT_GE(Height(statusBar), CMainFrame::STATUS_MIN_HEIGHT);
    EXPECT_EQ(statusBar.top, view.bottom) << "the status bar lies below the view";
    EXPECT_EQ(Width(statusBar), Width(client));
    EXPECT_EQ(Width(display), Width(view));
    EXPECT_EQ(Height(display), Height(view));
    EXPECT_EQ(frame.m_rcDisplay.right, Width(view));

    // Open a book photo and its panel: the column is 258 wide after a gap of
    // 5, the view and the display window take the rest.
    OpenPhoto(false);
    EXPECT_EQ(frame.m_bDocumentLoaded, 1);
    frame.SendCommand(ID_EDIT_QR);
    ASSERT_EQ(frame.m_bPanelShown, 1);
    QTest::qWait(50);
    EXPECT_TRUE(splitter.IsColumnShown(1));
    EXPECT_TRUE(frame.GetPanelWnd()->IsWindowVisible());
    frame.GetClientRect(&client);
    const RECT panel = WindowRectOf(frame.GetPanelWnd());
    view = WindowRectOf(frame.GetViewWnd());
    display = WindowRectOf(&Display());
    EXPECT_EQ(Width(panel), CMainFrameCore::PANEL_WIDTH);
    EXPECT_EQ(panel.left - view.right, CFixedSplitterWnd::GAP_PANEL_SHOWN);
    EXPECT_EQ(Width(view), Width(client) - CMainFrameCore::PANEL_WIDTH - 5);
    EXPECT_EQ(Width(display), Width(view));
    EXPECT_EQ(frame.m_rcDisplay.right, Width(view));
    GrabScreenshot(frame.GetWidget(), "main_frame_book_panel");

    // Ok hides the column and the view takes the whole width again.
    m_pPanel->m_kLogic.Next();
    m_pPanel->m_kLogic.Ok();
    QTest::qWait(50);
    EXPECT_EQ(frame.m_bPanelShown, 0);
    EXPECT_EQ(Width(WindowRectOf(frame.GetViewWnd())), Width(client));
    EXPECT_EQ(splitter.GetDragFlag(), 1);
}

// Each mode's window carries its class's icon, the mode's own, in every size.
TEST_F(MainFrameTest, EachModesWindowHasTheModesIcon)
{
    for (bool whiteboard : {false, true})
    {
        SCOPED_TRACE(whiteboard);
        ASSERT_NO_FATAL_FAILURE(MakeFrame(whiteboard));
        HICON icon = LoadIcon(AfxGetInstanceHandle(), whiteboard ? IDI_BOARD_ICON : IDI_BOOK_ICON);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(m_pFrame->GetIcon(), icon);
        const QList<QSize> sizes = m_pFrame->GetWidget()->windowIcon().availableSizes();
        for (int size : {16, 32, 48})
            EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        CloseFrame();
    }
}

TEST_F(MainFrameTest, EveryCommandMeetsItsRuleWhateverItsSource)
{
    ASSERT_NO_FATAL_FAILURE(MakeFrame(false));
    CMainFrame& frame = *m_pFrame;
    QWidget* picture = Display().GetClientWidget();
    // Nothing loaded: the picture commands are greyed and do nothing, by
    // menu, by key and when the program sends them itself.
    EXPECT_NE(frame.GetMenu()->GetMenuState(ID_FILE_SAVE_AS, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_FALSE(frame.IsCommandEnabled(ID_VIEW_ZOOMIN));
    TypeOn(picture, Qt::Key_Plus, Qt::NoModifier, "+");
    frame.SendCommand(ID_EDIT_RCW);
    EXPECT_EQ(frame.m_nRotation, 0);

    OpenPhoto(false);
    const float fitted = Display().GetZoom();
    TypeOn(picture, Qt::Key_Plus, Qt::NoModifier, "+");
    EXPECT_GT(Display().GetZoom(), fitted) << "the key zooms once a picture is there";
    TypeOn(picture, Qt::Key_R, Qt::ControlModifier, QString(QChar(0x12)));
    EXPECT_EQ(frame.m_nRotation, 1) << "Ctrl+R turns the picture clockwise";

    // During a visit, Open, the rotations and Save As are refused.
    frame.SendCommand(ID_EDIT_QR);
    ASSERT_EQ(frame.m_bPanelShown, 1);
    int opened = 0;
    SetFileDialogResponder(
        [&](CFileDialog&)
        {
            ++opened;
            return IDCANCEL;
        });
    TypeOn(picture, Qt::Key_O, Qt::ControlModifier, QString(QChar(0x0F)));
    TypeOn(picture, Qt::Key_R, Qt::ControlModifier, QString(QChar(0x12)));
    frame.SendCommand(ID_FILE_SAVE_AS);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(frame.m_nRotation, 1);
    m_pPanel->m_kLogic.OnCancel();
    TypeOn(picture, Qt::Key_O, Qt::ControlModifier, QString(QChar(0x0F)));
    EXPECT_EQ(opened, 1) << "after the visit Ctrl+O opens the dialog";

    // The scanner commands reach the scanner made with the frame: its
    // default source enables Scan Image; Select Scanner asks the manager.
    EXPECT_TRUE(m_kScanner.Has("OpenManager"));
    EXPECT_EQ(frame.m_bHasScannerSource, 1);
    EXPECT_TRUE(frame.IsCommandEnabled(ID_FILE_ACQUIRE));
    frame.SendCommand(ID_FILE_TWAIN);
    EXPECT_TRUE(m_kScanner.Has("UserSelectSource"));
}

TEST_F(MainFrameTest, TheFrameKeepsItsMinimumSizeAndItsPlaceBetweenRuns)
{
    ASSERT_NO_FATAL_FAILURE(MakeFrame(true));
    m_pFrame->MoveWindow(0, 0, 300, 200);
    RECT rc = WindowRectOf(m_pFrame.get());
    EXPECT_EQ(Width(rc), CMainFrame::MIN_TRACK_WIDTH);
    EXPECT_EQ(Height(rc), CMainFrame::MIN_TRACK_HEIGHT);
    m_pFrame->MoveWindow(40, 30, 900, 760);
    m_pFrame->SendClose();
    EXPECT_FALSE(m_pFrame->IsWindow());
    EXPECT_EQ(m_iDestroyed, 1);
    std::vector<BYTE> stored;
    ASSERT_TRUE(m_pProfile->GetBinary("MainFrame", "WP", stored));
    EXPECT_EQ(stored.size(), 44u);
    CloseFrame();

    // The next frame takes the stored place when it is first shown.
    ASSERT_NO_FATAL_FAILURE(MakeFrame(true));
    rc = WindowRectOf(m_pFrame.get());
    EXPECT_EQ(rc.left, 40);
    EXPECT_EQ(rc.top, 30);
    EXPECT_EQ(Width(rc), 900);
    EXPECT_EQ(Height(rc), 760);
    CloseFrame();

    // A record of another size is not a placement.
    stored.pop_back();
    ASSERT_EQ(m_pProfile->WriteBinary("MainFrame", "WP", stored.data(), stored.size()), 0);
    ASSERT_NO_FATAL_FAILURE(MakeFrame(true));
    rc = WindowRectOf(m_pFrame.get());
    EXPECT_NE(Width(rc), 900);
}

// A damaged placement (corners at the ends of the 16-bit range) once made
// the window 65534 pixels square, and its paint buffer stopped every start.
// It is taken down to the screen, the picture shows, and what the window
// stores at its close is the bounded place.
TEST_F(MainFrameTest, ADamagedPlacementIsBoundedByTheScreen)
{
    WINDOWPLACEMENT damaged;
    damaged.rcNormalPosition = {-32767, -32767, 32767, 32767};
    const std::vector<BYTE> bytes = WindowPlacementToBytes(damaged);
    ASSERT_EQ(m_pProfile->WriteBinary("MainFrame", "WP", bytes.data(), bytes.size()), 0);
    ASSERT_NO_FATAL_FAILURE(MakeFrame(false));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // (The platform may then shift it by its frame's margins.)
    RECT rc = WindowRectOf(m_pFrame.get());
    EXPECT_EQ(Width(rc), screen.width());
    EXPECT_EQ(Height(rc), screen.height());
    EXPECT_GE(rc.left, screen.left());
    EXPECT_GE(rc.top, screen.top());
    OpenPhoto(false);
    const QImage shot = GrabScreenshot(m_pFrame->GetWidget(), "main_frame_damaged_placement");
    EXPECT_EQ(shot.size(), screen.size());
    m_pFrame->SendClose();
    std::vector<BYTE> stored;
    ASSERT_TRUE(m_pProfile->GetBinary("MainFrame", "WP", stored));
    WINDOWPLACEMENT placement;
    ASSERT_TRUE(WindowPlacementFromBytes(stored.data(), stored.size(), placement));
    EXPECT_LE(placement.rcNormalPosition.right - placement.rcNormalPosition.left, screen.width());
    EXPECT_LE(placement.rcNormalPosition.bottom - placement.rcNormalPosition.top, screen.height());
}

TEST_F(MainFrameTest, FilesDroppedOnThePictureOpenUnlessAVisitIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(MakeFrame(true));
    const std::string first = OpenPhoto(true);
    const std::string second = m_kFolder / "second.bmp";
    ASSERT_TRUE(WritePicture(second, 320, 200, Gradient()));
    DropOnPicture({second});
    EXPECT_EQ(m_kDocument.m_strPathName, second);
    EXPECT_EQ(View().m_pOriginalImage->m_kPixels.m_iWidth, 320);

    m_pFrame->SendCommand(ID_EDIT_ZV);
    ASSERT_EQ(m_pFrame->m_bPanelShown, 1);
    m_kBoxes.clear();
    DropOnPicture({first});
    EXPECT_EQ(m_kDocument.m_strPathName, second);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{m_kTable.GetString("ID_MESSAGE_MODTHREAD")});
}

// What the hand-over's judge lets through (QRZVAppAppTest drives the judge).
TEST_F(MainFrameTest, ASecondStartsFileOpensHereAndAFolderOpensTheDialogThere)
{
    ASSERT_NO_FATAL_FAILURE(MakeFrame(false));
    OpenPhoto(false);
    const std::string other = m_kFolder / "other.bmp";
    ASSERT_TRUE(WritePicture(other, 200, 150, Gradient()));
    m_pFrame->ShowWindow(SW_MINIMIZE);
    m_pFrame->OnHandOver(other);
    EXPECT_FALSE(m_pFrame->IsIconic()) << "the window comes up for a second start";
    EXPECT_EQ(m_kDocument.m_strPathName, other);

    std::string initialFolder;
    SetFileDialogResponder(
        [&](CFileDialog& dialog)
        {
            initialFolder = dialog.m_ofn.strInitialDir;
            return IDCANCEL;
        });
    m_pFrame->OnHandOver(m_kFolder.Path());
    EXPECT_EQ(initialFolder, m_kFolder.Path());
}

TEST_F(MainFrameTest, AClosingDuringAPipelineWaitsUntilItHasReturned)
{
    ASSERT_NO_FATAL_FAILURE(MakeFrame(false));
    OpenPhoto(false);
    m_pFrame->SendCommand(ID_EDIT_QR);
    // The window is closed while the book pipeline pumps its events.
    bool closeSent = false;
    bool aliveAfterClose = false;
    m_pPanel->m_kOnProgress = [&]()
    {
        if (closeSent)
            return;
        closeSent = true;
        QTimer::singleShot(0, [&]() { m_pFrame->GetWidget()->close(); });
        QTimer::singleShot(0, [&]() { aliveAfterClose = m_pFrame->IsWindow(); });
    };
    m_pPanel->m_kLogic.Next(); // the book panel's Next runs the pipeline
    ASSERT_TRUE(closeSent);
    EXPECT_TRUE(aliveAfterClose) << "the close waited for the pipeline";
    EXPECT_EQ(m_pFrame->m_bClosePending, 0);
    EXPECT_TRUE(m_pFrame->IsWindow()) << "not under the panel's handler either";
    EXPECT_NE(View().m_pProcessedImage, nullptr);
    // Once the handlers have returned the close is carried out.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !m_pFrame->IsWindow(); }, 3000));
    EXPECT_EQ(m_iDestroyed, 1);
}

TEST_F(MainFrameTest, TheMenusTakeTheTextsOfTheLanguage)
{
    ASSERT_NO_FATAL_FAILURE(MakeFrame(false));
    m_kTable.SetLanguage("FRENCH");
    std::string text;
    m_pFrame->GetMenu()->GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(text, m_kTable.GetString("ID_POPUP_FILE"));
    m_pFrame->GetMenu()->GetMenuString(ID_FILE_SAVE_AS, text, MF_BYCOMMAND);
    EXPECT_EQ(text, m_kTable.GetString("ID_FILE_SAVE_AS"));
    EXPECT_NE(text, "Save &As...");
}

TEST_F(MainFrameTest, TheLaterCommandsReachTheirServices)
{
    // No print-preview library, no help pages and no update address here.
    m_kProgramFolder = m_kFolder.Path() + "/";
    m_kMachineSettings = m_kFolder / "machine.settings";
    ASSERT_NO_FATAL_FAILURE(MakeFrame(false));
    CMainFrame& frame = *m_pFrame;
    OpenPhoto(false);
    QWidget* picture = Display().GetClientWidget();

    // Dialogs are looked at and closed as they come up.
    std::vector<std::string> dialogs;
    bool aboutFlag = false, colourFlag = false;
    CDialog::SetModalHook(
        [&](CDialog* dialog)
        {
            if (dynamic_cast<CAboutDlg*>(dialog))
                aboutFlag = frame.m_bAboutOpen == 1;
            else
                colourFlag = frame.m_bColorDialogOpen == 1;
            dialogs.push_back(dialog->GetWindowText());
            dialog->EndDialog(IDCANCEL);
        });
    frame.SendCommand(ID_APP_QR_ABOUT);
    TypeOn(picture, Qt::Key_L, Qt::ControlModifier, QString(QChar(0x0C)));
    TypeOn(picture, Qt::Key_B, Qt::ControlModifier, QString(QChar(0x02)));
    CDialog::SetModalHook(nullptr);
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_TRUE(aboutFlag);
    EXPECT_TRUE(colourFlag);
    EXPECT_EQ(dialogs[1], m_kTable.GetString("IDD_DIALOG1_ADJCOLORLV"));
    EXPECT_EQ(dialogs[2], m_kTable.GetString("IDD_DIALOG_ADJCOLORBLN"));
    EXPECT_EQ(frame.m_bAboutOpen, 0);
    EXPECT_EQ(frame.m_bColorDialogOpen, 0);
    EXPECT_EQ(View().m_bModified, 0) << "cancelled colour dialogs change nothing";

    // Print and Help say what is missing; the update check, which has no
    // address, tells its failure once its worker is done.
    m_kBoxes.clear();
    TypeOn(picture, Qt::Key_P, Qt::ControlModifier, QString(QChar(0x10)));
    EXPECT_EQ(frame.m_bPrinting, 0);
    TypeOn(picture, Qt::Key_F1, Qt::NoModifier, QString());
    frame.SendCommand(ID_CHECK_FOR_UPDATE);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return m_kBoxes.size() >= 3; }, 20000));
    EXPECT_EQ(m_kBoxes[0].m_kText, "Halvesk Load Fail!");
    EXPECT_NE(m_kBoxes[1].m_kText.find(m_kFolder.Path()), std::string::npos) << m_kBoxes[1].m_kText;
    EXPECT_FALSE(m_kBoxes[2].m_kText.empty());
}

// Without the printing service the print-preview library tells it before
// its dialog shows: the box is the frame's, over the frame, as every other
// box of the program is.
TEST_F(MainFrameTest, ThePrintingServiceNotRunningIsToldOverTheFrame)
{
    ASSERT_NO_FATAL_FAILURE(MakeFrame(false));
    OpenPhoto(false);
    QWidget* frame = m_pFrame->GetWidget();
    const std::string server = cupsServer();
    cupsSetServer("/nonexistent/plennix/cups.sock");
    QString text;
    QWidget* owner = nullptr;
    QRect boxArea;
    QtDriving::Soon(
        [&]
        {
            QMessageBox* box = nullptr;
            if (!QtDriving::WaitFor([&] { return (box = QtDriving::FindMessageBox()) != nullptr; }))
            {
                ADD_FAILURE() << "no box";
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                return;
            }
            text = box->text();
            owner = box->parentWidget();
            boxArea = QRect(box->mapToGlobal(QPoint(0, 0)), box->size());
            GrabScreenshotOver(frame, box, "print_service_not_running");
            box->accept();
        });
    m_pFrame->SendCommand(ID_FILE_PRINT);
    cupsSetServer(server.c_str());
    EXPECT_EQ("The printing service is not running.", text.toStdString());
    EXPECT_EQ(frame, owner);
    // Centred over the frame, not at the screen's corner.
    const QRect frameArea(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    EXPECT_TRUE(frameArea.contains(boxArea))
        << frameArea.x() << "," << frameArea.y() << " " << boxArea.x() << "," << boxArea.y();
    EXPECT_LE(std::abs(boxArea.center().x() - frameArea.center().x()), 1);
    EXPECT_LE(std::abs(boxArea.center().y() - frameArea.center().y()), 1);
    EXPECT_EQ(m_pFrame->m_bPrinting, 0);
}

TEST_F(MainFrameTest, AClosingAskedForUnderADialogWaitsUntilTheDialogHasEnded)
{
    ASSERT_NO_FATAL_FAILURE(MakeFrame(true));
    bool aliveUnderDialog = false;
    CDialog::SetModalHook(
        [&](CDialog* dialog)
        {
            // A desktop's close request arrives while the About box is up.
            m_pFrame->CloseWhenIdle();
            QTest::qWait(200);
            aliveUnderDialog = m_pFrame->IsWindow() && dialog->IsWindow();
            dialog->EndDialog(IDOK);
        });
    m_pFrame->SendCommand(ID_APP_ZV_ABOUT);
    CDialog::SetModalHook(nullptr);
    EXPECT_TRUE(aliveUnderDialog);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !m_pFrame->IsWindow(); }, 3000));
    EXPECT_EQ(m_iDestroyed, 1);
}

namespace
{
// The six panes' texts as the bar shows them.
std::vector<std::string> PaneTexts(CMainStatusBar& bar)
{
    std::vector<std::string> texts;
    for (int i = 0; i < bar.GetCount(); ++i)
        texts.push_back(bar.GetPaneText(i));
    return texts;
}
} // namespace

TEST_F(MainFrameTest, TheStatusBarDescribesTheOpenedPicture)
{
    for (bool whiteboard : {false, true})
    {
        SCOPED_TRACE(whiteboard);
        ASSERT_NO_FATAL_FAILURE(MakeFrame(whiteboard));
        CMainStatusBar& bar = m_pFrame->GetStatusBar();
        // Before a file: one owner-drawn pane.
        ASSERT_EQ(bar.GetCount(), 1);
        EXPECT_NE(bar.GetPaneStyle(0) & SBPS_OWNERDRAW, 0u);
        EXPECT_FALSE(bar.HasFilePanes());

        const std::string path = OpenPhoto(whiteboard);
        CFileStatus file;
        ASSERT_TRUE(CFileStatus::GetStatus(path, file));
        const CPixelBuffer& pixels = View().m_pOriginalImage->m_kPixels;
        ASSERT_EQ(bar.GetCount(), CMainStatusBar::FILE_PANE_COUNT);
        const std::vector<std::string> expected = {
            "",
            whiteboard ? "board.jpg" : "book.jpg",
            FormatFileSize(file.m_size),
            FormatPictureSize(pixels.m_iWidth, pixels.m_iHeight, pixels.m_iBytesPerPixel,
                              FILE_TYPE_JPEG),
            FormatModificationTime(file.m_mtime),
            FormatZoom(Display().GetZoom()),
        };
        EXPECT_EQ(PaneTexts(bar), expected);
        EXPECT_EQ(bar.GetPaneIcon(0), IDI_FILE_JPEG);
        EXPECT_EQ(m_pFrame->m_nFileType, FILE_TYPE_JPEG);
        const UINT styles[] = {SBPS_NOBORDERS | SBPS_OWNERDRAW,
                               SBPS_NOBORDERS,
                               SBPS_NORMAL,
                               SBPS_NORMAL,
                               SBPS_NORMAL,
                               SBPS_STRETCH};
        for (int i = 0; i < bar.GetCount(); ++i)
        {
            UINT id = 0, style = 0;
            int width = 0;
            bar.GetPaneInfo(i, id, style, width);
            EXPECT_EQ(id, i == 0 ? CMainStatusBar::ID_INDICATOR_ICON
                                 : CMainStatusBar::ID_INDICATOR_TEXT)
                << i;
            EXPECT_EQ(style, styles[i]) << i;
            EXPECT_EQ(width, i == 0 ? CMainStatusBar::ICON_PANE_WIDTH
                                    : bar.GetTextWidth(expected[(size_t)i]))
                << i;
        }
        RECT last, client;
        bar.GetItemRect(5, &last);
        bar.GetClientRect(&client);
        EXPECT_GE(last.right + CStatusBar::CX_PANE_GAP, client.right) << "the zoom pane stretches";

        // A zoom step shows the new zoom.
        m_pFrame->SendCommand(ID_VIEW_ZOOMIN);
        EXPECT_EQ(bar.GetPaneText(5), FormatZoom(Display().GetZoom()));
        m_pFrame->SendCommand(ID_VIEW_ZOOMOUT);
        QTest::qWait(50);
        GrabScreenshot(m_pFrame->GetWidget(),
                       whiteboard ? "main_frame_status_board" : "main_frame_status_book");

        // Another type brings its word and its icon.
        const std::string gif = m_kFolder / "page.GIF";
        ASSERT_TRUE(WritePicture(gif, 120, 90, Gradient()));
        ASSERT_TRUE(m_kApp.OpenDocumentFile(gif));
        EXPECT_EQ(bar.GetPaneText(1), "page.GIF");
        EXPECT_EQ(bar.GetPaneText(3).substr(bar.GetPaneText(3).size() - 4), " GIF");
        EXPECT_EQ(bar.GetPaneIcon(0), IDI_FILE_GIF);
        CloseFrame();
    }
}

// F6 and Shift+F6 move the keyboard focus between the picture and the
// panel's controls while the panel is shown, and do nothing without it.
TEST_F(MainFrameTest, ThePaneKeysMoveTheFocusBetweenThePictureAndThePanel)
{
    m_bProgramPanels = true;
    ASSERT_NO_FATAL_FAILURE(MakeFrame(false));
    CMainFrame& frame = *m_pFrame;
    frame.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.GetWidget()));
    OpenPhoto(false);
    CSplitterWnd& splitter = frame.GetSplitter();
    const auto press = [&](Qt::KeyboardModifiers modifiers)
    {
        CWnd* focus = CWnd::GetFocus();
        ASSERT_NE(focus, nullptr);
        TypeOn(focus->GetClientWidget(), Qt::Key_F6, modifiers, QString());
        QTest::qWait(20);
    };

    Display().SetFocus();
    press(Qt::NoModifier);
    EXPECT_EQ(CWnd::GetFocus(), &Display()) << "no panel: the focus stays";

    frame.SendCommand(ID_EDIT_QR);
    ASSERT_EQ(frame.m_bPanelShown, 1);
    Display().SetFocus();
    press(Qt::NoModifier);
    EXPECT_EQ(splitter.GetActivePane(), frame.GetPanelWnd());
    EXPECT_NE(CWnd::GetFocus(), frame.GetPanelWnd()) << "a control of the panel has it";
    EXPECT_FALSE(GrabScreenshot(frame.GetWidget(), "main_frame_f6_panel").isNull());
    press(Qt::ShiftModifier);
    EXPECT_EQ(splitter.GetActivePane(), frame.GetViewWnd());
    press(Qt::ShiftModifier);
    EXPECT_EQ(splitter.GetActivePane(), frame.GetPanelWnd());
    press(Qt::NoModifier);
    EXPECT_EQ(splitter.GetActivePane(), frame.GetViewWnd());
}

TEST_F(MainFrameTest, ALanguageChangeRetextsMenusStatusBarPanelAndTitle)
{
    m_bProgramPanels = true;
    ASSERT_NO_FATAL_FAILURE(MakeFrame(false));
    CMainFrame& frame = *m_pFrame;
    OpenPhoto(false);
    const std::vector<std::string> before = PaneTexts(frame.GetStatusBar());
    m_kTable.SetLanguage("GERMAN");

    // Popups by position, items by id, as the language has them.
    CMenu* menu = frame.GetMenu();
    const char* popups[] = {"ID_POPUP_FILE", "ID_POPUP_EDIT", "ID_POPUP_VIEW", "ID_POPUP_HELP"};
    std::string text;
    for (UINT i = 0; i < 4; ++i)
    {
        menu->GetMenuString(i, text, MF_BYPOSITION);
        EXPECT_EQ(text, m_kTable.GetString(popups[i]));
    }
    int retexted = 0;
    for (const SFrameCommand* command = GetFrameCommands(); command->m_uiId; ++command)
    {
        if (!*command->m_pcTextKey ||
            menu->GetMenuState(command->m_uiId, MF_BYCOMMAND) == MENU_ITEM_NOT_FOUND)
            continue;
        menu->GetMenuString(command->m_uiId, text, MF_BYCOMMAND);
        EXPECT_EQ(text, m_kTable.GetString(command->m_pcTextKey)) << command->m_uiId;
        ++retexted;
    }
    EXPECT_GE(retexted, 20);
    EXPECT_EQ(m_kTable.GetString("ID_FILE_OPEN"), "Ö&ffnen...\tStrg+O");

    // On screen: the mnemonic is kept, the hint after the tab is shown, and
    // no item carries a key of its own.
    auto* menuBar = qobject_cast<QMenuBar*>(frame.GetMenuBarWidget());
    ASSERT_NE(menuBar, nullptr);
    QAction* open = nullptr;
    int actions = 0;
    for (QAction* popup : menuBar->actions())
    {
        EXPECT_TRUE(popup->shortcut().isEmpty());
        ASSERT_NE(popup->menu(), nullptr);
        for (QAction* item : popup->menu()->actions())
        {
            ++actions;
            EXPECT_TRUE(item->shortcut().isEmpty()) << item->text().toStdString();
            if (item->text().startsWith(QString::fromUtf8("Ö&ffnen")))
                open = item;
        }
    }
    EXPECT_GT(actions, 15);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QString::fromUtf8("Ö&ffnen...\tStrg+O"));
    // Ctrl+O still comes from table 124 alone, and only once.
    int opened = 0;
    SetFileDialogResponder(
        [&](CFileDialog&)
        {
            ++opened;
            return IDCANCEL;
        });
    TypeOn(Display().GetClientWidget(), Qt::Key_O, Qt::ControlModifier, QString(QChar(0x0F)));
    EXPECT_EQ(opened, 1);

    // The status bar keeps the file's texts, measured again; the panel and
    // the title speak the language.
    CMainStatusBar& bar = frame.GetStatusBar();
    EXPECT_EQ(PaneTexts(bar), before);
    for (int i = 1; i < bar.GetCount(); ++i)
    {
        UINT id = 0, style = 0;
        int width = 0;
        bar.GetPaneInfo(i, id, style, width);
        EXPECT_EQ(width, bar.GetTextWidth(bar.GetPaneText(i))) << i;
    }
    auto* panel = dynamic_cast<CDialogWnd*>(frame.GetPanelWnd());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetDlgItemText(IDC_BOOK_NEXT), m_kTable.GetString("IDC_BUTTON_QRSTEP1_NEXT"));
    EXPECT_EQ(panel->GetDlgItemText(IDC_BOOK_NEXT), "Weiter");
    EXPECT_EQ(frame.GetWindowText(), "book.jpg - " + m_kTable.GetString("ID_EDIT_QR"));
}

TEST_F(MainFrameTest, NoCommandOfTheMenusSaysItIsNotAvailable)
{
    // No print-preview library here: Print and its two framework commands
    // all reach the print command, which says the library is missing.
    m_kProgramFolder = m_kFolder.Path() + "/";
    for (bool whiteboard : {false, true})
    {
        SCOPED_TRACE(whiteboard);
        ASSERT_NO_FATAL_FAILURE(MakeFrame(whiteboard));
        OpenPhoto(whiteboard);
        CDialog::SetModalHook([](CDialog* dialog) { dialog->EndDialog(IDCANCEL); });
        SetFileDialogResponder([](CFileDialog&) { return IDCANCEL; });
        std::vector<UINT> ids;
        for (const SFrameCommand* command = GetFrameCommands(); command->m_uiId; ++command)
            if (m_pFrame->GetMenu()->GetMenuState(command->m_uiId, MF_BYCOMMAND) !=
                    MENU_ITEM_NOT_FOUND &&
                command->m_uiId != ID_APP_EXIT && command->m_uiId != ID_CHECK_FOR_UPDATE)
                ids.push_back(command->m_uiId);
        EXPECT_GE(ids.size(), 18u);
        for (UINT id : ids)
        {
            m_kBoxes.clear();
            m_pFrame->SendCommand(id);
            if (m_pFrame->m_bPanelShown)
                m_pPanel->m_kLogic.OnCancel();
            for (const SBox& box : m_kBoxes)
                EXPECT_EQ(box.m_kText.find("not available"), std::string::npos) << id;
        }
        for (UINT id : {ID_FILE_PRINT, ID_FILE_PRINT_SETUP, ID_FILE_PRINT_PREVIEW})
        {
            m_kBoxes.clear();
            m_pFrame->SendCommand(id);
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Halvesk Load Fail!"}) << id;
        }
        CDialog::SetModalHook(nullptr);
        CloseFrame();
    }
}

namespace
{
QToolButton* ToolButton(CMainFrame& frame, int index)
{
    return qobject_cast<QToolButton*>(frame.GetToolBar().GetButtonWidget(index));
}

// Every button's state is its command's rule, whatever the frame's state.
void ExpectButtonsFollowTheRules(CMainFrame& frame, const char* when)
{
    frame.UpdateToolBar();
    CToolBarEx& bar = frame.GetToolBar();
    for (int i = 0; i < bar.GetCount(); ++i)
    {
        const UINT id = bar.GetItemID(i);
        if (id == 0)
            continue;
        EXPECT_EQ(bar.IsButtonEnabled(i), frame.CMainFrameCore::IsCommandEnabled(id))
            << "button " << i << " (" << id << ") " << when;
        EXPECT_EQ(ToolButton(frame, i)->isEnabled(), bar.IsButtonEnabled(i)) << "button " << i;
    }
}
} // namespace

TEST_F(MainFrameTest, TheToolbarSitsAboveTheViewWithTheModesButtons)
{
    for (bool board : {false, true})
    {
        ASSERT_NO_FATAL_FAILURE(MakeFrame(board));
        CMainFrame& frame = *m_pFrame;
        CToolBarEx& bar = frame.GetToolBar();
        ASSERT_TRUE(bar.IsWindow());
        EXPECT_EQ(bar.GetDlgCtrlID(), (int)AFX_IDW_TOOLBAR);
        EXPECT_EQ(bar.GetCount(), 21);
        EXPECT_EQ(bar.GetItemID(TOOLBAR_LABEL_INDEX), board ? ID_EDIT_ZV : ID_EDIT_QR);
        EXPECT_EQ(ToolButton(frame, TOOLBAR_LABEL_INDEX)->text().toStdString(),
                  m_kTable.GetString(board ? "ID_EDIT_ZV" : "ID_EDIT_QR"));
        EXPECT_EQ(ToolButton(frame, TOOLBAR_LABEL_INDEX)->toolButtonStyle(),
                  Qt::ToolButtonTextBesideIcon);
        EXPECT_EQ(bar.GetBitmapSize().cx, 24);
        EXPECT_EQ(bar.GetBitmapSize().cy, 24);
        EXPECT_TRUE(ToolButton(frame, TOOLBAR_HAND_INDEX)->isCheckable());
        EXPECT_TRUE(ToolButton(frame, TOOLBAR_SELECT_INDEX)->isCheckable());
        EXPECT_FALSE(ToolButton(frame, 0)->isCheckable());

        // The bar spans the top; the view starts under it and the display
        // area is what is left.
        RECT bar_rc, view;
        bar.GetWindowRect(&bar_rc);
        view = WindowRectOf(frame.GetViewWnd());
        EXPECT_EQ(view.top, bar_rc.bottom);
        EXPECT_GE(Height(bar_rc), 24);
        EXPECT_EQ(frame.m_rcDisplay.bottom, Height(view));
        GrabScreenshot(bar.GetWidget(), board ? "toolbar_whiteboard" : "toolbar_book");
        ExpectButtonsFollowTheRules(frame, "with nothing loaded");
        EXPECT_FALSE(bar.IsButtonEnabled(4) && board) << "no scanning in whiteboard mode";
        // While a scanner's own dialog runs the bar is disabled with the menus.
        frame.SetInterfaceEnabled(false);
        EXPECT_FALSE(bar.IsWindowEnabled());
        EXPECT_FALSE(ToolButton(frame, 0)->isEnabled());
        frame.SetInterfaceEnabled(true);
        EXPECT_TRUE(bar.IsWindowEnabled());
        CloseFrame();
    }
}

TEST_F(MainFrameTest, EveryToolbarButtonMeetsItsCommandsRule)
{
    ASSERT_NO_FATAL_FAILURE(MakeFrame(false));
    CMainFrame& frame = *m_pFrame;
    ExpectButtonsFollowTheRules(frame, "with nothing loaded");
    OpenPhoto(false);
    ExpectButtonsFollowTheRules(frame, "with a picture");
    EXPECT_TRUE(frame.GetToolBar().IsButtonEnabled(6));

    // A button that still looks enabled after the state changed behind the
    // bar's back does nothing: the press meets the rule first.
    frame.m_bPanelShown = 1;
    ASSERT_TRUE(ToolButton(frame, 6)->isEnabled());
    QTest::mouseClick(ToolButton(frame, 6), Qt::LeftButton);
    EXPECT_EQ(frame.m_nRotation, 0);
    EXPECT_FALSE(ToolButton(frame, 6)->isEnabled()) << "the press brought the bar up to date";
    frame.m_bPanelShown = 0;
    frame.UpdateToolBar();

    // The enhancement button opens the visit, which disables the picture's
    // commands on the bar.
    QTest::mouseClick(ToolButton(frame, TOOLBAR_LABEL_INDEX), Qt::LeftButton);
    ASSERT_EQ(frame.m_bPanelShown, 1);
    ExpectButtonsFollowTheRules(frame, "during a visit");
    GrabScreenshot(frame.GetWidget(), "main_frame_book_visit_toolbar");

    m_pPanel->m_kLogic.OnCancel();
    ExpectButtonsFollowTheRules(frame, "after the visit");
    QTest::mouseClick(ToolButton(frame, 6), Qt::LeftButton);
    EXPECT_EQ(frame.m_nRotation, 1) << "Rotate Clockwise from the toolbar";
    QTest::mouseClick(ToolButton(frame, 7), Qt::LeftButton);
    EXPECT_EQ(frame.m_nRotation, 0) << "Rotate Counterclockwise from the toolbar";
}

TEST_F(MainFrameTest, HandToolAndSelectAreCheckButtonsThatFollowTheFrame)
{
    ASSERT_NO_FATAL_FAILURE(MakeFrame(true));
    CMainFrame& frame = *m_pFrame;
    OpenPhoto(true);
    // Zoom in from the toolbar until the picture outgrows the window.
    const float fitted = Display().GetZoom();
    for (int i = 0; i < 8 && !frame.m_bHandEnabled; ++i)
        QTest::mouseClick(ToolButton(frame, 15), Qt::LeftButton);
    ASSERT_EQ(frame.m_bHandEnabled, 1) << fitted << " " << Display().GetZoom();
    QToolButton* hand = ToolButton(frame, TOOLBAR_HAND_INDEX);
    QToolButton* select = ToolButton(frame, TOOLBAR_SELECT_INDEX);
    ASSERT_TRUE(hand->isEnabled());
    EXPECT_FALSE(hand->isChecked());
    QTest::mouseClick(hand, Qt::LeftButton);
    EXPECT_EQ(frame.m_bPointToolActive, 0);
    EXPECT_TRUE(hand->isChecked());
    QTest::mouseClick(hand, Qt::LeftButton);
    EXPECT_EQ(frame.m_bPointToolActive, 1);
    EXPECT_FALSE(hand->isChecked());

    // In the panel's point step Select is checked; the hand tool takes the
    // mouse and the check, Select gives it back.
    EXPECT_FALSE(select->isEnabled());
    QTest::mouseClick(ToolButton(frame, TOOLBAR_LABEL_INDEX), Qt::LeftButton);
    ASSERT_EQ(frame.m_bBoardPointStep, 1);
    EXPECT_TRUE(select->isEnabled());
    EXPECT_TRUE(select->isChecked());
    if (frame.m_bHandEnabled)
    {
        QTest::mouseClick(hand, Qt::LeftButton);
        EXPECT_TRUE(hand->isChecked());
        EXPECT_FALSE(select->isChecked());
    }
    frame.m_bSelectChecked = 0;
    frame.UpdateToolBar();
    EXPECT_FALSE(select->isChecked()) << "the frame's state, not the button's";
    QTest::mouseClick(select, Qt::LeftButton);
    EXPECT_EQ(frame.m_bSelectChecked, 1);
    EXPECT_EQ(frame.m_bPointToolActive, 1);
    EXPECT_TRUE(select->isChecked());
    EXPECT_FALSE(hand->isChecked());
}

TEST_F(MainFrameTest, TheToolbarsServicesReachTheirHandlers)
{
    // No print-preview library and no help pages here.
    m_kProgramFolder = m_kFolder.Path() + "/";
    ASSERT_NO_FATAL_FAILURE(MakeFrame(false));
    CMainFrame& frame = *m_pFrame;
    OpenPhoto(false);
    GrabScreenshot(frame.GetWidget(), "main_frame_book_picture");

    std::vector<std::string> dialogs;
    CDialog::SetModalHook(
        [&](CDialog* dialog)
        {
            dialogs.push_back(dialog->GetWindowText());
            dialog->EndDialog(IDCANCEL);
        });
    QTest::mouseClick(ToolButton(frame, 8), Qt::LeftButton);
    QTest::mouseClick(ToolButton(frame, 9), Qt::LeftButton);
    CDialog::SetModalHook(nullptr);
    EXPECT_EQ(dialogs, (std::vector<std::string>{m_kTable.GetString("IDD_DIALOG1_ADJCOLORLV"),
                                                 m_kTable.GetString("IDD_DIALOG_ADJCOLORBLN")}));

    m_kBoxes.clear();
    QTest::mouseClick(ToolButton(frame, 3), Qt::LeftButton);
    QTest::mouseClick(ToolButton(frame, 20), Qt::LeftButton);
    ASSERT_EQ(m_kBoxes.size(), 2u);
    EXPECT_EQ(m_kBoxes[0].m_kText, "Halvesk Load Fail!");
    EXPECT_NE(m_kBoxes[1].m_kText.find(m_kFolder.Path()), std::string::npos) << m_kBoxes[1].m_kText;

    // Scan Image opens the scanner's default source.
    ASSERT_TRUE(frame.GetToolBar().IsButtonEnabled(4));
    QTest::mouseClick(ToolButton(frame, 4), Qt::LeftButton);
    EXPECT_TRUE(std::any_of(m_kScanner.log.begin(), m_kScanner.log.end(),
                            [](const std::string& entry)
                            { return entry.rfind("OpenSource", 0) == 0; }));
}

TEST_F(MainFrameTest, ALanguageChangeRetextsTheToolbarsTips)
{
    ASSERT_NO_FATAL_FAILURE(MakeFrame(false));
    CToolBarEx& bar = m_pFrame->GetToolBar();
    const std::string english = bar.GetToolTipText(ID_EDIT_RCW);
    EXPECT_EQ(english, m_kTable.GetString("ID_TOOLTIP_ROTATE_CW"));
    EXPECT_FALSE(english.empty());
    EXPECT_EQ(bar.GetToolTipText(ID_VIEW_SELECT), m_kTable.GetString("IDS_TOOLTIP_SELECT"));
    EXPECT_EQ(bar.GetToolTipText(ID_EDIT_QR), m_kTable.GetString("ID_EDIT_QR"));

    m_kTable.SetLanguage("FRENCH");
    for (const SToolBarTip& tip : ToolBarTips(false))
    {
        EXPECT_EQ(bar.GetToolTipText(tip.m_uiCommand), m_kTable.GetString(tip.m_pcKey))
            << tip.m_pcKey;
        EXPECT_EQ(ToolButton(*m_pFrame, tip.m_iIndex)->toolTip().toStdString(),
                  m_kTable.GetString(tip.m_pcKey));
    }
    EXPECT_NE(bar.GetToolTipText(ID_EDIT_RCW), english);
}
