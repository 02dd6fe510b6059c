/*
 * Checks that snapshots of a whole canvas can be taken, kept in an undo history and put back.
 * CTestWindow is both the history and the host: a CLayerSnapshotCommand copies layers, size and
 * current layer from its canvas on construction, and Undo or Redo rebuild the canvas and call the
 * host to size and redraw it. The canvas changes first and the snapshot is pushed afterwards, so
 * an entry holds the state after its change. The first entry is the base, which cannot be undone.
 */
#include "app/shell/LayerSnapshotCommand.h"

#include "app/shell/LayerCanvas.h"

#include "CanvasTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

using namespace CanvasTest;

namespace
{
// The canvas side of a display window: an undo history over a canvas that
// applies sizes, selects layers and counts redraws.
class CTestWindow : public CUndoHistory, public ILayerCanvasHost
{
public:
    // iLimit counts the steps that can be undone. The base comes on top, so a limit of 2 allows
    // three commands.
    CTestWindow(int iStorage, int iLimit) : CUndoHistory(iLimit), m_kCanvas(iStorage) {}

    CLayerCanvas* GetCanvas() override { return &m_kCanvas; }
    BOOL SetCanvasSize(int iWidth, int iHeight, int iAnchor) override
    {
        // Undo and Redo must call with recording off, or their own size change could enter the
        // history they are walking through.
        m_kRecordingSeen.push_back(IsRecording());
        m_kAnchors.push_back(iAnchor);
        m_kCanvas.Resize(iWidth, iHeight);
        return TRUE;
    }
    // Adds nothing to m_kRecordingSeen, so one Undo leaves two entries there, from SetCanvasSize
    // and Redraw.
    BOOL SelectLayer(int iId) override { return m_kCanvas.SelectLayer(iId) ? TRUE : FALSE; }
    void Redraw(const RECT* pRect) override
    {
        m_kRecordingSeen.push_back(IsRecording());
        m_iRedraws++;
    }

    // Reset has to come first: it drops the earlier commands and enables the history, so that the
    // snapshot pushed next is alone and becomes the base.
    void ResetHistory()
    {
        Reset();
        PushCommand(std::make_unique<CLayerSnapshotCommand>(this));
    }
    // The command copies the canvas as it is constructed, so the change to be recorded must
    // already be made.
    bool PushSnapshot() { return PushCommand(std::make_unique<CLayerSnapshotCommand>(this)); }

    // A new picture, as the display window's owner shows one.
    void ShowPicture(int iWidth, int iHeight, int iValue)
    {
        BufferPtr p = MakeBuffer(iWidth, iHeight, PF_BGR24, PS_HEAP,
                                 [&](int x, int y) {
                                     // Blue is the same in every pixel and identifies the picture,
                                     // so iValue must fit a byte.
                                     return Pixel{iValue, x, y, 0};
                                 });
        // Goes to the canvas directly, past the host methods, so the counters and lists here show
        // only what Undo and Redo do. A failed ASSERT ends this helper, not the test.
        ASSERT_TRUE(m_kCanvas.SetBackgroundImage(p.get(), true));
        ASSERT_TRUE(m_kCanvas.Resize(iWidth, iHeight));
    }

    // The background's first blue byte: which picture the canvas shows.
    int Shown() { return GetPixel(m_kCanvas.GetLayer(0)->m_kImage, 0, 0)[0]; }

