/*
 * Builds picture headers byte by byte and checks the sizes, end offsets and frame lists that the
 * probing functions read from them. The string helpers assemble JPEG segments, GIF blocks and BMP
 * headers into a table of cases, and ProbePicture is run over each one whole and, where it is
 * accepted, cut short. For JPEG data the offset a successful probe leaves in m_uiEnd is then
 * handed to JpegRunsToEnd. The GIF walk tests append frames to a byte vector and compare the
 * walk's answer with a real decoder's for the same bytes, so one expected list binds both.
 */
#include "engine/core/PictureProbe.h"
#include "support/ByteWriter.h"
#include "support/GifBytes.h"
#include "support/SeedCorpus.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using TestBytes::Be16;
using TestBytes::Le16;
using TestBytes::Le32;
// Takes numbers rather than a literal so that zero bytes survive: a string made from a plain
// literal ends at its first zero, and most headers here contain some.
std::string Bytes(std::initializer_list<int> k)
{
    std::string s;
    for (int i : k)
        s += (char)i;
    return s;
}

const std::string SOI = Bytes({0xFF, 0xD8});
// A one-component frame header of the given marker and size.
std::string Frame(int marker, int w, int h)
{
    // Eleven is the length field itself, precision, height, width, component count and one
    // component: 2 + 1 + 2 + 2 + 1 + 3. Height goes before width. With its marker a frame is 13
    // bytes, so the row cut to 14 bytes after SOI lacks just the last component byte and is
    // refused although its size is all there.
    return Bytes({0xFF, marker}) + Be16(11) + "\x08" + Be16(h) + Be16(w) + Bytes({1, 1, 0x11, 0});
}
std::string Segment(int marker, const std::string& body)
{
    // The length field counts its own two bytes but not the marker, so an empty body gives 2. Rows
    // that need a length of 0 or 1 spell out their bytes instead of calling this.
    return Bytes({0xFF, marker}) + Be16(2 + (int)body.size()) + body;
}
// A 1 x 1 screen whose flags byte is 0, so no global colour table follows and the next block
// starts at byte 13. The sizes expected below are the frame's, never this 1 x 1.
const std::string SCREEN = "GIF89a" + Le16(1) + Le16(1) + Bytes({0, 0, 0});
// Ten bytes: the comma, left, top, width, height and a flags byte of 0 for no local table. The row
// with a cut-off table keeps the first nine and puts 0x81 last, which announces 4 colours, or 12
// bytes, where two follow.
std::string Descriptor(int w, int h)
{
    return "\x2C" + Le16(0) + Le16(0) + Le16(w) + Le16(h) + Bytes({0});
}
// The size bytes go straight after the info size, because their width depends on it: two 16-bit
// numbers for an info size of 12, two 32-bit ones for the others. The pixel offset stays at 54,
// that is 14 + 40, whatever info size is given.
std::string Bmp(uint32_t infoSize, const std::string& size)
{
    return "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(infoSize) + size;
}

struct SCase
{
    const char* pcWhat;
    std::string kBytes;
    int iKind; // PICTURE_NONE: refused
    // 64 bits wide because a BMP height of 0x80000000 is the most negative 32-bit number, and its
    // magnitude, 2147483648, does not fit an int.
    int64_t iWidth, iHeight;
};

