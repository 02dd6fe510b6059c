// Loading, saving, the start pictures, dropped files, the print area, zoom
// commands and the life of the pictures through the panel steps.

#include "app/enhance/QRZVAppView.h"

#include "PictureFiles.h"
#include "app/enhance/StartPictures.h"
#include "engine/core/MagickIO.h"
#include "support/ByteWriter.h"
#include "support/FifoWatch.h"
#include "support/ViewDoubles.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace
{

using TestBytes::Be16;
using TestBytes::Le16;
using TestBytes::Le32;

// An EXIF block with the given X and Y resolutions, put right after the
// start-of-image marker of a JPEG file.
std::string WithExif(const std::string& jpeg, uint32_t xres, uint32_t yres)
{
    std::string tiff = "II" + Le16(42) + Le32(8) + Le16(2);
    tiff += Le16(282) + Le16(5) + Le32(1) + Le32(38);
    tiff += Le16(283) + Le16(5) + Le32(1) + Le32(46);
    tiff += Le32(0) + Le32(xres) + Le32(1) + Le32(yres) + Le32(1);
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    return jpeg.substr(0, 2) + "\xFF\xE1" + Be16((int)body.size() + 2) + body + jpeg.substr(2);
}

// A BMP header claiming a size, with no pixels behind it.
std::string BmpHeaderOnly(int w, int h)
{
    return "BM" + Le32(54) + Le32(0) + Le32(54) + Le32(40) + Le32((uint32_t)w) + Le32((uint32_t)h) +
           Le16(1) + Le16(24) + std::string(24, '\0');
}

// Every picture the view holds, in one order: a load that fails leaves each
// where it was.
std::vector<KD::CImage*> HeldPictures(const CQRZVAppView& view)
{
    return {view.m_pOriginalImage,  view.m_pResultImage,    view.m_pWorkingImage,
            view.m_pThumbnailImage, view.m_pProcessedImage, view.m_pCommittedImage};
}

} // namespace

TEST(ViewLoad, ExtensionRules)
{
    CTempFolder folder;
    const std::string jpeg = folder / "source.jpg";
    ASSERT_TRUE(WritePicture(jpeg, 40, 30, Gradient()));
    const std::string bytes = ReadBytes(jpeg);
    const struct
    {
        const char* name;
        bool loads;
    } cases[] = {{"a.JPG", true}, {"b.Jpeg", true},     {"c.jpeg", true}, {"d.png", false},
                 {"e", false},    {"f.jpg.txt", false}, {"g.", false}};
    for (const auto& c : cases)
    {
        SViewRig rig(true);
        const std::string path = folder / c.name;
        ASSERT_TRUE(WriteBytes(path, bytes));
        EXPECT_EQ(c.loads, rig.View().LoadImage(path)) << c.name;
        EXPECT_EQ(c.loads ? CQRZVAppView::LOAD_ERR_NONE : CQRZVAppView::LOAD_ERR_FORMAT,
                  rig.View().m_nLoadError)
            << c.name;
    }
    // BMP and GIF by their own extensions; a folder named like a picture is
    // not an extension.
    for (const char* name : {"h.bmp", "i.GIF"})
    {
        SViewRig rig(false);
        ASSERT_TRUE(WritePicture(folder / name, 40, 30, Gradient()));
        EXPECT_TRUE(rig.View().LoadImage(folder / name)) << name;
    }
    SViewRig rig(true);
    EXPECT_FALSE(rig.View().LoadImage(""));
    EXPECT_EQ(CQRZVAppView::LOAD_ERR_NONE, rig.View().m_nLoadError);
    EXPECT_FALSE(rig.View().LoadImage(folder.Path() + ".jpg/file"));
    EXPECT_EQ(CQRZVAppView::LOAD_ERR_FORMAT, rig.View().m_nLoadError);
}

TEST(ViewLoad, PixelLimitIsJudgedFromTheHeader)
{
    CTempFolder folder;
    SViewRig rig(true, 1000, 800);
    // 5001 x 3500 is refused on its header alone: no pixels are behind it.
    ASSERT_TRUE(WriteBytes(folder / "big.bmp", BmpHeaderOnly(5001, 3500)));
    EXPECT_FALSE(rig.View().LoadImage(folder / "big.bmp"));
    EXPECT_EQ(CQRZVAppView::LOAD_ERR_TOO_LARGE, rig.View().m_nLoadError);
    ASSERT_TRUE(WriteBytes(folder / "tall.bmp", BmpHeaderOnly(1, 17500001)));
    EXPECT_FALSE(rig.View().LoadImage(folder / "tall.bmp"));
    EXPECT_EQ(CQRZVAppView::LOAD_ERR_TOO_LARGE, rig.View().m_nLoadError);
    // So is a side longer than every picture may have, though its pixels
    // are few.
    ASSERT_TRUE(
        WriteBytes(folder / "wide.bmp", BmpHeaderOnly((int)MagickLimits().m_iMaxWidth + 1, 2)));
    EXPECT_FALSE(rig.View().LoadImage(folder / "wide.bmp"));
    EXPECT_EQ(CQRZVAppView::LOAD_ERR_TOO_LARGE, rig.View().m_nLoadError);
    // The same header with its pixels missing is a damaged file.
    ASSERT_TRUE(WriteBytes(folder / "cut.bmp", BmpHeaderOnly(64, 64)));
    EXPECT_FALSE(rig.View().LoadImage(folder / "cut.bmp"));
    EXPECT_EQ(CQRZVAppView::LOAD_ERR_FORMAT, rig.View().m_nLoadError);

    // Exactly 17,500,000 pixels load.
    ASSERT_TRUE(WritePicture(folder / "limit.bmp", 5000, 3500,
                             [](int x, int y, unsigned char* p)
                             { p[0] = p[1] = p[2] = (unsigned char)(x ^ y); }));
    ASSERT_TRUE(rig.View().LoadImage(folder / "limit.bmp"));
    EXPECT_EQ(5000, rig.View().m_iPictureWidth);
    EXPECT_EQ(3500, rig.View().m_iPictureHeight);
    // Larger than the view: fitted, then the history is reset.
    EXPECT_EQ("ZoomToFit", rig.m_kDisplay.m_kLog.end()[-2]);
}

