#include "engine/core/MagickIO.h"

#include "engine/core/BlockStore.h"
#include "engine/core/JpegWriter.h"
#include "support/ByteWriter.h"
#include "support/FifoWatch.h"
#include "support/GifBytes.h"
#include "support/PixelRows.h"
#include "support/RunProgram.h"
#include "support/SeedCorpus.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <magick/MagickCore.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<unsigned char> ReadBytes(const std::string& kPath)
{
    std::vector<unsigned char> k;
    FILE* f = fopen(kPath.c_str(), "rb");
    if (!f)
        return k;
    int c;
    while ((c = fgetc(f)) != EOF)
        k.push_back((unsigned char)c);
    fclose(f);
    return k;
}

void WriteBytes(const std::string& kPath, const std::vector<unsigned char>& k)
{
    KeepFuzzSeed("picture", k);
    FILE* f = fopen(kPath.c_str(), "wb");
    ASSERT_TRUE(f);
    if (!k.empty())
        fwrite(k.data(), 1, k.size(), f);
    fclose(f);
}

using TestBytes::PutLe16;
using TestBytes::PutLe32;

// A 24-bit bottom-up BMP with the given pixels per metre; pixel (x, y) is
// (B, G, R) = (x * 20, y * 20, 200).
std::vector<unsigned char> MakeBmp(int32_t iW, int32_t iH, uint32_t uiPpm, bool bPixels = true)
{
    const uint32_t uiRow = ((uint32_t)iW * 3 + 3) & ~3u;
    const uint32_t uiData = bPixels ? uiRow * (uint32_t)std::abs(iH) : 0;
    std::vector<unsigned char> k = {'B', 'M'};
    PutLe32(k, 54 + uiData);
    PutLe32(k, 0);
    PutLe32(k, 54);
    PutLe32(k, 40);
    PutLe32(k, (uint32_t)iW);
    PutLe32(k, (uint32_t)iH);
    PutLe16(k, 1);
    PutLe16(k, 24);
    PutLe32(k, 0);
    PutLe32(k, uiData);
    PutLe32(k, uiPpm);
    PutLe32(k, uiPpm);
    PutLe32(k, 0);
    PutLe32(k, 0);
    if (!bPixels)
        return k;
    for (int y = std::abs(iH) - 1; y >= 0; y--)
    {
        for (int x = 0; x < iW; x++)
        {
            k.push_back((unsigned char)(x * 20));
            k.push_back((unsigned char)(y * 20));
            k.push_back(200);
        }
        for (uint32_t i = (uint32_t)iW * 3; i < uiRow; i++)
            k.push_back(0);
    }
    return k;
}

// A picture of four flat quadrants in few colours, so that every coder
// keeps it (JPEG nearly).
void MakeQuadrants(CPixelBuffer& k, int iFormat, int iStorage)
{
    k.m_sStorage = (int16_t)iStorage;
    k.m_sAlignRows = 1;
    ASSERT_TRUE(PixelBufferCreate(&k, 32, 16, iFormat, 0));
    const uint32_t auiColour[4] = {0xFF2040C0, 0x80E0E0E0, 0x40104010, 0xFFC08020};
    for (int q = 0; q < 4; q++)
        PixelBufferFillRect(&k, auiColour[q], (q % 2) * 16, (q / 2) * 8, (q % 2) * 16 + 16,
                            (q / 2) * 8 + 8);
}

class MagickIOTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(m_kFolder.Path().empty()); }
    void TearDown() override
    {
        for (CPixelBuffer* p : {&m_kA, &m_kB})
            PixelBufferDestroy(p);
    }
    std::string Path(const char* pcName) const { return m_kFolder / pcName; }

    CTempFolder m_kFolder{"kdmagick"};
    CPixelBuffer m_kA, m_kB;
};
} // namespace

