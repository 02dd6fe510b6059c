// The document's state machine: opening and its messages, the save question,
// Save As, the scanned-picture save, New and the close request.

#include "app/shell/QRZVAppDoc.h"

#include "FrameRig.h"
#include "engine/core/PictureTypes.h"
#include "support/ByteWriter.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>

namespace
{

// The rig with a picture opened and then turned, so that it is modified.
struct SModifiedRig : SFrameRig
{
    std::string m_kPath;
    std::string m_kBytes;
    // The bytes are read before the turn, and the turn changes only the picture in the view.
    // Comparing the file with m_kBytes later therefore tells whether a save reached the disk.
    // Clearing the messages lets each test list just its own.
    explicit SModifiedRig(const char* name = "page.jpg") : SFrameRig(false)
    {
        m_kPath = Open(name);
        m_kBytes = ReadBytes(m_kPath);
        EXPECT_TRUE(m_kCore.OnCommand(ID_EDIT_RCW));
        m_kMessages.m_kKeys.clear();
    }
};

// Builds the 14-byte file header and the 40-byte info header, 54 bytes together, and no pixels.
// The size is only claimed: 64 by 64 at 24 bits would need another 12288 bytes.
std::string BmpHeaderOnly(int w, int h)
{
    using TestBytes::Le16;
    using TestBytes::Le32;
    return "BM" + Le32(54) + Le32(0) + Le32(54) + Le32(40) + Le32((uint32_t)w) + Le32((uint32_t)h) +
           Le16(1) + Le16(24) + std::string(24, '\0');
}

} // namespace

TEST(DocumentOpen, SuccessResetsColoursAndThePanel)
{
    SFrameRig rig(false);
    // Hue and the modified mark are set by hand so that the resets below have something to undo.
    // Although the view counts as modified, the open shows no message at all.
    rig.m_kCore.m_kColor.m_iHue = 30;
    rig.View().m_bModified = 1;
    const int updates = rig.m_kPanel.m_iInitialUpdates;
    const std::string path = rig.Open("page.bmp");
    EXPECT_EQ(path, rig.m_kDocument.m_strPathName);
    EXPECT_EQ(0, rig.View().m_bModified);
    EXPECT_EQ(0, rig.m_kCore.m_kColor.m_iHue);
    EXPECT_EQ(1, rig.m_kCore.m_kColor.m_iToneRange);
    EXPECT_EQ(updates + 1, rig.m_kPanel.m_iInitialUpdates);
    EXPECT_TRUE(rig.m_kMessages.m_kKeys.empty());
}

