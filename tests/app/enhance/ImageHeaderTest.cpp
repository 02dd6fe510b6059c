#include "app/enhance/ImageHeader.h"

#include "PictureFiles.h"
#include "support/ByteWriter.h"

#include <gtest/gtest.h>

namespace
{
using TestBytes::Be16;
using TestBytes::Le16;
using TestBytes::Le32;
} // namespace

TEST(ImageHeader, SizesOfWrittenFilesWhateverTheirName)
{
    CTempFolder folder;
    const struct
    {
        const char* name;
        int type;
    } files[] = {
        {"a.jpg", IMAGE_HEADER_JPEG}, {"a.bmp", IMAGE_HEADER_BMP}, {"a.gif", IMAGE_HEADER_GIF}};
    for (const auto& f : files)
    {
        ASSERT_TRUE(WritePicture(folder / f.name, 37, 21, Gradient()));
        // The kind comes from the bytes, as the decoder tells it.
        const std::string renamed = folder / (std::string(f.name) + ".png");
        ASSERT_TRUE(WriteBytes(renamed, ReadBytes(folder / f.name)));
        for (const std::string& path : {folder / f.name, renamed})
        {
            SImageHeader h;
            ASSERT_TRUE(ReadImageHeader(path.c_str(), h)) << path;
            EXPECT_EQ(f.type, h.m_iType);
            EXPECT_EQ(37, h.m_iWidth);
            EXPECT_EQ(21, h.m_iHeight);
        }
    }
}

TEST(ImageHeader, CraftedHeaders)
{
    CTempFolder folder;
    // Each header ends with the last byte the probe needs.
    // JPEG: fill bytes, an APP0 and a restart marker before a progressive
    // frame header of one component.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xFF\xE0", 5) + Be16(6) + "JFIF" +
                             std::string("\xFF\xD0\xFF\xC2", 4) + Be16(11) + "\x08" + Be16(3500) +
                             Be16(5001) + std::string("\x01\x01\x11\x00", 4);
    // BMP: a top-down picture (negative height).
    const std::string bmp =
        "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(40) + Le32(640) + Le32((uint32_t)-480);
    // GIF: a global colour table and an extension before the first frame.
    const std::string gif = "GIF89a" + Le16(10) + Le16(10) + "\x81" + std::string("\0\0", 2) +
                            std::string(12, '\x7F') + std::string("\x21\xF9\x04", 3) +
                            std::string(4, '\0') + std::string("\0\x2C", 2) + Le16(0) + Le16(0) +
                            Le16(300) + Le16(200) + std::string("\0", 1);
    const struct
    {
        std::string bytes;
        int type;
        int64_t w, h;
    } cases[] = {{jpeg, IMAGE_HEADER_JPEG, 5001, 3500},
                 {bmp, IMAGE_HEADER_BMP, 640, 480},
                 {gif, IMAGE_HEADER_GIF, 300, 200}};
    for (const auto& c : cases)
    {
        const std::string path = folder / "crafted";
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        SImageHeader h;
        ASSERT_TRUE(ReadImageHeader(path.c_str(), h));
        EXPECT_EQ(c.type, h.m_iType);
        EXPECT_EQ(c.w, h.m_iWidth);
        EXPECT_EQ(c.h, h.m_iHeight);
        // Every cut-off header is refused cleanly.
        for (size_t n = 0; n < c.bytes.size() - 1; ++n)
        {
            ASSERT_TRUE(WriteBytes(path, c.bytes.substr(0, n)));
            EXPECT_FALSE(ReadImageHeader(path.c_str(), h)) << n;
        }
    }
}

TEST(ImageHeader, RefusesWhatIsNotAPictureHeader)
{
    CTempFolder folder;
    const std::string cases[] = {
        "",
        "PNG\r\n",
        std::string("\xFF\xD8\xFF\xDA", 4) + Be16(8) + "xxxxxx", // data first
        std::string("\xFF\xD8\xFF\xE0", 4) + Be16(1),            // length too short
        std::string("\xFF\xD8\xFF\xC0", 4) + Be16(11) + "\x08" + Be16(0) + Be16(10) + "xxx",
        "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(7) + Le32(10) + Le32(10), // odd info size
        "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(40) + Le32(0) + Le32(10),
        "GIF89a" + Le16(1) + Le16(1) + std::string("\0\0\0\x3B", 4), // trailer, no frame
    };
    for (const std::string& bytes : cases)
    {
        const std::string path = folder / "bad";
        ASSERT_TRUE(WriteBytes(path, bytes));
        SImageHeader h;
        EXPECT_FALSE(ReadImageHeader(path.c_str(), h));
        EXPECT_EQ(IMAGE_HEADER_NONE, h.m_iType);
    }
    SImageHeader h;
    EXPECT_FALSE(ReadImageHeader((folder / "missing.jpg").c_str(), h));
}

