// Closing the frame (also under a running pipeline), the hand-over of a
// second start and the scanner's messages.

#include "app/shell/MainFrameCore.h"

#include "FrameRig.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

TEST(FrameClose, UnmodifiedClosesAtOnce)
{
    SFrameRig rig(false);
    rig.Open("page.bmp");
    rig.m_kCore.OnClose();
    EXPECT_EQ(1, rig.m_kWindow.m_iDestroyed);
    EXPECT_TRUE(rig.m_kMessages.m_kKeys.empty());
}

TEST(FrameClose, ModifiedAsksAndCancelsAnOpenVisitFirst)
{
    const struct
    {
        int answer;
        int destroyed;
        int written;
    } rows[] = {
        {IDCANCEL, 0, 0},
        {IDNO, 1, 0},
        {IDYES, 1, 1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.answer);
        SFrameRig rig(true);
        const std::string path = rig.Open("board.bmp");
        ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_RCW)); // modified
        ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_ZV));
        rig.m_kMessages.m_kAnswers = {row.answer};
        rig.m_kWindow.SendClose();
        // The visit ended through the panel's own Cancel, the column hidden.
        EXPECT_EQ(1, rig.m_kPanel.m_iCancels);
        EXPECT_EQ(0, rig.m_kCore.m_bBoardPanelOpen);
        EXPECT_EQ(0, rig.m_kCore.m_bPanelShown);
        ASSERT_EQ(1u, rig.m_kMessages.m_kKeys.size());
        EXPECT_EQ("ID_MESSAGE_FILESAVE", rig.m_kMessages.m_kKeys[0]);
        EXPECT_EQ(std::vector<std::string>{path}, rig.m_kMessages.m_kArgs[0]);
        EXPECT_EQ((UINT)(MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2),
                  rig.m_kMessages.m_kFlags[0]);
        EXPECT_EQ(row.destroyed, rig.m_kWindow.m_iDestroyed);
        EXPECT_EQ(row.written, (int)rig.m_kWrittenQualities.size());
        EXPECT_EQ(row.answer == IDCANCEL ? 1 : 0, rig.View().m_bModified);
    }
}

TEST(FrameClose, HeldWhileAPipelineRunsAndCarriedOutAfter)
{
    for (const UINT how : {(UINT)0, ID_APP_EXIT})
    {
        SCOPED_TRACE(how ? "exit command" : "window closed");
        SFrameRig rig(false);
        rig.Open("page.bmp");
        // An outline well inside the picture, so that the run changes it.
        const POINT quad[4] = {{20, 15}, {76, 15}, {76, 57}, {20, 57}};
        memcpy(rig.View().m_ptQuad, quad, sizeof(quad));
        ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_QR));
        int pumps = 0;
        int destroyedDuring = 0;
        rig.m_kPump.m_kOnPump = [&]
        {
            ASSERT_TRUE(rig.View().IsPipelineRunning());
            if (pumps++ == 0)
            {
                if (how)
                    rig.m_kCore.OnCommand(how);
                else
                    rig.m_kWindow.SendClose();
            }
            destroyedDuring += rig.m_kWindow.m_iDestroyed;
        };
        ASSERT_TRUE(rig.m_kPanel.Next()); // runs the book pipeline
        EXPECT_GT(pumps, 1);
        EXPECT_EQ(0, destroyedDuring);
        // The pipeline finished its work on the pictures first, and the
        // panel's handler returned before the window goes.
        ASSERT_NE(nullptr, rig.View().m_pProcessedImage);
        EXPECT_NE(Pixels(rig.View().m_pOriginalImage), Pixels(rig.View().m_pProcessedImage));
        EXPECT_EQ(0, rig.m_kCore.m_bClosePending);
        EXPECT_EQ(0, rig.m_kWindow.m_iDestroyed);
        EXPECT_EQ(1, rig.m_kWindow.m_iIdleCloses);
        rig.m_kWindow.RunIdle();
        EXPECT_EQ(1, rig.m_kWindow.m_iDestroyed);
    }
}