TEST(DocumentOpen, FailuresTellWhyAndKeepThePicture)
{
    SFrameRig rig(false);
    const std::string good = rig.Open("page.bmp");
    // The header claims 17,503,500 pixels with none behind it. Getting the size message instead of
    // the general one means the dimensions are judged before missing pixels are noticed.
    ASSERT_TRUE(WriteBytes(rig.m_kFolder / "big.bmp", BmpHeaderOnly(5001, 3500)));
    ASSERT_TRUE(WriteBytes(rig.m_kFolder / "text.png", "not a picture"));
    ASSERT_TRUE(WriteBytes(rig.m_kFolder / "cut.bmp", BmpHeaderOnly(64, 64)));
    ASSERT_EQ(0, mkdir((rig.m_kFolder / "folder.bmp").c_str(), 0700));
    const struct
    {
        const char* name;
        const char* key;
    } rows[] = {
        {"big.bmp", "ID_MESSAGE_FILECANNTOPENMEGA"}, {"text.png", "ID_MESSAGE_FILECANNTOPEN"},
        {"cut.bmp", "ID_MESSAGE_FILECANNTOPEN"},     {"missing.bmp", "ID_MESSAGE_FILECANNTOPEN"},
        {"folder.bmp", "ID_MESSAGE_FILECANNTOPEN"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        rig.m_kMessages.m_kKeys.clear();
        int showing = -1;
        // Runs while the message box is up, the only moment at which the flag should be 1. The
        // start value of -1 would remain if no box appeared.
        rig.m_kMessages.m_kDuring = [&] { showing = rig.m_kDocument.m_bDialogShowing; };
        EXPECT_FALSE(rig.m_kDocument.OnOpenDocument(rig.m_kFolder / row.name));
        EXPECT_EQ(std::vector<std::string>{row.key}, rig.m_kMessages.m_kKeys);
        EXPECT_EQ((UINT)(MB_OK | MB_ICONINFORMATION), rig.m_kMessages.m_kFlags.back());
        EXPECT_EQ(1, showing);
        EXPECT_EQ(0, rig.m_kDocument.m_bDialogShowing);
        EXPECT_EQ(good, rig.m_kDocument.m_strPathName);
        // 96 is the width of the picture opened first, so a failed open has replaced neither the
        // path nor the pixels.
        EXPECT_EQ(96, rig.View().m_iPictureWidth);
    }
    rmdir((rig.m_kFolder / "folder.bmp").c_str());
}

// A picture the display cannot keep is refused with the view's memory
// notice, whether a file or a scan is opened: the document stays as it was.
TEST(DocumentOpen, APictureTheDisplayCannotKeepIsRefusedWithTheMemoryNotice)
{
    SFrameRig rig(false);
    const std::string good = rig.Open("page.bmp");
    // Set so that the refusal can be seen to leave the mark alone; a successful open would have
    // cleared it.
    rig.View().m_bModified = 1;
    const std::string other = rig.m_kFolder / "other.bmp";
    const std::string scan = rig.m_kFolder / "scan.bmp";
    ASSERT_TRUE(WritePicture(other, 50, 40, Gradient()));
    ASSERT_TRUE(WritePicture(scan, 60, 40, Gradient()));
    // Switched on only after the first picture is in, since that one has to be kept by the
    // display. The two new files are sound, so the refusal comes from the display alone.
    rig.m_kDisplay.m_bRefuseImages = true;
    const struct
    {
        const char* name;
        std::function<void()> open;
    } rows[] = {
        {"a file", [&] { EXPECT_FALSE(rig.m_kApp.OpenDocumentFile(other)); }},
        {"a scan", [&] { rig.m_kCore.OpenScan(scan); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Both rows share one rig, so the second also depends on the first having left the
        // document unchanged. Only the message log needs emptying in between.
        rig.m_kMessages.m_kKeys.clear();
        rig.m_kMessages.m_kArgs.clear();
        rig.m_kMessages.m_kFlags.clear();
        int showing = -1;
        rig.m_kMessages.m_kDuring = [&] { showing = rig.m_kDocument.m_bDialogShowing; };
        row.open();
        EXPECT_EQ(std::vector<std::string>{"ID_MESSAGE_MEMORYLOW"}, rig.m_kMessages.m_kKeys);
        ASSERT_EQ(1u, rig.m_kMessages.m_kArgs.size());
        EXPECT_EQ(std::vector<std::string>{"ID_EDIT_QR"}, rig.m_kMessages.m_kArgs[0]);
        EXPECT_EQ((UINT)(MB_OK | MB_ICONEXCLAMATION), rig.m_kMessages.m_kFlags.back());
        EXPECT_EQ(1, showing);
        EXPECT_EQ(good, rig.m_kDocument.m_strPathName);
        EXPECT_EQ(good, rig.View().m_kPath);
        EXPECT_EQ(96, rig.View().m_iPictureWidth);
        EXPECT_EQ(1, rig.View().m_bModified);
        // A scan that was refused must not mark the document as one, or the old file would be
        // saved the scan's way.
        EXPECT_EQ(0, rig.m_kCore.m_bScanned);
    }
}

TEST(DocumentOpen, AtStartUpOnlyTheFileIsChecked)
{
    SFrameRig rig(false);
    const std::string path = rig.m_kFolder / "page.bmp";
    ASSERT_TRUE(WritePicture(path, 40, 30, Gradient()));
    // While this flag is set, OnOpenDocument returns TRUE for a readable file but loads nothing
    // and sets no path. TRUE therefore doesn't mean that a picture is in the view; the same call
    // after the flag is cleared loads it.
    rig.m_kApp.m_bOpenAtStart = true;
    EXPECT_TRUE(rig.m_kDocument.OnOpenDocument(path));
    EXPECT_EQ(0, rig.View().m_bImageLoaded);
    EXPECT_TRUE(rig.m_kDocument.m_strPathName.empty());
    rig.m_kApp.m_bOpenAtStart = false;
    EXPECT_TRUE(rig.m_kDocument.OnOpenDocument(path));
    EXPECT_EQ(1, rig.View().m_bImageLoaded);
}

TEST(DocumentOpen, TheOpenCommand)
{
    SFrameRig rig(false);
    const std::string first = rig.Open("first.bmp");
    const std::string second = rig.m_kFolder / "second.bmp";
    ASSERT_TRUE(WritePicture(second, 40, 30, Gradient()));
    // The folder applies to the next File Open. No answer is set for the dialog yet, so the first
    // request counts as cancelled.
    rig.m_kApp.SetStartFolder(rig.m_kFolder.Path());

    // The dialog, its texts and its start folder; cancelled keeps the folder.
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_OPEN));
    ASSERT_EQ(1u, rig.m_kDialogs.m_kOpenRequests.size());
    const SOpenDialogRequest& request = rig.m_kDialogs.m_kOpenRequests[0];
    EXPECT_EQ(std::string(PictureOpenFilterPatterns()), request.m_kFilter);
    EXPECT_EQ(rig.m_kFolder.Path(), request.m_kInitialFolder);
    EXPECT_EQ(1, rig.m_kDialogs.m_kShowingDuring[0]);
    EXPECT_EQ(0, rig.m_kDocument.m_bDialogShowing);
    EXPECT_TRUE(rig.m_kApp.m_bOpenAtFolder);

    // Another file opens through the application and uses up the folder.
    rig.m_kCore.m_bScanned = 1;
    // The scan mark was put there by hand, without a scan. A successful open through the
    // application has to clear it.
    rig.m_kDialogs.m_kOpenAnswer = second;
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_OPEN));
    EXPECT_EQ(second, rig.m_kApp.m_kOpened.back());
    EXPECT_EQ(second, rig.m_kDocument.m_strPathName);
    EXPECT_FALSE(rig.m_kApp.m_bOpenAtFolder);
    EXPECT_TRUE(rig.m_kApp.m_kStartFolder.empty());
    EXPECT_EQ(0, rig.m_kCore.m_bScanned);

    // The same file again is reloaded by the document, from the dialog's own
    // folder now.
    const size_t opened = rig.m_kApp.m_kOpened.size();
    // The file is rewritten 44 pixels wide instead of 40 under the same name. A width of 44 in the
    // view proves a real reload, and the unchanged count of opened files proves that the
    // application was bypassed.
    ASSERT_TRUE(WritePicture(second, 44, 30, Gradient()));
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_OPEN));
    EXPECT_TRUE(rig.m_kDialogs.m_kOpenRequests[2].m_kInitialFolder.empty());
    EXPECT_EQ(opened, rig.m_kApp.m_kOpened.size());
    EXPECT_EQ(44, rig.View().m_iPictureWidth);

    // A modified picture asks first; Cancel opens no dialog.
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_RCW));
    rig.m_kMessages.m_kAnswers = {IDCANCEL};
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_OPEN));
    // The count is still three: the cancelled dialog, the second file and its reload. The save
    // question comes before the dialog, so Cancel leaves nothing to undo.
    EXPECT_EQ(3u, rig.m_kDialogs.m_kOpenRequests.size());
    EXPECT_EQ("ID_MESSAGE_FILESAVE", rig.m_kMessages.m_kKeys.back());
    (void)first;
}