// SOI and SCREEN must stay above this table, since objects at namespace scope are initialised in
// the order they are defined. In the row with an empty first sub-block, the zero after 0xFF does
// not end the extension: the 9 takes in nine bytes of the 3 x 2 descriptor, its tenth byte, a
// zero, ends the chain, and 7 x 6 is found behind it.
const SCase CASES[] = {
    {"jpeg baseline", SOI + Segment(0xE0, "JFIF") + Frame(0xC0, 64, 48), PICTURE_JPEG, 64, 48},
    {"jpeg arithmetic", SOI + Frame(0xC9, 5, 7), PICTURE_JPEG, 5, 7},
    {"jpeg progressive", SOI + Frame(0xC2, 5, 7), PICTURE_JPEG, 5, 7},
    {"jpeg fill bytes", SOI + Bytes({0xFF, 0xFF, 0xFF}) + Frame(0xC1, 5, 7).substr(1), PICTURE_JPEG,
     5, 7},
    {"jpeg stuffing and garbage",
     SOI + Bytes({0xFF, 0xE0, 0, 4, 1, 2, 0x33, 0xFF, 0, 0x44}) + Frame(0xC0, 9, 8), PICTURE_JPEG,
     9, 8},
    {"jpeg restart and TEM", SOI + Bytes({0xFF, 0xD3, 0xFF, 0x01}) + Frame(0xC0, 9, 8),
     PICTURE_JPEG, 9, 8},
    {"jpeg APP and COM shorter than their length field",
     SOI + Bytes({0xFF, 0xE1, 0, 1, 0xFF, 0xFE, 0, 0}) + Frame(0xC0, 9, 8), PICTURE_JPEG, 9, 8},
    {"jpeg restart interval", SOI + Segment(0xDD, Be16(4)) + Frame(0xC0, 9, 8), PICTURE_JPEG, 9, 8},
    {"jpeg lossless", SOI + Frame(0xC3, 9, 8), PICTURE_NONE, 0, 0},
    {"jpeg table shorter than its length field",
     SOI + Bytes({0xFF, 0xC4, 0, 1}) + Frame(0xC0, 9, 8), PICTURE_NONE, 0, 0},
    {"jpeg restart interval of another length",
     SOI + Segment(0xDD, Be16(4) + "x") + Frame(0xC0, 9, 8), PICTURE_NONE, 0, 0},
    {"jpeg unknown marker", SOI + Segment(0xF0, "") + Frame(0xC0, 9, 8), PICTURE_NONE, 0, 0},
    {"jpeg scan first", SOI + Segment(0xDA, "xxxxxx") + Frame(0xC0, 9, 8), PICTURE_NONE, 0, 0},
    {"jpeg second start", SOI + SOI + Frame(0xC0, 9, 8), PICTURE_NONE, 0, 0},
    {"jpeg 12-bit",
     SOI + Bytes({0xFF, 0xC0}) + Be16(11) + "\x0C" + Be16(8) + Be16(9) + Bytes({1, 1, 0x11, 0}),
     PICTURE_NONE, 0, 0},
    {"jpeg frame length not its components",
     SOI + Bytes({0xFF, 0xC0}) + Be16(14) + "\x08" + Be16(8) + Be16(9) +
         Bytes({1, 1, 0x11, 0, 0, 0, 0}),
     PICTURE_NONE, 0, 0},
    {"jpeg zero width", SOI + Frame(0xC0, 0, 8), PICTURE_NONE, 0, 0},
    {"jpeg cut-off frame", (SOI + Frame(0xC0, 9, 8)).substr(0, 14), PICTURE_NONE, 0, 0},

    {"gif", SCREEN + Descriptor(300, 200), PICTURE_GIF, 300, 200},
    {"gif global table",
     "GIF87a" + Le16(1) + Le16(1) + Bytes({0x81, 0, 0}) + std::string(12, 'x') + Descriptor(3, 2),
     PICTURE_GIF, 3, 2},
    {"gif extensions",
     SCREEN + Bytes({0x21, 0xF9, 4, 0, 0, 0, 0, 0, 0x21, 0xFE, 2, 0x2C, 0x2C, 0}) +
         Descriptor(3, 2),
     PICTURE_GIF, 3, 2},
    {"gif stray bytes", SCREEN + "abc" + Descriptor(3, 2), PICTURE_GIF, 3, 2},
    {"gif extension labelled ','",
     SCREEN + Bytes({0x21, 0x2C, 0}) + Descriptor(7, 6).substr(1) + Descriptor(3, 2), PICTURE_GIF,
     7, 6},
    {"gif application extension, empty first sub-block",
     SCREEN + Bytes({0x21, 0xFF, 0, 9}) + Descriptor(3, 2) + Bytes({0}) + Descriptor(7, 6),
     PICTURE_GIF, 7, 6},
    {"gif application extension", SCREEN + Bytes({0x21, 0xFF, 1, 'N', 0}) + Descriptor(3, 2),
     PICTURE_GIF, 3, 2},
    {"gif trailer first", SCREEN + "\x3B" + Descriptor(3, 2), PICTURE_NONE, 0, 0},
    {"gif local table cut off", SCREEN + Descriptor(3, 2).substr(0, 9) + "\x81" + "xx",
     PICTURE_NONE, 0, 0},
    {"gif zero height", SCREEN + Descriptor(3, 0), PICTURE_NONE, 0, 0},
    {"gif global table cut off", "GIF89a" + Le16(1) + Le16(1) + Bytes({0x87, 0, 0}) + "xx",
     PICTURE_NONE, 0, 0},

    {"bmp", Bmp(40, Le32(640) + Le32(480)), PICTURE_BMP, 640, 480},
    {"bmp top-down", Bmp(124, Le32(640) + Le32((uint32_t)-480)), PICTURE_BMP, 640, 480},
    {"bmp largest sizes", Bmp(40, Le32(0x7FFFFFFF) + Le32(0x80000000)), PICTURE_BMP, 0x7FFFFFFF,
     0x80000000LL},
    {"bmp OS/2", Bmp(12, Le16(300) + Le16(200)), PICTURE_BMP, 300, 200},
    {"bmp OS/2 sizes are signed", Bmp(12, Le16(0x8003) + Le16(2)), PICTURE_NONE, 0, 0},
    {"bmp negative width", Bmp(40, Le32((uint32_t)-5) + Le32(3)), PICTURE_NONE, 0, 0},
    {"bmp info size 7", Bmp(7, Le32(5) + Le32(3)), PICTURE_NONE, 0, 0},
    {"bmp info size 125", Bmp(125, Le32(5) + Le32(3)), PICTURE_NONE, 0, 0},

    {"png", "\x89PNG\r\n\x1A\n", PICTURE_NONE, 0, 0},
    {"nothing", "", PICTURE_NONE, 0, 0},
};
} // namespace

