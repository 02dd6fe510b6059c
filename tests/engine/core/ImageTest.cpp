/*
 * Checks CImage as a stream object, as a cached link to a picture file and as a front for pixel
 * operations. An image saves itself in one of three forms: a file name, raw rows or embedded JPEG
 * bytes, chosen by whether it has a name and by its embed flag. Loading a name resolves it against
 * the stream's folder and goes through a cache shared by the whole process, so tests that touch it
 * also check that their entries are gone again. Other tests build or patch records byte by byte
 * and depend on the exact field layout.
 */
#include "engine/core/Image.h"

#include "engine/core/BlockStore.h"
#include "engine/core/Stream.h"
#include "engine/core/StreamRoundTrip.h"
#include "support/PixelRows.h"
#include "support/SeedCorpus.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using KD::CImage;

namespace
{
// A picture whose every pixel differs from its neighbours.
void FillPattern(CImage& rkImage, int iWidth, int iHeight, int iFormat)
{
    // A fatal assertion in a helper leaves only the helper, so the calling test goes on even if
    // the picture could not be created.
    ASSERT_TRUE(rkImage.Create(iWidth, iHeight, iFormat));
    // The rows are reached through the lock and not through m_pucPixels itself, so the same code
    // fills heap and temporary file storage. The pointer is valid only while the lock exists.
    CBlockLock kLock(rkImage.m_kPixels.m_uiBlock);
    unsigned char* pucRow = kLock.GetPointer(rkImage.m_kPixels.m_pucPixels);
    // Rows advance by the stride, which may exceed width times bytes per pixel; padding bytes are
    // left alone. Byte x = 1 in row y = 2, for example, becomes 7 + 26 + 1 = 34.
    for (int y = 0; y < iHeight; y++, pucRow += rkImage.m_kPixels.m_iStride)
        for (int x = 0; x < iWidth * rkImage.m_kPixels.m_iBytesPerPixel; x++)
            pucRow[x] = (unsigned char)(x * 7 + y * 13 + 1);
}

std::vector<uint8_t> SaveStream(CObject& rkRoot)
{
    CStream kWriter;
    std::vector<uint8_t> kBytes;
    // A failed save is recorded but does not stop the test; the caller then gets whatever bytes
    // there are.
    EXPECT_TRUE(kWriter.SaveToBuffer(&rkRoot, kBytes));
    KeepFuzzSeed("stream", kBytes);
    return kBytes;
}

void WriteBytes(const std::string& kPath, const std::vector<uint8_t>& rkBytes)
{
    // Binary mode keeps the bytes as they are on platforms that translate line ends.
    std::ofstream kOut(kPath, std::ios::binary);
    kOut.write((const char*)rkBytes.data(), (std::streamsize)rkBytes.size());
}

std::string ReadText(const std::string& kPath)
{
    // A file that cannot be opened gives an empty string, so a missing report shows up as a failed
    // comparison.
    std::ifstream kIn(kPath);
    std::stringstream kText;
    kText << kIn.rdbuf();
    return kText.str();
}
} // namespace

// The parameter is the pixel storage, so each TEST_P runs once with PS_HEAP and once with
// PS_TEMPFILE.
class ImageStorageTest : public ::testing::TestWithParam<int>
{
};

TEST_P(ImageStorageTest, RawRecordRoundTripsPixelsDpiAndAlignment)
{
    CImage kImage(GetParam());
    kImage.SetEmbedJpeg(false);
    // Set before the picture is created, because the row length is fixed at that point: 5 pixels
    // of 3 bytes make 15, padded to 16.
    kImage.m_kPixels.m_sAlignRows = 1;
    FillPattern(kImage, 5, 3, PF_BGR24);
    kImage.m_kPixels.m_iDpiX = 150;
    kImage.m_kPixels.m_iDpiY = 75;
    kImage.SetName("scan");
    // 24 + "CImage" + "scan" for the object part, 6 + 27 + 16 x 3 rows.
    EXPECT_EQ(24 + 6 + 4 + 6 + 27 + 16 * 3, kImage.GetDiskUsed());

    ExpectStreamRoundTrip(kImage,
                          [&](const CImage& a, const CImage& b)
                          {
                              EXPECT_EQ(a.m_kPixels.m_iWidth, b.m_kPixels.m_iWidth);
                              EXPECT_EQ(a.m_kPixels.m_iHeight, b.m_kPixels.m_iHeight);
                              EXPECT_EQ(a.m_kPixels.m_iFormat, b.m_kPixels.m_iFormat);
                              EXPECT_EQ(1, b.m_kPixels.m_sAlignRows);
                              EXPECT_EQ(16, b.m_kPixels.m_iStride);
                              EXPECT_EQ(GetParam(), b.m_kPixels.m_sStorage);
                              EXPECT_EQ(150, b.m_kPixels.m_iDpiX);
                              EXPECT_EQ(75, b.m_kPixels.m_iDpiY);
                              EXPECT_FALSE(b.GetEmbedJpeg());
                              EXPECT_EQ(Rows(a), Rows(b));
                          });
}