TEST(DocumentSave, TheQuestionAndItsAnswers)
{
    // The result tells the caller whether it may go on, not whether anything was saved: No returns
    // TRUE with the file unwritten and the picture still modified. Only Cancel returns FALSE here.
    const struct
    {
        int answer;
        BOOL result;
        bool written;
        int modifiedAfter;
    } rows[] = {
        {IDNO, TRUE, false, 1},
        {IDCANCEL, FALSE, false, 1},
        {IDYES, TRUE, true, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.answer);
        SModifiedRig rig;
        rig.m_kMessages.m_kAnswers = {row.answer};
        EXPECT_EQ(row.result, rig.m_kDocument.OnSaveDocument(rig.m_kPath));
        ASSERT_EQ(std::vector<std::string>{"ID_MESSAGE_FILESAVE"}, rig.m_kMessages.m_kKeys);
        EXPECT_EQ(std::vector<std::string>{rig.m_kPath}, rig.m_kMessages.m_kArgs[0]);
        EXPECT_EQ("ID_TITTLE_NAME", rig.m_kMessages.m_kCaptions[0]);
        EXPECT_EQ(row.written, !rig.m_kWrittenQualities.empty());
        EXPECT_EQ(row.written, ReadBytes(rig.m_kPath) != rig.m_kBytes);
        EXPECT_EQ(row.modifiedAfter, rig.View().m_bModified);
        if (row.written)
        {
            // Saved and reloaded: the turned picture is what is on disk now.
            EXPECT_EQ(72, rig.View().m_iPictureWidth);
            // No Save As dialog has set a quality in this rig, so the document's initial value of
            // 100 is used.
            EXPECT_EQ(100, rig.m_kWrittenQualities[0]);
        }
    }
}

TEST(DocumentSave, SaveCommandAsksWithThePath)
{
    SModifiedRig rig;
    rig.m_kMessages.m_kAnswers = {IDYES};
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_SAVE));
    EXPECT_EQ(std::vector<std::string>{"ID_MESSAGE_FILESAVE"}, rig.m_kMessages.m_kKeys);
    EXPECT_EQ(0, rig.View().m_bModified);
    // Nothing to save any more: the command is off.
    EXPECT_FALSE(rig.m_kCore.OnCommand(ID_FILE_SAVE));
}