TEST_F(MagickIOTest, WritesAndReadsBackEachCoder)
{
    struct
    {
        const char* pcName;
        int iStorage;
        int iTolerance;
        const char* pcMagic;
    } akCases[] = {
        {"a.bmp", PS_HEAP, 0, "BM"},           {"b.BMP", PS_TEMPFILE, 0, "BM"},
        {"c.gif", PS_HEAP, 0, "GIF8"},         {"d.Gif", PS_TEMPFILE, 0, "GIF8"},
        {"e.jpg", PS_HEAP, 6, "\xFF\xD8\xFF"}, {"f.jpeg", PS_TEMPFILE, 6, "\xFF\xD8\xFF"},
        {"g.JPE", PS_HEAP, 6, "\xFF\xD8\xFF"},
    };
    for (const auto& c : akCases)
    {
        CPixelBuffer kSrc, kBack;
        MakeQuadrants(kSrc, PF_BGR24, c.iStorage);
        const std::string kPath = Path(c.pcName);
        ASSERT_TRUE(PixelBufferSaveFile(&kSrc, kPath.c_str(), 95)) << c.pcName;
        auto kFile = ReadBytes(kPath);
        ASSERT_GE(kFile.size(), 4u);
        EXPECT_EQ(memcmp(kFile.data(), c.pcMagic, strlen(c.pcMagic)), 0) << c.pcName;

        kBack.m_sStorage = (int16_t)c.iStorage;
        ASSERT_TRUE(PixelBufferLoadFile(&kBack, kPath.c_str())) << c.pcName;
        EXPECT_EQ(kBack.m_iFormat, PF_BGR24) << c.pcName;
        EXPECT_EQ(kBack.m_iWidth, 32);
        EXPECT_EQ(kBack.m_iHeight, 16);
        EXPECT_EQ(kBack.m_sStorage, c.iStorage);
        auto kA = Rows(kSrc), kB = Rows(kBack);
        ASSERT_EQ(kA.size(), kB.size());
        int iWorst = 0;
        for (size_t i = 0; i < kA.size(); i++)
            iWorst = std::max(iWorst, std::abs((int)kA[i] - (int)kB[i]));
        EXPECT_LE(iWorst, c.iTolerance) << c.pcName;
        PixelBufferDestroy(&kSrc);
        PixelBufferDestroy(&kBack);
    }
}

TEST_F(MagickIOTest, AlphaChannelReadsAsBgra32)
{
    MakeQuadrants(m_kA, PF_BGRA32, PS_HEAP);
    const std::string kPath = Path("alpha.bmp");
    ASSERT_TRUE(MagickWriteFile(&m_kA, kPath.c_str(), -1));
    ASSERT_TRUE(MagickReadFile(&m_kB, kPath.c_str()));
    EXPECT_EQ(m_kB.m_iFormat, PF_BGRA32);
    EXPECT_EQ(m_kB.m_iBytesPerPixel, 4);
    EXPECT_EQ(Rows(m_kB), Rows(m_kA));
}

TEST_F(MagickIOTest, ResolutionComesInDotsPerInch)
{
    struct
    {
        uint32_t uiPpm;
        int iDpi;
    } akCases[] = {
        {4000, 102}, // 40 per cm: 40 x 2.54 + 0.5 = 102.1
        {3780, 96},  // 37.8 per cm: 96.5
        {11811, 300},
    };
    for (const auto& c : akCases)
    {
        const std::string kPath = Path("res.bmp");
        WriteBytes(kPath, MakeBmp(3, 2, c.uiPpm));
        ASSERT_TRUE(MagickReadFile(&m_kA, kPath.c_str()));
        EXPECT_EQ(m_kA.m_iDpiX, c.iDpi) << c.uiPpm;
        EXPECT_EQ(m_kA.m_iDpiY, c.iDpi) << c.uiPpm;
    }
    // The pixels of the hand-made file, top row first.
    EXPECT_EQ(Rows(m_kA), (std::vector<unsigned char>{0, 0, 200, 20, 0, 200, 40, 0, 200, 0, 20, 200,
                                                      20, 20, 200, 40, 20, 200}));
    // GIF has no resolution: undefined units read as 300.
    MakeQuadrants(m_kB, PF_BGR24, PS_HEAP);
    ASSERT_TRUE(MagickWriteFile(&m_kB, Path("res.gif").c_str(), -1));
    ASSERT_TRUE(MagickReadFile(&m_kA, Path("res.gif").c_str()));
    EXPECT_EQ(m_kA.m_iDpiX, 300);
    EXPECT_EQ(m_kA.m_iDpiY, 300);
}

TEST_F(MagickIOTest, NegativeQualityWritesAtTheLibraryDefault)
{
    MakeQuadrants(m_kA, PF_BGR24, PS_HEAP);
    ASSERT_TRUE(MagickWriteFile(&m_kA, Path("d.jpg").c_str(), -1));
    ASSERT_TRUE(MagickWriteFile(&m_kA, Path("q92.jpg").c_str(), 92)); // ImageMagick's default
    ASSERT_TRUE(MagickWriteFile(&m_kA, Path("q10.jpg").c_str(), 10));
    auto kDefault = ReadBytes(Path("d.jpg"));
    EXPECT_EQ(kDefault, ReadBytes(Path("q92.jpg")));
    EXPECT_NE(kDefault, ReadBytes(Path("q10.jpg")));
}

