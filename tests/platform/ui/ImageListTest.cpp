// Image lists cut from strips: one image per full width, the mask colour
// transparent, refusals for what cannot be cut.

#include "platform/ui/ImageList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A strip of solid images of the given colours, each w by h.
void MakeStrip(CBitmap& bitmap, const std::vector<COLORREF>& colors, int w, int h, int extra = 0)
{
    const int width = (int)colors.size() * w + extra;
    const int stride = ((width * 3 + 3) / 4) * 4;
    std::vector<BYTE> rows((size_t)stride * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < (int)colors.size() * w; ++x)
        {
            const COLORREF c = colors[(size_t)(x / w)];
            BYTE* p = rows.data() + (size_t)y * stride + (size_t)x * 3;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    ASSERT_TRUE(bitmap.CreateFromRows(rows.data(), width, h, stride, 24));
}
} // namespace

TEST(ImageListTest, AStripIsCutIntoImagesWithTheMaskColourTransparent)
{
    const COLORREF mask = RGB(224, 223, 227);
    CBitmap strip;
    // Three 4 by 3 images and a narrower remainder that is dropped.
    ASSERT_NO_FATAL_FAILURE(MakeStrip(strip, {RGB(255, 0, 0), mask, RGB(0, 0, 255)}, 4, 3, 2));
    CImageList list;
    ASSERT_TRUE(list.Create(4, 3, ILC_COLOR24 | ILC_MASK, 0, 0));
    EXPECT_EQ(list.Add(&strip, mask), 0);
    ASSERT_EQ(list.GetImageCount(), 3);
    const BYTE* red = list.GetImageBits(0);
    EXPECT_EQ(red[2], 255);
    EXPECT_EQ(red[3], 255) << "opaque";
    EXPECT_EQ(list.GetImageBits(1)[3], 0) << "the mask colour is transparent";
    EXPECT_EQ(list.GetImageBits(2)[0], 255);
    EXPECT_EQ(list.GetImageBits(3), nullptr);
    // A second strip goes after the first; without a mask nothing is
    // transparent.
    EXPECT_EQ(list.Add(&strip, CLR_NONE), 3);
    EXPECT_EQ(list.GetImageBits(4)[3], 255);
}

TEST(ImageListTest, WhatCannotBeCutIsRefused)
{
    CImageList list;
    EXPECT_FALSE(list.Create(0, 24, ILC_COLOR24, 0, 0));
    CBitmap strip;
    ASSERT_NO_FATAL_FAILURE(MakeStrip(strip, {RGB(1, 2, 3)}, 8, 8));
    EXPECT_EQ(list.Add(&strip, CLR_NONE), -1) << "not created";
    ASSERT_TRUE(list.Create(16, 8, ILC_COLOR24, 0, 0));
    EXPECT_EQ(list.Add(&strip, CLR_NONE), -1) << "narrower than one image";
    EXPECT_EQ(list.Add(nullptr, CLR_NONE), -1);
    EXPECT_EQ(list.GetImageCount(), 0);
}