TEST(DocumentSave, FailuresSayWhy)
{
    // A free space of 1000 bytes stops the save before writing; with 2 to the power of 40 bytes
    // space is no obstacle, so the second row fails through the write alone. Each cause has its
    // own message.
    const struct
    {
        const char* what;
        uint64_t freeSpace;
        bool failWrite;
        const char* key;
    } rows[] = {
        {"disk full", 1000, false, "ID_MESSAGE_MEMORYSAVE"},
        {"write failed", (uint64_t)1 << 40, true, "ID_MESSAGE_FILECANNTSAVE"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        SModifiedRig rig;
        rig.m_uFreeSpace = row.freeSpace;
        rig.m_bFailWrites = row.failWrite;
        rig.m_kMessages.m_kAnswers = {IDYES};
        EXPECT_FALSE(rig.m_kDocument.OnSaveDocument(rig.m_kPath));
        EXPECT_EQ((std::vector<std::string>{"ID_MESSAGE_FILESAVE", row.key}),
                  rig.m_kMessages.m_kKeys);
        EXPECT_EQ((UINT)(MB_OK | MB_ICONEXCLAMATION), rig.m_kMessages.m_kFlags[1]);
        // The disk-full mark is down again once the failure has been reported, so it can't colour
        // a later save. The modified mark stays up, because the changes exist only in memory.
        EXPECT_EQ(0, rig.View().m_bDiskFull);
        EXPECT_EQ(1, rig.View().m_bModified);
        EXPECT_EQ(rig.m_kBytes, ReadBytes(rig.m_kPath));
    }
}

TEST(DocumentSaveAs, FilterPreselection)
{
    // The extension is compared without regard to case, and whatever is neither bmp nor gif falls
    // back to 1. In "/a.bmp/b" the dot belongs to the folder, so the name has no extension and
    // gives 1 as well.
    const struct
    {
        const char* path;
        int index;
    } rows[] = {
        {"/a/b.jpg", 1}, {"/a/b.JPG", 1}, {"/a/b.jpeg", 1}, {"/a/b.bmp", 2}, {"/a/b.Bmp", 2},
        {"/a/b.gif", 3}, {"/a/b.GIF", 3}, {"/a/b.tif", 1},  {"/a/b", 1},     {"/a.bmp/b", 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.index, CQRZVAppDoc::FilterIndexOf(row.path)) << row.path;
}

TEST(DocumentSaveAs, ToTheSamePathAndToAnother)
{
    // The same path: saved without a question and reloaded.
    {
        // A bitmap is used here, so the dialog has to preselect filter 2; the other half of the
        // test uses a jpg and expects 1.
        SModifiedRig rig("page.bmp");
        rig.m_kDialogs.m_kSaveAs = SaveAsAnswer(rig.m_kPath, 100);
        ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_SAVE_AS));
        ASSERT_EQ(1u, rig.m_kDialogs.m_kSaveRequests.size());
        const SSaveAsRequest& request = rig.m_kDialogs.m_kSaveRequests[0];
        EXPECT_EQ(rig.m_kPath, request.m_kPath);
        EXPECT_EQ(2, request.m_iFilterIndex);
        EXPECT_EQ(std::string(PictureSaveFilter()), request.m_kFilter);
        EXPECT_EQ(1, rig.m_kDialogs.m_kShowingDuring[0]);
        EXPECT_TRUE(rig.m_kMessages.m_kKeys.empty());
        EXPECT_NE(rig.m_kBytes, ReadBytes(rig.m_kPath));
        EXPECT_EQ(0, rig.View().m_bModified);
        EXPECT_EQ(72, rig.View().m_iPictureWidth); // the turned picture, reloaded
        // The count stays at the one open done by the rig: saving to the same path reloads through
        // the document, not through the application.
        EXPECT_EQ(1u, rig.m_kApp.m_kOpened.size());
        // The mark that suppresses the save question has to be down again afterwards. Left up, it
        // would let the next close drop changes without asking.
        EXPECT_EQ(0, rig.m_kDocument.m_bSkipQuestion);
    }
    // Another path: the new file becomes the document; the old stays as it was.
    {
        SModifiedRig rig;
        const std::string other = rig.m_kFolder / "copy.jpg";
        // The quality chosen in the dialog is used for this write and also stays in the document
        // for later saves.
        rig.m_kDialogs.m_kSaveAs = SaveAsAnswer(other, 55);
        ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_SAVE_AS));
        EXPECT_EQ(1, rig.m_kDialogs.m_kSaveRequests[0].m_iFilterIndex);
        EXPECT_EQ(other, rig.m_kDocument.m_strPathName);
        EXPECT_EQ(other, rig.m_kApp.m_kOpened.back());
        // The turn went into the copy only. The original keeps the bytes it had when opened,
        // although its picture was modified.
        EXPECT_EQ(rig.m_kBytes, ReadBytes(rig.m_kPath));
        EXPECT_EQ(std::vector<int>{55}, rig.m_kWrittenQualities);
        EXPECT_EQ(55, rig.m_kDocument.m_nJpegQuality);
        EXPECT_EQ(0, rig.View().m_bModified);
    }
}

