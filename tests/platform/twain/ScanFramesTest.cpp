#include "platform/twain/ScanFrames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
SScanFrame Frame(int format, int depth, int width, int lines, int bytesPerLine,
                 std::vector<uint8_t> data)
{
    SScanFrame frame;
    frame.m_iFormat = format;
    frame.m_iDepth = depth;
    frame.m_iPixelsPerLine = width;
    frame.m_iLines = lines;
    frame.m_iBytesPerLine = bytesPerLine;
    frame.m_kData = std::move(data);
    return frame;
}

uint32_t Le32(const std::vector<uint8_t>& dib, size_t at)
{
    return dib[at] | dib[at + 1] << 8 | dib[at + 2] << 16 | (uint32_t)dib[at + 3] << 24;
}

// The header's fields and the start of row y counted from the top.
struct SDib
{
    const std::vector<uint8_t>& bytes;
    int32_t Width() const { return (int32_t)Le32(bytes, 4); }
    int32_t Height() const { return (int32_t)Le32(bytes, 8); }
    int Bits() const { return bytes[14] | bytes[15] << 8; }
    size_t TableBytes() const { return Bits() == 24 ? 0 : 4u << Bits(); }
    size_t RowBytes() const { return ((size_t)Bits() * Width() + 31) / 32 * 4; }
    const uint8_t* Row(int y) const
    {
        return bytes.data() + 40 + TableBytes() + (size_t)(Height() - 1 - y) * RowBytes();
    }
};

std::vector<uint8_t> Words16(std::initializer_list<uint16_t> values)
{
    std::vector<uint8_t> bytes(values.size() * 2);
    size_t i = 0;
    for (uint16_t v : values)
        memcpy(&bytes[2 * i++], &v, 2); // native order, as SANE sends it
    return bytes;
}

// A 24-bit row, padded, of pixels given as R G B bits (0b100 is red).
std::vector<uint8_t> BgrRow(std::initializer_list<int> pixels)
{
    std::vector<uint8_t> row;
    for (int rgb : pixels)
        for (int bit : {1, 2, 4})
            row.push_back(rgb & bit ? 255 : 0);
    row.resize((row.size() + 3) / 4 * 4);
    return row;
}
} // namespace

// An 8-bit grey frame of 3 by 2: a 256-grey table, rows bottom-up, each
// padded to 4 bytes, the resolution as pixels per metre.
TEST(ScanFrames, GreyBecomesEightBitsBottomUpWithTable)
{
    std::vector<uint8_t> dib;
    ASSERT_EQ(TWCC_SUCCESS,
              ConvertScanFrames({Frame(SCAN_FRAME_GRAY, 8, 3, 2, 3, {10, 20, 30, 40, 50, 60})}, 300,
                                dib));
    SDib d{dib};
    EXPECT_EQ(40u, Le32(dib, 0));
    EXPECT_EQ(3, d.Width());
    EXPECT_EQ(2, d.Height());
    EXPECT_EQ(8, d.Bits());
    EXPECT_EQ(0u, Le32(dib, 16));
    EXPECT_EQ(8u, Le32(dib, 20));
    EXPECT_EQ(11811u, Le32(dib, 24)); // 300 dpi
    EXPECT_EQ(0u, Le32(dib, 32));     // the whole table
    ASSERT_EQ(40u + 1024 + 8, dib.size());
    for (int i : {0, 1, 128, 255})
        EXPECT_EQ((uint32_t)(i | i << 8 | i << 16), Le32(dib, 40 + 4 * i)) << i;
    EXPECT_EQ(std::vector<uint8_t>({10, 20, 30, 0}), std::vector<uint8_t>(d.Row(0), d.Row(0) + 4));
    EXPECT_EQ(std::vector<uint8_t>({40, 50, 60, 0}), std::vector<uint8_t>(d.Row(1), d.Row(1) + 4));
}

// SANE's 1 is black; the bitmap's table is black then white, so the bits
// are inverted, and the bits past the width are cleared. The scanner's own
// line padding (a third byte here) is dropped.
TEST(ScanFrames, LineArtInvertsAndMasksTheTail)
{
    std::vector<uint8_t> dib;
    ASSERT_EQ(TWCC_SUCCESS,
              ConvertScanFrames({Frame(SCAN_FRAME_GRAY, 1, 10, 1, 3, {0xF0, 0x40, 0xAA})}, 0, dib));
    SDib d{dib};
    EXPECT_EQ(1, d.Bits());
    EXPECT_EQ(0x000000u, Le32(dib, 40));
    EXPECT_EQ(0xFFFFFFu, Le32(dib, 44));
    EXPECT_EQ(0x0Fu, d.Row(0)[0]);
    EXPECT_EQ(0x80u, d.Row(0)[1]); // ~0x40 = 0xBF, keeping the first two bits
    EXPECT_EQ(0u, d.Row(0)[2]);
    EXPECT_EQ(0u, d.Row(0)[3]);
}