TEST(FrameHandOver, FolderOpensFileOpenThereOrRemembersIt)
{
    SFrameRig rig(false);
    rig.Open("page.bmp");
    const std::string folder = rig.m_kFolder.Path();
    // While the panel is shown the folder is taken, but File Open is not
    // tried.
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_QR));
    EXPECT_EQ(CMainFrameCore::TAKE_HANDOVER, rig.m_kCore.JudgeHandOver(folder));
    EXPECT_TRUE(rig.m_kCore.OnCopyData(folder));
    EXPECT_EQ(folder, rig.m_kApp.m_kStartFolder);
    EXPECT_TRUE(rig.m_kApp.m_bOpenAtFolder);
    EXPECT_EQ(1, rig.m_kWindow.m_iFront);
    EXPECT_TRUE(rig.m_kWindow.m_kSentCommands.empty());
    EXPECT_TRUE(rig.m_kDialogs.m_kOpenRequests.empty());
    EXPECT_TRUE(rig.m_kMessages.m_kKeys.empty());
    // Nor while a dialog of the document or a colour dialog shows: no
    // second dialog opens inside the first.
    rig.m_kPanel.OnCancel();
    for (int* busy : {&rig.m_kDocument.m_bDialogShowing, &rig.m_kCore.m_bColorDialogOpen})
    {
        *busy = 1;
        EXPECT_TRUE(rig.m_kCore.OnCopyData(folder));
        EXPECT_TRUE(rig.m_kWindow.m_kSentCommands.empty());
        *busy = 0;
    }
    EXPECT_TRUE(rig.m_kDialogs.m_kOpenRequests.empty());
    // The next File Open starts there; a cancelled dialog keeps the folder.
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_OPEN));
    ASSERT_EQ(1u, rig.m_kDialogs.m_kOpenRequests.size());
    EXPECT_EQ(folder, rig.m_kDialogs.m_kOpenRequests[0].m_kInitialFolder);
    EXPECT_TRUE(rig.m_kApp.m_bOpenAtFolder);
    // Free, a folder opens File Open there at once.
    EXPECT_TRUE(rig.m_kCore.OnCopyData(folder));
    EXPECT_EQ(std::vector<UINT>{ID_FILE_OPEN}, rig.m_kWindow.m_kSentCommands);
    EXPECT_EQ(2u, rig.m_kDialogs.m_kOpenRequests.size());
}

// A second start's file is judged before it is answered: an open visit is
// told here whatever else is up (its own notice, the About box, a dialog, a
// panel's box), and the notice shows unless it already does; without a
// visit every cause is left for the second start to tell. Folders and bare
// raise requests are always taken.
TEST(FrameHandOver, AFileIsJudgedBeforeItIsAnswered)
{
    enum
    {
        VISIT = 1,
        NOTICE = 2,
        COLOR_DIALOG = 4,
        PRINTING = 8,
        DOCUMENT_DIALOG = 16,
        ABOUT = 32,
        SCAN = 64,
        MODAL_WINDOW = 128, // a box or dialog of the window's, a panel's box
    };
    const struct
    {
        int causes;
        CMainFrameCore::EHandOverAnswer answer;
    } rows[] = {
        {0, CMainFrameCore::TAKE_HANDOVER},
        {VISIT, CMainFrameCore::REFUSE_WITH_NOTICE},
        {VISIT | NOTICE | MODAL_WINDOW, CMainFrameCore::REFUSE_WITH_NOTICE},
        {VISIT | ABOUT | MODAL_WINDOW, CMainFrameCore::REFUSE_WITH_NOTICE},
        {VISIT | ABOUT | NOTICE | MODAL_WINDOW, CMainFrameCore::REFUSE_WITH_NOTICE},
        {VISIT | MODAL_WINDOW, CMainFrameCore::REFUSE_WITH_NOTICE},
        {VISIT | COLOR_DIALOG | MODAL_WINDOW, CMainFrameCore::REFUSE_WITH_NOTICE},
        {VISIT | DOCUMENT_DIALOG, CMainFrameCore::REFUSE_WITH_NOTICE},
        {COLOR_DIALOG, CMainFrameCore::REFUSE_BUSY},
        {PRINTING, CMainFrameCore::REFUSE_BUSY},
        {DOCUMENT_DIALOG, CMainFrameCore::REFUSE_BUSY},
        {ABOUT, CMainFrameCore::REFUSE_BUSY},
        {SCAN, CMainFrameCore::REFUSE_BUSY},
        {MODAL_WINDOW, CMainFrameCore::REFUSE_BUSY},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.causes);
        SFrameRig rig(true);
        const std::string first = rig.Open("first.bmp");
        const std::string second = rig.m_kFolder / "second.bmp";
        ASSERT_TRUE(WritePicture(second, 40, 30, Gradient()));
        if (row.causes & VISIT)
        {
            ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_ZV));
        }
        rig.View().m_bDropBusy = (row.causes & NOTICE) ? 1 : 0;
        rig.m_kCore.m_bColorDialogOpen = (row.causes & COLOR_DIALOG) ? 1 : 0;
        rig.m_kCore.m_bPrinting = (row.causes & PRINTING) ? 1 : 0;
        rig.m_kDocument.m_bDialogShowing = (row.causes & DOCUMENT_DIALOG) ? 1 : 0;
        rig.m_kCore.m_bAboutOpen = (row.causes & ABOUT) ? 1 : 0;
        rig.m_kCore.m_bModalWindowUp = (row.causes & MODAL_WINDOW) != 0;
        if (row.causes & SCAN)
            rig.m_kCore.SetInterfaceEnabled(false);
        EXPECT_EQ(row.answer, rig.m_kCore.JudgeHandOver(second));
        EXPECT_EQ(CMainFrameCore::TAKE_HANDOVER, rig.m_kCore.JudgeHandOver(rig.m_kFolder.Path()));
        EXPECT_EQ(CMainFrameCore::TAKE_HANDOVER, rig.m_kCore.JudgeHandOver(""));
        // What the refusal's receiver then shows: the notice, unless it
        // already shows; nothing opens.
        if (row.answer == CMainFrameCore::REFUSE_WITH_NOTICE)
            rig.m_kCore.TellVisitRefusal();
        const bool told =
            row.answer == CMainFrameCore::REFUSE_WITH_NOTICE && !(row.causes & NOTICE);
        EXPECT_EQ(told ? std::vector<std::string>{"ID_MESSAGE_MODTHREAD"}
                       : std::vector<std::string>{},
                  rig.m_kMessages.m_kKeys);
        EXPECT_EQ(std::vector<std::string>{first}, rig.m_kApp.m_kOpened);
    }
}

