#include "engine/core/JpegWriter.h"

#include "engine/core/JpegMemoryHook.h"
#include "engine/core/JpegWriterBandBits.h"
#include "engine/core/JpegWriterTestUtil.h"
#include "platform/parallel/WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace JpegWriterTestUtil;

namespace
{
// The worker pool as the tests found it, whatever a test set.
struct SThreads
{
    ~SThreads()
    {
        Platform::SetWorkerThreads(0);
        Platform::SetSplitThreshold(-1);
    }
};
} // namespace

// Split into bands on several threads, the file is byte for byte the one
// written in one pass: pictures of one MCU row more than the threads, of
// part MCUs at the right and bottom, of one column, both samplings, grey,
// and enough detail that codes cross the bands' byte boundaries and meet
// 0xFF bytes there.
TEST(JpegWriterBandsTest, BandsOnManyThreadsWriteTheOnePassBytes)
{
    SThreads kRestore;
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

TEST(JpegWriterBandsTest, APictureLibjpegRefusesIsRefusedInBandsToo)
{
    // Wider than a JPEG may be: libjpeg's error in a band's compressor comes
    // back as a refusal.
    SThreads kRestore;
    CPixelBuffer kTall;
    ASSERT_TRUE(PixelBufferCreate(&kTall, 70000, 40, PF_BGR24, 0x102030));
    Platform::SetSplitThreshold(0);
    Platform::SetWorkerThreads(4);
    std::vector<unsigned char> kBytes(1, 1);
    EXPECT_FALSE(JpegEncode(&kTall, 90, kBytes));
    EXPECT_TRUE(kBytes.empty());
    PixelBufferDestroy(&kTall);
}

TEST(JpegWriterBandsTest, ACompressorThatCannotBeMadeLeavesTheOnePassBytes)
{
    // Whichever compressor libjpeg cannot make, the whole picture's or a
    // band's, the band road gives way and the one pass writes the file.
    SThreads kRestore;
    CPixelBuffer k;
    Make(k, 67, 70, PHOTO);
    const std::vector<unsigned char> kExpected = ThroughImageMagick(k, 90);
    Platform::SetSplitThreshold(0);
    Platform::SetWorkerThreads(3);
    const int iBefore = JpegMemoryManagersMade();
    const unsigned long uiBands = JpegBandEncodes();
    std::vector<unsigned char> kBytes;
    ASSERT_TRUE(JpegEncode(&k, 90, kBytes));
    ASSERT_EQ(JpegBandEncodes(), uiBands + 1);
    const int iCompressors = JpegMemoryManagersMade() - iBefore;
    ASSERT_EQ(iCompressors, 1 + 3);
    for (int iNth = 1; iNth <= iCompressors; iNth++)
    {
        SCOPED_TRACE(iNth);
        FailJpegMemoryManager(iNth);
        kBytes.clear();
        EXPECT_TRUE(JpegEncode(&k, 90, kBytes));
        FailJpegMemoryManager(0);
        EXPECT_EQ(kBytes, kExpected);
    }
    PixelBufferDestroy(&k);
}

TEST(JpegWriterBandsTest, ABandWritesOnlyTheBytesItsCountsGiveIt)
{
    // A band starting 3 bits into its first byte with 4 whole bytes before
    // the next band's first: up to 36 bits end in those bytes and a part of
    // the next byte, given as the tail; more bits than that are refused
    // without a byte written outside them.
    struct
    {
        int iBits;
        bool bFits;
    } akCases[] = {{29, true}, {36, true}, {5, true}, {37, false}, {64, false}};
    for (const auto& c : akCases)
    {
        SCOPED_TRACE(c.iBits);
        unsigned char aucStream[12];
        memset(aucStream, 0xEE, sizeof(aucStream));
        SJpegBandBits w;
        w.Start(aucStream, 2 * 8 + 3, aucStream + 6);
        // Ones, so that every bit written shows.
        for (int i = 0; i < c.iBits; i += 8)
            w.Put((1u << std::min(8, c.iBits - i)) - 1, std::min(8, c.iBits - i));
        unsigned char ucTail = 0x55;
        const uint64_t uiCoded = w.Finish(ucTail);
        EXPECT_EQ(aucStream[0], 0xEE);
        EXPECT_EQ(aucStream[1], 0xEE);
        for (size_t i = 6; i < sizeof(aucStream); i++)
            EXPECT_EQ(aucStream[i], 0xEE) << i;
        if (!c.bFits)
        {
            EXPECT_EQ(uiCoded, UINT64_MAX);
            continue;
        }
        EXPECT_EQ(uiCoded, (uint64_t)c.iBits);
        // Whole bytes: the first one's three bits before the band's as 0.
        const int iWhole = (3 + c.iBits) / 8;
        for (int i = 0; i < iWhole; i++)
            EXPECT_EQ(aucStream[2 + i], i == 0 ? 0x1F : 0xFF) << i;
        const int iLeft = (3 + c.iBits) % 8;
        const int iTailOnes = iWhole == 0 ? c.iBits : iLeft;
        EXPECT_EQ(ucTail, (unsigned char)(((1u << iTailOnes) - 1) << (8 - iLeft))) << iLeft;
    }
}
