/*
 * Checks the blend arithmetic, storage and cloning of CImageLayer and CBackgroundLayer on pictures
 * small enough to work out by hand. A test hands a source to SetImage, which converts it to the
 * layer's own format, then sets opacity or position and draws. DrawInto merges the layer into a
 * 32-bit composite that keeps alpha, while DrawScaled blends it onto a 24-bit target. Both weigh
 * in 256ths and truncate, so the expected values are exact, not near.
 */
#include "app/shell/ImageLayer.h"

#include "CanvasTestUtil.h"

#include <gtest/gtest.h>

using namespace CanvasTest;

namespace
{
// The result is the number of samples along each axis, so zoom 0.5 takes 3 x 3. It grows faster
// than 1 / zoom (0.2 takes 9 samples over 5 source pixels), stays at 16 however small the zoom,
// and is 1 from zoom 1 upwards.
TEST(LayerSupersampling, TableOverTheZoomSteps)
{
    struct
    {
        float fZoom;
        int n;
    } akCases[] = {
        {0.1f, 16}, {0.2f, 9}, {0.3f, 6}, {0.4f, 4}, {0.5f, 3}, {0.6f, 3},  {0.7f, 2},
        {0.8f, 2},  {0.9f, 2}, {1.0f, 1}, {1.5f, 1}, {3.0f, 1}, {16.0f, 1}, {0.01f, 16},
    };
    for (const auto& k : akCases)
        EXPECT_EQ(LayerSupersampling(k.fZoom), k.n) << "zoom " << k.fZoom;
}

// One layer pixel composited over one composite pixel.
struct SCompositeCase
{
    // Also becomes the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* pcName;
    bool bBackground;
    // 0 to 255, weighing as value + 1, so 127 is exactly half. 0 must leave the composite alone: a
    // weight of 1 would still raise its alpha from 10 to 11.
    int iOpacity;
    Pixel kSource; // alpha used by 32-bit layers only
    // Its alpha also counts as alpha + 1, so even an empty pixel has weight 1 and the divisor
    // cannot be zero.
    Pixel kDest;
    Pixel kExpected;
};

class LayerDrawIntoTest : public ::testing::TestWithParam<SCompositeCase>
{
};

TEST_P(LayerDrawIntoTest, BlendsOnePixel)
{
    const SCompositeCase& k = GetParam();
    std::unique_ptr<CImageLayer> pLayer;
    if (k.bBackground)
        pLayer = std::make_unique<CBackgroundLayer>(PS_HEAP);
    else
        pLayer = std::make_unique<CImageLayer>(PS_HEAP);
    // A 24-bit source has no alpha, so the one in a background case's kSource never reaches the
    // layer.
    BufferPtr pSource = MakeBuffer(1, 1, k.bBackground ? PF_BGR24 : PF_BGRA32, PS_HEAP,
                                   [&](int, int) { return k.kSource; });
    ASSERT_TRUE(pLayer->SetImage(pSource.get()));
    pLayer->m_ucOpacity = (BYTE)k.iOpacity;
    BufferPtr pComposite = MakeBuffer(1, 1, PF_BGRA32, PS_HEAP, [&](int, int) { return k.kDest; });
    // The position is not set, so a new layer has to start at 0, 0 for its pixel to land here.
    ASSERT_TRUE(pLayer->DrawInto(pComposite.get(), nullptr));
    EXPECT_EQ(GetPixel(*pComposite, 0, 0), k.kExpected);
}

// With source s of weight u over target d of weight v, the divisor is u + v - (u v >> 8), alpha is
// that less 1, and colour is (v d + u s - (u v d >> 8)) / divisor. For 200 at u = 128 over an
// opaque 100, v = 256: (25600 + 25600 - 12800) / 256 = 150.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerDrawIntoTest,
    ::testing::Values(
        // Opacity 255 copies the colour and makes the pixel opaque.
        SCompositeCase{
            "BackgroundOpaqueCopies", true, 255, {10, 20, 30, 0}, {1, 2, 3, 0}, {10, 20, 30, 255}},
        // u = 128 over an empty pixel (v = 1): alpha 128, colour 128 s / 129.
        SCompositeCase{"BackgroundHalfOverEmpty",
                       true,
                       127,
                       {200, 100, 0, 0},
                       {0, 0, 0, 0},
                       {198, 99, 0, 128}},
        // u = 128 over an opaque pixel: the mean of both, alpha stays 255.
        SCompositeCase{"BackgroundHalfOverOpaque",
                       true,
                       127,
                       {200, 0, 255, 0},
                       {100, 50, 255, 255},
                       {150, 25, 255, 255}},
        SCompositeCase{
            "BackgroundZeroOpacity", true, 0, {200, 200, 200, 0}, {7, 8, 9, 10}, {7, 8, 9, 10}},
        SCompositeCase{"LayerOpaquePixelCopies",
                       false,
                       255,
                       {10, 20, 30, 255},
                       {1, 2, 3, 40},
                       {10, 20, 30, 255}},
        SCompositeCase{"LayerClearPixelLeavesComposite",
                       false,
                       255,
                       {10, 20, 30, 0},
                       {1, 2, 3, 40},
                       {1, 2, 3, 40}},
        // Pixel alpha 127 at opacity 255 weighs like a background at 127.
        SCompositeCase{"LayerHalfAlphaOverEmpty",
                       false,
                       255,
                       {200, 100, 0, 127},
                       {0, 0, 0, 0},
                       {198, 99, 0, 128}},
        // u = (129 * 65) >> 8 = 32, v = 101: alpha 121 - 1, colour
        // (101 * 50 + 32 * 250 - (3232 * 50 >> 8)) / 121 = 102; an equal
        // source and target still lose to the truncations: 6019 / 121 = 49.
        SCompositeCase{
            "LayerMixedWeights", false, 128, {250, 50, 0, 64}, {50, 50, 0, 100}, {102, 49, 0, 120}},
        // u = (2 * 2) >> 8 = 0: the composite keeps its pixel.
        SCompositeCase{
            "LayerWeightRoundsToZero", false, 1, {250, 250, 250, 1}, {9, 9, 9, 9}, {9, 9, 9, 9}}),
    [](const auto& kInfo) { return std::string(kInfo.param.pcName); });

