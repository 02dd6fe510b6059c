#include "engine/core/JpegWriter.h"

#include "engine/core/MagickIO.h"
#include "platform/parallel/WorkerPool.h"
#include "platform/win/SystemPaths.h"

#include <gtest/gtest.h>
#include <magick/MagickCore.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// What ImageMagick's own JPEG coder writes for the buffer, called as the
// writer called it before our rows went to libjpeg directly.
std::vector<unsigned char> ThroughImageMagick(const CPixelBuffer& k, int iQuality)
{
    std::vector<unsigned char> kBytes;
    MagickEnsureStarted();
    Image* pImage = MagickMakeImage(&k);
    if (!pImage)
        return kBytes;
    ImageInfo* pInfo = AcquireImageInfo();
    ExceptionInfo* pException = AcquireExceptionInfo();
    pInfo->quality = pImage->quality = (size_t)iQuality;
    CopyMagickString(pInfo->magick, "JPEG", MaxTextExtent);
    CopyMagickString(pImage->magick, "JPEG", MaxTextExtent);
    pInfo->affirm = MagickTrue;
    size_t uiLength = 0;
    void* pBlob = ImageToBlob(pInfo, pImage, &uiLength, pException);
    if (pBlob && pException->severity < ErrorException)
        kBytes.assign((unsigned char*)pBlob, (unsigned char*)pBlob + uiLength);
    if (pBlob)
        RelinquishMagickMemory(pBlob);
    DestroyImageInfo(pInfo);
    DestroyImage(pImage);
    DestroyExceptionInfo(pException);
    return kBytes;
}

enum EContent
{
    PHOTO, // texture in every channel, so that the transforms differ
    GREY,  // every pixel grey, all 256 values
    ALMOST // grey but for one pixel
};

// A picture of the given content; rows aligned to 4 bytes when asked.
void Make(CPixelBuffer& k, int iWidth, int iHeight, EContent eContent, int iStorage = PS_HEAP,
          int iAlign = 0)
{
    k.m_sStorage = (int16_t)iStorage;
    k.m_sAlignRows = (int16_t)iAlign;
    ASSERT_TRUE(PixelBufferCreate(&k, iWidth, iHeight, PF_BGR24, 0));
    CBlockLock kLock(k.m_uiBlock);
    unsigned char* p = kLock.GetPointer(k.m_pucPixels);
    ASSERT_TRUE(p);
    uint32_t uiSeed = 12345;
    for (int y = 0; y < iHeight; y++)
        for (int x = 0; x < iWidth; x++)
        {
            unsigned char* d = p + (size_t)y * k.m_iStride + 3 * (size_t)x;
            uiSeed = uiSeed * 1103515245u + 12345u;
            const int iNoise = (int)(uiSeed >> 24) % 40;
            if (eContent == PHOTO)
            {
                d[0] = (unsigned char)(x * 7 + iNoise);
                d[1] = (unsigned char)(y * 5 + 2 * iNoise);
                d[2] = (unsigned char)((x * y) / 3 + iNoise);
            }
            else
                d[0] = d[1] = d[2] = (unsigned char)((y * iWidth + x) * 255 / (iWidth * iHeight));
        }
    if (eContent == ALMOST)
        p[(size_t)(iHeight / 2) * k.m_iStride + 3 * (size_t)(iWidth / 2)] ^= 1;
}
} // namespace

TEST(JpegWriterTest, WritesWhatImageMagicksCoderWritesAtEveryQuality)
{
    CPixelBuffer k;
    Make(k, 17, 13, PHOTO); // partial blocks both ways
    for (int q = 1; q <= 100; q++)
    {
        std::vector<unsigned char> kBytes;
        ASSERT_TRUE(JpegEncode(&k, q, kBytes)) << q;
        ASSERT_EQ(kBytes, ThroughImageMagick(k, q)) << "quality " << q;
    }
    PixelBufferDestroy(&k);
}

