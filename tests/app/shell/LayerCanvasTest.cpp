#include "app/shell/LayerCanvas.h"

#include "CanvasTestUtil.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace CanvasTest;

namespace
{
const Pixel GARBAGE{0x77, 0x77, 0x77, 0};

// Canvas tests run with the layers in heap and in temporary-file storage.
class LayerCanvasTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { m_pCanvas = std::make_unique<CLayerCanvas>(GetParam()); }

    // A background picture of the given size, filled by the function.
    void SetPicture(int iWidth, int iHeight, std::function<Pixel(int, int)> kFill)
    {
        BufferPtr p = MakeBuffer(iWidth, iHeight, PF_BGR24, PS_HEAP, kFill);
        ASSERT_TRUE(m_pCanvas->SetBackgroundImage(p.get(), true));
        ASSERT_TRUE(m_pCanvas->Resize(iWidth, iHeight));
    }

    // A 32-bit layer of uniform colour and alpha appended on top.
    void AddLayer(int iId, int iWidth, int iHeight, Pixel kColour)
    {
        auto pLayer = std::make_unique<CImageLayer>(GetParam());
        BufferPtr p =
            MakeBuffer(iWidth, iHeight, PF_BGRA32, PS_HEAP, [&](int, int) { return kColour; });
        ASSERT_TRUE(pLayer->SetImage(p.get()));
        pLayer->m_iId = iId;
        ASSERT_TRUE(m_pCanvas->AppendLayer(std::move(pLayer)));
    }

    BufferPtr Target(int iWidth, int iHeight)
    {
        return MakeBuffer(iWidth, iHeight, PF_BGR24, PS_HEAP, [](int, int) { return GARBAGE; });
    }

    std::unique_ptr<CLayerCanvas> m_pCanvas;
};

TEST_P(LayerCanvasTest, StartsWithAnEmptyCurrentBackground)
{
    EXPECT_EQ(m_pCanvas->GetLayerCount(), 1);
    EXPECT_TRUE(m_pCanvas->GetLayer(0)->IsBackground());
    EXPECT_EQ(m_pCanvas->GetCurrentLayerId(), -1);
    EXPECT_EQ(m_pCanvas->GetCurrentIndex(), 0);
    EXPECT_EQ(m_pCanvas->GetWidth(), 0);
    EXPECT_EQ(m_pCanvas->GetHeight(), 0);
    EXPECT_FALSE(m_pCanvas->IsAboveValid());
    EXPECT_FALSE(m_pCanvas->IsBelowValid());
    EXPECT_FALSE(PixelBufferHasPixels(m_pCanvas->GetLayerImage()));

    // Nothing but the black clearing is drawn.
    BufferPtr pTarget = Target(2, 2);
    ASSERT_TRUE(m_pCanvas->Draw(pTarget.get(), POINT{0, 0}, 1.0f, nullptr));
    EXPECT_EQ(Rgb(*pTarget, 1, 1), Grey(0));
}

TEST_P(LayerCanvasTest, ZoomOneDrawsOneSamplePerPixelAtTheOrigin)
{
    auto P = [](int x, int y) { return Pixel{x * 40 + y, y * 50, 9, 0}; };
    SetPicture(4, 3, P);
    EXPECT_EQ(m_pCanvas->GetLayerImage()->m_iFormat, PF_BGR24);

    BufferPtr pTarget = Target(3, 3);
    ASSERT_TRUE(m_pCanvas->Draw(pTarget.get(), POINT{2, 1}, 1.0f, nullptr));
    for (int ty = 0; ty < 3; ty++)
        for (int tx = 0; tx < 3; tx++)
        {
            const int x = tx + 2, y = ty + 1;
            const Pixel kExpected = (x < 4 && y < 3) ? P(x, y) : Grey(0);
            EXPECT_EQ(Rgb(*pTarget, tx, ty), kExpected) << tx << "," << ty;
        }

    // Only the rect (zoomed-canvas pixels) is touched.
    BufferPtr pPart = Target(3, 3);
    const RECT kRect{3, 1, 4, 2};
    ASSERT_TRUE(m_pCanvas->Draw(pPart.get(), POINT{2, 1}, 1.0f, &kRect));
    for (int ty = 0; ty < 3; ty++)
        for (int tx = 0; tx < 3; tx++)
            EXPECT_EQ(Rgb(*pPart, tx, ty), (tx == 1 && ty == 0) ? P(3, 1) : GARBAGE);
}