// Colour samples of every depth land as B, G, R; 16-bit samples keep their
// high byte; a set 1-bit sample is full intensity. A 1-bit RGB line holds a
// byte of red, one of green and one of blue for each 8 pixels, and makes the
// same picture as the three frames of a three-pass scanner.
TEST(ScanFrames, ColourBecomesBlueGreenRed)
{
    struct SCase
    {
        const char* what;
        std::vector<SScanFrame> frames;
        std::vector<uint8_t> row0;
    };
    // Ten pixels, R G B: 101, 001, 110, four of 000, 111, 111, 001.
    const std::vector<uint8_t> tenPixels =
        BgrRow({0b101, 0b001, 0b110, 0, 0, 0, 0, 0b111, 0b111, 0b001});
    const SCase cases[] = {
        {"8 bits",
         {Frame(SCAN_FRAME_RGB, 8, 2, 1, 6, {1, 2, 3, 4, 5, 6})},
         {3, 2, 1, 6, 5, 4, 0, 0}},
        {"16 bits",
         {Frame(SCAN_FRAME_RGB, 16, 2, 1, 12,
                Words16({0x1100, 0x22FF, 0x3301, 0xFF00, 0x0000, 0x8080}))},
         {0x33, 0x22, 0x11, 0x80, 0x00, 0xFF, 0, 0}},
        // Red 1010 0001 10, green 0010 0001 10, blue 1100 0001 11; the rest
        // of each channel's last byte is the scanner's padding.
        {"1 bit, 10 pixels",
         {Frame(SCAN_FRAME_RGB, 1, 10, 1, 6, {0xA1, 0x21, 0xC1, 0xBF, 0xBF, 0xFF})},
         tenPixels},
        {"1 bit, 10 pixels, three-pass",
         {Frame(SCAN_FRAME_BLUE, 1, 10, 1, 2, {0xC1, 0xFF}),
          Frame(SCAN_FRAME_RED, 1, 10, 1, 2, {0xA1, 0xBF}),
          Frame(SCAN_FRAME_GREEN, 1, 10, 1, 2, {0x21, 0xBF})},
         tenPixels},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> dib;
        ASSERT_EQ(TWCC_SUCCESS, ConvertScanFrames(c.frames, 0, dib));
        SDib d{dib};
        EXPECT_EQ(24, d.Bits());
        ASSERT_EQ(c.row0.size(), d.RowBytes());
        EXPECT_EQ(c.row0, std::vector<uint8_t>(d.Row(0), d.Row(0) + d.RowBytes()));
    }
}

TEST(ScanFrames, SixteenBitGreyKeepsTheHighByte)
{
    std::vector<uint8_t> dib;
    ASSERT_EQ(TWCC_SUCCESS,
              ConvertScanFrames({Frame(SCAN_FRAME_GRAY, 16, 2, 1, 4, Words16({0xABCD, 0x01FF}))}, 0,
                                dib));
    SDib d{dib};
    EXPECT_EQ(8, d.Bits());
    EXPECT_EQ(0xAB, d.Row(0)[0]);
    EXPECT_EQ(0x01, d.Row(0)[1]);
}

// A three-pass scanner's frames come in any order and are put together.
TEST(ScanFrames, ThreePassFramesInAnyOrder)
{
    std::vector<SScanFrame> frames = {
        Frame(SCAN_FRAME_GREEN, 8, 2, 2, 2, {21, 22, 23, 24}),
        Frame(SCAN_FRAME_BLUE, 8, 2, 2, 2, {31, 32, 33, 34}),
        Frame(SCAN_FRAME_RED, 8, 2, 2, 2, {11, 12, 13, 14}),
    };
    std::vector<uint8_t> dib;
    ASSERT_EQ(TWCC_SUCCESS, ConvertScanFrames(frames, 0, dib));
    SDib d{dib};
    EXPECT_EQ(24, d.Bits());
    EXPECT_EQ(std::vector<uint8_t>({31, 21, 11, 32, 22, 12}),
              std::vector<uint8_t>(d.Row(0), d.Row(0) + 6));
    EXPECT_EQ(std::vector<uint8_t>({33, 23, 13, 34, 24, 14}),
              std::vector<uint8_t>(d.Row(1), d.Row(1) + 6));

    STwImageInfo info;
    DescribeScanFrames(frames, 150, info);
    EXPECT_EQ(2, info.m_iImageWidth);
    EXPECT_EQ(2, info.m_iImageLength);
    EXPECT_EQ(24, info.m_sBitsPerPixel);
    EXPECT_EQ(3, info.m_sSamplesPerPixel);
    EXPECT_EQ(TWPT_RGB, info.m_usPixelType);
    EXPECT_EQ(150, info.m_iXResolution);
}