TEST_P(ImageStorageTest, RawRecordOfAnEmptyImageHasNoRows)
{
    CImage kImage(GetParam());
    kImage.SetEmbedJpeg(false);
    // The same sum as for a filled picture, without a name and without rows: 24 + 6 + 6 + 27 = 63.
    // The 27 bytes of the raw header are written even when there are no pixels.
    EXPECT_EQ(24 + 6 + 6 + 27, kImage.GetDiskUsed());
    ExpectStreamRoundTrip(kImage,
                          [](const CImage&, const CImage& b) { EXPECT_FALSE(b.HasPixels()); });
}

TEST_P(ImageStorageTest, EmbeddedJpegNeedsFreshBytesForEverySave)
{
    CImage kImage(GetParam());
    ASSERT_TRUE(kImage.Create(16, 8, PF_BGR24));
    // One flat grey, 0x80 or 128 in each channel, so JPEG loss stays within the tolerance of 2
    // used below.
    kImage.Fill(0x00808080);

    // GetDiskUsed prepares the JPEG bytes; Save uses them up.
    std::vector<uint8_t> kBytes = SaveStream(kImage);
    CStream kReader;
    SmartPointer<CObject> spkLoaded = kReader.LoadFromBuffer(kBytes.data(), kBytes.size());
    ASSERT_NE(nullptr, spkLoaded.Get());
    CImage* pkLoaded = KdDynamicCast<CImage>(spkLoaded.Get());
    ASSERT_NE(nullptr, pkLoaded);
    EXPECT_EQ(16, pkLoaded->m_kPixels.m_iWidth);
    EXPECT_EQ(8, pkLoaded->m_kPixels.m_iHeight);
    EXPECT_TRUE(pkLoaded->GetEmbedJpeg());
    std::vector<unsigned char> kRows = Rows(*pkLoaded);
    for (unsigned char c : kRows)
        EXPECT_NEAR(128, c, 2);

    // A save without GetDiskUsed first writes length 0, which loads empty.
    CStream kWriter;
    // 64 bytes are enough for the 41 that this save writes.
    kWriter.ResetForWrite(64);
    kImage.Save(kWriter);
    ASSERT_TRUE(kWriter.IsOk());
    size_t uiUsed = kWriter.GetPosition();
    // The last 5 bytes are the embed flag and a four-byte length.
    EXPECT_EQ((size_t)(24 + 6 + 6 + 5), uiUsed);
    int32_t iLength;
    memcpy(&iLength, kWriter.GetBuffer().data() + uiUsed - 4, 4);
    EXPECT_EQ(0, iLength);

    CStream kShort;
    kShort.ResetForRead(kWriter.GetBuffer().data(), uiUsed);
    char* pcType = nullptr;
    ASSERT_TRUE(kShort.ReadString(pcType)); // read by the stream reader, not by Load
    EXPECT_STREQ("CImage", pcType);
    // ReadString allocates the text with new[], and the caller has to release it.
    delete[] pcType;
    CImage kEmpty(GetParam());
    kEmpty.Load(kShort, kShort.CreateLink(&kEmpty));
    EXPECT_TRUE(kShort.IsOk());
    // The load must consume exactly what the save wrote, or an object that follows in the stream
    // would be read from the wrong place.
    EXPECT_EQ(uiUsed, kShort.GetPosition());
    EXPECT_FALSE(kEmpty.HasPixels());
}