TEST(ViewLoad, APictureFileIsOpenedOnceAndOnlyWhenItIsARegularFileOfAPicturesSize)
{
    CTempFolder folder;
    ASSERT_TRUE(WritePicture(folder / "plain.jpg", 40, 30, Gradient(), 150));
    const std::string path = folder / "exif.jpg";
    const std::string bytes = WithExif(ReadBytes(folder / "plain.jpg"), 300, 200);
    ASSERT_TRUE(WriteBytes(path, bytes));

    // One open of the file serves the probe, the decoder and the EXIF reader.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Closes are watched too: inotify merges an event into an identical one
    // just before it, and an open and a close alternate.
    ASSERT_GE(inotify_add_watch(watch, path.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
    SViewRig rig(false);
    ASSERT_TRUE(rig.View().LoadImage(path));
    EXPECT_EQ(300, rig.View().m_pOriginalImage->m_kPixels.m_iDpiX);
    EXPECT_EQ((int64_t)bytes.size(), rig.View().m_kFileStatus.m_size);
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watch, events, sizeof(events))) > 0;)
        for (char* e = events; e < events + n;
             e += sizeof(inotify_event) + ((inotify_event*)e)->len)
            opens += (((inotify_event*)e)->mask & IN_OPEN) != 0;
    close(watch);
    EXPECT_EQ(1, opens);

    // A FIFO named like a picture is refused at once; so is a file larger
    // than the largest picture could need, before it is read.
    CFifoWatch fifo(folder / "pipe.jpg");
    ASSERT_TRUE(fifo.IsMade());
    EXPECT_TRUE(
        fifo.ReturnsWithoutWaiting([&] { EXPECT_FALSE(rig.View().LoadImage(fifo.Path())); }));
    EXPECT_EQ(CQRZVAppView::LOAD_ERR_FORMAT, rig.View().m_nLoadError);
    const std::string sparse = folder / "sparse.jpg";
    ASSERT_TRUE(WriteBytes(sparse, ReadBytes(folder / "plain.jpg")));
    ASSERT_EQ(0, truncate(sparse.c_str(), (off_t)MAGICK_MAX_FILE_BYTES + 1));
    EXPECT_FALSE(rig.View().LoadImage(sparse));
    EXPECT_EQ(CQRZVAppView::LOAD_ERR_TOO_LARGE, rig.View().m_nLoadError);
    EXPECT_EQ(path, rig.View().m_kPath) << "the loaded picture stays";
    unlink(sparse.c_str());
}

TEST(ViewLoad, ResolutionFromExifOverTheDecoder)
{
    CTempFolder folder;
    ASSERT_TRUE(WritePicture(folder / "plain.jpg", 40, 30, Gradient(), 150));
    const std::string jpeg = ReadBytes(folder / "plain.jpg");
    ASSERT_TRUE(WriteBytes(folder / "exif300.jpg", WithExif(jpeg, 300, 200)));
    ASSERT_TRUE(WriteBytes(folder / "exif0.jpg", WithExif(jpeg, 0, 72)));
    ASSERT_TRUE(WritePicture(folder / "zero.bmp", 40, 30, Gradient(), 0));
    ASSERT_TRUE(WritePicture(folder / "plain.bmp", 40, 30, Gradient(), 150));
    const struct
    {
        const char* name;
        int x, y;
    } cases[] = {{"plain.bmp", 150, 150},
                 {"exif300.jpg", 300, 200},
                 {"exif0.jpg", 96, 72},
                 {"zero.bmp", 96, 96}};
    for (const auto& c : cases)
    {
        SViewRig rig(false);
        ASSERT_TRUE(rig.View().LoadImage(folder / c.name)) << c.name;
        KD::CImage* pictures[] = {rig.View().m_pOriginalImage, rig.View().m_pResultImage,
                                  rig.View().m_pWorkingImage, rig.View().m_pProcessedImage,
                                  rig.View().m_pCommittedImage};
        for (KD::CImage* p : pictures)
        {
            EXPECT_EQ(c.x, p->m_kPixels.m_iDpiX) << c.name;
            EXPECT_EQ(c.y, p->m_kPixels.m_iDpiY) << c.name;
        }
    }
}