    CLayerCanvas m_kCanvas;
    std::vector<bool> m_kRecordingSeen;
    std::vector<int> m_kAnchors;
    int m_iRedraws = 0;
};

// Gives -1, which no colour byte can be, when the command holds no background.
int BackgroundValue(const CUndoCommand* p)
{
    const CImageLayer* pLayer = p->FindLayer(-1);
    return pLayer ? GetPixel(pLayer->m_kImage, 0, 0)[0] : -1;
}

// The parameter is the storage mode of the canvas, and the snapshots must follow it.
class LayerSnapshotTest : public ::testing::TestWithParam<int>
{
};

TEST_P(LayerSnapshotTest, TakesACopyOfTheCanvas)
{
    CTestWindow kWindow(GetParam(), 2);
    kWindow.ShowPicture(2, 2, 10);
    auto pLayer = std::make_unique<CImageLayer>(GetParam());
    BufferPtr p = MakeBuffer(1, 1, PF_BGRA32, PS_HEAP, [](int, int) { return Pixel{5, 6, 7, 8}; });
    ASSERT_TRUE(pLayer->SetImage(p.get()));
    pLayer->m_iId = 5;
    pLayer->m_iX = 1;
    pLayer->m_iY = -2;
    pLayer->m_ucOpacity = 80;
    pLayer->m_bHidden = true;
    ASSERT_TRUE(kWindow.m_kCanvas.AppendLayer(std::move(pLayer)));
    ASSERT_TRUE(kWindow.m_kCanvas.SelectLayer(5));

    // Never pushed: the snapshot is complete after its constructor, without a history.
    CLayerSnapshotCommand kSnapshot(&kWindow);
    EXPECT_TRUE(kSnapshot.IsComplete());
    EXPECT_EQ(kSnapshot.GetType(), 2);
    EXPECT_TRUE(kSnapshot.RefersToLayer(-1));
    EXPECT_TRUE(kSnapshot.RefersToLayer(5));
    EXPECT_FALSE(kSnapshot.RefersToLayer(3));
    int iWidth = 0, iHeight = 0, iCurrent = 0;
    ASSERT_TRUE(kSnapshot.GetStoredSize(iWidth, iHeight));
    EXPECT_EQ(iWidth, 2);
    EXPECT_EQ(iHeight, 2);
    ASSERT_TRUE(kSnapshot.GetStoredCurrentId(iCurrent));
    EXPECT_EQ(iCurrent, 5);
    std::vector<int> kIds;
    kSnapshot.GetStoredLayerIds(kIds);
    // The ids come in stacking order, background first.
    EXPECT_EQ(kIds, (std::vector<int>{-1, 5}));
    SLayerState kState;
    ASSERT_TRUE(kSnapshot.GetLayerState(5, kState));
    EXPECT_EQ(kState.iX, 1);
    EXPECT_EQ(kState.iY, -2);
    EXPECT_EQ(kState.ucOpacity, 80);
    EXPECT_TRUE(kState.bHidden);
    EXPECT_EQ(kState.iCanvasWidth, 2);
    EXPECT_FALSE(kSnapshot.GetLayerState(3, kState));

    // The snapshot keeps its own pixels in the canvas's storage mode.
    kWindow.ShowPicture(2, 2, 99);
    // 99 here would mean that the snapshot shares its pixels with the canvas.
    EXPECT_EQ(BackgroundValue(&kSnapshot), 10);
    EXPECT_EQ(kSnapshot.FindLayer(-1)->m_kImage.m_sStorage, GetParam());
    EXPECT_EQ(GetPixel(kSnapshot.FindLayer(5)->m_kImage, 0, 0), (Pixel{5, 6, 7, 8}));

    // On the heap in both runs, so with PS_TEMPFILE the pixels change storage on the way.
    CImageLayer kInto(PS_HEAP);
    ASSERT_TRUE(kSnapshot.CopyLayerImage(5, &kInto));
    EXPECT_EQ(GetPixel(kInto.m_kImage, 0, 0), (Pixel{5, 6, 7, 8}));
    EXPECT_FALSE(kSnapshot.CopyLayerImage(3, &kInto));
}

TEST_P(LayerSnapshotTest, ResetHistoryLeavesOneSnapshot)
{
    CTestWindow kWindow(GetParam(), 2);
    EXPECT_FALSE(kWindow.PushSnapshot()); // not enabled before the first reset
    kWindow.ShowPicture(3, 2, 40);
    kWindow.ResetHistory();
    ASSERT_EQ(kWindow.GetCount(), 1);
    ASSERT_EQ(kWindow.GetCurrent(), kWindow.GetFirst());
    EXPECT_EQ(kWindow.GetFirst()->GetType(), 2);
    EXPECT_EQ(BackgroundValue(kWindow.GetFirst()), 40);
    EXPECT_FALSE(kWindow.Undo()); // nothing before the base

    kWindow.ShowPicture(3, 2, 41);
    kWindow.ResetHistory();
    // The second reset replaces the base instead of adding to it.
    EXPECT_EQ(kWindow.GetCount(), 1);
    EXPECT_EQ(BackgroundValue(kWindow.GetFirst()), 41);
}

TEST_P(LayerSnapshotTest, UndoAndRedoRestorePictureAndSize)
{
    CTestWindow kWindow(GetParam(), 2);
    kWindow.ShowPicture(2, 2, 10);
    kWindow.ResetHistory();
    // Width, height and value all differ from the base, so each has to be restored.
    kWindow.ShowPicture(3, 1, 20);
    ASSERT_TRUE(kWindow.PushSnapshot());

    ASSERT_TRUE(kWindow.Undo());
    EXPECT_EQ(kWindow.Shown(), 10);
    EXPECT_EQ(kWindow.m_kCanvas.GetWidth(), 2);
    EXPECT_EQ(kWindow.m_kCanvas.GetHeight(), 2);
    EXPECT_EQ(kWindow.m_kCanvas.GetLayerCount(), 1);
    EXPECT_TRUE(kWindow.m_kCanvas.GetLayer(0)->IsImageLocked());
    EXPECT_EQ(kWindow.m_kCanvas.GetLayer(0)->m_kImage.m_sStorage, GetParam());
    EXPECT_EQ(kWindow.m_iRedraws, 1);
    // Size, selection and redraw run with recording off, and it is back on.
    EXPECT_EQ(kWindow.m_kRecordingSeen, (std::vector<bool>{false, false}));
    // One size call for one Undo, with anchor 0.
    EXPECT_EQ(kWindow.m_kAnchors, (std::vector<int>{0}));
    EXPECT_TRUE(kWindow.IsRecording());

    ASSERT_TRUE(kWindow.Redo());
    EXPECT_EQ(kWindow.Shown(), 20);
    EXPECT_EQ(kWindow.m_kCanvas.GetWidth(), 3);
    EXPECT_EQ(kWindow.m_kCanvas.GetHeight(), 1);
    EXPECT_EQ(kWindow.m_iRedraws, 2);
    EXPECT_TRUE(kWindow.IsRecording());

    // What Redo put back is a copy: the stored snapshot stays as it was.
    kWindow.ShowPicture(3, 1, 30);
    ASSERT_TRUE(kWindow.Undo());
    ASSERT_TRUE(kWindow.Redo());
    EXPECT_EQ(kWindow.Shown(), 20);
}

TEST_P(LayerSnapshotTest, UndoRebuildsLayersStateAndCurrentLayer)
{
    CTestWindow kWindow(GetParam(), 4);
    kWindow.ShowPicture(2, 2, 10);
    auto pLayer = std::make_unique<CImageLayer>(GetParam());
    BufferPtr p = MakeBuffer(1, 1, PF_BGRA32, PS_HEAP, [](int, int) { return Pixel{1, 2, 3, 4}; });
    ASSERT_TRUE(pLayer->SetImage(p.get()));
    pLayer->m_iId = 5;
    pLayer->m_iX = 1;
    pLayer->m_iY = 1;
    pLayer->m_ucOpacity = 80;
    ASSERT_TRUE(kWindow.m_kCanvas.AppendLayer(std::move(pLayer)));
    ASSERT_TRUE(kWindow.m_kCanvas.SelectLayer(5));
    kWindow.ResetHistory();

    // The base holds two layers with 5 current; the snapshot pushed next holds the background
    // alone.
    ASSERT_TRUE(kWindow.m_kCanvas.DeleteLayer(5));
    ASSERT_TRUE(kWindow.PushSnapshot());
    ASSERT_EQ(kWindow.m_kCanvas.GetLayerCount(), 1);

    ASSERT_TRUE(kWindow.Undo());
    // Undo and Redo change the canvas in place, so this reference stays good, but layer pointers
    // have to be fetched again after each of them.
    CLayerCanvas& kCanvas = kWindow.m_kCanvas;
    ASSERT_EQ(kCanvas.GetLayerCount(), 2);
    EXPECT_TRUE(kCanvas.GetLayer(0)->IsBackground());
    EXPECT_FALSE(kCanvas.GetLayer(1)->IsBackground());
    // The current layer is part of the snapshot: it was -1 just before the Undo.
    EXPECT_EQ(kCanvas.GetCurrentLayerId(), 5);
    CImageLayer* pRestored = kCanvas.GetLayer(1);
    EXPECT_EQ(pRestored->m_iX, 1);
    EXPECT_EQ(pRestored->m_iY, 1);
    EXPECT_EQ(pRestored->m_ucOpacity, 80);
    EXPECT_TRUE(pRestored->IsImageLocked());
    EXPECT_FALSE(kCanvas.GetLayer(0)->IsImageLocked());
    EXPECT_EQ(GetPixel(pRestored->m_kImage, 0, 0), (Pixel{1, 2, 3, 4}));
    EXPECT_EQ(kWindow.Shown(), 10);
    // With layer 5 current again, the background below it must be merged anew.
    EXPECT_TRUE(kCanvas.IsBelowValid());

    ASSERT_TRUE(kWindow.Redo());
    EXPECT_EQ(kCanvas.GetLayerCount(), 1);
    EXPECT_EQ(kCanvas.GetCurrentLayerId(), -1);
}

TEST_P(LayerSnapshotTest, ADroppedSnapshotBecomesTheBase)
{
    CTestWindow kWindow(GetParam(), 2);
    kWindow.ShowPicture(2, 2, 1);
    kWindow.ResetHistory();
    // Pushing 2 and 3 uses up the limit of two steps. Pushing 4 drops 1, and 2 becomes the base,
    // which works because a snapshot holds the whole canvas and needs no earlier entry.
    for (int i = 2; i <= 4; i++)
    {
        kWindow.ShowPicture(2, 2, i);
        ASSERT_TRUE(kWindow.PushSnapshot());
    }
    ASSERT_EQ(kWindow.GetCount(), 3);
    std::vector<int> kValues;
    for (const CUndoCommand* p = kWindow.GetFirst(); p; p = p->GetNext())
        kValues.push_back(BackgroundValue(p));
    EXPECT_EQ(kValues, (std::vector<int>{2, 3, 4}));

    ASSERT_TRUE(kWindow.Undo());
    ASSERT_TRUE(kWindow.Undo());
    // Three commands allow two undos, as the base is only a state to return to.
    EXPECT_FALSE(kWindow.Undo());
    EXPECT_EQ(kWindow.Shown(), 2);
}

INSTANTIATE_TEST_SUITE_P(Storage, LayerSnapshotTest, ::testing::Values(PS_HEAP, PS_TEMPFILE),
                         StorageName);

// A pixel change of one layer: it stores the layer's new pixels.
class CPixelCommand : public CUndoCommand
{
public:
    CPixelCommand(int iId, int iValue) : m_iId(iId), m_iValue(iValue) {}
    const char* GetName() const override { return "Pixels"; }
    int GetType() const override { return 1; }
    bool RefersToLayer(int iId) const override { return iId == m_iId; }
    // The picture is always 2 x 2, like those the test below shows. For another id the && stops
    // before SetImage, so pLayer keeps its image.
    bool CopyLayerImage(int iId, CImageLayer* pLayer) const override
    {
        BufferPtr p = MakeBuffer(2, 2, PF_BGR24, PS_HEAP,
                                 [&](int, int) {
                                     return Pixel{m_iValue, 0, 0, 0};
                                 });
        return iId == m_iId && pLayer->SetImage(p.get());
    }

private:
    int m_iId;
    int m_iValue;
};

// Undo takes the latest earlier snapshot of a layer and then the pixel
// changes recorded after it, never those before it.
TEST(LayerSnapshot, UndoAppliesPixelChangesAfterTheLatestSnapshot)
{
    // A limit of 8 is more than the commands pushed here, so none is dropped.
    CTestWindow kWindow(PS_HEAP, 8);
    kWindow.ShowPicture(2, 2, 10);
    kWindow.ResetHistory();
    // The canvas itself still shows 10, so a 77 seen later can only come from this command.
    ASSERT_TRUE(kWindow.PushCommand(std::make_unique<CPixelCommand>(-1, 77)));
    kWindow.ShowPicture(2, 2, 20);
    ASSERT_TRUE(kWindow.PushSnapshot());

    // The base gives 10, and the pixel change recorded after it turns that into 77.
    ASSERT_TRUE(kWindow.Undo());
    EXPECT_EQ(kWindow.Shown(), 77);
    ASSERT_TRUE(kWindow.Redo());
    EXPECT_EQ(kWindow.Shown(), 20);

    // A snapshot after the pixel change makes that change history.
    kWindow.ShowPicture(2, 2, 30);
    ASSERT_TRUE(kWindow.PushSnapshot());
    // The latest earlier snapshot is now 20. The 77 lies before it and must not be applied again.
    ASSERT_TRUE(kWindow.Undo());
    EXPECT_EQ(kWindow.Shown(), 20);
}
} // namespace