TEST_P(LayerCanvasTest, RegionOutsideTheCanvasIsOnlyCleared)
{
    SetPicture(4, 3, [](int, int) { return Grey(200); });
    BufferPtr pTarget = Target(3, 2);
    ASSERT_TRUE(m_pCanvas->Draw(pTarget.get(), POINT{4, 0}, 1.0f, nullptr));
    ASSERT_TRUE(m_pCanvas->Draw(pTarget.get(), POINT{-50, -50}, 0.5f, nullptr));
    for (int ty = 0; ty < 2; ty++)
        for (int tx = 0; tx < 3; tx++)
            EXPECT_EQ(Rgb(*pTarget, tx, ty), Grey(0));
}

TEST_P(LayerCanvasTest, ZoomTwoRepeatsEachPixel)
{
    auto P = [](int x, int y) { return Pixel{x * 10, y * 10, 1, 0}; };
    SetPicture(3, 3, P);
    BufferPtr pTarget = Target(4, 4);
    ASSERT_TRUE(m_pCanvas->Draw(pTarget.get(), POINT{1, 1}, 2.0f, nullptr));
    for (int ty = 0; ty < 4; ty++)
        for (int tx = 0; tx < 4; tx++)
            EXPECT_EQ(Rgb(*pTarget, tx, ty), P((tx + 1) / 2, (ty + 1) / 2)) << tx << "," << ty;
}

// At zoom 0.5 a target pixel takes 3 x 3 samples two thirds of a pixel
// apart: source columns 2k, 2k, 2k + 1 and likewise rows, so the weights
// are 4, 2, 2 and 1 over nine.
TEST_P(LayerCanvasTest, ZoomHalfAveragesThreeByThreeSamples)
{
    auto P = [](int x, int y) { return Pixel{30 * x + y, 60 * y + x, 200, 0}; };
    SetPicture(6, 4, P);
    BufferPtr pTarget = Target(3, 2);
    ASSERT_TRUE(m_pCanvas->Draw(pTarget.get(), POINT{0, 0}, 0.5f, nullptr));
    for (int j = 0; j < 2; j++)
        for (int k = 0; k < 3; k++)
        {
            Pixel kExpected{0, 0, 0, 0};
            for (int c = 0; c < 3; c++)
                kExpected[c] = (4 * P(2 * k, 2 * j)[c] + 2 * P(2 * k + 1, 2 * j)[c] +
                                2 * P(2 * k, 2 * j + 1)[c] + P(2 * k + 1, 2 * j + 1)[c]) /
                               9;
            EXPECT_EQ(Rgb(*pTarget, k, j), kExpected) << k << "," << j;
        }
    // A plain box average would give 45 + 0.5 for the first pixel's blue.
    EXPECT_EQ(Rgb(*pTarget, 0, 0)[0], (4 * 0 + 2 * 30 + 2 * 1 + 31) / 9);
}

// At zoom 0.1 a target pixel takes 16 x 16 samples 0.625 pixels apart over
// 10 source pixels, which they hit 2, 2, 1, 2, 1, 2, 2, 1, 2, 1 times.
TEST_P(LayerCanvasTest, ZoomTenthAveragesSixteenBySixteenSamples)
{
    const int aiWeight[10] = {2, 2, 1, 2, 1, 2, 2, 1, 2, 1};
    auto P = [](int x, int y) { return Pixel{10 * x, 25 * y, (x * y) % 256, 0}; };
    SetPicture(20, 10, P);
    BufferPtr pTarget = Target(3, 2);
    ASSERT_TRUE(m_pCanvas->Draw(pTarget.get(), POINT{0, 0}, 0.1f, nullptr));
    for (int k = 0; k < 2; k++)
    {
        Pixel kExpected{0, 0, 0, 0};
        for (int c = 0; c < 3; c++)
        {
            int iSum = 0;
            for (int y = 0; y < 10; y++)
                for (int x = 0; x < 10; x++)
                    iSum += aiWeight[x] * aiWeight[y] * P(10 * k + x, y)[c];
            kExpected[c] = iSum / 256;
        }
        EXPECT_EQ(Rgb(*pTarget, k, 0), kExpected) << k;
    }
    EXPECT_EQ(Rgb(*pTarget, 0, 0)[0], 42);
    // Beyond the zoomed canvas (2 x 1) the target is black.
    EXPECT_EQ(Rgb(*pTarget, 2, 0), Grey(0));
    EXPECT_EQ(Rgb(*pTarget, 0, 1), Grey(0));

    // A rect starting at the second target pixel starts its samples at
    // source column 10, as a full draw does.
    BufferPtr pPart = Target(3, 2);
    const RECT kRect{1, 0, 2, 1};
    ASSERT_TRUE(m_pCanvas->Draw(pPart.get(), POINT{0, 0}, 0.1f, &kRect));
    EXPECT_EQ(Rgb(*pPart, 1, 0), Rgb(*pTarget, 1, 0));
    EXPECT_EQ(Rgb(*pPart, 0, 0), GARBAGE);
}