// The layer loses its first column to the composite's left edge and its last row, which would fall
// on row 3, to the rect.
TEST(LayerDrawInto, PlacesAtOffsetClippedToCompositeAndRect)
{
    CImageLayer kLayer(PS_HEAP);
    BufferPtr pSource = MakeBuffer(3, 3, PF_BGRA32, PS_HEAP,
                                   [](int x, int y) {
                                       return Pixel{x * 10 + y, 0, 0, 255};
                                   });
    ASSERT_TRUE(kLayer.SetImage(pSource.get()));
    kLayer.m_iX = -1;
    kLayer.m_iY = 1;
    BufferPtr pComposite = MakeBuffer(4, 4, PF_BGRA32);
    const RECT kRect{0, 0, 4, 3}; // cuts off the composite's last row
    ASSERT_TRUE(kLayer.DrawInto(pComposite.get(), &kRect));
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
        {
            Pixel kExpected{0, 0, 0, 0};
            // Composite pixel 1, 2 comes from layer pixel 2, 1 and so has blue 21.
            if (x < 2 && y >= 1 && y < 3)
                kExpected = Pixel{(x + 1) * 10 + (y - 1), 0, 0, 255};
            EXPECT_EQ(GetPixel(*pComposite, x, y), kExpected) << x << "," << y;
        }

    // Hidden layers draw nothing; a 24-bit composite is refused.
    BufferPtr pEmpty = MakeBuffer(4, 4, PF_BGRA32);
    kLayer.m_bHidden = true;
    ASSERT_TRUE(kLayer.DrawInto(pEmpty.get(), nullptr));
    // A visible layer would write blue 10 and alpha 255 at this pixel.
    EXPECT_EQ(GetPixel(*pEmpty, 0, 1), (Pixel{0, 0, 0, 0}));
    // The layer is still hidden here, so the format is refused even when there is nothing to draw.
    BufferPtr pWrong = MakeBuffer(4, 4, PF_BGR24);
    EXPECT_FALSE(kLayer.DrawInto(pWrong.get(), nullptr));
}