TEST_F(MagickIOTest, PathsAreTakenLiterally)
{
    MakeQuadrants(m_kA, PF_BGR24, PS_HEAP);
    char acCwd[4096];
    ASSERT_TRUE(getcwd(acCwd, sizeof(acCwd)));
    ASSERT_EQ(chdir(m_kFolder.Path().c_str()), 0);
    ASSERT_TRUE(MagickWriteFile(&m_kA, "pic.bmp", -1));

    // A coder prefix or a frame suffix names a file that does not exist.
    EXPECT_FALSE(MagickReadFile(&m_kB, "bmp:pic.bmp"));
    EXPECT_FALSE(MagickReadFile(&m_kB, "pic.bmp[0]"));
    EXPECT_FALSE(MagickReadFile(&m_kB, "BMP:pic"));

    // Written, the prefix is part of the name and the extension picks the coder.
    ASSERT_TRUE(MagickWriteFile(&m_kA, "gif:out.bmp", -1));
    auto kOut = ReadBytes("gif:out.bmp");
    ASSERT_GE(kOut.size(), 2u);
    EXPECT_EQ(kOut[0], 'B');
    EXPECT_FALSE(FileExists("out.bmp"));
    ASSERT_TRUE(MagickReadFile(&m_kB, "gif:out.bmp"));
    EXPECT_EQ(Rows(m_kB), Rows(m_kA));

    // Other extensions, or none, are refused and write nothing.
    for (const char* pcName : {"out.png", "out.jpg[0]", "out", "out.tif", "jpg", "dir.jpg/out"})
    {
        EXPECT_FALSE(MagickWriteFile(&m_kA, pcName, -1)) << pcName;
        EXPECT_FALSE(FileExists(pcName)) << pcName;
    }
    ASSERT_EQ(chdir(acCwd), 0);
}