INSTANTIATE_TEST_SUITE_P(Storage, ImageStorageTest, ::testing::Values(PS_HEAP, PS_TEMPFILE));

TEST(ImageTest, CopyConstructorCopiesPixelsButNotDpiNameOrEmbedFlag)
{
    CImage kSource;
    FillPattern(kSource, 4, 2, PF_BGRA32);
    kSource.m_kPixels.m_iDpiX = 300;
    kSource.m_kPixels.m_iDpiY = 200;
    kSource.SetEmbedJpeg(false);
    kSource.SetFileName("/tmp/a.jpg");
    CImage kCopy(kSource, PS_TEMPFILE);
    // The copy falls back to the default of 96 instead of the 300 and 200 of its source.
    EXPECT_EQ(96, kCopy.m_kPixels.m_iDpiX);
    EXPECT_EQ(96, kCopy.m_kPixels.m_iDpiY);
    EXPECT_EQ(nullptr, kCopy.GetFileName());
    EXPECT_TRUE(kCopy.GetEmbedJpeg());
    EXPECT_EQ(PS_TEMPFILE, kCopy.m_kPixels.m_sStorage);
    EXPECT_EQ(Rows(kSource), Rows(kCopy));
    EXPECT_NE(kSource.GetObjectId(), kCopy.GetObjectId());
}

TEST(ImageTest, MemoryUsedCountsRowsAndName)
{
    CImage kImage;
    // Taken as a baseline, so the checks do not depend on the size of the object itself.
    int iEmpty = kImage.GetMemoryUsed();
    ASSERT_TRUE(kImage.Create(10, 4, PF_BGR24));
    // 10 pixels of 3 bytes give rows of 30 with no padding, and there are 4 of them.
    EXPECT_EQ(iEmpty + 30 * 4, kImage.GetMemoryUsed());
    kImage.SetFileName("abcd");
    // The name adds its 4 characters and no terminating zero.
    EXPECT_EQ(iEmpty + 30 * 4 + 4, kImage.GetMemoryUsed());
}

TEST(ImageTest, DeepCopyReusesTheCopyAlreadyMade)
{
    CImage kImage;
    FillPattern(kImage, 3, 3, PF_BGR24);
    CCopyMap kMap;
    SmartPointer<CObject> spkFirst = kImage.DeepCopy(kMap);
    ASSERT_NE(nullptr, spkFirst.Get());
    // The map remembers which copy belongs to which source, so a second call with the same map
    // returns the first copy. A picture shared by several objects thus stays shared in their copy.
    EXPECT_EQ(spkFirst.Get(), kImage.DeepCopy(kMap));
    EXPECT_EQ(Rows(kImage), Rows(*KdDynamicCast<CImage>(spkFirst.Get())));
}

TEST(ImageTest, CacheEntriesFollowOnlyTheirOwnImage)
{
    const char* pcPath = "/tmp/cache-test-image.jpg";
    {
        // Both images live only in this block; its end destroys them, and the check after it shows
        // that the entry went with them.
        CImage kFirst;
        CImage kSecond;
        // The cache holds the plain address of an image on the stack, so an entry must not outlive
        // its image.
        ASSERT_TRUE(CImage::CacheAdd(pcPath, &kFirst));
        EXPECT_FALSE(CImage::CacheAdd(pcPath, &kSecond)) << "an existing entry is kept";
        kFirst.SetFileName(pcPath);
        kSecond.SetFileName(pcPath);
        EXPECT_EQ(&kFirst, CImage::CacheFind(pcPath));

        // Another image of the same name leaving or renaming does not touch
        // the entry of the first.
        kSecond.SetFileName(nullptr);
        EXPECT_EQ(&kFirst, CImage::CacheFind(pcPath));

        // Renaming moves the entry with the image.
        kFirst.SetFileName("/tmp/cache-test-renamed.jpg");
        EXPECT_EQ(nullptr, CImage::CacheFind(pcPath));
        EXPECT_EQ(&kFirst, CImage::CacheFind("/tmp/cache-test-renamed.jpg"));
    }
    EXPECT_EQ(nullptr, CImage::CacheFind("/tmp/cache-test-renamed.jpg"));
    // Null paths are accepted: removal reports false and the lookup finds nothing.
    EXPECT_FALSE(CImage::CacheRemove(nullptr));
    EXPECT_EQ(nullptr, CImage::CacheFind(nullptr));
}