// Zoom 1 takes one sample per target pixel, which leaves the blend alone to be tested.
TEST(LayerDrawScaled, BlendsByOpacityWithArithmeticShift)
{
    CBackgroundLayer kLayer(PS_HEAP);
    BufferPtr pSource = MakeBuffer(3, 1, PF_BGR24, PS_HEAP,
                                   [](int x, int) {
                                       // 99 lies one below the target: 128 * -1 = -128 shifts to
                                       // -1, where a division by 256 would give 0 and leave 100.
                                       return x == 0   ? Pixel{20, 99, 255, 0}
                                              : x == 1 ? Pixel{0, 0, 0, 0}
                                                       : Pixel{255, 255, 255, 0};
                                   });
    ASSERT_TRUE(kLayer.SetImage(pSource.get()));
    kLayer.m_ucOpacity = 127;
    BufferPtr pTarget = MakeBuffer(3, 1, PF_BGR24, PS_HEAP,
                                   [](int, int) {
                                       return Pixel{100, 100, 100, 0};
                                   });
    ASSERT_TRUE(kLayer.DrawScaled(pTarget.get(), POINT{0, 0}, 1.0f, nullptr));
    // 100 + ((128 * (s - 100)) >> 8): s = 99 gives 99, as the shift floors.
    EXPECT_EQ(Rgb(*pTarget, 0, 0), (Pixel{60, 99, 177, 0}));
    EXPECT_EQ(Rgb(*pTarget, 1, 0), (Pixel{50, 50, 50, 0}));
    // 128 * 155 = 19840, and 19840 >> 8 = 77.
    EXPECT_EQ(Rgb(*pTarget, 2, 0), (Pixel{177, 177, 177, 0}));

    // A 32-bit layer weighs each sample by its pixel's alpha.
    CImageLayer kAlphaLayer(PS_HEAP);
    BufferPtr pAlpha = MakeBuffer(3, 1, PF_BGRA32, PS_HEAP,
                                  [](int x, int) {
                                      // Over a target of 100, alpha 127 weighs 128 and adds 12800
                                      // >> 8 = 50; alpha 255 weighs 256 and gives the source
                                      // itself. The opacity is not set, so this also needs a new
                                      // layer to be fully opaque.
                                      return Pixel{200, 200, 200, x == 0 ? 0 : x == 1 ? 127 : 255};
                                  });
    ASSERT_TRUE(kAlphaLayer.SetImage(pAlpha.get()));
    BufferPtr pTarget2 = MakeBuffer(3, 1, PF_BGR24, PS_HEAP,
                                    [](int, int) {
                                        return Pixel{100, 100, 100, 0};
                                    });
    ASSERT_TRUE(kAlphaLayer.DrawScaled(pTarget2.get(), POINT{0, 0}, 1.0f, nullptr));
    EXPECT_EQ(Rgb(*pTarget2, 0, 0), Grey(100));
    EXPECT_EQ(Rgb(*pTarget2, 1, 0), Grey(150));
    EXPECT_EQ(Rgb(*pTarget2, 2, 0), Grey(200));

    EXPECT_FALSE(kLayer.DrawScaled(pTarget.get(), POINT{0, 0}, 0.0f, nullptr));
    BufferPtr pWrong = MakeBuffer(3, 1, PF_BGRA32);
    // The reverse of DrawInto, which needs 32 bits and refuses 24.
    EXPECT_FALSE(kLayer.DrawScaled(pWrong.get(), POINT{0, 0}, 1.0f, nullptr));
}

// The parameter is the layers' storage mode. The sources stay on the heap, so the PS_TEMPFILE run
// also copies from one storage to the other.
class LayerStorageTest : public ::testing::TestWithParam<int>
{
};