TEST_P(LayerCanvasTest, HiddenBackgroundDrawsBlack)
{
    BufferPtr p = MakeBuffer(2, 2, PF_BGR24, PS_HEAP, [](int, int) { return Grey(180); });
    ASSERT_TRUE(m_pCanvas->SetBackgroundImage(p.get(), false));
    ASSERT_TRUE(m_pCanvas->Resize(2, 2));
    BufferPtr pTarget = Target(2, 2);
    ASSERT_TRUE(m_pCanvas->Draw(pTarget.get(), POINT{0, 0}, 1.0f, nullptr));
    EXPECT_EQ(Rgb(*pTarget, 1, 1), Grey(0));

    ASSERT_TRUE(m_pCanvas->SetBackgroundImage(p.get(), true));
    // Re-creating the background's pixels keeps the current layer locked.
    EXPECT_TRUE(m_pCanvas->GetLayer(0)->IsImageLocked());
    ASSERT_TRUE(m_pCanvas->Draw(pTarget.get(), POINT{0, 0}, 1.0f, nullptr));
    EXPECT_EQ(Rgb(*pTarget, 1, 1), Grey(180));
}

// Layers below and above the current one are drawn through the composites;
// the current layer is drawn directly.
TEST_P(LayerCanvasTest, CompositesFollowTheCurrentLayer)
{
    SetPicture(3, 1, [](int, int) { return Grey(100); });
    AddLayer(1, 3, 1, Pixel{200, 200, 200, 127});
    AddLayer(2, 1, 1, Pixel{0, 0, 0, 255});
    m_pCanvas->GetLayer(2)->m_iX = 2;
    ASSERT_TRUE(m_pCanvas->Resize(3, 1)); // rebuilds with the new offset

    // Background current: both layers merged above it. Layer 1 over an
    // empty composite gives alpha 128 and colour 25600 / 129 = 198.
    EXPECT_FALSE(m_pCanvas->IsBelowValid());
    ASSERT_TRUE(m_pCanvas->IsAboveValid());
    EXPECT_EQ(GetPixel(m_pCanvas->GetAboveComposite(), 0, 0), (Pixel{198, 198, 198, 128}));
    EXPECT_EQ(GetPixel(m_pCanvas->GetAboveComposite(), 2, 0), (Pixel{0, 0, 0, 255}));
    BufferPtr pTarget = Target(3, 1);
    ASSERT_TRUE(m_pCanvas->Draw(pTarget.get(), POINT{0, 0}, 1.0f, nullptr));
    // 100 + ((129 * (198 - 100)) >> 8) = 149.
    EXPECT_EQ(Rgb(*pTarget, 0, 0), Grey(149));
    EXPECT_EQ(Rgb(*pTarget, 2, 0), Grey(0));

    // Layer 1 current: the background below (opaque), layer 2 above.
    ASSERT_TRUE(m_pCanvas->SelectLayer(1));
    EXPECT_EQ(m_pCanvas->GetCurrentIndex(), 1);
    ASSERT_TRUE(m_pCanvas->IsBelowValid());
    ASSERT_TRUE(m_pCanvas->IsAboveValid());
    EXPECT_EQ(GetPixel(m_pCanvas->GetBelowComposite(), 1, 0), (Pixel{100, 100, 100, 255}));
    EXPECT_EQ(GetPixel(m_pCanvas->GetAboveComposite(), 0, 0), (Pixel{0, 0, 0, 0}));
    ASSERT_TRUE(m_pCanvas->Draw(pTarget.get(), POINT{0, 0}, 1.0f, nullptr));
    // 100 + ((128 * (200 - 100)) >> 8) = 150: drawn directly, not merged.
    EXPECT_EQ(Rgb(*pTarget, 0, 0), Grey(150));
    EXPECT_EQ(Rgb(*pTarget, 2, 0), Grey(0));

    // The top layer current: nothing above.
    ASSERT_TRUE(m_pCanvas->SelectLayer(2));
    EXPECT_TRUE(m_pCanvas->IsBelowValid());
    EXPECT_FALSE(m_pCanvas->IsAboveValid());
    EXPECT_EQ(GetPixel(m_pCanvas->GetBelowComposite(), 0, 0), (Pixel{150, 150, 150, 255}));
}