// A file refused for an open visit: the notice, with the view's flag set
// until it is closed; a refusal while it shows adds none; nothing opens.
// Without a visit there is nothing to tell.
TEST(FrameHandOver, ARefusalForAVisitIsToldOnceAndOpensNothing)
{
    SFrameRig rig(true);
    const std::string first = rig.Open("first.bmp");
    const std::string second = rig.m_kFolder / "second.bmp";
    ASSERT_TRUE(WritePicture(second, 40, 30, Gradient()));
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_ZV));
    int flagDuring = -1;
    rig.m_kMessages.m_kDuring = [&]
    {
        if (flagDuring >= 0)
            return;
        flagDuring = rig.View().m_bDropBusy;
        EXPECT_EQ(CMainFrameCore::REFUSE_WITH_NOTICE, rig.m_kCore.JudgeHandOver(second));
        rig.m_kCore.TellVisitRefusal();
    };
    rig.m_kCore.TellVisitRefusal();
    EXPECT_EQ(1, flagDuring);
    EXPECT_EQ(std::vector<std::string>{"ID_MESSAGE_MODTHREAD"}, rig.m_kMessages.m_kKeys);
    EXPECT_EQ(std::vector<std::string>{"ID_TITTLE_NAME"}, rig.m_kMessages.m_kCaptions);
    EXPECT_EQ(std::vector<UINT>{MB_OK | MB_ICONINFORMATION}, rig.m_kMessages.m_kFlags);
    EXPECT_EQ(0, rig.View().m_bDropBusy);
    EXPECT_EQ(first, rig.m_kDocument.m_strPathName);
    EXPECT_EQ(std::vector<std::string>{first}, rig.m_kApp.m_kOpened);

    // Closed, the next refusal is told again; after the visit none is.
    rig.m_kCore.TellVisitRefusal();
    EXPECT_EQ(2u, rig.m_kMessages.m_kKeys.size());
    rig.m_kPanel.OnCancel();
    rig.m_kCore.TellVisitRefusal();
    EXPECT_EQ(2u, rig.m_kMessages.m_kKeys.size());
}