// A stream that links one image by file name, as a scene would.
static std::vector<uint8_t> LinkedImageStream(const char* pcName)
{
    CImage kImage;
    kImage.SetName("wall");
    // With a file name set, the stream stores the name in place of pixels, so this image needs no
    // picture at all.
    kImage.SetFileName(pcName);
    std::vector<uint8_t> kBytes = SaveStream(kImage);
    kImage.SetFileName(nullptr);
    return kBytes;
}

TEST(ImageTest, LinkedNamesResolveAgainstTheStreamFolder)
{
    CTempFolder kDir;
    CTempFolder kElsewhere;
    CImage kPicture;
    FillPattern(kPicture, 6, 4, PF_BGR24);
    // Three copies of the picture are set out, beside the stream file, in its subfolder b and in
    // another folder, so the resolved path alone tells which one was taken.
    ASSERT_TRUE(kPicture.SaveFile((kDir / "wall.bmp").c_str(), -1));
    ASSERT_TRUE(kPicture.SaveFile((kElsewhere / "wall.bmp").c_str(), -1));
    std::string kBeside = kDir / "wall.bmp";
    ASSERT_EQ(0, mkdir((kDir / "b").c_str(), 0700));
    ASSERT_TRUE(kPicture.SaveFile((kDir / "b/wall.bmp").c_str(), -1));

    // Both kinds of slash separate folders. An absolute path that exists is used as it stands.
    // Otherwise leading folders are dropped until something is found below the stream's folder:
    // "a\b\wall.bmp" is missing there, but "b/wall.bmp" exists and wins over the plain "wall.bmp".
    struct SCase
    {
        std::string kName;
        std::string kExpected;
    } akCases[] = {
        {"wall.bmp", kBeside},
        {"textures\\wall.bmp", kBeside},
        {"textures/wall.bmp", kBeside},
        {"a\\b\\wall.bmp", kDir / "b/wall.bmp"},
        {"C:\\pics\\wall.bmp", kBeside},
        {kElsewhere / "wall.bmp", kElsewhere / "wall.bmp"},
        {"/no/such/folder/wall.bmp", kBeside},
    };
    for (const SCase& rkCase : akCases)
    {
        SCOPED_TRACE(rkCase.kName);
        std::vector<uint8_t> kBytes = LinkedImageStream(rkCase.kName.c_str());
        std::string kStreamFile = kDir / "scene.kds";
        WriteBytes(kStreamFile, kBytes);
        CStream kReader;
        // Loading from a path tells the reader which folder to resolve names against.
        SmartPointer<CObject> spkLoaded = kReader.LoadFromFile(kStreamFile.c_str());
        CImage* pkImage = KdDynamicCast<CImage>(spkLoaded.Get());
        ASSERT_NE(nullptr, pkImage);
        ASSERT_NE(nullptr, pkImage->GetFileName());
        EXPECT_EQ(rkCase.kExpected, pkImage->GetFileName());
        EXPECT_EQ(Rows(kPicture), Rows(*pkImage));
        EXPECT_EQ(pkImage, CImage::CacheFind(rkCase.kExpected.c_str()));
    }
    // Each round's smart pointer has released its image by now, and the cache keeps no image alive
    // by itself.
    EXPECT_EQ(nullptr, CImage::CacheFind(kBeside.c_str())) << "the last release removed it";
}

