// The main view over a real display window: a loaded whiteboard photo is
// shown, its quadrangle is drawn over it by the edit tool the display layer
// made from the view's settings, and dragging a corner moves the view's point.

#include "app/shell/ui/DisplayTarget.h"

#include "app/shell/QuadEditTool.h"
#include "app/shell/ui/DisplayWnd.h"
#include "engine/core/Image.h"
#include "platform/ui/InputState.h"
#include "support/TempFolder.h"
#include "support/ViewDoubles.h"

#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
class DisplayTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CInputState::Reset();
        ASSERT_FALSE(m_kDir.empty());
        ASSERT_TRUE(m_kParent.Create(nullptr, "parent", WS_OVERLAPPED, RECT{100, 100, 520, 420},
                                     nullptr, 0));
        const COLORREF kGrey = RGB(40, 50, 60);
        m_pkDisplay = std::make_unique<CDisplayWnd>(&m_kParent, RECT{10, 10, 410, 310}, &kGrey, 2);
        ASSERT_TRUE(m_pkDisplay->IsWindow());
        m_kParent.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_kParent.GetWidget()->windowHandle()));
        m_pkTarget = std::make_unique<CDisplayTarget>(*m_pkDisplay);

        CQRZVAppView::SHosts kHosts;
        kHosts.m_pFrame = &m_kFrame;
        kHosts.m_pDisplay = m_pkTarget.get();
        kHosts.m_pMessages = &m_kMessages;
        kHosts.m_pProgress = &m_kProgress;
        kHosts.m_pPump = &m_kPump;
        kHosts.m_pPrintArea = &m_kPrintArea;
        kHosts.m_pDocument = &m_kDocument;
        m_pkView = std::make_unique<CQRZVAppView>(true, kHosts);
        m_pkView->SetMemoryQuery([]() { return (uint64_t)1 << 32; });
        m_pkView->OnSize(400, 300);
    }

    void TearDown() override
    {
        CWnd::ReleaseCapture();
        m_pkView.reset();
        m_pkTarget.reset();
        m_pkDisplay.reset();
        m_kParent.DestroyWindow();
    }

    CTempFolder m_kFolder{"DisplayTarget"};
    std::string m_kDir = m_kFolder.Path();
    CWnd m_kParent;
    std::unique_ptr<CDisplayWnd> m_pkDisplay;
    std::unique_ptr<CDisplayTarget> m_pkTarget;
    CRecordingFrame m_kFrame;
    CRecordingMessages m_kMessages;
    CRecordingProgress m_kProgress;
    CFakePump m_kPump;
    CFakePrintArea m_kPrintArea;
    CFakeDocument m_kDocument;
    std::unique_ptr<CQRZVAppView> m_pkView;
};
} // namespace

TEST_F(DisplayTargetTest, TheViewsQuadrangleIsDrawnAndDraggedOnTheDisplay)
{
    // A grey board photo, 600 x 400.
    KD::CImage kPhoto;
    ASSERT_TRUE(kPhoto.Create(600, 400, PF_BGR24));
    kPhoto.Fill(0x00909090);
    const std::string kPath = m_kDir + "/board.bmp";
    ASSERT_TRUE(kPhoto.SaveFile(kPath.c_str(), -1));
    ASSERT_TRUE(m_pkView->LoadImage(kPath));
    // Showing the board's points puts the quadrangle tool on the picture,
    // as the frame has it done when the whiteboard panel opens.
    m_pkView->ApplyBoardQuad();

    // The display shows the picture and holds the view's quadrangle tool.
    EXPECT_EQ(600, m_pkDisplay->GetCanvas()->GetWidth());
    CQuadEditTool* pkTool = dynamic_cast<CQuadEditTool*>(m_pkDisplay->GetPrimaryTool());
    ASSERT_NE(nullptr, pkTool);
    EXPECT_EQ(4, pkTool->GetMarkers().GetVertexCount());

    m_pkView->ReadBoardQuad();
    const POINT kCorner = m_pkView->m_ptQuad[0];
    const float fZoom = m_pkDisplay->GetZoom();
    ASSERT_GT(fZoom, 0.0f);
    int iX, iY, iW, iH;
    m_pkDisplay->GetImageRect(fZoom, &iX, &iY, &iW, &iH);

    // The corner's red marker is drawn over the picture.
    const int iCornerX = iX + (int)(kCorner.x * fZoom);
    const int iCornerY = iY + (int)(kCorner.y * fZoom);
    const QImage kShot = m_pkDisplay->GetClientWidget()->grab().toImage();
    bool bRed = false;
    for (int dy = -2; dy <= 2 && !bRed; dy++)
        for (int dx = -2; dx <= 2 && !bRed; dx++)
        {
            const QRgb k = kShot.pixel(iCornerX + dx, iCornerY + dy);
            bRed = qRed(k) > 200 && qGreen(k) < 60 && qBlue(k) < 60;
        }
    EXPECT_TRUE(bRed) << "no marker at " << iCornerX << "," << iCornerY;

    // Dragging it by (20, 12) client pixels moves the point by that over the zoom.
    QWindow* pkWindow = m_kParent.GetWidget()->windowHandle();
    // The view placed the display window over its client area.
    QWidget* pkClient = m_pkDisplay->GetClientWidget();
    const QPoint kFrom = pkClient->mapTo(pkClient->window(), QPoint(iCornerX, iCornerY));
    QTest::mouseMove(pkWindow, kFrom);
    QTest::mousePress(pkWindow, Qt::LeftButton, Qt::NoModifier, kFrom);
    QTest::mouseMove(pkWindow, kFrom + QPoint(10, 6));
    QTest::mouseMove(pkWindow, kFrom + QPoint(20, 12));
    QTest::mouseRelease(pkWindow, Qt::LeftButton, Qt::NoModifier, kFrom + QPoint(20, 12));
    m_pkView->ReadBoardQuad();
    EXPECT_NEAR(kCorner.x + 20 / fZoom, m_pkView->m_ptQuad[0].x, 1.0);
    EXPECT_NEAR(kCorner.y + 12 / fZoom, m_pkView->m_ptQuad[0].y, 1.0);
    EXPECT_EQ(nullptr, CWnd::GetCapture());
}

