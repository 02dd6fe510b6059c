#include "engine/core/JpegWriter.h"

#include "engine/core/JpegWriterTestUtil.h"
#include "platform/parallel/WorkerPool.h"

#include <gtest/gtest.h>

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
