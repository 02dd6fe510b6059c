#include "engine/core/JpegReader.h"

#include "engine/core/JpegMemoryHook.h"
#include "engine/core/MagickIO.h"
#include "platform/parallel/WorkerPool.h"
#include "support/PixelRows.h"

#include <gtest/gtest.h>
#include <magick/MagickCore.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace
{
struct SFileSettings
{
    int iWidth, iHeight;
    J_COLOR_SPACE eSpace; // JCS_GRAYSCALE, JCS_RGB (coded as YCbCr) or JCS_CMYK
    int iHSamp, iVSamp;   // of the first component
    bool bProgressive;
    int iRestartRows;
    int iUnit, iDensityX, iDensityY;
    int iQuality;
};

// A JPEG file of a textured picture, made by libjpeg with the settings given.
std::vector<unsigned char> MakeJpeg(const SFileSettings& s)
{
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* pucOut = nullptr;
    unsigned long uiOut = 0;
    jpeg_mem_dest(&c, &pucOut, &uiOut);
    const int iComps = s.eSpace == JCS_GRAYSCALE ? 1 : s.eSpace == JCS_CMYK ? 4 : 3;
    c.image_width = (JDIMENSION)s.iWidth;
    c.image_height = (JDIMENSION)s.iHeight;
    c.input_components = iComps;
    c.in_color_space = s.eSpace;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, s.iQuality, TRUE);
    c.comp_info[0].h_samp_factor = s.iHSamp;
    c.comp_info[0].v_samp_factor = s.iVSamp;
    if (s.bProgressive)
        jpeg_simple_progression(&c);
    c.restart_in_rows = s.iRestartRows;
    c.density_unit = (UINT8)s.iUnit;
    c.X_density = (UINT16)s.iDensityX;
    c.Y_density = (UINT16)s.iDensityY;
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> kRow((size_t)s.iWidth * iComps);
    uint32_t uiSeed = 99;
    while (c.next_scanline < c.image_height)
    {
        const int y = (int)c.next_scanline;
        for (int x = 0; x < s.iWidth; x++)
            for (int k = 0; k < iComps; k++)
            {
                uiSeed = uiSeed * 1103515245u + 12345u;
                kRow[(size_t)x * iComps + k] =
                    (unsigned char)(x * (3 + k) + y * (5 - k) + (int)(uiSeed >> 27));
            }
        JSAMPROW p = kRow.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<unsigned char> kFile(pucOut, pucOut + uiOut);
    free(pucOut);
    return kFile;
}

// The picture as ImageMagick's own coder reads it, as blue, green, red rows;
// empty when it refuses the file.
std::vector<unsigned char> ThroughImageMagick(const std::vector<unsigned char>& kFile, int& riWidth,
                                              int& riHeight)
{
    std::vector<unsigned char> kPixels;
    MagickEnsureStarted();
    ImageInfo* pInfo = AcquireImageInfo();
    ExceptionInfo* pException = AcquireExceptionInfo();
    CopyMagickString(pInfo->magick, "JPEG", MaxTextExtent);
    pInfo->affirm = MagickTrue;
    Image* pImage = BlobToImage(pInfo, kFile.data(), kFile.size(), pException);
    if (pImage && pException->severity < ErrorException)
    {
        riWidth = (int)pImage->columns;
        riHeight = (int)pImage->rows;
        kPixels.resize((size_t)riWidth * riHeight * 3);
        if (!ExportImagePixels(pImage, 0, 0, pImage->columns, pImage->rows, "BGR", CharPixel,
                               kPixels.data(), pException))
            kPixels.clear();
    }
    if (pImage)
        DestroyImageList(pImage);
    DestroyImageInfo(pInfo);
    DestroyExceptionInfo(pException);
    return kPixels;
}
} // namespace