TEST(ViewLoad, FailedLoadChangesNothing)
{
    CTempFolder folder;
    ASSERT_TRUE(WritePicture(folder / "first.jpg", 64, 48, Gradient()));
    ASSERT_TRUE(WriteBytes(folder / "damaged.jpg", ReadBytes(folder / "first.jpg").substr(0, 200)));
    ASSERT_TRUE(WriteBytes(folder / "huge.bmp", BmpHeaderOnly(6000, 6000)));
    ASSERT_TRUE(WriteBytes(folder / "text.gif", "not a picture at all"));
    ASSERT_TRUE(WriteBytes(folder / "other.png", ReadBytes(folder / "first.jpg")));

    SViewRig rig(false);
    CQRZVAppView& view = rig.View();
    ASSERT_TRUE(view.LoadImage(folder / "first.jpg"));
    view.m_bModified = 1;
    const std::vector<KD::CImage*> pictures = HeldPictures(view);
    const std::vector<unsigned char> loaded = Pixels(view.m_pOriginalImage);
    const POINT quad0 = view.m_ptQuad[0];
    const size_t displayCalls = rig.m_kDisplay.m_kLog.size();
    const size_t frameCalls = rig.m_kFrame.m_kLoaded.size();
    const CFileStatus status = view.m_kFileStatus;

    const struct
    {
        const char* name;
        int error;
    } failures[] = {{"damaged.jpg", CQRZVAppView::LOAD_ERR_FORMAT},
                    {"huge.bmp", CQRZVAppView::LOAD_ERR_TOO_LARGE},
                    {"text.gif", CQRZVAppView::LOAD_ERR_FORMAT},
                    {"other.png", CQRZVAppView::LOAD_ERR_FORMAT},
                    {"missing.jpg", CQRZVAppView::LOAD_ERR_FORMAT}};
    for (const auto& f : failures)
    {
        EXPECT_FALSE(view.LoadImage(folder / f.name));
        EXPECT_EQ(f.error, view.m_nLoadError) << f.name;
        EXPECT_EQ(pictures, HeldPictures(view)) << f.name;
        EXPECT_EQ(loaded, Pixels(view.m_pOriginalImage));
        EXPECT_EQ(folder / "first.jpg", view.m_kPath);
        EXPECT_EQ(status.m_size, view.m_kFileStatus.m_size);
        EXPECT_EQ(status.m_szFullName, view.m_kFileStatus.m_szFullName);
        EXPECT_EQ(64, view.m_iPictureWidth);
        EXPECT_EQ(48, view.m_iPictureHeight);
        EXPECT_EQ(1, view.m_bModified);
        EXPECT_EQ(quad0.x, view.m_ptQuad[0].x);
    }
    EXPECT_EQ(displayCalls, rig.m_kDisplay.m_kLog.size());
    EXPECT_EQ(frameCalls, rig.m_kFrame.m_kLoaded.size());
}

// A display that can keep no picture (its temporary files and the heap both
// refused the copy) refuses the open: the old document stays as it was, on
// screen too, and the document tells the user (its LOAD_ERR_MEMORY).
TEST(ViewLoad, APictureTheDisplayCannotKeepIsRefusedAndTheDocumentStays)
{
    CTempFolder folder;
    ASSERT_TRUE(WritePicture(folder / "first.jpg", 64, 48, Gradient()));
    ASSERT_TRUE(WritePicture(folder / "second.bmp", 80, 60, Gradient()));
    SViewRig rig(false);
    CQRZVAppView& view = rig.View();
    ASSERT_TRUE(view.LoadImage(folder / "first.jpg"));
    view.m_bModified = 1;
    const std::vector<KD::CImage*> pictures = HeldPictures(view);
    const std::vector<unsigned char> loaded = Pixels(view.m_pOriginalImage);
    POINT quad[4];
    memcpy(quad, view.m_ptQuad, sizeof(quad));
    const std::string title = rig.m_kFrame.m_kTitle;
    const int statusCalls = rig.m_kFrame.m_iStatusCalls;
    const size_t loadedCalls = rig.m_kFrame.m_kLoaded.size();
    rig.m_kDisplay.m_kLog.clear();

    rig.m_kDisplay.m_bRefuseImages = true;
    EXPECT_FALSE(view.LoadImage(folder / "second.bmp"));
    EXPECT_EQ(CQRZVAppView::LOAD_ERR_MEMORY, view.m_nLoadError);
    EXPECT_EQ(pictures, HeldPictures(view));
    EXPECT_EQ(loaded, Pixels(view.m_pOriginalImage));
    EXPECT_EQ(folder / "first.jpg", view.m_kPath);
    EXPECT_EQ(folder / "first.jpg", view.m_kFileStatus.m_szFullName);
    EXPECT_EQ(64, view.m_iPictureWidth);
    EXPECT_EQ(1, view.m_bModified);
    EXPECT_EQ(0, memcmp(quad, view.m_ptQuad, sizeof(quad)));
    EXPECT_EQ(title, rig.m_kFrame.m_kTitle);
    EXPECT_EQ(statusCalls, rig.m_kFrame.m_iStatusCalls);
    EXPECT_EQ(loadedCalls, rig.m_kFrame.m_kLoaded.size());
    // The display was asked once and kept the old picture: no new size,
    // zoom or history.
    EXPECT_EQ((std::vector<std::string>{"SetImage"}), rig.m_kDisplay.m_kLog);
    EXPECT_EQ(view.m_pWorkingImage, rig.m_kDisplay.m_pShown);
    EXPECT_EQ(64, rig.m_kDisplay.m_iCanvasW);
    EXPECT_TRUE(rig.m_kMessages.m_kKeys.empty()); // the document tells

    // The start picture the same way, but told by the view itself.
    EXPECT_FALSE(view.ShowStartPicture());
    EXPECT_EQ(pictures[0], view.m_pOriginalImage);
    EXPECT_EQ(pictures[2], view.m_pWorkingImage);
    ASSERT_EQ((std::vector<std::string>{"ID_MESSAGE_MEMORYLOW"}), rig.m_kMessages.m_kKeys);
    EXPECT_EQ((std::vector<std::string>{"ID_EDIT_QR"}), rig.m_kMessages.m_kArgs[0]);
    EXPECT_EQ((UINT)(MB_OK | MB_ICONEXCLAMATION), rig.m_kMessages.m_kFlags[0]);

    // Once it can keep pictures again, the open goes through.
    rig.m_kDisplay.m_bRefuseImages = false;
    ASSERT_TRUE(view.LoadImage(folder / "second.bmp"));
    EXPECT_EQ(view.m_pWorkingImage, rig.m_kDisplay.m_pShown);
    EXPECT_EQ(80, rig.m_kDisplay.m_iCanvasW);
}