TEST(ImageTest, TwoLinksToOneFileShareOneImage)
{
    CTempFolder kDir;
    CImage kPicture;
    FillPattern(kPicture, 2, 2, PF_BGR24);
    std::string kPath = kDir / "same.bmp";
    ASSERT_TRUE(kPicture.SaveFile(kPath.c_str(), -1));

    std::vector<uint8_t> kBytes = LinkedImageStream(kPath.c_str());
    // Two separate readers, so the sharing can come only from the cache and not from links within
    // one stream.
    CStream kFirstReader, kSecondReader;
    SmartPointer<CObject> spkFirst = kFirstReader.LoadFromBuffer(kBytes.data(), kBytes.size());
    SmartPointer<CObject> spkSecond = kSecondReader.LoadFromBuffer(kBytes.data(), kBytes.size());
    ASSERT_NE(nullptr, spkFirst.Get());
    EXPECT_EQ(spkFirst.Get(), spkSecond.Get());
    // The first release leaves the image to spkFirst; the second one destroys it and thereby
    // removes the cache entry.
    spkSecond = nullptr;
    spkFirst = nullptr;
    EXPECT_EQ(nullptr, CImage::CacheFind(kPath.c_str()));
}

TEST(ImageTest, AMissingLinkedFileIsReportedBesideTheStream)
{
    CTempFolder kDir;
    std::vector<uint8_t> kBytes = LinkedImageStream("gone.jpg");
    std::string kStreamFile = kDir / "scene.kds";
    WriteBytes(kStreamFile, kBytes);
    CStream kReader;
    SmartPointer<CObject> spkLoaded = kReader.LoadFromFile(kStreamFile.c_str());
    CImage* pkImage = KdDynamicCast<CImage>(spkLoaded.Get());
    // A missing picture does not fail the load: the image arrives without pixels.
    ASSERT_NE(nullptr, pkImage);
    EXPECT_FALSE(pkImage->HasPixels());
    // The report names the object, "wall", and then the path tried beside the stream file, which
    // is also the folder the report is written to.
    EXPECT_EQ("LinkFileName = wall\nLocalLinkFileName = " + (kDir / "gone.jpg") + "\n",
              ReadText(kDir / "ImageLoadFailed.txt"));
}

TEST(ImageTest, WhateverLoadsSavesToAStreamThatLoadsAgain)
{
    // One CImage record by hand: a stored name of any bytes and the storage,
    // then, for the unnamed form, a raw 2 x 1 picture.
    auto Record = [](const std::string& kName, bool bRaw)
    {
        std::vector<uint8_t> k = {'K', 'D', 'O', 'S'};
        auto Int = [&k](int32_t i)
        {
            // Integers are stored with the lowest byte first, so 6 becomes 06 00 00 00.
            for (int b = 0; b < 4; b++)
                k.push_back((uint8_t)((uint32_t)i >> (8 * b)));
        };
        Int(2), Int(0), Int(1);
        Int(6);
        k.insert(k.end(), {'C', 'I', 'm', 'a', 'g', 'e'});
        Int(1), Int(0), Int(0), Int(0), Int(0);
        // The name is stored as a length and its bytes, without a terminator, which is how a zero
        // byte can stand inside it.
        Int((int32_t)kName.size());
        k.insert(k.end(), kName.begin(), kName.end());
        k.insert(k.end(), {0, 0});
        if (bRaw)
        {
            // A zero embed flag selects the raw form. With the fields up to the rows it makes the
            // 27-byte header: 1 + 12 + 2 + 12.
            k.push_back(0);
            Int(2), Int(1), Int(PF_BGR24);
            k.insert(k.end(), {0, 0});
            Int(96), Int(96), Int(1);
            // Two pixels of three bytes, with no padding at the end of the row.
            k.insert(k.end(), {1, 2, 3, 4, 5, 6});
        }
        return k;
    };
    CTempFolder kDir;
    const std::string kFolder = kDir.Path() + "/";
    struct SCase
    {
        std::string kName;
        bool bRaw;
        std::string kFolder;
        bool bLoads;
    } akCases[] = {
        // A name that starts with a zero byte is no name: the raw picture
        // follows, and the named form lacks it.
        {std::string("\0x.jpg", 6), true, kFolder, true},
        {std::string("\0x.jpg", 6), false, kFolder, false},
        // Without a folder, this name resolves to no path at all.
        {"\\", false, "", false},
        {"x.bmp", false, kFolder, true},
    };
    for (const SCase& rkCase : akCases)
    {
        // The first character is skipped, since it may be the zero byte.
        SCOPED_TRACE(rkCase.kName.substr(1) + (rkCase.bRaw ? " raw" : " named"));
        std::vector<uint8_t> kBytes = Record(rkCase.kName, rkCase.bRaw);
        CStream kReader;
        kReader.SetFolder(rkCase.kFolder.c_str());
        SmartPointer<CObject> spkLoaded = kReader.LoadFromBuffer(kBytes.data(), kBytes.size());
        ASSERT_EQ(rkCase.bLoads, spkLoaded.Get() != nullptr);
        // A refused record was expected for this case, so there is nothing to save again.
        if (!spkLoaded)
            continue;
        std::vector<uint8_t> kSaved = SaveStream(*spkLoaded);
        CStream kAgain;
        kAgain.SetFolder(rkCase.kFolder.c_str());
        SmartPointer<CObject> spkAgain = kAgain.LoadFromBuffer(kSaved.data(), kSaved.size());
        ASSERT_NE(nullptr, spkAgain.Get());
        CImage* pkFirst = KdDynamicCast<CImage>(spkLoaded.Get());
        CImage* pkSecond = KdDynamicCast<CImage>(spkAgain.Get());
        ASSERT_NE(nullptr, pkSecond);
        EXPECT_EQ(Rows(*pkFirst), Rows(*pkSecond));
        // The form has to survive as well: a named image stays named and an unnamed one stays
        // unnamed.
        EXPECT_EQ(pkFirst->GetFileName() != nullptr, pkSecond->GetFileName() != nullptr);
    }
}

