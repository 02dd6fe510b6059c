/*
 * Checks a bitmap's way from encoded bytes to pixels, and from there through device contexts onto
 * a target. BMP and PNG bytes are decoded and read back pixel by pixel, and a failed load is
 * checked for its effect on the bitmap and for the error it logs. The last test selects a bitmap
 * into a source context, copies from it and then tiles it as a brush; its steps build on each
 * other, since a pixel drawn midway shows up in the tiles.
 */
#include "platform/ui/Bitmap.h"

#include "platform/gdi/Brush.h"
#include "platform/ui/TextDC.h"
#include "platform/ui/UiLog.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <gtest/gtest.h>

#include <vector>

namespace
{
// 2 x 2, 24 bits, bottom-up: top row red, white; bottom row blue, green.
const BYTE kBmp[] = {
    'B', 'M', 70,   0,    0,   0, 0,    0,    0, 0, 54,  0,   0,   0,   40, 0, 0,  0,
    2,   0,   0,    0,    2,   0, 0,    0,    1, 0, 24,  0,   0,   0,   0,  0, 16, 0,
    0,   0,   0x13, 0x0B, 0,   0, 0x13, 0x0B, 0, 0, 0,   0,   0,   0,   0,  0, 0,  0,
    255, 0,   0,    0,    255, 0, 0,    0,    0, 0, 255, 255, 255, 255, 0,  0,
};

// The buffer writes straight into the byte array, so the PNG is complete there once save returns,
// and no file is needed.
std::vector<BYTE> PngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

TEST(BitmapTest, BmpAndPngBytesDecodeIntoTopDownRows)
{
    CBitmap bmp;
    ASSERT_TRUE(bmp.LoadFromMemory(kBmp, sizeof(kBmp)));
    EXPECT_EQ(bmp.GetSize().cx, 2);
    EXPECT_EQ(bmp.GetSize().cy, 2);
    // Two pixels of 3 bytes make 6, padded to a multiple of 4: 8.
    EXPECT_EQ(bmp.GetStride(), 8);
    // The file stores the bottom row first and each pixel as blue, green, red, so the top left
    // pixel is the 0, 0, 255 that starts the second stored row.
    EXPECT_EQ(bmp.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(bmp.GetPixel(1, 0), RGB(255, 255, 255));
    EXPECT_EQ(bmp.GetPixel(0, 1), RGB(0, 0, 255));
    EXPECT_EQ(bmp.GetPixel(1, 1), RGB(0, 255, 0));
    // Column 2 is just past the right edge; reading outside gives this value, which no RGB colour
    // equals.
    EXPECT_EQ(bmp.GetPixel(2, 0), 0xFFFFFFFFu);

    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(10, 20, 30));
    image.setPixel(1, 0, qRgb(40, 50, 60));
    image.setPixel(2, 0, qRgb(70, 80, 90));
    const std::vector<BYTE> png = PngOf(image);
    CBitmap fromPng;
    ASSERT_TRUE(fromPng.LoadFromMemory(png.data(), png.size()));
    EXPECT_EQ(fromPng.GetPixel(2, 0), RGB(70, 80, 90));
    BITMAP info;
    EXPECT_EQ(fromPng.GetBitmap(&info), (int)sizeof(BITMAP));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmBitsPixel, 24);

    // Broken bytes leave the bitmap as it was.
    std::vector<BYTE> cut(kBmp, kBmp + 20);
    // Twenty bytes end inside the headers, before any pixel data.
    EXPECT_FALSE(fromPng.LoadFromMemory(cut.data(), cut.size()));
    EXPECT_FALSE(fromPng.LoadFromMemory(nullptr, 10));
    EXPECT_EQ(fromPng.GetWidth(), 3);
    EXPECT_TRUE(fromPng.DeleteObject());
    EXPECT_FALSE(fromPng.IsCreated());
    EXPECT_EQ(fromPng.GetBitmap(&info), 0);
}

TEST(BitmapTest, AMissingResourceFailsWithALoggedReason)
{
    std::vector<std::string> vecErrors;
    // The sink holds a reference to the local vector, so the previous one must be back before this
    // test returns. The check in between is therefore an EXPECT, which does not leave the test on
    // failure.
    UiErrorSink previous = SetUiErrorSink([&](const std::string& s) { vecErrors.push_back(s); });
    CBitmap bitmap;
    EXPECT_FALSE(bitmap.LoadBitmap(31337));
    SetUiErrorSink(previous);
    ASSERT_EQ(vecErrors.size(), 1u);
    EXPECT_NE(vecErrors[0].find("31337"), std::string::npos);
    EXPECT_FALSE(bitmap.IsCreated());
}

TEST(BitmapTest, ABitmapSelectedIntoAContextBlitsAndPatternsTile)
{
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromMemory(kBmp, sizeof(kBmp)));
    CTextDC source;
    ASSERT_TRUE(source.CreateCompatibleDC(nullptr));
    EXPECT_EQ(source.SelectObject(&bitmap), nullptr);
    CMemoryDC target;
    ASSERT_TRUE(target.Create(5, 4, 24));
    // From (1, 0) of the bitmap: its right column lands at (3, 2).
    ASSERT_TRUE(target.BitBlt(3, 2, 1, 2, &source, 1, 0, SRCCOPY));
    EXPECT_EQ(target.GetPixel(3, 2), RGB(255, 255, 255));
    EXPECT_EQ(target.GetPixel(3, 3), RGB(0, 255, 0));
    // One column left of the copied area, the target still has its initial black.
    EXPECT_EQ(target.GetPixel(2, 2), RGB(0, 0, 0));
    // Drawing into the context draws into the bitmap.
    source.SetPixel(0, 0, RGB(1, 2, 3));
    EXPECT_EQ(bitmap.GetPixel(0, 0), RGB(1, 2, 3));
    // Selecting null takes the bitmap out of the context and hands it back.
    EXPECT_EQ(source.SelectObject(static_cast<CBitmap*>(nullptr)), &bitmap);

    // The pattern repeats from the device origin, whatever the logical one.
    CBrush pattern;
    ASSERT_TRUE(CreatePatternBrush(pattern, bitmap));
    EXPECT_TRUE(pattern.IsPattern());
    EXPECT_EQ(pattern.Describe(), "brush(pattern,2x2)");
    // Logical x 1 now falls on device x 0, so the rectangle from 1 to 6 covers all five columns.
    target.SetWindowOrg(1, 0);
    const RECT all{1, 0, 6, 4};
    target.FillRect(&all, &pattern);
    // x counts device columns, hence the x + 1 for the logical one. Device column 2 shows bitmap
    // column 0; tiling from the logical origin would show column 1 there, as it is logical column
    // 3.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(target.GetPixel(x + 1, y), bitmap.GetPixel(x % 2, y % 2)) << x << "," << y;
}
} // namespace