TEST(PictureProbe, SizesAsTheDecodersFindThem)
{
    for (const SCase& rkCase : CASES)
    {
        SCOPED_TRACE(rkCase.pcWhat);
        const unsigned char* d = (const unsigned char*)rkCase.kBytes.data();
        SPictureProbe kProbe;
        // The return value and the kind must agree, and a refused picture must also leave width
        // and height at zero, which is what the refused rows list.
        EXPECT_EQ(ProbePicture(d, rkCase.kBytes.size(), kProbe), rkCase.iKind != PICTURE_NONE);
        EXPECT_EQ(kProbe.m_iKind, rkCase.iKind);
        EXPECT_EQ(kProbe.m_iWidth, rkCase.iWidth);
        EXPECT_EQ(kProbe.m_iHeight, rkCase.iHeight);
        if (rkCase.iKind == PICTURE_NONE)
            continue;
        // Cut anywhere before the size is complete, it is refused.
        for (size_t n = 0; n + 1 < kProbe.m_uiEnd && n < rkCase.kBytes.size(); ++n)
        {
            // A new probe for each prefix keeps one try from showing another's result. The loop
            // compares n + 1 with m_uiEnd instead of subtracting from it, because the unsigned
            // subtraction would wrap if the end were 0.
            SPictureProbe kCut;
            if (ProbePicture(d, n, kCut))
                ADD_FAILURE() << "cut at " << n << " gives " << kCut.m_iWidth << " x "
                              << kCut.m_iHeight;
        }
    }
}

// The probe stops at the frame header, so a file can have a good size and still be incomplete.
// Here that second question is put to JpegRunsToEnd.
TEST(PictureProbe, AJpegRunsToItsEndThroughScans)
{
    const std::string kHead = SOI + Frame(0xC0, 9, 8);
    const std::string kScan = Segment(0xDA, std::string(8, '\1'));
    // All rows share one head, which already holds a frame; that is why a further frame header
    // after the scan makes the answer false. In the last row the zero after 0xFF makes the pair
    // scan data, so the 0xD9 behind it is plain data too and the end is never met.
    struct
    {
        const char* pcWhat;
        std::string kRest;
        bool bWhole;
    } akCases[] = {
        {"one scan",
         kScan +
             "ab\xFF\x00"
             "cd\xFF\xD1"
             "ef" +
             Bytes({0xFF, 0xD9}),
         true},
        {"two scans and a table between",
         kScan + "ab" + Segment(0xC4, std::string(17, '\0')) + kScan + "cd" + Bytes({0xFF, 0xD9}),
         true},
        {"fill bytes before the end", kScan + "ab" + Bytes({0xFF, 0xFF, 0xD9}), true},
        {"cut off in the scan", kScan + "ab\xFF\x00", false},
        {"second frame", kScan + Frame(0xC0, 9, 8) + Bytes({0xFF, 0xD9}), false},
        {"the end inside stuffing", kScan + "ab" + Bytes({0xFF, 0x00, 0xD9}), false},
    };
    for (const auto& c : akCases)
    {
        SCOPED_TRACE(c.pcWhat);
        const std::string kAll = kHead + c.kRest;
        SPictureProbe kProbe;
        // This has to be an ASSERT: m_uiEnd is the starting offset of the next call and means
        // nothing after a refusal.
        ASSERT_TRUE(ProbePicture((const unsigned char*)kAll.data(), kAll.size(), kProbe));
        EXPECT_EQ(JpegRunsToEnd((const unsigned char*)kAll.data(), kAll.size(), kProbe.m_uiEnd),
                  c.bWhole);
    }
}