TEST(FrameHandOver, FileWhenFree)
{
    // Another file opens through the application.
    {
        SFrameRig rig(false);
        rig.Open("first.bmp");
        const std::string second = rig.m_kFolder / "second.bmp";
        ASSERT_TRUE(WritePicture(second, 40, 30, Gradient()));
        EXPECT_EQ(CMainFrameCore::TAKE_HANDOVER, rig.m_kCore.JudgeHandOver(second));
        EXPECT_TRUE(rig.m_kCore.OnCopyData(second));
        EXPECT_EQ(second, rig.m_kDocument.m_strPathName);
        EXPECT_EQ(second, rig.m_kApp.m_kOpened.back());
        EXPECT_EQ(40, rig.View().m_iPictureWidth);
    }
    // The same path is reopened by the document, from disk.
    {
        SFrameRig rig(false);
        const std::string first = rig.Open("first.bmp");
        ASSERT_TRUE(WritePicture(first, 50, 30, Gradient()));
        EXPECT_TRUE(rig.m_kCore.OnCopyData(first));
        EXPECT_EQ(1u, rig.m_kApp.m_kOpened.size());
        EXPECT_EQ(50, rig.View().m_iPictureWidth);
    }
    // A modified picture: Cancel at the save question opens nothing.
    {
        SFrameRig rig(false);
        const std::string first = rig.Open("first.bmp");
        const std::string second = rig.m_kFolder / "second.bmp";
        ASSERT_TRUE(WritePicture(second, 40, 30, Gradient()));
        ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_RCW));
        rig.m_kMessages.m_kAnswers = {IDCANCEL};
        EXPECT_FALSE(rig.m_kCore.OnCopyData(second));
        EXPECT_EQ(std::vector<std::string>{"ID_MESSAGE_FILESAVE"}, rig.m_kMessages.m_kKeys);
        EXPECT_EQ(first, rig.m_kDocument.m_strPathName);
        EXPECT_EQ(1, rig.View().m_bModified);
        EXPECT_EQ(72, rig.View().m_iPictureHeight);
        // No: the changes are dropped and the other file opens.
        rig.m_kMessages.m_kAnswers = {IDNO};
        EXPECT_TRUE(rig.m_kCore.OnCopyData(second));
        EXPECT_EQ(second, rig.m_kDocument.m_strPathName);
        EXPECT_EQ(0, rig.View().m_bModified);
    }
}

TEST(FrameHandOver, OnlyExistingFilesAndFolders)
{
    SFrameRig rig(false);
    const std::string first = rig.Open("first.bmp");
    const std::string fifo = rig.m_kFolder / "pipe.bmp";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    for (const std::string& path : {rig.m_kFolder / "missing.bmp", fifo})
    {
        rig.m_kMessages.m_kKeys.clear();
        EXPECT_FALSE(rig.m_kCore.OnCopyData(path)) << path;
        EXPECT_EQ(std::vector<std::string>{"ID_MESSAGE_FILECANNTOPEN"}, rig.m_kMessages.m_kKeys);
    }
    EXPECT_FALSE(rig.m_kCore.OnCopyData(""));
    EXPECT_EQ(first, rig.m_kDocument.m_strPathName);
    EXPECT_EQ(1u, rig.m_kApp.m_kOpened.size());
    EXPECT_FALSE(rig.m_kApp.m_bOpenAtFolder);
}

TEST(FrameScanner, InterfaceAndImageReady)
{
    SFrameRig rig(false);
    rig.Open("page.bmp");
    // While the scanner's dialog runs, File Open does nothing.
    rig.m_kCore.SetInterfaceEnabled(false);
    EXPECT_FALSE(rig.m_kWindow.m_bInterface);
    rig.m_kDialogs.m_kOpenAnswer = rig.m_kFolder / "page.bmp";
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_OPEN));
    EXPECT_TRUE(rig.m_kDialogs.m_kOpenRequests.empty());
    rig.m_kCore.SetInterfaceEnabled(true);
    EXPECT_TRUE(rig.m_kWindow.m_bInterface);

    // A scanned page opens as a modified, scanned document.
    const std::string scan = rig.m_kFolder / "untitled-scan.bmp";
    ASSERT_TRUE(WritePicture(scan, 60, 40, Gradient()));
    rig.m_kCore.OpenScan(scan);
    EXPECT_EQ(scan, rig.m_kDocument.m_strPathName);
    EXPECT_EQ(1, rig.m_kCore.m_bScanned);
    EXPECT_EQ(1, rig.View().m_bModified);
    // A scan that cannot be opened changes neither flag.
    SFrameRig other(false);
    other.Open("page.bmp");
    other.m_kCore.OpenScan(other.m_kFolder / "gone.bmp");
    EXPECT_EQ(0, other.m_kCore.m_bScanned);
    EXPECT_EQ(0, other.View().m_bModified);
}