TEST(ImageTest, ABorrowedPicturesRecordLoadsIntoMemoryOfItsOwn)
{
    // A record carries the storage of the picture it was saved from, and a
    // borrowed picture has no caller's memory to borrow once it is loaded:
    // its rows, raw or embedded, come back in memory the loaded image owns,
    // which takes a new picture as any image does.
    unsigned char aucRows[4 * 3 * 3];
    // Each pixel has the same colour, 0x70, 0x71, 0x72, which JPEG keeps to within the 2 allowed
    // below; the raw form must match exactly.
    for (size_t i = 0; i < sizeof(aucRows); i++)
        aucRows[i] = (unsigned char)(0x70 + i % 3);
    for (bool bRaw : {true, false})
    {
        SCOPED_TRACE(bRaw ? "raw" : "embedded");
        CImage kImage;
        // The image borrows aucRows without copying it, so the array is declared outside the loop
        // and outlives each image.
        PixelBufferWrap(&kImage.m_kPixels, 4, 3, PF_BGR24, 0, aucRows);
        kImage.SetEmbedJpeg(!bRaw);
        std::vector<uint8_t> kBytes = SaveStream(kImage);
        CStream kReader;
        SmartPointer<CObject> spkLoaded = kReader.LoadFromBuffer(kBytes.data(), kBytes.size());
        CImage* pkLoaded = KdDynamicCast<CImage>(spkLoaded.Get());
        ASSERT_NE(nullptr, pkLoaded);
        EXPECT_EQ(PS_HEAP, pkLoaded->m_kPixels.m_sStorage);
        ASSERT_TRUE(pkLoaded->HasPixels());
        const std::vector<unsigned char> kLoaded = Rows(*pkLoaded);
        // Equal sizes are required before the loop indexes both arrays.
        ASSERT_EQ(kLoaded.size(), sizeof(aucRows));
        for (size_t i = 0; i < kLoaded.size(); i++)
            EXPECT_NEAR(aucRows[i], kLoaded[i], bRaw ? 0 : 2) << i;
        EXPECT_TRUE(pkLoaded->Create(5, 5, PF_BGR24));
    }
}