TEST(JpegWriterTest, WritesWhatImageMagicksCoderWritesForEveryShapeAndContent)
{
    struct
    {
        int iWidth, iHeight;
        EContent eContent;
        int iStorage, iAlign, iDpiX, iDpiY, iQuality;
    } akCases[] = {
        {1, 1, PHOTO, PS_HEAP, 0, 96, 96, 90},
        {1, 9, PHOTO, PS_HEAP, 1, 96, 96, 75}, // one column, padded rows
        {23, 1, PHOTO, PS_TEMPFILE, 0, 300, 72, 95},
        {67, 70, PHOTO, PS_TEMPFILE, 1, 1, 65535, 90}, // more rows than one call takes
        {16, 16, GREY, PS_HEAP, 0, 96, 96, 90},        // one grey component
        {16, 16, GREY, PS_HEAP, 1, 150, 150, 50},
        {16, 16, ALMOST, PS_HEAP, 0, 96, 96, 90}, // three components again
        {130, 3, GREY, PS_TEMPFILE, 0, 96, 96, 100},
    };
    for (const auto& c : akCases)
    {
        SCOPED_TRACE(::testing::Message() << c.iWidth << "x" << c.iHeight << " content "
                                          << c.eContent << " quality " << c.iQuality);
        CPixelBuffer k;
        Make(k, c.iWidth, c.iHeight, c.eContent, c.iStorage, c.iAlign);
        k.m_iDpiX = c.iDpiX;
        k.m_iDpiY = c.iDpiY;
        std::vector<unsigned char> kBytes;
        ASSERT_TRUE(JpegEncode(&k, c.iQuality, kBytes));
        EXPECT_EQ(kBytes, ThroughImageMagick(k, c.iQuality));
        // The frame header names one component for grey pictures.
        ASSERT_GT(kBytes.size(), 100u);
        size_t uiSof = 2;
        while (uiSof + 9 < kBytes.size() && !(kBytes[uiSof] == 0xFF && kBytes[uiSof + 1] == 0xC0))
            uiSof += 2 + (kBytes[uiSof + 2] << 8 | kBytes[uiSof + 3]);
        ASSERT_LT(uiSof + 9, kBytes.size());
        EXPECT_EQ(kBytes[uiSof + 9], c.eContent == GREY ? 1 : 3);
        PixelBufferDestroy(&k);
    }
}

// Split into bands on several threads, the file is byte for byte the one
// written in one pass: pictures of one MCU row more than the threads, of
// part MCUs at the right and bottom, of one column, both samplings, grey,
// and enough detail that codes cross the bands' byte boundaries and meet
// 0xFF bytes there.
TEST(JpegWriterTest, BandsOnManyThreadsWriteTheOnePassBytes)
{
    struct SThreads
    {
        ~SThreads()
        {
            Platform::SetWorkerThreads(0);
            Platform::SetSplitThreshold(-1);
        }
    } kRestore;
    struct
    {
        int iWidth, iHeight;
        EContent eContent;
        int iQuality;
    } akCases[] = {
        {17, 33, PHOTO, 75},  {17, 13, PHOTO, 90},  {1, 40, PHOTO, 50},    {67, 70, PHOTO, 89},
        {67, 70, PHOTO, 100}, {250, 121, PHOTO, 1}, {250, 121, PHOTO, 95}, {33, 200, GREY, 90},
        {33, 200, GREY, 60},  {40, 41, ALMOST, 85}, {301, 255, PHOTO, 92},
    };
    for (const auto& c : akCases)
    {
        CPixelBuffer k;
        Make(k, c.iWidth, c.iHeight, c.eContent);
        Platform::SetSplitThreshold(-1);
        Platform::SetWorkerThreads(1);
        std::vector<unsigned char> kOnePass;
        const unsigned long uiBandsBefore = JpegBandEncodes();
        ASSERT_TRUE(JpegEncode(&k, c.iQuality, kOnePass));
        ASSERT_EQ(JpegBandEncodes(), uiBandsBefore);
        ASSERT_EQ(kOnePass, ThroughImageMagick(k, c.iQuality));
        Platform::SetSplitThreshold(0);
        for (int iThreads : {2, 3, 8})
        {
            SCOPED_TRACE(::testing::Message()
                         << c.iWidth << "x" << c.iHeight << " content " << c.eContent << " quality "
                         << c.iQuality << " threads " << iThreads);
            Platform::SetWorkerThreads(iThreads);
            std::vector<unsigned char> kBytes;
            const unsigned long uiBefore = JpegBandEncodes();
            ASSERT_TRUE(JpegEncode(&k, c.iQuality, kBytes));
            EXPECT_EQ(JpegBandEncodes(), uiBefore + 1);
            EXPECT_EQ(kBytes, kOnePass);
        }
        PixelBufferDestroy(&k);
    }
}