TEST_P(LayerStorageTest, SetImageStoresTheLayersOwnFormat)
{
    BufferPtr p32 = MakeBuffer(2, 2, PF_BGRA32, PS_HEAP,
                               [](int x, int y) {
                                   return Pixel{x, y, 7, 9};
                               });
    BufferPtr p24 = MakeBuffer(2, 2, PF_BGR24, PS_HEAP,
                               [](int x, int y) {
                                   return Pixel{x, y, 5, 0};
                               });

    CBackgroundLayer kBackground(GetParam());
    ASSERT_TRUE(kBackground.SetImage(p32.get()));
    EXPECT_EQ(kBackground.m_kImage.m_iFormat, PF_BGR24);
    EXPECT_EQ(kBackground.m_kImage.m_sStorage, GetParam());
    EXPECT_EQ(GetPixel(kBackground.m_kImage, 1, 1), (Pixel{1, 1, 7, 0}));

    CImageLayer kLayer(GetParam());
    ASSERT_TRUE(kLayer.SetImage(p24.get()));
    EXPECT_EQ(kLayer.m_kImage.m_iFormat, PF_BGRA32);
    EXPECT_EQ(kLayer.m_kImage.m_sStorage, GetParam());
    // A source without alpha becomes fully opaque in a 32-bit layer.
    EXPECT_EQ(GetPixel(kLayer.m_kImage, 1, 0), (Pixel{1, 0, 5, 255}));

    // A picture that does not convert leaves the layer as it was.
    BufferPtr pGrey = MakeBuffer(2, 2, PF_GRAY8);
    EXPECT_FALSE(kLayer.SetImage(pGrey.get()));
    EXPECT_FALSE(kLayer.SetImage(nullptr));
    EXPECT_EQ(kLayer.m_kImage.m_iFormat, PF_BGRA32);
    // SetImage may not give up the old image before it knows that the new one converts.
    EXPECT_EQ(GetPixel(kLayer.m_kImage, 1, 0), (Pixel{1, 0, 5, 255}));
}

TEST_P(LayerStorageTest, CloneCopiesStateAndPixels)
{
    BufferPtr p24 = MakeBuffer(2, 1, PF_BGR24, PS_HEAP,
                               [](int x, int) {
                                   return Pixel{x + 1, 2, 3, 0};
                               });
    CBackgroundLayer kLayer(GetParam());
    ASSERT_TRUE(kLayer.SetImage(p24.get()));
    kLayer.m_bHidden = true;
    kLayer.m_ucOpacity = 77;
    kLayer.m_iX = -4;
    kLayer.m_iY = 9;
    // Cloning has to work on a locked layer, and the lock must not pass to the clone.
    kLayer.LockImage();

    std::unique_ptr<CImageLayer> pClone = kLayer.Clone();
    ASSERT_TRUE(pClone);
    // Clone returns the base type, so this shows that the kind was kept.
    EXPECT_TRUE(pClone->IsBackground());
    EXPECT_TRUE(pClone->m_bHidden);
    EXPECT_EQ(pClone->m_ucOpacity, 77);
    EXPECT_EQ(pClone->m_iX, -4);
    EXPECT_EQ(pClone->m_iY, 9);
    // No id was set: this is the -1 a background starts with.
    EXPECT_EQ(pClone->m_iId, -1);
    EXPECT_EQ(pClone->m_kImage.m_sStorage, GetParam());
    EXPECT_FALSE(pClone->IsImageLocked());
    // The copy is the clone's own.
    SetPixel(kLayer.m_kImage, 1, 0, Pixel{99, 99, 99, 0});
    EXPECT_EQ(GetPixel(pClone->m_kImage, 1, 0), (Pixel{2, 2, 3, 0}));

    // A layer without pixels still gives a clone, not null, and keeps its kind and id.
    CImageLayer kEmpty(GetParam());
    kEmpty.m_iId = 4;
    std::unique_ptr<CImageLayer> pEmptyClone = kEmpty.Clone();
    ASSERT_TRUE(pEmptyClone);
    EXPECT_FALSE(pEmptyClone->IsBackground());
    EXPECT_EQ(pEmptyClone->m_iId, 4);
    EXPECT_FALSE(PixelBufferHasPixels(&pEmptyClone->m_kImage));
}

INSTANTIATE_TEST_SUITE_P(Storage, LayerStorageTest, ::testing::Values(PS_HEAP, PS_TEMPFILE),
                         StorageName);
} // namespace