TEST(DocumentSaveAs, TheQualityOfACancelledDialogIsKept)
{
    SModifiedRig rig;
    // The last argument makes the dialog end as cancelled while still carrying a quality of 40.
    // The quality is taken over in that case too; the path is not, and nothing is written.
    rig.m_kDialogs.m_kSaveAs = SaveAsAnswer(rig.m_kFolder / "x.jpg", 40, false);
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_SAVE_AS));
    EXPECT_EQ(40, rig.m_kDocument.m_nJpegQuality);
    EXPECT_TRUE(rig.m_kWrittenQualities.empty());
    EXPECT_EQ(0, rig.m_kDocument.m_bDialogShowing);
    EXPECT_EQ(1, rig.View().m_bModified);
    // The next Save uses it, and the next dialog shows it.
    rig.m_kMessages.m_kAnswers = {IDYES};
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_SAVE));
    EXPECT_EQ(std::vector<int>{40}, rig.m_kWrittenQualities);
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_SAVE_AS));
    // Index 1 is the second dialog. It starts from the kept 40, not from the initial 100.
    EXPECT_EQ(40, rig.m_kDialogs.m_kSaveRequests[1].m_iQuality);
}

TEST(DocumentSaveAs, AFailedSaveAsLeavesTheNextCloseAsking)
{
    SModifiedRig rig;
    // The write fails after the dialog was accepted, when the question is already suppressed. That
    // path must restore the mark as well as the successful one does, and keep the old path.
    rig.m_bFailWrites = true;
    rig.m_kDialogs.m_kSaveAs = SaveAsAnswer(rig.m_kFolder / "elsewhere.jpg", 90);
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_SAVE_AS));
    EXPECT_EQ(std::vector<std::string>{"ID_MESSAGE_FILECANNTSAVE"}, rig.m_kMessages.m_kKeys);
    EXPECT_EQ(0, rig.m_kDocument.m_bSkipQuestion);
    EXPECT_EQ(rig.m_kPath, rig.m_kDocument.m_strPathName);
    EXPECT_EQ(1, rig.View().m_bModified);

    // Closing asks again, and Cancel keeps the window and the original file.
    rig.m_bFailWrites = false;
    // With writes working again, only the answer decides: Cancel has to stop the close before
    // anything is saved.
    rig.m_kMessages.m_kAnswers = {IDCANCEL};
    rig.m_kCore.OnClose();
    EXPECT_EQ((std::vector<std::string>{"ID_MESSAGE_FILECANNTSAVE", "ID_MESSAGE_FILESAVE"}),
              rig.m_kMessages.m_kKeys);
    EXPECT_EQ(0, rig.m_kWindow.m_iDestroyed);
    EXPECT_EQ(rig.m_kBytes, ReadBytes(rig.m_kPath));
    // The list records attempts, failed ones included, so one entry means that the close tried no
    // write of its own.
    EXPECT_EQ(1u, rig.m_kWrittenQualities.size()); // only the failed attempt
}