TEST(ViewLoad, WhatALoadShows)
{
    CTempFolder folder;
    ASSERT_TRUE(WritePicture(folder / "small.jpg", 64, 48, Gradient()));
    ASSERT_TRUE(WritePicture(folder / "small2.jpg", 64, 48, Gradient()));
    SViewRig rig(false, 800, 600);
    // Rounded down to whole kilobytes this is 51,200,000 - 1024: not above the limit.
    uint64_t memory = 51200000 - 1;
    rig.View().SetMemoryQuery([&]() { return memory; });
    ASSERT_TRUE(rig.View().LoadImage(folder / "small.jpg"));
    EXPECT_EQ(
        (std::vector<std::string>{"SetImage", "ActivateSecondary", "SetZoom", "ResetHistory"}),
        rig.m_kDisplay.m_kLog);
    EXPECT_EQ(1.0f, rig.m_kDisplay.m_fZoom);
    EXPECT_EQ(rig.View().m_pWorkingImage, rig.m_kDisplay.m_pShown);
    EXPECT_EQ(64, rig.m_kDisplay.m_iCanvasW);
    EXPECT_EQ("small.jpg - ID_EDIT_QR", rig.m_kFrame.m_kTitle);
    EXPECT_EQ((std::vector<BOOL>{TRUE}), rig.m_kFrame.m_kLoaded);
    EXPECT_EQ(rig.View().m_pOriginalImage, rig.m_kFrame.m_pStatusPicture);
    EXPECT_EQ(1, rig.View().m_bImageLoaded);
    // Low memory only warns.
    ASSERT_EQ(1u, rig.m_kMessages.m_kKeys.size());
    EXPECT_EQ("ID_MESSAGE_MEMORYLOW", rig.m_kMessages.m_kKeys[0]);
    EXPECT_EQ((std::vector<std::string>{"ID_EDIT_QR"}), rig.m_kMessages.m_kArgs[0]);
    EXPECT_EQ("ID_TITTLE_NAME", rig.m_kMessages.m_kCaptions[0]);
    EXPECT_EQ(MB_ICONEXCLAMATION, rig.m_kMessages.m_kFlags[0] & 0xF0);
    // Not for the same path again, nor for a file the document has just saved.
    ASSERT_TRUE(rig.View().LoadImage(folder / "small.jpg"));
    rig.m_kDocument.m_bReopening = true;
    ASSERT_TRUE(rig.View().LoadImage(folder / "small2.jpg"));
    EXPECT_FALSE(rig.m_kDocument.m_bReopening);
    EXPECT_EQ(1u, rig.m_kMessages.m_kKeys.size());
    memory = 51200000;
    ASSERT_TRUE(rig.View().LoadImage(folder / "small.jpg"));
    EXPECT_EQ(1u, rig.m_kMessages.m_kKeys.size());
}

// ---------------------------------------------------------------------------
// Saving

TEST(ViewSave, FreeSpaceNeeds)
{
    CTempFolder folder;
    std::unique_ptr<KD::CImage> big = MakePicture(1700, 1700, Gradient());
    const struct
    {
        const char* name;
        int side;      // picture size
        uint64_t need; // free bytes that are not enough
    } cases[] = {
        {"a.jpg", 32, 8388608},
        {"a.JPEG", 32, 8388608},
        {"a.bmp", 32, 17500000},
        {"a.gif", 32, 6291456},
        // A picture whose file can be larger than the fixed need asks for its size.
        {"big.jpg", 1700, 1700ull * 1700 * 3 + 65536},
        {"big.bmp", 2500, 54 + 7500ull * 2500},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SViewRig rig(true);
        rig.View().m_pWorkingImage = MakePicture(c.side, c.side, Gradient()).release();
        uint64_t free = c.need;
        std::string askedFolder;
        rig.View().SetFreeSpaceQuery(
            [&](const std::string& f, uint64_t& bytes)
            {
                askedFolder = f;
                bytes = free;
                return true;
            });
        int writes = 0;
        rig.View().SetPictureWriter([&](KD::CImage*, const std::string& path, int)
                                    { return ++writes, WriteBytes(path, "new"); });
        const std::string path = folder / c.name;
        EXPECT_FALSE(rig.View().SaveImage(path));
        EXPECT_EQ(1, rig.View().m_bDiskFull);
        EXPECT_EQ(1, rig.View().m_nDiskCheck);
        EXPECT_EQ(0, writes);
        EXPECT_EQ(folder.Path(), askedFolder);
        free = c.need + 1;
        EXPECT_TRUE(rig.View().SaveImage(path));
        EXPECT_EQ(0, rig.View().m_bDiskFull);
        EXPECT_EQ("new", ReadBytes(path));
    }
    // A failed query counts as too little space; other types are not saved.
    SViewRig rig(true);
    rig.View().m_pWorkingImage = MakePicture(8, 8, Gradient()).release();
    rig.View().SetFreeSpaceQuery([](const std::string&, uint64_t&) { return false; });
    EXPECT_EQ(-1, rig.View().CheckDiskSpace(folder.Path(), 1));
    EXPECT_FALSE(rig.View().SaveImage(folder / "q.jpg"));
    EXPECT_EQ(1, rig.View().m_bDiskFull);
    EXPECT_EQ(-1, rig.View().m_nDiskCheck); // told apart from too little space
    rig.View().SetFreeSpaceQuery(nullptr);
    EXPECT_FALSE(rig.View().SaveImage(folder / "q.png"));
    EXPECT_EQ(0, rig.View().m_bDiskFull);
    EXPECT_FALSE(rig.View().SaveImage(""));
    // A real query of a folder that does not exist fails.
    SViewRig real(true);
    EXPECT_EQ(-1, real.View().CheckDiskSpace(folder / "no/such/folder", 1));
}