namespace
{
using TestGif::PutDescriptor;
using TestGif::PutSubBlocks;
using TestGif::ZeroRunCodes;

// A frame of the given size whose data is a run of colour 0, in sub-blocks
// of blockSize bytes.
void PutRunFrame(std::vector<uint8_t>& k, uint32_t uiWidth, uint32_t uiHeight, size_t uiBlock = 255)
{
    PutDescriptor(k, uiWidth, uiHeight);
    // The LZW minimum code size. With 2 the codes start 3 bits wide, 4 is the clear code and 5 the
    // end code, which the hand-written bytes in the cases below rely on.
    k.push_back(2);
    PutSubBlocks(k, ZeroRunCodes((int64_t)uiWidth * uiHeight), uiBlock);
}

// kFrames is what the decoder must give in every case, and what the walk must give when iWalk is
// GIF_WALK_READ. Refused cases therefore list no frames, even where a complete frame comes before
// the damage.
struct SGifCase
{
    const char* pcWhat;
    std::vector<uint8_t> kBytes;
    int iWalk;
    std::vector<std::pair<int64_t, int64_t>> kFrames;
};

std::vector<SGifCase> GifCases()
{
    std::vector<SGifCase> k;
    // Each case starts from the same screen and its body appends the rest, trailer included, so a
    // body can leave the trailer out or break off anywhere.
    auto Add = [&](const char* pcWhat, int iWalk, std::vector<std::pair<int64_t, int64_t>> kFrames,
                   auto&& fnBody)
    {
        std::vector<uint8_t> kBytes = TestGif::Screen();
        fnBody(kBytes);
        k.push_back({pcWhat, kBytes, iWalk, kFrames});
    };
    Add("two frames", GIF_WALK_READ, {{2, 2}, {3, 1}},
        [](std::vector<uint8_t>& b)
        {
            PutRunFrame(b, 2, 2);
            PutRunFrame(b, 3, 1);
            b.push_back(0x3B);
        });
    Add("codes across one-byte sub-blocks", GIF_WALK_READ, {{40, 30}},
        [](std::vector<uint8_t>& b)
        {
            // With one byte to a sub-block, any code that crosses a byte boundary crosses a
            // sub-block boundary too, so the reader has to carry leftover bits from one to the
            // next.
            PutRunFrame(b, 40, 30, 1);
            b.push_back(0x3B);
        });
    // The first frame's one pixel needs only the first sub-block; the
    // decoder's block loop takes up right after it and finds a second,
    // large frame where a walk by sub-blocks sees the first frame's data.
    Add("a frame after the data the first one needs", GIF_WALK_READ, {{1, 1}, {4000, 4000}},
        [](std::vector<uint8_t>& b)
        {
            PutDescriptor(b, 1, 1);
            // Codes are packed from the low bit up: 0x44 is 01 000 100 in binary, so the first
            // three bits give 4, clear, and the next three give 0, the one pixel. No zero-length
            // sub-block follows.
            b.insert(b.end(), {2, 1, 0x44}); // clear, 0: the frame is full
            PutRunFrame(b, 4000, 4000);
            b.push_back(0x3B);
        });
    Add("data that ends before the pixels", GIF_WALK_REFUSED, {},
        [](std::vector<uint8_t>& b)
        {
            PutDescriptor(b, 2, 2);
            // 0x44 gives clear and 0 as above and leaves the bits 01; the low bit of 0x01
            // completes them to 101, which is 5, the end code. One pixel of four has been written
            // by then.
            b.insert(b.end(), {2, 2, 0x44, 0x01, 0}); // clear, 0, end
            b.push_back(0x3B);
        });
    Add("a sub-block cut short", GIF_WALK_REFUSED, {},
        [](std::vector<uint8_t>& b)
        {
            PutDescriptor(b, 1, 1);
            // The count promises five bytes and two are there. The frame is refused even though
            // those two already hold its single pixel.
            b.insert(b.end(), {2, 5, 0x44, 0x01});
        });
    Add("a code size above 12", GIF_WALK_REFUSED, {},
        [](std::vector<uint8_t>& b)
        {
            PutDescriptor(b, 1, 1);
            b.insert(b.end(), {13, 2, 0x44, 0x01, 0, 0x3B});
        });
    Add("a descriptor cut short", GIF_WALK_REFUSED, {},
        [](std::vector<uint8_t>& b)
        {
            PutRunFrame(b, 2, 2);
            // Seven of a descriptor's ten bytes. The whole 2 x 2 frame before it does not save the
            // file: the answer is a refusal, not a shorter list.
            b.insert(b.end(), {0x2C, 0, 0, 0, 0, 5, 0});
        });
    Add("an extension without its label", GIF_WALK_REFUSED, {},
        [](std::vector<uint8_t>& b)
        {
            PutRunFrame(b, 2, 2);
            b.push_back(0x21);
        });
    Add("no frame", GIF_WALK_REFUSED, {}, [](std::vector<uint8_t>& b) { b.push_back(0x3B); });
    return k;
}
} // namespace