TEST(DocumentScan, ClosingWithAModifiedScan)
{
    SFrameRig rig(false);
    const std::string scan = rig.m_kFolder / "scan-temp.bmp";
    ASSERT_TRUE(WritePicture(scan, 60, 40, Gradient()));
    // Opening a scan marks the document as scanned and leaves it unsaved, although its file
    // exists: the close below asks without any edit having been made.
    rig.m_kCore.OpenScan(scan);
    ASSERT_EQ(1, rig.m_kCore.m_bScanned);
    const std::string saved = rig.m_kFolder / "scanned.bmp";
    rig.m_kDialogs.m_kSaveAs = SaveAsAnswer(saved, 80);
    rig.m_kMessages.m_kAnswers = {IDYES};

    // Yes, saved: the saved file is the document and the window stays open.
    rig.m_kCore.OnClose();
    EXPECT_EQ(std::vector<std::string>{"ID_MESSAGE_FILETWAINSAVE"}, rig.m_kMessages.m_kKeys);
    // The scan's question names no file, unlike the ordinary one, which passes the path as its
    // argument.
    EXPECT_TRUE(rig.m_kMessages.m_kArgs[0].empty());
    ASSERT_EQ(1u, rig.m_kDialogs.m_kSaveRequests.size());
    // The proposal is the fixed scan name in the desktop folder, for which the rig's own folder
    // stands in here, and not the temporary file the scan was read from.
    EXPECT_EQ(rig.m_kFolder / CQRZVAppDoc::SCAN_FILE_NAME,
              rig.m_kDialogs.m_kSaveRequests[0].m_kPath);
    EXPECT_EQ(2, rig.m_kDialogs.m_kSaveRequests[0].m_iFilterIndex);
    EXPECT_EQ(saved, rig.m_kDocument.m_strPathName);
    EXPECT_EQ(saved, rig.m_kApp.m_kOpened.back());
    EXPECT_EQ(0, rig.m_kCore.m_bScanned);
    EXPECT_EQ(0, rig.View().m_bModified);
    // For a scan, Yes ends this close request even though the save succeeded. An ordinary picture
    // saved on closing does let the window go, as the test for New shows.
    EXPECT_EQ(0, rig.m_kWindow.m_iDestroyed);
    EXPECT_EQ(0, rig.m_kDocument.m_bSkipQuestion);
    // A second close proceeds.
    rig.m_kCore.OnClose();
    EXPECT_EQ(1, rig.m_kWindow.m_iDestroyed);
}

TEST(DocumentScan, CancelledOrFailedScanSaves)
{
    // The scan's dialog cancelled: the caller stops, nothing is written.
    {
        SFrameRig rig(false);
        const std::string scan = rig.m_kFolder / "scan-temp.bmp";
        ASSERT_TRUE(WritePicture(scan, 60, 40, Gradient()));
        rig.m_kCore.OpenScan(scan);
        // No answer is set for the Save As dialog, so it counts as cancelled. Yes to the question
        // followed by a cancelled dialog has to return FALSE, or the caller would go on and lose
        // the scan.
        rig.m_kMessages.m_kAnswers = {IDYES};
        EXPECT_FALSE(rig.m_kDocument.OnSaveDocument(rig.m_kDocument.m_strPathName));
        // The mark carries the dialog's cancel back to the save and is cleared there. Were it to
        // stay, the No answered next could be taken for a cancel too.
        EXPECT_EQ(0, rig.m_kDocument.m_bScanSaveCancelled);
        EXPECT_TRUE(rig.m_kWrittenQualities.empty());
        EXPECT_EQ(1, rig.m_kCore.m_bScanned);
        // No: the caller goes on without saving.
        rig.m_kMessages.m_kAnswers = {IDNO};
        EXPECT_TRUE(rig.m_kDocument.OnSaveDocument(rig.m_kDocument.m_strPathName));
    }
    // Save As of a scan that fails: still a scan, and the next save asks the
    // scan's question again instead of writing over the scan's file.
    {
        SFrameRig rig(false);
        const std::string scan = rig.m_kFolder / "scan-temp.bmp";
        ASSERT_TRUE(WritePicture(scan, 60, 40, Gradient()));
        // Kept to show at the end that neither the failed Save As nor the close wrote over the
        // scan's own file.
        const std::string scanBytes = ReadBytes(scan);
        rig.m_kCore.OpenScan(scan);
        rig.m_bFailWrites = true;
        rig.m_kDialogs.m_kSaveAs = SaveAsAnswer(rig.m_kFolder / "out.jpg", 90);
        ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_SAVE_AS));
        EXPECT_EQ(rig.m_kFolder / CQRZVAppDoc::SCAN_FILE_NAME,
                  rig.m_kDialogs.m_kSaveRequests[0].m_kPath);
        EXPECT_EQ(1, rig.m_kCore.m_bScanned);
        EXPECT_EQ(0, rig.m_kDocument.m_bSkipQuestion);
        rig.m_kMessages.m_kAnswers = {IDCANCEL};
        rig.m_kCore.OnClose();
        EXPECT_EQ("ID_MESSAGE_FILETWAINSAVE", rig.m_kMessages.m_kKeys.back());
        EXPECT_EQ(scanBytes, ReadBytes(scan));
    }
    // Without a desktop folder a scan cannot be proposed anywhere.
    {
        SFrameRig rig(false);
        const std::string scan = rig.m_kFolder / "scan-temp.bmp";
        ASSERT_TRUE(WritePicture(scan, 60, 40, Gradient()));
        rig.m_kCore.OpenScan(scan);
        // From here on the desktop folder can't be found. Save As still counts as handled but
        // opens no dialog. The save on Yes reports the failure and returns FALSE, so the caller
        // doesn't drop the scan.
        rig.m_kDocument.SetDesktopQuery([](std::string&) { return false; });
        ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_SAVE_AS));
        EXPECT_TRUE(rig.m_kDialogs.m_kSaveRequests.empty());
        rig.m_kMessages.m_kAnswers = {IDYES};
        EXPECT_FALSE(rig.m_kDocument.OnSaveDocument(rig.m_kDocument.m_strPathName));
        EXPECT_EQ("ID_MESSAGE_FILECANNTSAVE", rig.m_kMessages.m_kKeys.back());
    }
}