TEST(JpegReaderTest, ReadsThePixelsImageMagicksCoderReads)
{
    struct
    {
        SFileSettings kSettings;
        int iStorage, iAlign, iDpiX, iDpiY;
    } akCases[] = {
        {{1, 1, JCS_RGB, 2, 2, false, 0, 1, 96, 96, 75}, PS_HEAP, 0, 96, 96},
        {{33, 17, JCS_RGB, 2, 2, false, 0, 1, 300, 150, 75}, PS_HEAP, 1, 300, 150},
        {{33, 17, JCS_RGB, 1, 1, false, 0, 2, 40, 40, 95}, PS_TEMPFILE, 0, 102, 102},
        {{70, 45, JCS_RGB, 2, 1, true, 0, 0, 1, 1, 50}, PS_HEAP, 0, 300, 300},  // progressive
        {{70, 45, JCS_RGB, 2, 2, false, 1, 1, 72, 72, 90}, PS_HEAP, 1, 72, 72}, // restarts
        {{1, 40, JCS_GRAYSCALE, 1, 1, false, 0, 1, 200, 200, 80}, PS_HEAP, 1, 200, 200},
        {{41, 23, JCS_GRAYSCALE, 1, 1, true, 0, 1, 96, 96, 100}, PS_TEMPFILE, 0, 96, 96},
    };
    for (const auto& c : akCases)
    {
        const SFileSettings& s = c.kSettings;
        SCOPED_TRACE(::testing::Message()
                     << s.iWidth << "x" << s.iHeight << " space " << s.eSpace << " sampling "
                     << s.iHSamp << "x" << s.iVSamp << " progressive " << s.bProgressive);
        const std::vector<unsigned char> kFile = MakeJpeg(s);
        int iWidth = 0, iHeight = 0;
        const std::vector<unsigned char> kExpected = ThroughImageMagick(kFile, iWidth, iHeight);
        ASSERT_FALSE(kExpected.empty());

        CPixelBuffer kDirect;
        kDirect.m_sStorage = (int16_t)c.iStorage;
        kDirect.m_sAlignRows = (int16_t)c.iAlign;
        ASSERT_TRUE(JpegDecode(kFile.data(), kFile.size(), &kDirect));
        EXPECT_EQ(kDirect.m_iFormat, PF_BGR24);
        EXPECT_EQ(kDirect.m_sStorage, c.iStorage);
        EXPECT_EQ(kDirect.m_iStride % 4 == 0 || !c.iAlign, true);
        EXPECT_EQ(Rows(kDirect), kExpected);
        PixelBufferDestroy(&kDirect);

        // The reader's answer: the same pixels, the resolution in dpi as the
        // library reads it, 8 bits deep.
        CPixelBuffer kRead;
        kRead.m_sStorage = (int16_t)c.iStorage;
        kRead.m_sAlignRows = (int16_t)c.iAlign;
        ASSERT_TRUE(MagickReadBytes(&kRead, kFile.data(), kFile.size()));
        EXPECT_EQ(kRead.m_iWidth, iWidth);
        EXPECT_EQ(kRead.m_iHeight, iHeight);
        EXPECT_EQ(Rows(kRead), kExpected);
        EXPECT_EQ(kRead.m_iDpiX, c.iDpiX);
        EXPECT_EQ(kRead.m_iDpiY, c.iDpiY);
        EXPECT_EQ(kRead.m_iSourceInfo, 8);
        PixelBufferDestroy(&kRead);
    }
}

namespace
{
// Splits even the smallest picture over iThreads threads while it lives.
struct SSplit
{
    explicit SSplit(int iThreads)
    {
        Platform::SetSplitThreshold(iThreads > 1 ? 0 : -1);
        Platform::SetWorkerThreads(iThreads);
    }
    ~SSplit()
    {
        Platform::SetWorkerThreads(0);
        Platform::SetSplitThreshold(-1);
    }
};
} // namespace

// Decoded in bands of MCU rows on several threads, each band skipping the
// rows before it, a file gives the pixels of one decode: every sampling
// (smooth upsampling reads the chroma rows across a band's edge), part MCU
// rows at the bottom, restart markers, grey. Files of several scans, and
// sampling beyond two to one, stay in one piece.
TEST(JpegReaderTest, BandsOnManyThreadsReadTheOnePassPixels)
{
    const SFileSettings akFiles[] = {
        {33, 70, JCS_RGB, 2, 2, false, 0, 1, 96, 96, 75},
        {70, 45, JCS_RGB, 2, 1, false, 0, 1, 96, 96, 85},
        {45, 70, JCS_RGB, 1, 2, false, 0, 1, 96, 96, 60},
        {67, 70, JCS_RGB, 1, 1, false, 0, 1, 96, 96, 95},
        {3, 100, JCS_RGB, 2, 2, false, 1, 1, 96, 96, 90}, // a restart every MCU row
        {41, 100, JCS_GRAYSCALE, 1, 1, false, 0, 1, 96, 96, 80},
        {70, 45, JCS_RGB, 2, 2, true, 0, 1, 96, 96, 80},  // progressive
        {70, 45, JCS_RGB, 4, 1, false, 0, 1, 96, 96, 80}, // four to one
    };
    for (const SFileSettings& s : akFiles)
    {
        const std::vector<unsigned char> kFile = MakeJpeg(s);
        int iWidth = 0, iHeight = 0;
        const std::vector<unsigned char> kExpected = ThroughImageMagick(kFile, iWidth, iHeight);
        ASSERT_FALSE(kExpected.empty());
        for (int iThreads : {1, 2, 3, 8})
        {
            SCOPED_TRACE(::testing::Message() << s.iWidth << "x" << s.iHeight << " sampling "
                                              << s.iHSamp << "x" << s.iVSamp << " progressive "
                                              << s.bProgressive << " threads " << iThreads);
            SSplit kSplit(iThreads);
            const unsigned long uiBefore = JpegBandDecodes();
            CPixelBuffer k;
            ASSERT_TRUE(JpegDecode(kFile.data(), kFile.size(), &k));
            const bool bSplit = iThreads > 1 && !s.bProgressive && s.iHSamp <= 2;
            EXPECT_EQ(JpegBandDecodes(), uiBefore + (bSplit ? 1 : 0));
            EXPECT_EQ(Rows(k), kExpected);
            PixelBufferDestroy(&k);
        }
    }
}