TEST(PictureProbeGifWalk, FindsTheFramesTheDecoderMakes)
{
    for (const SGifCase& c : GifCases())
    {
        SCOPED_TRACE(c.pcWhat);
        // Small ones seed the picture fuzz target, which decodes every input.
        if (c.kBytes.size() < 4096)
            KeepFuzzSeed("picture", c.kBytes.data(), c.kBytes.size());
        std::vector<SGifFrameSize> kWalked;
        // The last three numbers are the most frames, the most pixels in one frame and the most
        // pixels in all. They are high enough for every case: the 4000 x 4000 frame has 16000000
        // pixels, under 17500000.
        EXPECT_EQ(
            GifWalkFrames(c.kBytes.data(), c.kBytes.size(), 4096, 17500000, 35000000, kWalked),
            c.iWalk);
        std::vector<std::pair<int64_t, int64_t>> kSizes;
        for (const SGifFrameSize& rk : kWalked)
            kSizes.emplace_back(rk.m_iWidth, rk.m_iHeight);
        // What a refused walk leaves in its list is not checked, since it may have met frames
        // before the damage.
        if (c.iWalk == GIF_WALK_READ)
        {
            EXPECT_EQ(kSizes, c.kFrames);
        }
        // The image library's own decoder agrees, frame for frame.
        std::vector<std::pair<int64_t, int64_t>> kDecoded;
        EXPECT_EQ(TestGif::DecodedFrames(c.kBytes.data(), c.kBytes.size(), kDecoded),
                  c.iWalk == GIF_WALK_READ);
        EXPECT_EQ(kDecoded, c.kFrames);
    }
}

TEST(PictureProbeGifWalk, StopsAtItsLimits)
{
    std::vector<uint8_t> k = TestGif::Screen();
    for (int i = 0; i < 3; i++)
        PutRunFrame(k, 4, 5);
    k.push_back(0x3B);
    // Three frames of 4 x 5 have 20 pixels each and 60 together, so the first row shows that
    // reaching a limit exactly is allowed. With a total of 59 the first two frames make 40 and the
    // third would make 60, so two stay in the list. A limit of 19 for one frame stops the walk
    // before any is added.
    const struct
    {
        int iFrames;
        int64_t iPixels, iTotal;
        int iWalk;
        size_t uiFrames;
    } akCases[] = {
        {3, 20, 60, GIF_WALK_READ, 3},
        {2, 20, 60, GIF_WALK_BEYOND, 2},
        {3, 19, 60, GIF_WALK_BEYOND, 0},
        {3, 20, 59, GIF_WALK_BEYOND, 2},
    };
    for (const auto& c : akCases)
    {
        SCOPED_TRACE(::testing::Message() << c.iFrames << " " << c.iPixels << " " << c.iTotal);
        std::vector<SGifFrameSize> kWalked;
        EXPECT_EQ(GifWalkFrames(k.data(), k.size(), c.iFrames, c.iPixels, c.iTotal, kWalked),
                  c.iWalk);
        EXPECT_EQ(kWalked.size(), c.uiFrames);
    }
}
