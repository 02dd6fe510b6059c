#include "printpreview/PrintImageOps.h"

#include "support/PrintFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using PrintFixtures::PixelAt;

namespace
{
// A w x h grey picture whose pixel (x, y) has the value 10 * (y * w + x),
// so that each pixel tells where it came from.
std::unique_ptr<KD::CImage> Numbered(int w, int h, int format = PF_BGR24)
{
    auto image = std::make_unique<KD::CImage>(PS_HEAP);
    image->Create(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            unsigned char* p = image->m_kPixels.m_pucPixels + y * image->m_kPixels.m_iStride +
                               x * image->m_kPixels.m_iBytesPerPixel;
            for (int c = 0; c < image->m_kPixels.m_iBytesPerPixel; ++c)
                p[c] = (unsigned char)(10 * (y * w + x));
        }
    return image;
}

// Rows of a picture as the first channel's values / 10, '.' for 0xFF.
std::vector<std::string> Rows(const KD::CImage& image)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.m_kPixels.m_iHeight; ++y)
    {
        std::string row;
        for (int x = 0; x < image.m_kPixels.m_iWidth; ++x)
        {
            const unsigned v = PixelAt(image, x, y) & 0xFF;
            row += v == 0xFF ? '.' : (char)('a' + v / 10);
        }
        rows.push_back(row);
    }
    return rows;
}

std::unique_ptr<KD::CImage> Blank(int w, int h, int format = PF_BGR24)
{
    auto image = std::make_unique<KD::CImage>(PS_HEAP);
    image->Create(w, h, format);
    image->Fill(0xFFFFFFFF);
    return image;
}
} // namespace

TEST(StretchCopy, NearestNeighbourBothWays)
{
    auto small = Numbered(2, 2); // a b / c d
    auto big = Blank(4, 4);
    ASSERT_TRUE(ImageStretchCopy(big.get(), 0, 0, 4, 4, small.get(), 0, 0, 2, 2));
    EXPECT_EQ((std::vector<std::string>{"aabb", "aabb", "ccdd", "ccdd"}), Rows(*big));

    auto source = Numbered(4, 4); // a..p
    auto half = Blank(2, 2);
    ASSERT_TRUE(ImageStretchCopy(half.get(), 0, 0, 2, 2, source.get(), 0, 0, 4, 4));
    EXPECT_EQ((std::vector<std::string>{"ac", "ik"}), Rows(*half));
}

TEST(StretchCopy, RectanglesAreCutAtTheBufferEdges)
{
    struct SCase
    {
        int dstX, dstY;
        std::vector<std::string> rows;
    };
    // A 2 x 2 picture doubled into a 3 x 3 buffer at various places.
    const SCase cases[] = {
        {0, 0, {"aab", "aab", "ccd"}},
        {2, 1, {"...", "..a", "..a"}},
        // Off the left and top: the part that falls off is skipped in the
        // source too, so the picture's far side still lands where it should.
        {-1, 0, {"abb", "abb", "cdd"}},
        {-2, -2, {"dd.", "dd.", "..."}},
        {-4, 0, {"...", "...", "..."}},
    };
    auto small = Numbered(2, 2);
    for (const SCase& c : cases)
    {
        auto target = Blank(3, 3);
        EXPECT_TRUE(ImageStretchCopy(target.get(), c.dstX, c.dstY, 4, 4, small.get(), 0, 0, 2, 2));
        EXPECT_EQ(c.rows, Rows(*target)) << c.dstX << "," << c.dstY;
    }
}

TEST(StretchCopy, RefusesWhatItCannotCopy)
{
    auto rgb = Numbered(2, 2);
    auto rgba = Blank(2, 2, PF_BGRA32);
    EXPECT_FALSE(ImageStretchCopy(rgba.get(), 0, 0, 2, 2, rgb.get(), 0, 0, 2, 2));
    auto target = Blank(2, 2);
    EXPECT_FALSE(ImageStretchCopy(target.get(), 0, 0, 2, 2, rgb.get(), 0, 0, 0, 2));
    KD::CImage empty(PS_HEAP);
    EXPECT_FALSE(ImageStretchCopy(target.get(), 0, 0, 2, 2, &empty, 0, 0, 2, 2));
    EXPECT_TRUE(ImageStretchCopy(target.get(), 0, 0, 0, 2, rgb.get(), 0, 0, 2, 2))
        << "an empty destination copies nothing";
}