TEST(JpegReaderTest, LeavesOtherKindsAndDamagedDataToImageMagick)
{
    std::vector<unsigned char> kCmyk = MakeJpeg({20, 12, JCS_CMYK, 1, 1, false, 0, 1, 96, 96, 90});
    std::vector<unsigned char> kDamaged =
        MakeJpeg({64, 48, JCS_RGB, 2, 2, false, 0, 1, 96, 96, 90});
    // Entropy-coded data garbled half-way: libjpeg warns and fills in.
    for (size_t i = kDamaged.size() / 2; i < kDamaged.size() / 2 + 40; i++)
        kDamaged[i] = (unsigned char)(kDamaged[i] == 0xFF ? 0x00 : kDamaged[i] ^ 0x5A);
    std::vector<unsigned char> kCut(kDamaged.begin(), kDamaged.begin() + 300);

    const std::vector<unsigned char>* apFiles[] = {&kCmyk, &kDamaged, &kCut};
    for (const std::vector<unsigned char>* pFile : apFiles)
    {
        // Split into bands, the damage is seen as well: every band but the
        // first decodes the data before its rows too.
        for (int iThreads : {2, 8})
        {
            SSplit kSplit(iThreads);
            CPixelBuffer kBands;
            EXPECT_FALSE(JpegDecode(pFile->data(), pFile->size(), &kBands)) << iThreads;
            EXPECT_FALSE(PixelBufferHasPixels(&kBands));
        }
        CPixelBuffer kDirect;
        kDirect.m_iDpiX = 7;
        EXPECT_FALSE(JpegDecode(pFile->data(), pFile->size(), &kDirect));
        EXPECT_FALSE(PixelBufferHasPixels(&kDirect));
        EXPECT_EQ(kDirect.m_iDpiX, 7);

        // The reader answers as the library's coder does.
        int iWidth = 0, iHeight = 0;
        const std::vector<unsigned char> kExpected = ThroughImageMagick(*pFile, iWidth, iHeight);
        CPixelBuffer kRead;
        const bool bRead = MagickReadBytes(&kRead, pFile->data(), pFile->size());
        if (pFile == &kCut)
            EXPECT_FALSE(bRead); // refused before any decoder runs
        else
        {
            ASSERT_TRUE(bRead);
            ASSERT_FALSE(kExpected.empty());
            EXPECT_EQ(Rows(kRead), kExpected);
        }
        PixelBufferDestroy(&kRead);
    }
}

TEST(JpegReaderTest, ADecoderThatCannotBeMadeRefusesTheFile)
{
    // Whichever decoder libjpeg cannot make, the whole file's or a band's,
    // the file is refused and the buffer left without pixels; the next read
    // goes through.
    const std::vector<unsigned char> kFile =
        MakeJpeg({67, 70, JCS_RGB, 2, 2, false, 0, 1, 96, 96, 90});
    int iWidth = 0, iHeight = 0;
    const std::vector<unsigned char> kExpected = ThroughImageMagick(kFile, iWidth, iHeight);
    ASSERT_FALSE(kExpected.empty());
    for (int iThreads : {1, 3})
    {
        SSplit kSplit(iThreads);
        const int iBefore = JpegMemoryManagersMade();
        CPixelBuffer k;
        ASSERT_TRUE(JpegDecode(kFile.data(), kFile.size(), &k));
        PixelBufferDestroy(&k);
        const int iDecoders = JpegMemoryManagersMade() - iBefore;
        ASSERT_EQ(iDecoders, iThreads > 1 ? 1 + iThreads : 1);
        for (int iNth = 1; iNth <= iDecoders; iNth++)
        {
            SCOPED_TRACE(::testing::Message() << "threads " << iThreads << " decoder " << iNth);
            FailJpegMemoryManager(iNth);
            EXPECT_FALSE(JpegDecode(kFile.data(), kFile.size(), &k));
            EXPECT_FALSE(PixelBufferHasPixels(&k));
            FailJpegMemoryManager(0);
        }
        ASSERT_TRUE(JpegDecode(kFile.data(), kFile.size(), &k));
        EXPECT_EQ(Rows(k), kExpected);
        PixelBufferDestroy(&k);
    }
}