TEST(ViewSave, WritesThroughATemporaryFile)
{
    CTempFolder folder;
    const std::string path = folder / "page.jpg";
    ASSERT_TRUE(WriteBytes(path, "old contents"));
    SViewRig rig(true);
    rig.View().m_pWorkingImage = MakePicture(48, 32, Gradient()).release();
    rig.View().SetFreeSpaceQuery([](const std::string&, uint64_t& bytes)
                                 { return bytes = 1ull << 40, true; });
    // The encoder gives up half-way: the old file stays, nothing is left over.
    rig.View().SetPictureWriter(
        [&](KD::CImage*, const std::string& temp, int)
        {
            EXPECT_EQ(folder.Path(), temp.substr(0, folder.Path().size()));
            EXPECT_EQ(".jpg", temp.substr(temp.size() - 4));
            WriteBytes(temp, "\xFF\xD8 half a pic");
            return false;
        });
    EXPECT_FALSE(rig.View().SaveImage(path));
    EXPECT_EQ("old contents", ReadBytes(path));
    EXPECT_EQ(std::vector<std::string>{"page.jpg"}, folder.Names());

    // The real encoder replaces the file as a whole, at the document's quality.
    SViewRig real(true);
    real.View().m_pWorkingImage = MakePicture(48, 32, Gradient()).release();
    real.View().SetJpegQuality(95);
    ASSERT_TRUE(real.View().SaveImage(path));
    EXPECT_EQ(std::vector<std::string>{"page.jpg"}, folder.Names());
    KD::CImage back;
    ASSERT_TRUE(back.LoadFile(path.c_str()));
    EXPECT_EQ(48, back.m_kPixels.m_iWidth);
    EXPECT_EQ(32, back.m_kPixels.m_iHeight);
}