// A file that becomes the document after a scan, however it arrives, is an
// ordinary file: its Save asks about its own path and Save As proposes it.
TEST(DocumentScan, AFileArrivingAfterAScanIsNoScan)
{
    // The two ways enter at different places, the view's drop and the frame's OnCopyData, and must
    // leave the document in the same state.
    const struct
    {
        const char* way;
        std::function<void(SFrameRig&, const std::string&)> arrive;
    } rows[] = {
        {"drop", [](SFrameRig& rig, const std::string& path) { rig.View().OnDropFiles({path}); }},
        {"hand-over", [](SFrameRig& rig, const std::string& path)
         { EXPECT_TRUE(rig.m_kCore.OnCopyData(path)); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.way);
        SFrameRig rig(false);
        const std::string scan = rig.m_kFolder / "scan-temp.bmp";
        ASSERT_TRUE(WritePicture(scan, 60, 40, Gradient()));
        rig.m_kCore.OpenScan(scan);
        ASSERT_EQ(1, rig.m_kCore.m_bScanned);
        const std::string photo = rig.m_kFolder / "photo.bmp";
        ASSERT_TRUE(WritePicture(photo, 40, 30, Gradient()));

        // The unsaved scan is asked about first, the scan's way; No drops it.
        rig.m_kMessages.m_kAnswers = {IDNO};
        row.arrive(rig, photo);
        EXPECT_EQ(std::vector<std::string>{"ID_MESSAGE_FILETWAINSAVE"}, rig.m_kMessages.m_kKeys);
        ASSERT_EQ(photo, rig.m_kDocument.m_strPathName);
        EXPECT_EQ(0, rig.m_kCore.m_bScanned);

        rig.m_kMessages.m_kKeys.clear();
        rig.m_kMessages.m_kArgs.clear();
        // The turn makes the photo modified; without a change the Save command is off and no
        // question would appear.
        ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_RCW));
        // Cancel leaves the photo modified and its path unchanged, so the Save As that follows
        // still has this path to propose.
        rig.m_kMessages.m_kAnswers = {IDCANCEL};
        ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_SAVE));
        EXPECT_EQ(std::vector<std::string>{"ID_MESSAGE_FILESAVE"}, rig.m_kMessages.m_kKeys);
        ASSERT_EQ(1u, rig.m_kMessages.m_kArgs.size());
        EXPECT_EQ(std::vector<std::string>{photo}, rig.m_kMessages.m_kArgs[0]);
        ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_SAVE_AS));
        ASSERT_EQ(1u, rig.m_kDialogs.m_kSaveRequests.size());
        EXPECT_EQ(photo, rig.m_kDialogs.m_kSaveRequests[0].m_kPath);
    }
}

// A file that cannot become the document leaves the scan as it was: still
// unsaved, and still saved the scan's way.
TEST(DocumentScan, AFileThatFailsToOpenLeavesTheScanAScan)
{
    SFrameRig rig(false);
    const std::string scan = rig.m_kFolder / "scan-temp.bmp";
    ASSERT_TRUE(WritePicture(scan, 60, 40, Gradient()));
    rig.m_kCore.OpenScan(scan);
    ASSERT_EQ(1, rig.m_kCore.m_bScanned);
    const std::string damaged = rig.m_kFolder / "damaged.bmp";
    {
        // The inner block ends the stream's life, which flushes and closes the file before it is
        // opened. The text starts with the bitmap mark but is 16 bytes long, too short for the
        // headers.
        std::ofstream out(damaged, std::ios::binary);
        out << "BM not a picture";
    }

    // The answers are used in order: No to the question about the unsaved scan, then OK to the
    // message that the file can't be opened.
    rig.m_kMessages.m_kAnswers = {IDNO, IDOK};
    rig.m_kDialogs.m_kOpenAnswer = damaged;
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_OPEN));
    ASSERT_EQ(1u, rig.m_kDialogs.m_kOpenRequests.size());
    // No only permitted the open to go ahead. As the open failed, the scan is still the document
    // and still unsaved, so its own question must come again on Save.
    EXPECT_EQ(scan, rig.m_kDocument.m_strPathName);
    EXPECT_EQ(1, rig.m_kCore.m_bScanned);

    rig.m_kMessages.m_kKeys.clear();
    rig.m_kMessages.m_kAnswers = {IDCANCEL};
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_SAVE));
    EXPECT_EQ(std::vector<std::string>{"ID_MESSAGE_FILETWAINSAVE"}, rig.m_kMessages.m_kKeys);
}