TEST_F(MagickIOTest, RefusesWhatIsNotACleanBmpJpegOrGif)
{
    MakeQuadrants(m_kA, PF_BGR24, PS_HEAP);
    {
        // Noise, so that the JPEG's scan data is well past its headers.
        CPixelBuffer kNoise;
        ASSERT_TRUE(PixelBufferCreate(&kNoise, 64, 64, PF_BGR24, 0));
        unsigned char* p = kNoise.m_pucPixels;
        uint32_t uiSeed = 1;
        for (int i = 0; i < 64 * 64 * 3; i++)
            p[i] = (unsigned char)((uiSeed = uiSeed * 1664525u + 1013904223u) >> 24);
        ASSERT_TRUE(MagickWriteFile(&kNoise, Path("ok.jpg").c_str(), 80));
        PixelBufferDestroy(&kNoise);
    }
    ASSERT_TRUE(MagickWriteFile(&m_kA, Path("ok.gif").c_str(), -1));
    ASSERT_TRUE(MagickWriteFile(&m_kA, Path("ok.bmp").c_str(), -1));
    auto kJpeg = ReadBytes(Path("ok.jpg"));
    auto kGif = ReadBytes(Path("ok.gif"));
    auto kBmp = ReadBytes(Path("ok.bmp"));

    // A PNG renamed .jpg, made by the library itself.
    {
        Image* pImage = MagickMakeImage(&m_kA);
        ASSERT_TRUE(pImage);
        ImageInfo* pInfo = AcquireImageInfo();
        ExceptionInfo* pEx = AcquireExceptionInfo();
        CopyMagickString(pInfo->magick, "PNG", MaxTextExtent);
        CopyMagickString(pImage->magick, "PNG", MaxTextExtent);
        size_t n = 0;
        void* pBlob = ImageToBlob(pInfo, pImage, &n, pEx);
        std::vector<unsigned char> kPng = {0x89, 'P',  'N', 'G', 0x0D, 0x0A,
                                           0x1A, 0x0A, 0,   0,   0,    13};
        if (pBlob)
            kPng.assign((unsigned char*)pBlob, (unsigned char*)pBlob + n);
        RelinquishMagickMemory(pBlob);
        DestroyImageInfo(pInfo);
        DestroyExceptionInfo(pEx);
        DestroyImage(pImage);
        WriteBytes(Path("png.jpg"), kPng);
    }

    std::vector<unsigned char> kBadBmp = MakeBmp(3, 2, 0);
    kBadBmp[18] = kBadBmp[19] = kBadBmp[20] = 0xFF;
    kBadBmp[21] = 0x7F; // width 0x7FFFFFFF
    struct
    {
        const char* pcName;
        std::vector<unsigned char> kBytes;
    } akCases[] = {
        {"trunc.bmp", std::vector<unsigned char>(kBmp.begin(), kBmp.begin() + kBmp.size() / 2)},
        {"trunc.jpg", std::vector<unsigned char>(kJpeg.begin(), kJpeg.begin() + kJpeg.size() / 2)},
        {"trunc.gif", std::vector<unsigned char>(kGif.begin(), kGif.begin() + kGif.size() / 2)},
        {"head.jpg", std::vector<unsigned char>(kJpeg.begin(), kJpeg.begin() + 20)},
        {"huge.bmp", kBadBmp},
        {"wide.bmp", MakeBmp(30000, 30000, 0, false)}, // beyond what a buffer holds
        {"nodata.bmp", MakeBmp(4000, 3000, 0, false)}, // header only
        {"negative.bmp", MakeBmp(-5, 3, 0)},
        {"zero.bmp", MakeBmp(0, 3, 0)},
        {"empty.jpg", {}},
        {"text.bmp", {'h', 'e', 'l', 'l', 'o'}},
        {"b.jpg", {'B'}},
    };
    for (const auto& c : akCases)
        WriteBytes(Path(c.pcName), c.kBytes);

    // A failed read leaves the caller's picture as it was.
    MakeQuadrants(m_kB, PF_BGR24, PS_TEMPFILE);
    const auto kBefore = Rows(m_kB);
    for (const auto& c : akCases)
    {
        EXPECT_FALSE(MagickReadFile(&m_kB, Path(c.pcName).c_str())) << c.pcName;
        EXPECT_EQ(Rows(m_kB), kBefore) << c.pcName;
    }
    EXPECT_FALSE(MagickReadFile(&m_kB, Path("png.jpg").c_str()));
    EXPECT_FALSE(MagickReadFile(&m_kB, Path("missing.bmp").c_str()));
    EXPECT_FALSE(MagickReadFile(&m_kB, m_kFolder.Path().c_str()));
    EXPECT_FALSE(PixelBufferLoadFile(&m_kB, nullptr));
    EXPECT_EQ(Rows(m_kB), kBefore);

    // Whole JPEG and GIF files with bytes after their end are still pictures.
    for (auto* pk : {&kJpeg, &kGif})
        pk->insert(pk->end(), {'t', 'a', 'i', 'l'});
    WriteBytes(Path("tail.jpg"), kJpeg);
    WriteBytes(Path("tail.gif"), kGif);
    EXPECT_TRUE(MagickReadFile(&m_kB, Path("tail.jpg").c_str()));
    EXPECT_EQ(m_kB.m_iWidth, 64);
    EXPECT_TRUE(MagickReadFile(&m_kB, Path("tail.gif").c_str()));
    EXPECT_EQ(m_kB.m_iWidth, 32);
}

TEST_F(MagickIOTest, RowsTheCoderNeverReachedReadBlack)
{
    // A JPEG whose components name a quantisation table it does not hold:
    // the library's coder stops before its first row and still hands its
    // picture over. Each time it is read after a picture of its size,
    // whose freed pixel cache the heap may give it.
    ASSERT_TRUE(PixelBufferCreate(&m_kA, 40, 30, PF_BGR24, 0));
    PixelBufferFillRect(&m_kA, 0xFFC08020, 0, 0, 40, 30);
    ASSERT_TRUE(MagickWriteFile(&m_kA, Path("flat.bmp").c_str(), -1));
    ASSERT_TRUE(MagickWriteFile(&m_kA, Path("flat.jpg").c_str(), 90));
    std::vector<unsigned char> kJpeg = ReadBytes(Path("flat.jpg"));
    const unsigned char aucFrame[] = {0xFF, 0xC0};
    const auto it = std::search(kJpeg.begin(), kJpeg.end(), aucFrame, aucFrame + 2);
    ASSERT_NE(it, kJpeg.end());
    // Marker, length, precision, height, width, component count; then each
    // component's id, sampling and table.
    const size_t uiFrame = (size_t)(it - kJpeg.begin());
    ASSERT_LT(uiFrame + 10, kJpeg.size());
    const int iComponents = kJpeg[uiFrame + 9];
    ASSERT_EQ(iComponents, 3);
    ASSERT_LE(uiFrame + 10 + 3 * iComponents, kJpeg.size());
    for (int c = 0; c < iComponents; c++)
        kJpeg[uiFrame + 12 + 3 * c] = 3;
    WriteBytes(Path("notable.jpg"), kJpeg);

    for (int i = 0; i < 3; i++)
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(MagickReadFile(&m_kB, Path("flat.bmp").c_str()));
        ASSERT_TRUE(MagickReadFile(&m_kB, Path("notable.jpg").c_str()));
        ASSERT_EQ(m_kB.m_iWidth, 40);
        ASSERT_EQ(m_kB.m_iHeight, 30);
        EXPECT_EQ(Rows(m_kB), std::vector<unsigned char>(40 * 30 * 3, 0));
    }
}