namespace
{

struct stat StatOf(const std::string& path)
{
    struct stat st = {};
    stat(path.c_str(), &st);
    return st;
}

std::string LinkOf(const std::string& path)
{
    char buffer[4096];
    const ssize_t n = readlink(path.c_str(), buffer, sizeof(buffer));
    return n < 0 ? std::string() : std::string(buffer, (size_t)n);
}

// Subfolders are not the temporary folder's to remove.
void RemoveTree(const std::string& path)
{
    chmod(path.c_str(), 0700);
    nftw(
        path.c_str(), [](const char* p, const struct stat*, int, FTW*) { return remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// A view over a picture whose saves write the given bytes and count what
// they asked of the machine.
struct SSaveRig
{
    SViewRig m_kRig{true};
    int m_iWrites = 0;
    int m_iSpaceQueries = 0;
    std::string m_kBytes = "new picture";
    uint64_t m_uiFree = 1ull << 40;
    uint64_t m_uiFreeLater = 1ull << 40;
    bool m_bEncodes = true;

    SSaveRig()
    {
        CQRZVAppView& view = m_kRig.View();
        view.m_pWorkingImage = MakePicture(16, 16, Gradient()).release();
        view.SetFreeSpaceQuery(
            [this](const std::string&, uint64_t& bytes)
            {
                bytes = m_iSpaceQueries++ == 0 ? m_uiFree : m_uiFreeLater;
                return true;
            });
        view.SetPictureWriter(
            [this](KD::CImage*, const std::string& temp, int)
            {
                ++m_iWrites;
                WriteBytes(temp, m_kBytes);
                return m_bEncodes;
            });
    }
    bool Save(const std::string& path) { return m_kRig.View().SaveImage(path); }
    CQRZVAppView& View() { return m_kRig.View(); }
};

// Runs a check in a child process, as a user without privileges when the
// tests run as root (root may write any file); its exit code is the answer.
int InChildWithoutPrivileges(const std::function<int()>& check)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        _exit(check());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return 101;
    return WEXITSTATUS(status);
}

} // namespace

TEST(ViewSave, RefusesWhatTheUserMayNotWrite)
{
    CTempFolder folder;
    ASSERT_EQ(0, chmod(folder.Path().c_str(), 0755));
    ASSERT_TRUE(WriteBytes(folder / "readonly.jpg", "old"));
    ASSERT_EQ(0, chmod((folder / "readonly.jpg").c_str(), 0444));
    ASSERT_EQ(0, mkdir((folder / "locked").c_str(), 0755));
    ASSERT_TRUE(WriteBytes(folder / "locked/open.jpg", "old"));
    ASSERT_EQ(0, chmod((folder / "locked/open.jpg").c_str(), 0666));
    ASSERT_EQ(0, chmod((folder / "locked").c_str(), 0555));
    ASSERT_EQ(0, symlink("readonly.jpg", (folder / "toreadonly.jpg").c_str()));
    // Refused means: false without the disk-full flag (the document then
    // shows that it cannot save), before any question to the disk.
    const char* cases[] = {"readonly.jpg", "locked/open.jpg", "locked/new.jpg", "toreadonly.jpg"};
    for (const char* name : cases)
    {
        SCOPED_TRACE(name);
        const int answer = InChildWithoutPrivileges(
            [&]()
            {
                SSaveRig rig;
                return (rig.Save(folder / name) ? 1 : 0) | (rig.View().m_bDiskFull ? 2 : 0) |
                       (rig.m_iWrites || rig.m_iSpaceQueries ? 4 : 0);
            });
        EXPECT_EQ(0, answer);
    }
    EXPECT_EQ("old", ReadBytes(folder / "readonly.jpg"));
    EXPECT_EQ(0444u, StatOf(folder / "readonly.jpg").st_mode & 07777);
    EXPECT_EQ("old", ReadBytes(folder / "locked/open.jpg"));
    EXPECT_EQ(std::vector<std::string>{"open.jpg"}, CTempFolder::NamesOf(folder / "locked"));

    // What is no regular file is refused at once: a named pipe would block.
    ASSERT_EQ(0, mkfifo((folder / "pipe.jpg").c_str(), 0666));
    ASSERT_EQ(0, mkdir((folder / "folder.jpg").c_str(), 0755));
    ASSERT_EQ(0, symlink("self.jpg", (folder / "self.jpg").c_str()));
    for (const char* name : {"pipe.jpg", "folder.jpg", "self.jpg"})
    {
        SCOPED_TRACE(name);
        SSaveRig rig;
        EXPECT_FALSE(rig.Save(folder / name));
        EXPECT_EQ(0, rig.View().m_bDiskFull);
        EXPECT_EQ(0, rig.m_iWrites);
    }
    EXPECT_TRUE(S_ISFIFO(StatOf(folder / "pipe.jpg").st_mode));
    RemoveTree(folder / "locked");
    RemoveTree(folder / "folder.jpg");
}

TEST(ViewSave, TheSavedFileKeepsItsModeOwnerAndLinks)
{
    CTempFolder folder;
    // The mode and, where the process may set it, the owner.
    for (const mode_t mode : {0600, 0640, 0604, 0664, 0700, 02660})
    {
        SCOPED_TRACE(mode);
        const std::string path = folder / "kept.jpg";
        ASSERT_TRUE(WriteBytes(path, "old"));
        const bool root = geteuid() == 0;
        if (root)
        {
            ASSERT_EQ(0, chown(path.c_str(), 1234, 5678));
        }
        ASSERT_EQ(0, chmod(path.c_str(), mode));
        SSaveRig rig;
        ASSERT_TRUE(rig.Save(path));
        EXPECT_EQ("new picture", ReadBytes(path));
        const struct stat st = StatOf(path);
        EXPECT_EQ(mode, st.st_mode & 07777);
        if (root)
        {
            EXPECT_EQ(1234u, st.st_uid);
            EXPECT_EQ(5678u, st.st_gid);
        }
        unlink(path.c_str());
    }

    // A symbolic link is followed: the file it names is replaced, the link
    // stays, whether the link is relative, absolute, a chain, or names a
    // file still to be made.
    ASSERT_EQ(0, mkdir((folder / "real").c_str(), 0755));
    ASSERT_TRUE(WriteBytes(folder / "real/page.jpg", "old"));
    ASSERT_EQ(0, chmod((folder / "real/page.jpg").c_str(), 0640));
    ASSERT_EQ(0, symlink("real/page.jpg", (folder / "rel.jpg").c_str()));
    ASSERT_EQ(0, symlink((folder / "real/page.jpg").c_str(), (folder / "abs.jpg").c_str()));
    ASSERT_EQ(0, symlink("rel.jpg", (folder / "chain.jpg").c_str()));
    ASSERT_EQ(0, symlink("real/later.jpg", (folder / "dangling.jpg").c_str()));
    const struct
    {
        const char* link;
        const char* file;
    } links[] = {{"rel.jpg", "real/page.jpg"},
                 {"abs.jpg", "real/page.jpg"},
                 {"chain.jpg", "real/page.jpg"},
                 {"dangling.jpg", "real/later.jpg"}};
    for (const auto& l : links)
    {
        SCOPED_TRACE(l.link);
        const std::string before = LinkOf(folder / l.link);
        SSaveRig rig;
        rig.m_kBytes = std::string("through ") + l.link;
        ASSERT_TRUE(rig.Save(folder / l.link));
        EXPECT_EQ(before, LinkOf(folder / l.link));
        EXPECT_EQ(rig.m_kBytes, ReadBytes(folder / l.file));
    }
    EXPECT_EQ(0640u, StatOf(folder / "real/page.jpg").st_mode & 07777);
    EXPECT_EQ((std::vector<std::string>{"later.jpg", "page.jpg"}),
              CTempFolder::NamesOf(folder / "real"));

    // A file with other hard links is rewritten in place: every name sees
    // the new picture, cut to its length.
    const std::string a = folder / "a.jpg", b = folder / "b.jpg";
    ASSERT_TRUE(WriteBytes(a, std::string(100000, 'x')));
    ASSERT_EQ(0, chmod(a.c_str(), 0620));
    ASSERT_EQ(0, link(a.c_str(), b.c_str()));
    const ino_t inode = StatOf(a).st_ino;
    {
        SSaveRig rig;
        ASSERT_TRUE(rig.Save(a));
    }
    EXPECT_EQ("new picture", ReadBytes(b));
    EXPECT_EQ(inode, StatOf(a).st_ino);
    EXPECT_EQ(2u, StatOf(a).st_nlink);
    EXPECT_EQ(0620u, StatOf(b).st_mode & 07777);
    {
        // An encoder that fails touches neither name.
        SSaveRig rig;
        rig.m_kBytes = "half";
        rig.m_bEncodes = false;
        EXPECT_FALSE(rig.Save(a));
        EXPECT_EQ(0, rig.View().m_bDiskFull);
        EXPECT_EQ("new picture", ReadBytes(b));
    }
    {
        // A picture that grows the file asks for that room again once it
        // is encoded; without it the file is left alone.
        SSaveRig rig;
        rig.m_kBytes = std::string(200000, 'y');
        rig.m_uiFreeLater = 200000 - 11;
        EXPECT_FALSE(rig.Save(b));
        EXPECT_EQ(1, rig.View().m_bDiskFull);
        EXPECT_EQ(2, rig.m_iSpaceQueries);
        rig.m_iSpaceQueries = 0;
        rig.m_uiFreeLater = 200000 - 10;
        EXPECT_TRUE(rig.Save(b));
        EXPECT_EQ(rig.m_kBytes, ReadBytes(a));
    }
    EXPECT_EQ(inode, StatOf(b).st_ino);
    EXPECT_EQ((std::vector<std::string>{"a.jpg", "abs.jpg", "b.jpg", "chain.jpg", "dangling.jpg",
                                        "real", "rel.jpg"}),
              folder.Names());
    RemoveTree(folder / "real");
}

// ---------------------------------------------------------------------------
// Start pictures

TEST(ViewStartPicture, RawFormat)
{
    std::string raw = Le32(3) + Le32(2) + Le32(3) + Le32(1);
    for (int i = 0; i < 18; ++i)
        raw += (char)(i * 10);
    KD::CImage image;
    ASSERT_TRUE(CQRZVAppView::ReadRawPicture(&image, (const BYTE*)raw.data(), raw.size()));
    EXPECT_EQ(3, image.m_kPixels.m_iWidth);
    EXPECT_EQ(2, image.m_kPixels.m_iHeight);
    EXPECT_EQ(PF_BGR24, image.m_kPixels.m_iFormat);
    const std::vector<unsigned char> px = Pixels(&image);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ((unsigned char)(i * 10), px[(size_t)i]);
    // Short data, another pixel format and empty sizes are refused, leaving
    // the image as it was.
    const std::string bad[] = {raw.substr(0, raw.size() - 1), raw.substr(0, 15),
                               Le32(3) + Le32(2) + Le32(3) + Le32(0) + raw.substr(16),
                               Le32(0) + Le32(2) + Le32(3) + Le32(1) + raw.substr(16),
                               Le32(0xFFFFFFFF) + Le32(0xFFFFFFFF) + Le32(3) + Le32(1)};
    for (const std::string& b : bad)
    {
        EXPECT_FALSE(CQRZVAppView::ReadRawPicture(&image, (const BYTE*)b.data(), b.size()));
        EXPECT_EQ(3, image.m_kPixels.m_iWidth);
    }
}

TEST(ViewStartPicture, EachModeShowsItsOwn)
{
    std::vector<unsigned char> shown[2];
    for (int mode = 0; mode < 2; ++mode)
    {
        SViewRig rig(mode == 1, 640, 480);
        ASSERT_TRUE(rig.View().ShowStartPicture());
        CQRZVAppView& view = rig.View();
        ASSERT_NE(nullptr, view.m_pOriginalImage);
        EXPECT_EQ(800, view.m_pOriginalImage->m_kPixels.m_iWidth);
        EXPECT_EQ(600, view.m_pOriginalImage->m_kPixels.m_iHeight);
        EXPECT_EQ(nullptr, view.m_pWorkingImage);
        EXPECT_EQ(nullptr, view.m_pResultImage);
        EXPECT_EQ(view.m_pOriginalImage, rig.m_kDisplay.m_pShown);
        EXPECT_EQ((std::vector<std::string>{"SetImage", "ZoomToFit", "ResetHistory"}),
                  rig.m_kDisplay.m_kLog);
        // Nothing to save or to process.
        EXPECT_FALSE(view.SaveImage("/tmp/never.jpg"));
        EXPECT_FALSE(view.Rotate(true));
        shown[mode] = Pixels(view.m_pOriginalImage);
        size_t size = 0;
        const BYTE* data = GetStartPicture(mode == 1 ? 203 : 202, size);
        ASSERT_EQ(16u + 800 * 600 * 3, size);
        EXPECT_EQ(0, memcmp(data + 16, shown[mode].data(), shown[mode].size()));
    }
    EXPECT_NE(shown[0], shown[1]);
    size_t size = 1;
    EXPECT_EQ(nullptr, GetStartPicture(204, size));
    EXPECT_EQ(0u, size);
}

// ---------------------------------------------------------------------------
// Dropped files, print area, zoom commands

TEST(ViewDrop, WhatADropOpens)
{
    CTempFolder folder;
    ASSERT_TRUE(WriteBytes(folder / "a.jpg", "x"));
    ASSERT_TRUE(WriteBytes(folder / "b.jpg", "x"));
    {
        SViewRig rig(false);
        rig.View().OnDropFiles({folder / "a.jpg", folder / "b.jpg"});
        EXPECT_EQ(std::vector<std::string>{"ID_MESSAGE_FILEMOREOPEN"}, rig.m_kMessages.m_kKeys);
        EXPECT_EQ(std::vector<std::string>{"Open " + (folder / "a.jpg")}, rig.m_kDocument.m_kLog);
        EXPECT_EQ(1, rig.m_kDocument.m_iForeground);
    }
    {
        SViewRig rig(false);
        rig.View().OnDropFiles({folder.Path()});
        EXPECT_EQ(std::vector<std::string>{"Dialog " + folder.Path()}, rig.m_kDocument.m_kLog);
    }
    {
        // The same path reopens; a modified picture asks first, and a cancel stops.
        SViewRig rig(false);
        rig.m_kDocument.m_kPath = folder / "a.jpg";
        rig.View().m_bModified = 1;
        rig.View().OnDropFiles({folder / "a.jpg"});
        rig.m_kDocument.m_bSaveAnswer = false;
        rig.View().OnDropFiles({folder / "b.jpg"});
        EXPECT_EQ((std::vector<std::string>{"SaveModified", "Reopen " + (folder / "a.jpg"),
                                            "SaveModified"}),
                  rig.m_kDocument.m_kLog);
    }
    {
        // Refused while a panel is open; a drop during the notice is ignored.
        SViewRig rig(false);
        rig.m_kFrame.m_bPanelShown = 1;
        rig.m_kMessages.m_kDuring = [&]() { rig.View().OnDropFiles({folder / "b.jpg"}); };
        rig.View().OnDropFiles({folder / "a.jpg"});
        EXPECT_EQ(std::vector<std::string>{"ID_MESSAGE_MODTHREAD"}, rig.m_kMessages.m_kKeys);
        EXPECT_EQ(MB_ICONINFORMATION, rig.m_kMessages.m_kFlags[0] & 0xF0);
        EXPECT_TRUE(rig.m_kDocument.m_kLog.empty());
        EXPECT_EQ(0, rig.View().m_bDropBusy);
    }
}

TEST(ViewPrintArea, ToolMessagesCutTheWorkingPicture)
{
    SViewRig rig(true);
    CQRZVAppView& view = rig.View();
    view.m_pOriginalImage = MakePicture(100, 80, Gradient()).release();
    view.m_pOriginalImage->m_kPixels.m_iDpiX = 300;
    view.m_pWorkingImage = MakePicture(100, 80, Gradient()).release();
    rig.m_kPrintArea.m_kAreas = {{1, 1, 5, 5}};
    view.DefWindowProc(WM_TOOL_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(1, rig.m_kPrintArea.m_iClears);
    EXPECT_EQ("ShowLayer", rig.m_kDisplay.m_kLog.back());
    rig.m_kPrintArea.m_kAreas = {{0, 0, 10, 10}, {20, 10, 70, 50}};
    view.DefWindowProc(WM_TOOL_LBUTTONUP, 0, 0);
    ASSERT_EQ(1, view.m_bPrintAreaSet);
    EXPECT_EQ(70, view.m_rcPrintArea.right);
    EXPECT_FLOAT_EQ(0.2f, view.m_afPrintCorners[0]);
    EXPECT_FLOAT_EQ(0.625f, view.m_afPrintCorners[3]);
    ASSERT_NE(nullptr, view.m_pPrintAreaImage);
    EXPECT_EQ(50, view.m_pPrintAreaImage->m_kPixels.m_iWidth);
    EXPECT_EQ(40, view.m_pPrintAreaImage->m_kPixels.m_iHeight);
    EXPECT_EQ(300, view.m_pPrintAreaImage->m_kPixels.m_iDpiX);
    // The cut holds the area's pixels.
    const unsigned char* a = PixelAt(view.m_pPrintAreaImage, 10, 10);
    const unsigned char* b = PixelAt(view.m_pWorkingImage, 30, 20);
    EXPECT_NEAR(b[1], a[1], 3);
    EXPECT_NEAR(b[2], a[2], 3);

    // An area that cannot be cut (here one without width) leaves no print
    // area: not the flag, nor the previous area's picture for Print to use.
    view.DefWindowProc(WM_TOOL_LBUTTONDOWN, 0, 0);
    rig.m_kPrintArea.m_kAreas = {{30, 30, 30, 60}};
    view.DefWindowProc(WM_TOOL_LBUTTONUP, 0, 0);
    EXPECT_EQ(0, view.m_bPrintAreaSet);
    EXPECT_EQ(nullptr, view.m_pPrintAreaImage);
    EXPECT_EQ(20, view.m_rcPrintArea.left);
    EXPECT_FLOAT_EQ(0.2f, view.m_afPrintCorners[0]);
    rig.m_kPrintArea.m_kAreas = {{20, 10, 70, 50}};
    view.DefWindowProc(WM_TOOL_LBUTTONUP, 0, 0);
    EXPECT_EQ(1, view.m_bPrintAreaSet);
    ASSERT_NE(nullptr, view.m_pPrintAreaImage);
}

TEST(ViewZoom, CommandStates)
{
    const struct
    {
        float zoom;
        int canvasW, canvasH;
        int in, out, actual, fit, hand;
    } cases[] = {
        {1.0f, 200, 100, 1, 1, 0, 1, 0},   // smaller than the view at 100 %
        {16.0f, 200, 100, 0, 1, 1, 1, 1},  // the largest step
        {0.1f, 200, 100, 1, 0, 1, 1, 0},   // the smallest
        {0.5f, 1600, 900, 1, 1, 1, 0, 0},  // fitted: 800 x 450 in 800 x 600
        {1.0f, 1600, 900, 1, 1, 0, 1, 1},  // larger than the view
        {0.999f, 200, 100, 1, 1, 0, 1, 0}, // rounds to 100 %
    };
    for (const auto& c : cases)
    {
        SViewRig rig(true, 800, 600);
        rig.m_kDisplay.m_fZoom = c.zoom;
        rig.m_kDisplay.m_iCanvasW = c.canvasW;
        rig.m_kDisplay.m_iCanvasH = c.canvasH;
        rig.View().UpdateZoomCommands();
        const IMainFrame& f = rig.m_kFrame;
        EXPECT_EQ(c.in, f.m_bZoomInEnabled) << c.zoom;
        EXPECT_EQ(c.out, f.m_bZoomOutEnabled) << c.zoom;
        EXPECT_EQ(c.actual, f.m_bActualSizeEnabled) << c.zoom;
        EXPECT_EQ(c.fit, f.m_bFitEnabled) << c.zoom << " " << c.canvasW;
        EXPECT_EQ(c.hand, f.m_bHandEnabled) << c.zoom << " " << c.canvasW;
    }
    SViewRig rig(true, 800, 600);
    rig.View().OnSize(640, 400);
    EXPECT_EQ(640, rig.m_kFrame.m_rcDisplay.right);
    EXPECT_EQ(400, rig.m_kDisplay.m_rcWindow.bottom);
    EXPECT_EQ(2, rig.m_kFrame.m_iLayoutCalls);
}