TEST(JpegWriterTest, CoversOnlyWhatItWasCheckedAgainst)
{
    CPixelBuffer k;
    Make(k, 4, 4, PHOTO);
    struct
    {
        int iFormat, iQuality, iDpiX, iDpiY;
        bool bCovered;
    } akCases[] = {
        {PF_BGR24, 1, 96, 96, true},      {PF_BGR24, 100, 1, 65535, true},
        {PF_BGR24, 0, 96, 96, false},     {PF_BGR24, -1, 96, 96, false},
        {PF_BGR24, 101, 96, 96, false},   {PF_BGR24, 90, 0, 96, false},
        {PF_BGR24, 90, 96, 65536, false}, {PF_BGRA32, 90, 96, 96, false},
    };
    for (const auto& c : akCases)
    {
        CPixelBuffer kLike = k;
        kLike.m_iFormat = c.iFormat;
        kLike.m_iDpiX = c.iDpiX;
        kLike.m_iDpiY = c.iDpiY;
        EXPECT_EQ(JpegWriterCovers(&kLike, c.iQuality), c.bCovered)
            << c.iFormat << " " << c.iQuality << " " << c.iDpiX << " " << c.iDpiY;
        std::vector<unsigned char> kBytes{1};
        if (!c.bCovered)
        {
            EXPECT_FALSE(JpegEncode(&kLike, c.iQuality, kBytes));
            EXPECT_TRUE(kBytes.empty());
        }
    }
    CPixelBuffer kEmpty;
    EXPECT_FALSE(JpegWriterCovers(&kEmpty, 90));
    EXPECT_FALSE(JpegWriterCovers(nullptr, 90));
    PixelBufferDestroy(&k);
}

TEST(JpegWriterTest, APictureLibjpegOrTheProgramRefusesWritesNoFile)
{
    // Wider than a JPEG may be: libjpeg's error comes back as a refusal.
    CPixelBuffer k;
    ASSERT_TRUE(PixelBufferCreate(&k, 70000, 1, PF_BGR24, 0x102030));
    std::vector<unsigned char> kBytes;
    EXPECT_FALSE(JpegEncode(&k, 90, kBytes));
    EXPECT_TRUE(kBytes.empty());
    // The same refusal when its rows are split into bands.
    {
        CPixelBuffer kTall;
        ASSERT_TRUE(PixelBufferCreate(&kTall, 70000, 40, PF_BGR24, 0x102030));
        Platform::SetSplitThreshold(0);
        Platform::SetWorkerThreads(4);
        kBytes.assign(1, 1);
        EXPECT_FALSE(JpegEncode(&kTall, 90, kBytes));
        EXPECT_TRUE(kBytes.empty());
        Platform::SetWorkerThreads(0);
        Platform::SetSplitThreshold(-1);
        PixelBufferDestroy(&kTall);
    }

    std::string kDir = Platform::GetTempFolder() + "kdjpegXXXXXX";
    ASSERT_TRUE(mkdtemp(kDir.data()));
    const std::string kPath = kDir + "/wide.jpg";
    EXPECT_FALSE(MagickWriteFile(&k, kPath.c_str(), 90));
    struct stat s;
    EXPECT_NE(stat(kPath.c_str(), &s), 0);
    PixelBufferDestroy(&k);

    // One pixel more than the program takes stays refused on saving too,
    // although libjpeg would write it.
    CPixelBuffer kHuge;
    const int iSide = 4184; // a square within libjpeg's sides
    ASSERT_GT((int64_t)iSide * (iSide - 1), MAGICK_MAX_PIXELS);
    ASSERT_TRUE(PixelBufferCreate(&kHuge, iSide, iSide - 1, PF_BGR24, 0));
    EXPECT_FALSE(MagickWriteFile(&kHuge, kPath.c_str(), 90));
    EXPECT_NE(stat(kPath.c_str(), &s), 0);
    PixelBufferDestroy(&kHuge);
    rmdir(kDir.c_str());
}

namespace
{
// Bytes of the process's mappings asked to be backed by huge pages: the
// picture blocks of our own.
uint64_t PictureMappingBytes()
{
    uint64_t uiTotal = 0, uiStart = 0, uiEnd = 0;
    if (FILE* f = fopen("/proc/self/smaps", "r"))
    {
        char line[512];
        while (fgets(line, sizeof(line), f))
        {
            unsigned long long a, b;
            if (sscanf(line, "%llx-%llx ", &a, &b) == 2)
                uiStart = a, uiEnd = b;
            else if (strncmp(line, "VmFlags:", 8) == 0 && strstr(line, " hg"))
                uiTotal += uiEnd - uiStart;
        }
        fclose(f);
    }
    return uiTotal;
}
} // namespace

TEST(JpegWriterTest, TheCoefficientsKeptBetweenPassesAreGivenBack)
{
    // Three components of 375x250 blocks, 12 MiB each: mappings of their own.
    CPixelBuffer k;
    Make(k, 3000, 2000, PHOTO);
    const uint64_t uiBefore = PictureMappingBytes();
    ASSERT_GT(uiBefore, 0u); // the picture itself
    std::vector<unsigned char> kBytes;
    ASSERT_TRUE(JpegEncode(&k, 95, kBytes));
    EXPECT_EQ(PictureMappingBytes(), uiBefore);
    PixelBufferDestroy(&k);
}