TEST_F(MagickIOTest, OnlyTwentyFourAndThirtyTwoBitPicturesReachTheLibrary)
{
    for (int iFormat : {PF_RGB565, PF_RGB555, PF_RGB444, PF_GRAY8})
    {
        CPixelBuffer k;
        ASSERT_TRUE(PixelBufferCreate(&k, 4, 4, iFormat, 0));
        EXPECT_EQ(MagickMakeImage(&k), nullptr) << iFormat;
        EXPECT_FALSE(MagickWriteFile(&k, Path("x.bmp").c_str(), -1)) << iFormat;
        PixelBufferDestroy(&k);
    }
    EXPECT_EQ(MagickMakeImage(nullptr), nullptr);
    EXPECT_EQ(MagickMakeImage(&m_kA), nullptr); // no pixels
    EXPECT_FALSE(MagickWriteFile(&m_kA, Path("x.bmp").c_str(), -1));
    EXPECT_FALSE(FileExists(Path("x.bmp").c_str()));

    MakeQuadrants(m_kA, PF_BGRA32, PS_TEMPFILE);
    m_kA.m_iDpiX = 150;
    m_kA.m_iDpiY = 75;
    Image* pImage = MagickMakeImage(&m_kA);
    ASSERT_TRUE(pImage);
    EXPECT_EQ(pImage->columns, 32u);
    EXPECT_EQ(pImage->rows, 16u);
    EXPECT_TRUE(pImage->matte);
    EXPECT_EQ(pImage->x_resolution, 150.0);
    EXPECT_EQ(pImage->y_resolution, 75.0);
    EXPECT_EQ(pImage->units, PixelsPerInchResolution);
    DestroyImage(pImage);
    EXPECT_FALSE(MagickWriteFile(&m_kA, (m_kFolder.Path() + "/no/such/dir.bmp").c_str(), -1));
}

TEST_F(MagickIOTest, WrittenFilesKeepTheirDotsPerInch)
{
    for (const char* pcName : {"dpi.jpg", "dpi.bmp"})
    {
        SCOPED_TRACE(pcName);
        MakeQuadrants(m_kA, PF_BGR24, PS_HEAP);
        m_kA.m_iDpiX = 150;
        m_kA.m_iDpiY = 72;
        ASSERT_TRUE(MagickWriteFile(&m_kA, Path(pcName).c_str(), 90));
        ASSERT_TRUE(MagickReadFile(&m_kB, Path(pcName).c_str()));
        EXPECT_EQ(150, m_kB.m_iDpiX);
        EXPECT_EQ(72, m_kB.m_iDpiY);
    }
}

TEST_F(MagickIOTest, ReadsOnlyRegularFilesNoLargerThanAPictureCanNeed)
{
    // A FIFO named like a picture is refused at once, not waited on.
    CFifoWatch kFifo(Path("pipe.bmp"));
    ASSERT_TRUE(kFifo.IsMade());
    EXPECT_TRUE(kFifo.ReturnsWithoutWaiting(
        [&] { EXPECT_FALSE(MagickReadFile(&m_kB, kFifo.Path().c_str())); }));

    // A small picture with a sparse tail (after a GIF's end, which the
    // decoder takes): read up to the size the largest picture could need,
    // refused one byte beyond it.
    MakeQuadrants(m_kA, PF_BGR24, PS_HEAP);
    ASSERT_TRUE(MagickWriteFile(&m_kA, Path("small.gif").c_str(), -1));
    const std::vector<unsigned char> kGif = ReadBytes(Path("small.gif"));
    struct
    {
        uint64_t uiSize;
        bool bRead;
    } akSizes[] = {{MAGICK_MAX_FILE_BYTES, true},
                   {MAGICK_MAX_FILE_BYTES + 1, false},
                   {(uint64_t)1 << 31, false}};
    for (const auto& c : akSizes)
    {
        SCOPED_TRACE(c.uiSize);
        WriteBytes(Path("sparse.gif"), kGif);
        ASSERT_EQ(truncate(Path("sparse.gif").c_str(), (off_t)c.uiSize), 0);
        EXPECT_EQ(MagickReadFile(&m_kB, Path("sparse.gif").c_str()), c.bRead);
        std::vector<unsigned char> kBytes;
        EXPECT_EQ(MagickReadFileBytes(Path("sparse.gif").c_str(), kBytes), c.bRead);
        EXPECT_EQ(kBytes.size(), c.bRead ? c.uiSize : 0);
    }
    ASSERT_EQ(unlink(Path("sparse.gif").c_str()), 0);
}