TEST_F(DisplayTargetTest, TheHistoryBaseIsASnapshotOfTheNewPicture)
{
    // The base snapshot after each new picture: its size and the blue byte
    // of its background's first pixel.
    auto base = [&](int& iWidth, int& iHeight) -> int
    {
        EXPECT_EQ(1, m_pkDisplay->GetCount());
        const CUndoCommand* pkFirst = m_pkDisplay->GetFirst();
        if (!pkFirst || !pkFirst->GetStoredSize(iWidth, iHeight))
            return -1;
        const CImageLayer* pkLayer = pkFirst->FindLayer(-1);
        if (!pkLayer)
            return -1;
        CBlockLock kLock(pkLayer->m_kImage.m_uiBlock);
        const unsigned char* p = kLock.GetPointer(pkLayer->m_kImage.m_pucPixels);
        return p ? p[0] : -1;
    };
    int iWidth = 0, iHeight = 0;
    ASSERT_TRUE(m_pkView->ShowStartPicture());
    const int iStartBlue = base(iWidth, iHeight);
    EXPECT_EQ(800, iWidth);
    EXPECT_EQ(600, iHeight);
    EXPECT_GE(iStartBlue, 0);

    const struct
    {
        const char* pcName;
        int iWidth, iHeight;
        uint32_t uiFill;
        int iBlue;
    } kPictures[] = {{"first.bmp", 600, 400, 0x00204060, 0x60},
                     {"second.bmp", 300, 500, 0x00A0B0C0, 0xC0}};
    for (const auto& c : kPictures)
    {
        SCOPED_TRACE(c.pcName);
        KD::CImage kPhoto;
        ASSERT_TRUE(kPhoto.Create(c.iWidth, c.iHeight, PF_BGR24));
        kPhoto.Fill(c.uiFill);
        const std::string kPath = m_kDir + "/" + c.pcName;
        ASSERT_TRUE(kPhoto.SaveFile(kPath.c_str(), -1));
        ASSERT_TRUE(m_pkView->LoadImage(kPath));
        ASSERT_EQ(c.iBlue, m_pkView->m_pOriginalImage->m_kPixels.m_pucPixels[0]);
        EXPECT_EQ(c.iBlue, base(iWidth, iHeight));
        EXPECT_EQ(c.iWidth, iWidth);
        EXPECT_EQ(c.iHeight, iHeight);
    }
}

TEST_F(DisplayTargetTest, TheHandToolGoesToTheSecondarySlot)
{
    // The frame's Hand Tool: the display's own hand tool in the secondary
    // slot, which then gets the mouse; the primary slot keeps its tool.
    CHandTool* pkHand = m_pkDisplay->GetHandTool();
    m_pkTarget->SetPrimaryTool(nullptr);
    m_pkTarget->UseHandTool();
    EXPECT_EQ(pkHand, m_pkDisplay->GetSecondaryTool());
    EXPECT_EQ(nullptr, m_pkDisplay->GetPrimaryTool());
    m_pkTarget->ActivateSecondaryTool();
    EXPECT_EQ(pkHand, m_pkDisplay->GetActiveTool());
    m_pkTarget->ActivatePrimaryTool();
    EXPECT_EQ(nullptr, m_pkDisplay->GetActiveTool());
}