TEST(StretchCopy, WithinOnePictureGoesThroughACopy)
{
    auto image = Numbered(4, 1); // a b c d
    // The left half stretched over the whole: read before it is written.
    ASSERT_TRUE(ImageStretchCopy(image.get(), 0, 0, 4, 1, image.get(), 0, 0, 2, 1));
    EXPECT_EQ((std::vector<std::string>{"aabb"}), Rows(*image));
}

TEST(BoxBlur, RadiusIsRoundedAndLineWidensToThreeColumns)
{
    struct SCase
    {
        float radius;
        std::vector<int> row; // one row of the blurred line picture
    };
    // A white column at x = 3 of a black 7 x 3 picture.
    const SCase cases[] = {
        {0.4f, {0, 0, 0, 255, 0, 0, 0}},
        {0.75f, {0, 0, 85, 85, 85, 0, 0}},
        // Radius 2: five pixels in the middle, four next to the image edge.
        {1.6f, {0, 63, 51, 51, 51, 63, 0}},
    };
    for (const SCase& c : cases)
    {
        auto image = Blank(7, 3);
        image->Fill(0);
        image->FillRect(0xFFFFFF, 3, 0, 4, 3);
        ASSERT_TRUE(ImageBoxBlur(image.get(), c.radius, nullptr));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(c.row[x], (int)(PixelAt(*image, x, y) & 0xFF))
                    << "radius " << c.radius << " at " << x << "," << y;
    }
}

TEST(BoxBlur, BorderPixelsAverageOnlyWhatIsInside)
{
    // 1 x 3 column 30, 60, 90 with radius 1: the top averages two pixels.
    auto image = Blank(1, 3);
    image->FillRect(0x1E1E1E, 0, 0, 1, 1);
    image->FillRect(0x3C3C3C, 0, 1, 1, 2);
    image->FillRect(0x5A5A5A, 0, 2, 1, 3);
    auto target = Blank(5, 5);
    ASSERT_TRUE(ImageBoxBlur(image.get(), 1.0f, target.get()));
    ASSERT_EQ(1, target->m_kPixels.m_iWidth) << "the target takes the source's shape";
    EXPECT_EQ(45u, PixelAt(*target, 0, 0) & 0xFF);
    EXPECT_EQ(60u, PixelAt(*target, 0, 1) & 0xFF);
    EXPECT_EQ(75u, PixelAt(*target, 0, 2) & 0xFF);
    EXPECT_EQ(30u, PixelAt(*image, 0, 0) & 0xFF) << "the source is left alone";
}

TEST(BoxBlur, FourChannelsBlurTheFourthAndOtherFormatsFail)
{
    auto image = Blank(3, 1, PF_BGRA32);
    image->Fill(0x00000000);
    image->FillRect(0xFF000000, 1, 0, 2, 1); // alpha only in the middle
    ASSERT_TRUE(ImageBoxBlur(image.get(), 1.0f, nullptr));
    EXPECT_EQ(127, image->m_kPixels.m_pucPixels[3]);    // 255 / 2
    EXPECT_EQ(85, image->m_kPixels.m_pucPixels[4 + 3]); // 255 / 3

    KD::CImage rgb565(PS_HEAP);
    ASSERT_TRUE(rgb565.Create(4, 4, PF_RGB565));
    EXPECT_FALSE(ImageBoxBlur(&rgb565, 1.0f, nullptr));
    KD::CImage empty(PS_HEAP);
    EXPECT_FALSE(ImageBoxBlur(&empty, 1.0f, nullptr));
}