TEST(ImageHeader, DamagedHeadersNeverReadPastTheFile)
{
    CTempFolder folder;
    ASSERT_TRUE(WritePicture(folder / "a.jpg", 20, 10, Gradient()));
    ASSERT_TRUE(WritePicture(folder / "a.gif", 20, 10, Gradient()));
    ASSERT_TRUE(WritePicture(folder / "a.bmp", 20, 10, Gradient()));
    uint32_t state = 12345;
    auto next = [&state]()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (const char* name : {"a.jpg", "a.gif", "a.bmp"})
    {
        const std::string good = ReadBytes(folder / name).substr(0, 700);
        for (int round = 0; round < 300; ++round)
        {
            std::string bad = good;
            for (int k = 0; k < 3; ++k)
                bad[next() % std::min<size_t>(bad.size(), 64 + round)] = (char)next();
            bad.resize(next() % (bad.size() + 1));
            const std::string path = folder / "bad";
            ASSERT_TRUE(WriteBytes(path, bad));
            SImageHeader h;
            if (ReadImageHeader(path.c_str(), h))
            {
                EXPECT_GT(h.m_iWidth, 0);
                EXPECT_GT(h.m_iHeight, 0);
                EXPECT_NE(IMAGE_HEADER_NONE, h.m_iType);
            }
        }
    }
}

namespace
{
// A real JPEG's segments after its start-of-image marker.
std::string JpegBody(const std::string& jpeg)
{
    return jpeg.substr(2);
}

// The same segments with the frame header's size replaced.
std::string WithFrameSize(std::string body, int width, int height)
{
    const size_t sof = body.find("\xFF\xC0");
    if (sof != std::string::npos)
        body.replace(sof + 5, 4, Be16(height) + Be16(width));
    return body;
}
} // namespace

TEST(ImageHeader, FramesAreFoundWhereTheDecodersFindThem)
{
    CTempFolder folder;
    ASSERT_TRUE(WritePicture(folder / "real.jpg", 16, 8, Gradient()));
    const std::string body = JpegBody(ReadBytes(folder / "real.jpg"));
    ASSERT_NE(body.find("\xFF\xC0"), std::string::npos);

    // JPEG: "FF 00" is stuffing to the decoder, which then passes over the
    // two bytes after it and meets a 7500 x 7500 frame; a walk that took
    // FF 00 for a segment would jump over it to a 16 x 8 one.
    const std::string hidden = WithFrameSize(body, 7500, 7500);
    const std::string stuffed =
        std::string("\xFF\xD8\xFF\x00", 4) + Be16(2 + (int)hidden.size()) + hidden + body;
    // JPEG: bytes that are not markers between segments are passed over.
    const size_t firstEnd = 2 + ((unsigned char)body[2] << 8 | (unsigned char)body[3]);
    const std::string garbage = std::string("\xFF\xD8", 2) + body.substr(0, firstEnd) +
                                std::string("\x12\x34\x00", 3) + body.substr(firstEnd);

    // GIF: an application extension whose first sub-block is empty makes the
    // reader take the next bytes as more sub-blocks: the 1 x 1 frame there is
    // skipped, and the 5000 x 4000 one after it is the first.
    const std::string screen = "GIF89a" + Le16(1) + Le16(1) + std::string("\0\0\0", 3);
    const std::string small = std::string("\x2C", 1) + Le16(0) + Le16(0) + Le16(1) + Le16(1) +
                              std::string("\0\x02\x02\x44\x01\0", 6);
    const std::string big = std::string("\x2C", 1) + Le16(0) + Le16(0) + Le16(5000) + Le16(4000) +
                            std::string("\0\x02\x02\x44\x01\0", 6);
    const std::string application = screen + std::string("\x21\xFF\0", 3) + small +
                                    std::string(44 - (small.size() - 1), '\x11') +
                                    std::string("\0", 1) + big + "\x3B";
    // GIF: an extension labelled ',' is followed by an image descriptor.
    const std::string labelled =
        screen + std::string("\x21\x2C\0", 3) + big.substr(1) + small + "\x3B";
    // GIF: stray bytes between blocks are passed over.
    const std::string stray = screen + "xyz" + small + "\x3B";

    const struct
    {
        const char* what;
        std::string bytes;
        int type;
        int64_t w, h;
    } cases[] = {
        {"stuffed", stuffed, IMAGE_HEADER_JPEG, 7500, 7500},
        {"garbage", garbage, IMAGE_HEADER_JPEG, 16, 8},
        {"application", application, IMAGE_HEADER_GIF, 5000, 4000},
        {"labelled", labelled, IMAGE_HEADER_GIF, 5000, 4000},
        {"stray", stray, IMAGE_HEADER_GIF, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = folder / c.what;
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        SImageHeader h;
        ASSERT_TRUE(ReadImageHeader(path.c_str(), h));
        EXPECT_EQ(c.type, h.m_iType);
        EXPECT_EQ(c.w, h.m_iWidth);
        EXPECT_EQ(c.h, h.m_iHeight);
    }
}
