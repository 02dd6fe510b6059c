// The main frame over the window layer, on the offscreen platform: its
// parts and where they sit, commands through their rules whatever their
// source, placement, the menus and the language, the services the later
// commands reach, the status bar and the pane keys.

#include "app/shell/ui/MainFrame.h"

#include "MainFrameFixture.h"
#include "app/enhance/PanelControls.h"
#include "app/res/ResourceIds.h"
#include "app/shell/StatusTexts.h"
#include "app/shell/ui/AboutDlg.h"
#include "app/shell/ui/ViewWnd.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogWnd.h"
#include "platform/ui/Icon.h"
#include "support/DialogDriving.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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
