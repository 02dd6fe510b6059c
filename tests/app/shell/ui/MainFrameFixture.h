/*
 * Builds a complete main frame around a real document, with a faked application and scanner and
 * with message boxes answered by code. SetUp installs what is shared by both modes; a test then
 * adjusts the members it cares about and calls MakeFrame, which reads them, and only after that
 * opens photos, types or drops files. Boxes shown and frames destroyed are collected in members
 * for the test to check. TearDown closes the frame before it takes the responders away.
 */
#pragma once
// The main frame's tests' fixture: the frame of a mode over the window
// layer, on the offscreen platform, with the document, the message boxes and
// the file dialogs wired to it as the application wires them.

#include "FrameTestPanel.h"
#include "ProgramFixtures.h"
#include "app/enhance/QRZVAppView.h"
#include "app/res/FrameResources.h"
#include "app/res/ProgramResources.h"
#include "app/shell/FrameRig.h"
#include "app/shell/QRZVAppDoc.h"
#include "app/shell/TwainTestUtil.h"
#include "app/shell/ui/DisplayWnd.h"
#include "app/shell/ui/EventPump.h"
#include "app/shell/ui/FileDialogs.h"
#include "app/shell/ui/MainFrame.h"
#include "app/shell/ui/MessageService.h"
#include "localization/Localization.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/InputState.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceScript.h"
#include "platform/win/SettingsStore.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QList>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class MainFrameTest : public ::testing::Test
{
protected:
    // A message box as the responder saw it.
    struct SBox
    {
        std::string m_kText;
        std::string m_kCaption;
    };

    void SetUp() override
    {
        // The input state is global to the process, so each test starts from a cleared one.
        CInputState::Reset();
        InstallProgramResources();
        ASSERT_TRUE(LoadResourceScript(GetFrameResourceScript()));
        ASSERT_TRUE(RegisterMainFrameClass(false));
        ASSERT_TRUE(RegisterMainFrameClass(true));
        ASSERT_TRUE(m_kTable.SetFile(PLENNIX_BIN_DIR "language.txt"));
        // The profile lies in the test's own temporary folder, so settings saved by one test are
        // not read by another.
        m_pProfile = std::make_unique<CSettingsStore>(m_kFolder / "profile.settings", false);
        // Each box is recorded and answered at once. The low four bits of the type are the button
        // set: MB_YESNOCANCEL | MB_ICONQUESTION is 0x23, and 0x23 & 0x0F leaves 3, MB_YESNOCANCEL,
        // whatever the icon.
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
        // Also runs when SetUp failed or the test made no frame; resetting an empty pointer does
        // nothing.
        CloseFrame();
        // The responder from SetUp captures this fixture, which is about to go. It is replaced
        // only after CloseFrame, so a box raised during closing is still recorded.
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
        // Only the test factory fills m_pPanel; with the program's own panels it stays null.
        context.m_kPanelFactory =
            m_bProgramPanels ? ProgramPanelFactory() : TestPanelFactory(&m_pPanel);
        context.m_kOnDestroyed = [this]() { ++m_iDestroyed; };
        context.m_kProgramFolder = m_kProgramFolder;
        context.m_kMachineSettings = m_kMachineSettings;
        // m_kScanner is read when the frame asks for a manager, so a test can still write the
        // script after MakeFrame.
        context.m_kScannerFactory = [this]()
        { return std::make_unique<CScriptedManager>(m_kScanner); };
        m_pFrame = std::make_unique<CMainFrame>(whiteboard, std::move(context));
        // A failed ASSERT leaves only this function, so callers wrap MakeFrame in
        // ASSERT_NO_FATAL_FAILURE. The view and the hosts below are taken from the loaded frame,
        // so this comes before them.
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
        // The document holds plain pointers to the frame and its view, so it is given hosts with
        // none of them set before the frame is destroyed.
        m_kDocument.Attach(CQRZVAppDoc::SHosts());
        m_pFrame.reset();
    }

    // A book or board photo in the test's folder, opened as the document.
    std::string OpenPhoto(bool whiteboard)
    {
        const std::string path = m_kFolder / (whiteboard ? "board.jpg" : "book.jpg");
        EXPECT_TRUE(whiteboard ? MakeBoardPhoto(path) : MakeBookPhoto(path));
        // Needs MakeFrame first, which gives m_kApp its document and the document its hosts.
        EXPECT_TRUE(m_kApp.OpenDocumentFile(path));
        return path;
    }

    // View and Display follow m_pFrame unchecked, so they are for use between MakeFrame and
    // CloseFrame.
    CQRZVAppView& View() { return *m_pFrame->GetView(); }
    CDisplayWnd& Display() { return *m_pFrame->GetDisplayWnd(); }

    static RECT WindowRectOf(CWnd* wnd)
    {
        RECT rc;
        wnd->GetWindowRect(&rc);
        return rc;
    }
    // Right and bottom lie just outside the rectangle, so no 1 is added: left 10 and right 210
    // give 200.
    static int Width(const RECT& rc) { return rc.right - rc.left; }
    static int Height(const RECT& rc) { return rc.bottom - rc.top; }

    // sendEvent delivers directly, so the handlers have run when this returns. The closing reset
    // keeps this key and its modifiers from affecting later input.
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
        // The events keep only a pointer to the data, so it has to live until both have been sent.
        QMimeData data;
        data.setUrls(urls);
        QWidget* client = Display().GetClientWidget();
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(client, &enter);
        // In a real drag Qt drops only where the enter was accepted; events sent by hand skip that
        // rule, so it is checked here.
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

    // Declared first and so destroyed last, after the profile whose file lies in it.
    CTempFolder m_kFolder;
    CKDLocalization m_kTable;
    std::unique_ptr<CSettingsStore> m_pProfile;
    CMessageService m_kMessages{&m_kTable};
    CEventPump m_kPump;
    CFileDialogs m_kDialogs{SDialogTexts{&m_kTable, false}};
    CFakeApp m_kApp;
    CQRZVAppDoc m_kDocument;
    std::unique_ptr<CMainFrame> m_pFrame;
    // Not owned: the panel belongs to the window handed to the frame, so the pointer is good only
    // as long as the frame keeps that panel.
    CFrameTestPanel* m_pPanel = nullptr;
    int m_iDestroyed = 0;
    std::vector<SBox> m_kBoxes;
    int m_iQuestionAnswer = IDNO;
    STwainScript m_kScanner;
    std::string m_kProgramFolder = PLENNIX_BIN_DIR;
    std::string m_kMachineSettings = PLENNIX_BIN_DIR "Plennix.settings";
    // Read once by MakeFrame, like the two paths above, so a test sets it beforehand.
    bool m_bProgramPanels = false;
};