TEST(ImageTest, MalformedRawRecordsAreRefused)
{
    CImage kImage;
    kImage.SetEmbedJpeg(false);
    FillPattern(kImage, 4, 4, PF_BGRA32);
    std::vector<uint8_t> kBytes = SaveStream(kImage);

    // Every truncation is refused.
    for (size_t n = 0; n < kBytes.size(); n++)
    {
        CStream kReader;
        EXPECT_EQ(nullptr, kReader.LoadFromBuffer(kBytes.data(), n).Get()) << n;
    }

    // Dimensions that promise more rows than the record holds (also when row
    // bytes times height pass 64 bits), a bad format and a negative size are
    // refused before anything is allocated.
    size_t uiWidthAt = kBytes.size() - 4 * 16 - 4 - 8 - 2 - 12;
    struct SPatch
    {
        int32_t iWidth, iHeight, iFormat;
    } akPatches[] = {
        {0x7FFFFFFF, 4, PF_BGRA32}, {4, 100000, PF_BGRA32}, {4, 4, 9},
        {-4, 4, PF_BGRA32},         {4, -1, PF_BGRA32},     {0x7FFFFFFF, 0x7FFFFFFF, PF_BGRA32},
    };
    // Each round patches a fresh copy. A height of 100000, for example, asks for 16 x 100000 =
    // 1600000 bytes of rows where the record holds 64.
    for (const SPatch& rkPatch : akPatches)
    {
        std::vector<uint8_t> kBad = kBytes;
        memcpy(kBad.data() + uiWidthAt, &rkPatch.iWidth, 4);
        memcpy(kBad.data() + uiWidthAt + 4, &rkPatch.iHeight, 4);
        memcpy(kBad.data() + uiWidthAt + 8, &rkPatch.iFormat, 4);
        CStream kReader;
        EXPECT_EQ(nullptr, kReader.LoadFromBuffer(kBad.data(), kBad.size()).Get())
            << rkPatch.iWidth << " x " << rkPatch.iHeight << " format " << rkPatch.iFormat;
    }
}

TEST(ImageTest, ARawRecordWithoutARowOrAColumnLoadsAsAnEmptyImage)
{
    // Each pair has at least one side of zero while the other may be huge, so a check of the total
    // byte count alone would let it pass.
    struct SSize
    {
        int32_t iWidth, iHeight;
    } akSizes[] = {{0, 687865856}, {0, 4}, {4, 0}, {0x7FFFFFFF, 0}, {0, 0}};
    // Pixels narrower than four bytes, whose zero-wide buffer still has a
    // byte or more of slack to allocate.
    for (int iFormat : {PF_BGR24, PF_RGB565, PF_GRAY8})
    {
        CImage kImage;
        kImage.SetEmbedJpeg(false);
        FillPattern(kImage, 4, 4, iFormat);
        std::vector<uint8_t> kBytes = SaveStream(kImage);
        // The record ends with its rows, which are dropped: a zero-sized
        // picture promises none.
        kBytes.resize(kBytes.size() - (size_t)kImage.m_kPixels.m_iStride * 4);
        // The same count back as in the test above, without the rows, which have just been cut
        // off.
        const size_t uiWidthAt = kBytes.size() - 4 - 8 - 2 - 12;
        for (const SSize& rkSize : akSizes)
        {
            SCOPED_TRACE(std::to_string(rkSize.iWidth) + " x " + std::to_string(rkSize.iHeight) +
                         " format " + std::to_string(iFormat));
            std::vector<uint8_t> kBad = kBytes;
            memcpy(kBad.data() + uiWidthAt, &rkSize.iWidth, 4);
            memcpy(kBad.data() + uiWidthAt + 4, &rkSize.iHeight, 4);
            CStream kReader;
            SmartPointer<CObject> spkLoaded = kReader.LoadFromBuffer(kBad.data(), kBad.size());
            CImage* pkLoaded = KdDynamicCast<CImage>(spkLoaded.Get());
            ASSERT_NE(nullptr, pkLoaded);
            // Checked before the copy below, which would take minutes.
            ASSERT_FALSE(pkLoaded->HasPixels());
            // The stored height is not kept: 0 x 4 also comes back with a height of 0, so a loop
            // over rows does nothing.
            EXPECT_EQ(0, pkLoaded->m_kPixels.m_iHeight);
            SmartPointer<CObject> spkClone = pkLoaded->Clone();
            ASSERT_NE(nullptr, spkClone.Get());
            EXPECT_FALSE(KdDynamicCast<CImage>(spkClone.Get())->HasPixels());
        }
    }
}