TEST_F(MagickIOTest, TheCheckBeforeDecodingSeesWhatTheDecoderSees)
{
    MakeQuadrants(m_kA, PF_BGR24, PS_HEAP);
    ASSERT_TRUE(MagickWriteFile(&m_kA, Path("q.jpg").c_str(), 90));
    ASSERT_TRUE(MagickWriteFile(&m_kA, Path("q.gif").c_str(), -1));
    const std::vector<unsigned char> kJpeg = ReadBytes(Path("q.jpg"));
    const std::vector<unsigned char> kGif = ReadBytes(Path("q.gif"));

    // Bytes the decoders pass over: between JPEG segments, and before a GIF
    // block.
    const long iFirstSegmentEnd = 4 + (kJpeg[4] << 8 | kJpeg[5]);
    std::vector<unsigned char> kGarbage(kJpeg.begin(), kJpeg.begin() + iFirstSegmentEnd);
    kGarbage.insert(kGarbage.end(), {0x12, 0x34, 0xFF, 0x00, 0x56});
    kGarbage.insert(kGarbage.end(), kJpeg.begin() + iFirstSegmentEnd, kJpeg.end());
    const size_t uiBlocks = 13 + ((kGif[10] & 0x80) ? (size_t)3 << ((kGif[10] & 7) + 1) : 0);
    std::vector<unsigned char> kStray(kGif.begin(), kGif.begin() + (long)uiBlocks);
    kStray.insert(kStray.end(), {'x', 'y', 'z'});
    kStray.insert(kStray.end(), kGif.begin() + (long)uiBlocks, kGif.end());

    // A BMP whose width times height passes 64 bits when multiplied by its
    // bytes per pixel: refused, not wrapped into a small size.
    std::vector<unsigned char> kHuge = MakeBmp(3, 2, 0);
    const uint32_t auiSize[2] = {0x7FFFFFFF, 0x80000000};
    memcpy(kHuge.data() + 18, auiSize, 8);

    struct
    {
        const char* pcName;
        std::vector<unsigned char> kBytes;
        bool bRead;
    } akCases[] = {
        {"garbage.jpg", kGarbage, true},
        {"stray.gif", kStray, true},
        {"huge.bmp", kHuge, false},
    };
    for (const auto& c : akCases)
    {
        SCOPED_TRACE(c.pcName);
        WriteBytes(Path(c.pcName), c.kBytes);
        EXPECT_EQ(MagickReadFile(&m_kB, Path(c.pcName).c_str()), c.bRead);
        if (c.bRead)
        {
            EXPECT_EQ(m_kB.m_iWidth, 32);
            EXPECT_EQ(m_kB.m_iHeight, 16);
        }
    }
}

namespace
{
// A GIF of one frame of the given size whose data holds a single pixel: the
// decoder allocates the frame, then finds the data short.
std::vector<unsigned char> GifFrames(int iWidth, int iHeight, int iFrames)
{
    std::vector<unsigned char> k = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    for (int i = 0; i < iFrames; i++)
    {
        k.insert(k.end(), {0x2C, 0, 0, 0, 0});
        PutLe16(k, (uint32_t)iWidth);
        PutLe16(k, (uint32_t)iHeight);
        k.insert(k.end(), {0, 2, 2, 0x44, 0x01, 0});
    }
    k.push_back(0x3B);
    return k;
}

// What the image library's own decoder makes of the bytes, past every check
// of ours: the severity of its complaint (0 for none) and the frames.
int DecodeDirectly(const std::vector<unsigned char>& kBytes, size_t& ruiFrames)
{
    std::vector<std::pair<int64_t, int64_t>> kFrames;
    const int iSeverity = TestGif::DecodeWithLibrary(kBytes.data(), kBytes.size(), kFrames);
    ruiFrames = kFrames.size();
    return iSeverity;
}
} // namespace

