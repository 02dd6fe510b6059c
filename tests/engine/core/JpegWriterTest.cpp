/*
 * Holds JpegEncode to the bytes that ImageMagick's coder writes for the same picture, over the
 * qualities, shapes, contents and densities listed. Other tests pin down what JpegWriterCovers
 * accepts, that a refused picture leaves neither bytes nor a file, and that encoding leaves no
 * huge-page mapping behind. Most tests build a picture with Make, encode it and compare, and each
 * hands its buffer to PixelBufferDestroy at the end.
 */
#include "engine/core/JpegWriter.h"

#include "engine/core/JpegWriterTestUtil.h"
#include "engine/core/MagickIO.h"
#include "platform/win/SystemPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace JpegWriterTestUtil;

TEST(JpegWriterTest, WritesWhatImageMagicksCoderWritesAtEveryQuality)
{
    CPixelBuffer k;
    // 17 is two 8-pixel blocks and one column over, 13 is one block and five rows over, so the
    // edge blocks must be filled out exactly as the coder fills them.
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
        // Make takes no resolution, so it is set afterwards; both encoders then see the same
        // values.
        k.m_iDpiX = c.iDpiX;
        k.m_iDpiY = c.iDpiY;
        std::vector<unsigned char> kBytes;
        ASSERT_TRUE(JpegEncode(&k, c.iQuality, kBytes));
        EXPECT_EQ(kBytes, ThroughImageMagick(k, c.iQuality));
        // The frame header names one component for grey pictures.
        ASSERT_GT(kBytes.size(), 100u);
        // Walks the header segments from just after the two-byte start marker. A segment's
        // big-endian length counts its own two bytes but not the marker: one at offset 2 with
        // length 16 is followed by the next at 2 + 2 + 16 = 20. Without a baseline frame header
        // (FF C0) the walk runs up to the end and the assertion below fails.
        size_t uiSof = 2;
        while (uiSof + 9 < kBytes.size() && !(kBytes[uiSof] == 0xFF && kBytes[uiSof + 1] == 0xC0))
            uiSof += 2 + (kBytes[uiSof + 2] << 8 | kBytes[uiSof + 3]);
        ASSERT_LT(uiSof + 9, kBytes.size());
        // Marker, length, precision, height and width take 2 + 2 + 1 + 2 + 2 bytes, which puts the
        // component count at offset 9.
        EXPECT_EQ(kBytes[uiSof + 9], c.eContent == GREY ? 1 : 3);
        PixelBufferDestroy(&k);
    }
}

TEST(JpegWriterTest, CoversOnlyWhatItWasCheckedAgainst)
{
    CPixelBuffer k;
    Make(k, 4, 4, PHOTO);
    struct
    {
        // The rows sit on both sides of each limit: quality 1 to 100, and a density of 1 to 65535,
        // the most a 16-bit field holds.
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
        // Starts with one byte in it, so the check for empty shows that a refusal clears what the
        // caller passed in.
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

    // mkdtemp overwrites the six X's in place, so the string has to be writable.
    std::string kDir = Platform::GetTempFolder() + "kdjpegXXXXXX";
    ASSERT_TRUE(mkdtemp(kDir.data()));
    const std::string kPath = kDir + "/wide.jpg";
    EXPECT_FALSE(MagickWriteFile(&k, kPath.c_str(), 90));
    struct stat s;
    // A failing stat means that no file, not even a partial one, was left at the path.
    EXPECT_NE(stat(kPath.c_str(), &s), 0);
    PixelBufferDestroy(&k);

    // One pixel more than the program takes stays refused on saving too,
    // although libjpeg would write it.
    CPixelBuffer kHuge;
    const int iSide = 4184; // a square within libjpeg's sides
    // 4184 x 4183 is 17,501,672 pixels; should the program's limit be raised past that, this stops
    // the test before it checks the wrong refusal.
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
    // In smaps a mapping opens with its address range and its VmFlags line comes later, so the
    // range last read is the one the flags belong to. The flag "hg" marks memory advised for huge
    // pages. If the file cannot be opened the total is 0.
    uint64_t uiTotal = 0, uiStart = 0, uiEnd = 0;
    if (FILE* f = fopen("/proc/self/smaps", "r"))
    {
        char line[512];
        while (fgets(line, sizeof(line), f))
        {
            unsigned long long a, b;
            // Both numbers must parse: a line such as "AnonHugePages:" yields a hex A and then
            // stops, and must not replace the range.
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
    // The picture is still alive and counted in both readings, so any difference comes from the
    // encoding.
    EXPECT_EQ(PictureMappingBytes(), uiBefore);
    PixelBufferDestroy(&k);
}
