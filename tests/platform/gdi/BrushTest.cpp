/*
 * Follows one brush from empty to solid to hollow, then checks which stock indices the shared
 * brush lookup accepts.
 */
#include "platform/gdi/Brush.h"

#include <gtest/gtest.h>

TEST(Brush, SolidHollowAndStockBrushes)
{
    CBrush brush;
    EXPECT_EQ("brush(empty)", brush.Describe());
    EXPECT_TRUE(brush.CreateSolidBrush(0xFF123456));
    EXPECT_EQ("brush(solid,0x123456)", brush.Describe());
    EXPECT_FALSE(brush.IsHollow());
    EXPECT_TRUE(brush.CreateStockObject(HOLLOW_BRUSH));
    EXPECT_TRUE(brush.IsHollow());
    EXPECT_EQ("brush(null)", brush.Describe());
    // BLACK_PEN is a valid stock index but names a pen, so a brush must refuse it.
    EXPECT_FALSE(brush.CreateStockObject(BLACK_PEN));

    EXPECT_EQ(RGB(192, 192, 192), CBrush::GetStockBrush(LTGRAY_BRUSH)->GetColor());
    EXPECT_EQ(RGB(0, 0, 0), CBrush::GetStockBrush(BLACK_BRUSH)->GetColor());
    EXPECT_TRUE(CBrush::GetStockBrush(NULL_BRUSH)->IsHollow());
    EXPECT_EQ(nullptr, CBrush::GetStockBrush(NULL_PEN));
}