TEST_P(LayerCanvasTest, SelectingMovesTheLock)
{
    SetPicture(2, 2, [](int, int) { return Grey(1); });
    AddLayer(7, 2, 2, Pixel{1, 2, 3, 4});
    CImageLayer* pBackground = m_pCanvas->GetLayer(0);
    CImageLayer* pLayer = m_pCanvas->GetLayer(1);
    EXPECT_TRUE(pBackground->IsImageLocked());
    EXPECT_FALSE(pLayer->IsImageLocked());

    EXPECT_TRUE(m_pCanvas->SelectLayer(-1)); // already current
    EXPECT_FALSE(m_pCanvas->SelectLayer(3));
    EXPECT_EQ(m_pCanvas->GetCurrentLayerId(), -1);

    ASSERT_TRUE(m_pCanvas->SelectLayer(7));
    EXPECT_FALSE(pBackground->IsImageLocked());
    EXPECT_TRUE(pLayer->IsImageLocked());
    EXPECT_EQ(m_pCanvas->GetLayerImage(), &pLayer->m_kImage);
    m_pCanvas->SetLayerHidden(true);
    EXPECT_TRUE(pLayer->m_bHidden);
    EXPECT_FALSE(pBackground->m_bHidden);
}

TEST_P(LayerCanvasTest, DeleteNeverRemovesTheBackground)
{
    SetPicture(2, 1, [](int, int) { return Grey(1); });
    EXPECT_FALSE(m_pCanvas->DeleteLayer(-1)); // fewer than two layers
    AddLayer(1, 2, 1, Pixel{9, 9, 9, 255});
    AddLayer(2, 2, 1, Pixel{8, 8, 8, 255});
    ASSERT_TRUE(m_pCanvas->SelectLayer(2));

    EXPECT_FALSE(m_pCanvas->DeleteLayer(-1));
    EXPECT_FALSE(m_pCanvas->DeleteLayer(5));
    EXPECT_EQ(m_pCanvas->GetLayerCount(), 3);

    // Deleting the current layer makes the one below current and locked.
    ASSERT_TRUE(m_pCanvas->DeleteLayer(2));
    EXPECT_EQ(m_pCanvas->GetLayerCount(), 2);
    EXPECT_EQ(m_pCanvas->GetCurrentLayerId(), 1);
    EXPECT_TRUE(m_pCanvas->GetLayer(1)->IsImageLocked());
    EXPECT_TRUE(m_pCanvas->IsBelowValid());
    EXPECT_FALSE(m_pCanvas->IsAboveValid());

    // Deleting below the current one keeps the same layer current.
    AddLayer(3, 2, 1, Pixel{7, 7, 7, 255});
    ASSERT_TRUE(m_pCanvas->SelectLayer(3));
    ASSERT_TRUE(m_pCanvas->DeleteLayer(1));
    EXPECT_EQ(m_pCanvas->GetCurrentIndex(), 1);
    EXPECT_EQ(m_pCanvas->GetCurrentLayerId(), 3);
    EXPECT_EQ(GetPixel(m_pCanvas->GetBelowComposite(), 0, 0), (Pixel{1, 1, 1, 255}));
}