TEST(ImageTest, EmbeddedLengthBeyondTheRecordIsRefused)
{
    CImage kImage;
    ASSERT_TRUE(kImage.Create(8, 8, PF_BGR24));
    std::vector<uint8_t> kBytes = SaveStream(kImage);
    // Find the length field: it follows the embed flag of value 1.
    int32_t iLength = (int32_t)kBytes.size();
    bool bPatched = false;
    for (size_t i = 0; i + 4 <= kBytes.size(); i++)
    {
        int32_t iValue;
        memcpy(&iValue, kBytes.data() + i, 4);
        // The JPEG bytes end the stream, so the length field is the number equal to the count of
        // bytes behind it. The lower limit of 100 skips small values near the end that could match
        // by chance.
        if (iValue > 100 && (size_t)iValue + i + 4 == kBytes.size())
        {
            memcpy(kBytes.data() + i, &iLength, 4);
            bPatched = true;
            break;
        }
    }
    // Without this check a search that found nothing would leave a valid stream, and the test
    // would fail for a misleading reason.
    ASSERT_TRUE(bPatched);
    CStream kReader;
    EXPECT_EQ(nullptr, kReader.LoadFromBuffer(kBytes.data(), kBytes.size()).Get());
}

TEST(ImageTest, FileRoundTripThroughTheImageLibrary)
{
    CTempFolder kDir;
    CImage kImage(PS_TEMPFILE);
    FillPattern(kImage, 7, 5, PF_BGR24);
    // BMP keeps pixels unchanged, so the rows can be compared exactly, which a JPEG file would not
    // allow.
    ASSERT_TRUE(kImage.SaveFile((kDir / "p.bmp").c_str(), -1));
    CImage kBack;
    ASSERT_TRUE(kBack.LoadFile((kDir / "p.bmp").c_str()));
    EXPECT_EQ(Rows(kImage), Rows(kBack));
    EXPECT_FALSE(kBack.LoadFile((kDir / "missing.bmp").c_str()));
    EXPECT_FALSE(kBack.LoadFile(nullptr));
}

TEST(ImageTest, RasterOperationsForwardToThePixels)
{
    CImage kImage;
    ASSERT_TRUE(kImage.Create(200, 100, PF_BGR24));
    kImage.Fill(0x00FFFFFF);
    kImage.FillRect(0x00000000, 20, 20, 180, 80);

    // The sub-rectangle (0.1, 0.2)-(0.9, 0.8) comes out 160 x 60, all dark.
    const float afCorners[8] = {0.1f, 0.2f, 0.1f, 0.8f, 0.9f, 0.8f, 0.9f, 0.2f};
    CImage kWarped;
    ASSERT_TRUE(kImage.WarpQuad(afCorners, false, &kWarped));
    EXPECT_EQ(160, kWarped.m_kPixels.m_iWidth);
    EXPECT_EQ(60, kWarped.m_kPixels.m_iHeight);
    // Exact zeros mean that no white from outside the rectangle was blended in at the edges.
    for (unsigned char c : Rows(kWarped))
        ASSERT_EQ(0, c);

    // In place, a turn keeps the caller's fill in the uncovered corners.
    const float afCentre[2] = {100.0f, 50.0f};
    // Here the centre is given in pixels, unlike the fractions above, and a null target turns the
    // image itself.
    kImage.Rotate(afCentre, 0.5f, false, nullptr, 0x000000FF);
    // Read only after the turn, which may have replaced the pixel memory.
    const unsigned char* pucCorner = kImage.m_kPixels.m_pucPixels;
    // The fill 0x000000FF is laid down lowest byte first, so the corner pixel reads FF 00 00.
    EXPECT_EQ(0xFF, pucCorner[0]);
    EXPECT_EQ(0x00, pucCorner[1]);
    EXPECT_EQ(0x00, pucCorner[2]);

    // Blending needs a source; colour operations refuse a 16-bit picture.
    EXPECT_FALSE(kImage.AlphaBlend(0, 0, nullptr, 0, 0, 10, 10, 255));
    CImage kSmall;
    ASSERT_TRUE(kSmall.Create(4, 4, PF_RGB565));
    EXPECT_FALSE(kSmall.AdjustColorBalance(10, 0, 0, 1, nullptr));
    EXPECT_FALSE(kSmall.AdjustHueSaturation(10, 0, 0, 0, nullptr, nullptr, true));
}