TEST(DocumentNew, AsksFirstAndForgetsThePath)
{
    const struct
    {
        int answer;
        bool cleared;
        // Only Cancel keeps the path and the modified mark. No and Yes both clear them, but Yes
        // writes the picture first.
        bool written;
    } rows[] = {{IDCANCEL, false, false}, {IDNO, true, false}, {IDYES, true, true}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.answer);
        SModifiedRig rig;
        rig.m_kMessages.m_kAnswers = {row.answer};
        ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_NEW));
        EXPECT_EQ(std::vector<std::string>{"ID_MESSAGE_FILESAVE"}, rig.m_kMessages.m_kKeys);
        EXPECT_EQ(row.cleared, rig.m_kDocument.m_strPathName.empty());
        EXPECT_EQ(row.written, !rig.m_kWrittenQualities.empty());
        EXPECT_EQ(row.cleared ? 0 : 1, rig.View().m_bModified);
        // The frame's state is the document's business only.
        EXPECT_EQ(1, rig.m_kCore.m_bDocumentLoaded);
    }
    // Without a path, the save question's Yes saves as a new file.
    SModifiedRig rig;
    // After New the document has no path, yet the picture is still in the view: the turn below
    // works and makes it modified again.
    rig.m_kMessages.m_kAnswers = {IDNO};
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_FILE_NEW));
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_RCW));
    const std::string other = rig.m_kFolder / "new.jpg";
    rig.m_kDialogs.m_kSaveAs = SaveAsAnswer(other, 90);
    rig.m_kMessages.m_kAnswers = {IDYES};
    rig.m_kCore.OnClose();
    ASSERT_EQ(1u, rig.m_kDialogs.m_kSaveRequests.size());
    // The document's own path is empty by now, so the proposal is the path of the picture that was
    // opened before New.
    EXPECT_EQ(rig.m_kPath, rig.m_kDialogs.m_kSaveRequests[0].m_kPath);
    EXPECT_EQ(other, rig.m_kDocument.m_strPathName);
    // The save went to a new file and the close then carries on, in contrast to a scan, where the
    // first close stops after saving.
    EXPECT_EQ(1, rig.m_kWindow.m_iDestroyed);
    EXPECT_EQ(rig.m_kBytes, ReadBytes(rig.m_kPath));
}

TEST(DocumentDrop, TheViewsDropsGoThroughTheDocument)
{
    SFrameRig rig(false);
    const std::string first = rig.Open("first.bmp");
    // A dropped folder: File Open there.
    rig.View().OnDropFiles({rig.m_kFolder.Path()});
    EXPECT_EQ(rig.m_kFolder.Path(), rig.m_kApp.m_kStartFolder);
    // The folder is only remembered as the start folder; the open itself runs as an ordinary File
    // Open command sent to the window. The dialog gets no answer, so it is cancelled and the
    // folder stays remembered.
    EXPECT_EQ(std::vector<UINT>{ID_FILE_OPEN}, rig.m_kWindow.m_kSentCommands);
    ASSERT_EQ(1u, rig.m_kDialogs.m_kOpenRequests.size());
    EXPECT_EQ(rig.m_kFolder.Path(), rig.m_kDialogs.m_kOpenRequests[0].m_kInitialFolder);
    // A modified picture and a dropped file: Cancel keeps everything.
    const std::string second = rig.m_kFolder / "second.bmp";
    ASSERT_TRUE(WritePicture(second, 40, 30, Gradient()));
    // Turned after the folder drop, so that the save question comes up only for the two file
    // drops.
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_RCW));
    rig.m_kMessages.m_kAnswers = {IDCANCEL};
    rig.View().OnDropFiles({second});
    EXPECT_EQ(first, rig.m_kDocument.m_strPathName);
    // The same drop is repeated with No: the turn is given up and the second file becomes the
    // document. This also shows that the cancelled drop left nothing behind that blocks a later
    // one.
    rig.m_kMessages.m_kAnswers = {IDNO};
    rig.View().OnDropFiles({second});
    EXPECT_EQ(second, rig.m_kDocument.m_strPathName);
}