TEST_F(MagickIOTest, TheLibrarysOwnLimitsAreThePrograms)
{
    // A frame one column beyond the pixel limit is refused for want of
    // resources where its pixels would be allocated; one at the limit is
    // allocated, and only then found short of data.
    size_t uiFrames = 0;
    EXPECT_EQ(DecodeDirectly(GifFrames(5001, 3500, 1), uiFrames), ResourceLimitError);
    EXPECT_EQ(DecodeDirectly(GifFrames(5000, 3500, 1), uiFrames), CorruptImageError);
    // An animation of more frames than one may have is refused as the list
    // grows past it.
    EXPECT_EQ(DecodeDirectly(GifFrames(1, 1, MAGICK_MAX_FRAMES), uiFrames), UndefinedException);
    EXPECT_EQ(uiFrames, (size_t)MAGICK_MAX_FRAMES);
    EXPECT_GE(DecodeDirectly(GifFrames(1, 1, MAGICK_MAX_FRAMES + 1), uiFrames), ErrorException);
    EXPECT_EQ(uiFrames, 0u);
}

namespace
{
// A file of a w x h picture of the type, made without the program's writer.
std::vector<unsigned char> FileOf(const char* pcType, int64_t iW, int64_t iH)
{
    if (strcmp(pcType, "bmp") == 0)
        return MakeBmp((int32_t)iW, (int32_t)iH, 0);
    if (strcmp(pcType, "gif") == 0)
    {
        std::vector<unsigned char> k = TestGif::Screen();
        TestGif::PutDescriptor(k, (uint32_t)iW, (uint32_t)iH);
        k.push_back(2);
        TestGif::PutSubBlocks(k, TestGif::ZeroRunCodes(iW * iH));
        k.push_back(0x3B);
        return k;
    }
    CPixelBuffer kPicture;
    std::vector<unsigned char> k;
    if (PixelBufferCreate(&kPicture, (int)iW, (int)iH, PF_BGR24, 0x405060))
        JpegEncode(&kPicture, 90, k);
    PixelBufferDestroy(&kPicture);
    return k;
}
} // namespace

TEST_F(MagickIOTest, EveryTypeTakesAndRefusesTheSamePictures)
{
    // One set of limits for every type, reading and writing, whichever road
    // a picture takes: one at a limit is written in every type and read back,
    // one beyond it is written in none (no file is left) and a file of it
    // is read in none. The library, whose limits agree, writes even the
    // largest picture, though it may need a second copy of it beside the
    // first (a GIF's colour-indexed one) that its memory limit does not hold.
    const SMagickLimits& kLimits = MagickLimits();
    EXPECT_LE(kLimits.m_iMaxWidth, MAGICK_MAX_SIDE);
    EXPECT_LE(kLimits.m_iMaxHeight, MAGICK_MAX_SIDE);
    EXPECT_LE(kLimits.m_iMaxPixels, MAGICK_MAX_PIXELS);
    const int64_t iW = std::min<int64_t>(kLimits.m_iMaxWidth, 5000);
    const int64_t iH = kLimits.m_iMaxPixels / iW;
    ASSERT_LT(iH, kLimits.m_iMaxHeight);
    const struct
    {
        const char* pcWhat;
        int64_t iWidth, iHeight;
        bool bFits;
    } akCases[] = {
        {"widest", kLimits.m_iMaxWidth, 2, true},
        {"too wide", kLimits.m_iMaxWidth + 1, 2, false},
        {"tallest", 2, kLimits.m_iMaxHeight, true},
        {"too tall", 2, kLimits.m_iMaxHeight + 1, false},
        {"most pixels", iW, iH, true},
        {"too many pixels", iW, iH + 1, false},
    };
    for (const auto& c : akCases)
    {
        EXPECT_EQ(MagickPictureFits(c.iWidth, c.iHeight), c.bFits) << c.pcWhat;
        CPixelBuffer& k = m_kA;
        ASSERT_TRUE(PixelBufferCreate(&k, (int)c.iWidth, (int)c.iHeight, PF_BGR24, 0));
        for (int y = 0; y < k.m_iHeight; y++)
        {
            unsigned char* p = k.m_pucPixels + (size_t)y * k.m_iStride;
            for (int x = 0; x < 3 * k.m_iWidth; x++)
                p[x] = (unsigned char)(x * 7 + y * 3);
        }
        for (const char* pcType : {"bmp", "jpg", "gif"})
        {
            SCOPED_TRACE(::testing::Message() << c.pcWhat << " " << pcType);
            const std::string kPath = Path("limit.") + pcType;
            EXPECT_EQ(MagickWriteFile(&k, kPath.c_str(), 90), c.bFits);
            if (!c.bFits)
            {
                struct stat kStat;
                EXPECT_NE(stat(kPath.c_str(), &kStat), 0);
                const std::vector<unsigned char> kFile = FileOf(pcType, c.iWidth, c.iHeight);
                ASSERT_FALSE(kFile.empty());
                EXPECT_FALSE(MagickReadBytes(&m_kB, kFile.data(), kFile.size()));
                continue;
            }
            ASSERT_TRUE(MagickReadFile(&m_kB, kPath.c_str()));
            EXPECT_EQ(m_kB.m_iWidth, c.iWidth);
            EXPECT_EQ(m_kB.m_iHeight, c.iHeight);
            unlink(kPath.c_str());
        }
        // Resizing to that size, through the library, likewise.
        CPixelBuffer kSmall, kResized;
        ASSERT_TRUE(PixelBufferCreate(&kSmall, 3, 2, PF_BGRA32, 0xFF102030));
        EXPECT_EQ(MagickZoom(&kSmall, (int)c.iWidth, (int)c.iHeight, &kResized), c.bFits)
            << c.pcWhat;
        PixelBufferDestroy(&kSmall);
        PixelBufferDestroy(&kResized);
        PixelBufferDestroy(&k);
    }
}