// A frame of unknown height is taken to its end in whole lines.
TEST(ScanFrames, UnknownHeightReadsWholeLines)
{
    std::vector<uint8_t> dib;
    ASSERT_EQ(TWCC_SUCCESS,
              ConvertScanFrames({Frame(SCAN_FRAME_GRAY, 8, 2, -1, 2, {1, 2, 3, 4, 5})}, 0, dib));
    SDib d{dib};
    EXPECT_EQ(2, d.Height());
    EXPECT_EQ(3, d.Row(1)[0]);
}

// Frames that do not make one picture, or not as announced, are refused
// with the reason, and no bitmap is left.
TEST(ScanFrames, RefusesFramesThatDoNotFit)
{
    struct SCase
    {
        const char* what;
        std::vector<SScanFrame> frames;
        TW_UINT16 condition;
    };
    const SCase cases[] = {
        {"no frame", {}, TWCC_BADFRAME},
        {"fewer lines than announced",
         {Frame(SCAN_FRAME_GRAY, 8, 2, 3, 2, {1, 2, 3, 4})},
         TWCC_SHORTFRAME},
        {"more bytes than announced",
         {Frame(SCAN_FRAME_GRAY, 8, 2, 1, 2, {1, 2, 3})},
         TWCC_BADFRAME},
        {"unknown height, not one line",
         {Frame(SCAN_FRAME_GRAY, 8, 4, -1, 4, {1, 2})},
         TWCC_SHORTFRAME},
        {"depth 4", {Frame(SCAN_FRAME_GRAY, 4, 2, 1, 1, {0})}, TWCC_BADFRAME},
        {"line too short for its pixels",
         {Frame(SCAN_FRAME_RGB, 8, 2, 1, 5, {1, 2, 3, 4, 5})},
         TWCC_BADFRAME},
        {"1-bit colour line without a byte of each channel for the last pixels",
         {Frame(SCAN_FRAME_RGB, 1, 10, 1, 5, {1, 2, 3, 4, 5})},
         TWCC_BADFRAME},
        {"unknown format", {Frame(7, 8, 1, 1, 1, {0})}, TWCC_BADFRAME},
        {"zero lines", {Frame(SCAN_FRAME_GRAY, 8, 1, 0, 1, {})}, TWCC_BADFRAME},
        {"no width", {Frame(SCAN_FRAME_GRAY, 8, 0, 1, 1, {0})}, TWCC_BADFRAME},
        {"two frames of one pass",
         {Frame(SCAN_FRAME_GRAY, 8, 1, 1, 1, {0}), Frame(SCAN_FRAME_GRAY, 8, 1, 1, 1, {0})},
         TWCC_BADFRAME},
        {"red twice",
         {Frame(SCAN_FRAME_RED, 8, 1, 1, 1, {0}), Frame(SCAN_FRAME_RED, 8, 1, 1, 1, {0}),
          Frame(SCAN_FRAME_BLUE, 8, 1, 1, 1, {0})},
         TWCC_BADFRAME},
        {"passes of other widths",
         {Frame(SCAN_FRAME_RED, 8, 1, 1, 1, {0}), Frame(SCAN_FRAME_GREEN, 8, 2, 1, 2, {0, 0}),
          Frame(SCAN_FRAME_BLUE, 8, 1, 1, 1, {0})},
         TWCC_BADFRAME},
        {"passes of other heights",
         {Frame(SCAN_FRAME_RED, 8, 1, -1, 1, {0}), Frame(SCAN_FRAME_GREEN, 8, 1, -1, 1, {0, 0}),
          Frame(SCAN_FRAME_BLUE, 8, 1, -1, 1, {0})},
         TWCC_BADFRAME},
        {"a short pass",
         {Frame(SCAN_FRAME_RED, 8, 1, 2, 1, {0, 0}), Frame(SCAN_FRAME_GREEN, 8, 1, 2, 1, {0}),
          Frame(SCAN_FRAME_BLUE, 8, 1, 2, 1, {0, 0})},
         TWCC_SHORTFRAME},
        {"two passes only",
         {Frame(SCAN_FRAME_RED, 8, 1, 1, 1, {0}), Frame(SCAN_FRAME_GREEN, 8, 1, 1, 1, {0})},
         TWCC_BADFRAME},
    };
    for (const SCase& c : cases)
    {
        std::vector<uint8_t> dib = {1, 2, 3};
        EXPECT_EQ(c.condition, ConvertScanFrames(c.frames, 0, dib)) << c.what;
        EXPECT_TRUE(dib.empty()) << c.what;
    }
}