// Composites cost a canvas-sized 32-bit picture each: none is allocated for
// a lone background, and one that cannot be allocated is reported.
TEST_P(LayerCanvasTest, CompositesAreAllocatedOnlyWhenNeeded)
{
    SetPicture(4, 4, [](int, int) { return Grey(50); });
    EXPECT_FALSE(PixelBufferHasPixels(&m_pCanvas->GetAboveComposite()));
    EXPECT_FALSE(PixelBufferHasPixels(&m_pCanvas->GetBelowComposite()));
    // 30000 x 30000 x 4 bytes is past what a buffer may hold.
    EXPECT_TRUE(m_pCanvas->Resize(30000, 30000));
    ASSERT_TRUE(m_pCanvas->Resize(4, 4));

    AddLayer(1, 4, 4, Pixel{1, 1, 1, 255});
    EXPECT_TRUE(PixelBufferHasPixels(&m_pCanvas->GetAboveComposite()));
    EXPECT_EQ(m_pCanvas->GetAboveComposite().m_sStorage, GetParam());
    EXPECT_FALSE(PixelBufferHasPixels(&m_pCanvas->GetBelowComposite()));

    EXPECT_FALSE(m_pCanvas->Resize(30000, 30000));
    EXPECT_FALSE(m_pCanvas->IsAboveValid());
    EXPECT_FALSE(m_pCanvas->SelectLayer(1)); // the below composite fails too
    EXPECT_EQ(m_pCanvas->GetCurrentLayerId(), 1);
    EXPECT_FALSE(m_pCanvas->IsBelowValid());
    // The canvas still draws its current layer.
    BufferPtr pTarget = Target(1, 1);
    ASSERT_TRUE(m_pCanvas->Draw(pTarget.get(), POINT{0, 0}, 1.0f, nullptr));
    EXPECT_EQ(Rgb(*pTarget, 0, 0), Grey(1));

    EXPECT_TRUE(m_pCanvas->Resize(4, 4));
    EXPECT_TRUE(m_pCanvas->IsBelowValid());
    EXPECT_FALSE(m_pCanvas->Resize(-1, 4));
    EXPECT_EQ(m_pCanvas->GetWidth(), 4);
}

TEST_P(LayerCanvasTest, ShiftRemoveAllAndAppend)
{
    SetPicture(2, 2, [](int, int) { return Grey(60); });
    AddLayer(1, 1, 1, Pixel{1, 1, 1, 255});
    m_pCanvas->Shift(3, -2);
    EXPECT_EQ(m_pCanvas->GetLayer(0)->m_iX, 3);
    EXPECT_EQ(m_pCanvas->GetLayer(0)->m_iY, -2);
    EXPECT_EQ(m_pCanvas->GetLayer(1)->m_iX, 3);
    EXPECT_EQ(m_pCanvas->GetLayer(1)->m_iY, -2);

    std::unique_ptr<CImageLayer> pSaved = m_pCanvas->GetLayer(0)->Clone();
    m_pCanvas->RemoveAll();
    EXPECT_EQ(m_pCanvas->GetLayerCount(), 0);
    EXPECT_EQ(m_pCanvas->GetCurrentIndex(), 0);
    EXPECT_FALSE(m_pCanvas->IsAboveValid());
    EXPECT_EQ(m_pCanvas->GetLayerImage(), nullptr);
    EXPECT_FALSE(m_pCanvas->DeleteLayer(1));
    EXPECT_FALSE(m_pCanvas->SelectLayer(-1));
    BufferPtr p = MakeBuffer(2, 2, PF_BGR24);
    EXPECT_FALSE(m_pCanvas->SetBackgroundImage(p.get(), true));
    BufferPtr pTarget = Target(2, 2);
    EXPECT_TRUE(m_pCanvas->Draw(pTarget.get(), POINT{0, 0}, 1.0f, nullptr));
    EXPECT_EQ(Rgb(*pTarget, 0, 0), Grey(0));

    pSaved->m_iX = 0;
    pSaved->m_iY = 0;
    ASSERT_TRUE(m_pCanvas->AppendLayer(std::move(pSaved)));
    EXPECT_TRUE(m_pCanvas->GetLayer(0)->IsImageLocked());
    ASSERT_TRUE(m_pCanvas->Draw(pTarget.get(), POINT{0, 0}, 1.0f, nullptr));
    EXPECT_EQ(Rgb(*pTarget, 1, 1), Grey(60));
}

INSTANTIATE_TEST_SUITE_P(Storage, LayerCanvasTest, ::testing::Values(PS_HEAP, PS_TEMPFILE),
                         StorageName);