namespace
{
// The process's address space in KiB, as the kernel counts it.
long AddressSpaceKb()
{
    FILE* f = fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char acLine[256];
    long lKb = -1;
    while (fgets(acLine, sizeof(acLine), f))
        if (sscanf(acLine, "VmSize: %ld", &lKb) == 1)
            break;
    fclose(f);
    return lKb;
}
} // namespace

TEST_F(MagickIOTest, TheLibrarysAlignedBlocksAreTheSizeItAsksFor)
{
    // The library asks for its pixel caches as a count of quanta; each
    // block takes the bytes asked for, on the boundary it asks for.
    MagickEnsureStarted();
    const size_t uiBytes = (size_t)36 << 20;
    const struct
    {
        size_t uiCount, uiQuantum;
    } akCases[] = {{1, uiBytes}, {uiBytes / 8, 8}, {uiBytes, 1}};
    for (const auto& c : akCases)
    {
        SCOPED_TRACE(c.uiCount);
        const long lBefore = AddressSpaceKb();
        void* pv = AcquireAlignedMemory(c.uiCount, c.uiQuantum);
        const long lGrowth = AddressSpaceKb() - lBefore;
        ASSERT_NE(pv, nullptr);
        EXPECT_EQ((uintptr_t)pv % 64, 0u);
        memset(pv, 0x5A, uiBytes);
        EXPECT_GE(lGrowth, (long)(uiBytes >> 10));
        EXPECT_LT(lGrowth, (long)(2 * uiBytes >> 10));
        RelinquishAlignedMemory(pv);
    }
}

TEST_F(MagickIOTest, APhotoIsReadAndWrittenWithinThreeGigabytesOfAddressSpace)
{
    // A 4000 x 3000 photo read from BMP and written as GIF (the coder that
    // needs the most working copies) by a process held to 3 GiB of address
    // space.
    CPixelBuffer& k = m_kA;
    ASSERT_TRUE(PixelBufferCreate(&k, 4000, 3000, PF_BGR24, 0));
    for (int y = 0; y < k.m_iHeight; y++)
    {
        unsigned char* p = k.m_pucPixels + (size_t)y * k.m_iStride;
        for (int x = 0; x < 3 * k.m_iWidth; x++)
            p[x] = (unsigned char)(x * 7 + y * 3);
    }
    ASSERT_TRUE(MagickWriteFile(&k, Path("photo.bmp").c_str(), -1));
    std::string kOutput;
    EXPECT_TRUE(TestProgram::Run(
        {PICTURE_UNDER_LIMIT_PATH, "3072", Path("photo.bmp"), Path("photo.gif")}, kOutput, true))
        << kOutput;
    ASSERT_TRUE(MagickReadFile(&m_kB, Path("photo.gif").c_str()));
    EXPECT_EQ(m_kB.m_iWidth, 4000);
    EXPECT_EQ(m_kB.m_iHeight, 3000);
}