TEST(LayerCanvas, DrawRefusesBadTargetsAndZooms)
{
    CLayerCanvas kCanvas(PS_HEAP);
    BufferPtr p32 = MakeBuffer(2, 2, PF_BGRA32);
    BufferPtr p24 = MakeBuffer(2, 2, PF_BGR24);
    CPixelBuffer kEmpty;
    kEmpty.m_iFormat = PF_BGR24;
    EXPECT_FALSE(kCanvas.Draw(p32.get(), POINT{0, 0}, 1.0f, nullptr));
    EXPECT_FALSE(kCanvas.Draw(&kEmpty, POINT{0, 0}, 1.0f, nullptr));
    EXPECT_FALSE(kCanvas.Draw(nullptr, POINT{0, 0}, 1.0f, nullptr));
    for (float fZoom : {0.0f, -1.0f, std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN()})
        EXPECT_FALSE(kCanvas.Draw(p24.get(), POINT{0, 0}, fZoom, nullptr)) << fZoom;
}

TEST_P(LayerCanvasTest, APictureThatCannotBeKeptLeavesTheBackgroundAsItWas)
{
    SetPicture(2, 2, [](int x, int y) { return Grey(10 + x + 2 * y); });
    // No storage takes a copy of a format that does not convert.
    BufferPtr pGrey = MakeBuffer(3, 3, PF_GRAY8);
    EXPECT_FALSE(m_pCanvas->SetBackgroundImage(pGrey.get(), false));
    EXPECT_FALSE(m_pCanvas->GetLayer(0)->m_bHidden);
    EXPECT_TRUE(m_pCanvas->GetLayer(0)->IsImageLocked());
    BufferPtr pTarget = Target(2, 2);
    ASSERT_TRUE(m_pCanvas->Draw(pTarget.get(), POINT{0, 0}, 1.0f, nullptr));
    EXPECT_EQ(Rgb(*pTarget, 1, 1), Grey(13));
}

// The canvas keeps its picture in temporary files; where those cannot be
// had it keeps it on the heap, and the display shows it as it is. A 40 MiB
// file-size limit stands for a folder of that size: the kernel refuses the
// 64 MiB page file in the call that reserves its space, as a full folder
// does.
TEST(LayerCanvas, APictureTheTemporaryFilesCannotTakeIsShownFromTheHeap)
{
    CTempFolder folder;
    const std::string usable = folder / "usable";
    ASSERT_EQ(mkdir(usable.c_str(), 0700), 0);
    const struct
    {
        const char* name;
        std::string tmpdir;
        std::vector<std::string> args;
        const char* kept;
    } cases[] = {
        {"a usable folder", usable, {"4000", "3000"}, "tempfile\n"},
        {"no folder", folder / "missing", {"4000", "3000"}, "heap\n"},
        {"a folder too small", usable, {"4000", "3000", "40"}, "heap\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string printed;
        EXPECT_EQ(0, TestProgram::RunWithTemporaryFolder(PICTURE_ON_DISPLAY_PATH, c.args, c.tmpdir,
                                                         printed))
            << "0 shown, 1 refused, 2 not as it is";
        EXPECT_EQ(c.kept, printed);
        // Nothing is left behind, the refused page file included.
        EXPECT_TRUE(std::filesystem::is_empty(usable));
    }
}

// A target wrapped over rows padded to 4 bytes, as the display window's
// off-screen bitmap is, at a zoom far below the steps.
TEST(LayerCanvas, DrawsIntoAPaddedBorrowedTarget)
{
    CLayerCanvas kCanvas(PS_HEAP);
    BufferPtr p = MakeBuffer(50, 50, PF_BGR24, PS_HEAP, [](int, int) { return Grey(90); });
    ASSERT_TRUE(kCanvas.SetBackgroundImage(p.get(), true));
    ASSERT_TRUE(kCanvas.Resize(50, 50));
    std::vector<unsigned char> kRows(8 * 3, 0x55); // 2 x 3 pixels, stride 8
    CPixelBuffer kTarget;
    PixelBufferWrap(&kTarget, 2, 3, PF_BGR24, 1, kRows.data());
    ASSERT_EQ(kTarget.m_iStride, 8);
    ASSERT_TRUE(kCanvas.Draw(&kTarget, POINT{0, 0}, 0.04f, nullptr));
    // The zoomed canvas is 2 x 2.
    EXPECT_EQ(Rgb(kTarget, 1, 1), Grey(90));
    EXPECT_EQ(Rgb(kTarget, 1, 2), Grey(0));
    for (int y = 0; y < 3; y++) // padding untouched
        EXPECT_EQ(kRows[y * 8 + 6] + kRows[y * 8 + 7], 2 * 0x55);
}
} // namespace
