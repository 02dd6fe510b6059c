// The frame's toolbar on the offscreen platform: buttons from a resource
// with their pictures, presses that meet the frame's enabling pass, check
// buttons that show the frame's state, labels, tips and docking.

#include "platform/ui/ToolBar.h"

#include "platform/ui/CmdUI.h"
#include "WndTestSupport.h"

#include <QIcon>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
constexpr UINT ID_OPEN = 201;
constexpr UINT ID_ROTATE = 202;
constexpr UINT ID_HAND = 203;
constexpr UINT TOOLBAR_ID = 7501;

// A frame whose enabling pass answers from two sets and which records the
// commands that ran.
class CBarFrame : public CFrameWnd
{
public:
    std::vector<UINT> m_vecRun;
    std::set<UINT> m_setDisabled;
    std::set<UINT> m_setChecked;
    std::unique_ptr<CWnd> m_pPane;

protected:
    BOOL OnCreateClient(CREATESTRUCT*) override
    {
        m_pPane = std::make_unique<CWnd>();
        return m_pPane->Create(nullptr, "pane", WS_CHILD | WS_VISIBLE, MakeRect(0, 0, 10, 10), this,
                               AFX_IDW_PANE_FIRST);
    }
    void OnUpdateCmdUI(CCmdUI* pCmdUI) override
    {
        pCmdUI->Enable(m_setDisabled.count(pCmdUI->m_nID) == 0);
        if (pCmdUI->m_nID == ID_HAND)
            pCmdUI->SetCheck(m_setChecked.count(ID_HAND) ? 1 : 0);
    }
    BOOL OnCmdMsg(UINT nID, UINT) override
    {
        m_vecRun.push_back(nID);
        return TRUE;
    }
};

// Solid 8 by 8 pictures in a strip.
void MakeStrip(CBitmap& bitmap, const std::vector<COLORREF>& colors)
{
    const int width = (int)colors.size() * 8;
    const int stride = ((width * 3 + 3) / 4) * 4;
    std::vector<BYTE> rows((size_t)stride * 8, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width; ++x)
        {
            BYTE* p = rows.data() + (size_t)y * stride + (size_t)x * 3;
            p[0] = GetBValue(colors[(size_t)(x / 8)]);
            p[1] = GetGValue(colors[(size_t)(x / 8)]);
            p[2] = GetRValue(colors[(size_t)(x / 8)]);
        }
    ASSERT_TRUE(bitmap.CreateFromRows(rows.data(), width, 8, stride, 24));
}

class ToolBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SToolBarTemplate toolBar;
        toolBar.nId = TOOLBAR_ID;
        toolBar.sizeImage = {8, 8};
        toolBar.vecIds = {ID_OPEN, 0, ID_ROTATE, ID_HAND};
        RegisterToolBarTemplate(toolBar);
        ASSERT_TRUE(m_kFrame.Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW,
                                    MakeRect(50, 50, 400, 300), nullptr, 0));
        ASSERT_TRUE(m_kBar.CreateEx(&m_kFrame, TBSTYLE_FLAT,
                                    WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM,
                                    RECT{2, 0, 0, 0}));
        ASSERT_TRUE(m_kBar.LoadToolBar(TOOLBAR_ID));
        m_kFrame.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_kFrame.GetWidget()));
    }

    QToolButton* Button(int nIndex) const
    {
        return qobject_cast<QToolButton*>(m_kBar.GetButtonWidget(nIndex));
    }

    CBarFrame m_kFrame;
    CToolBar m_kBar;
};
} // namespace

TEST_F(ToolBarTest, TheResourcesButtonsSitInOrderAboveThePane)
{
    ASSERT_EQ(m_kBar.GetCount(), 4);
    EXPECT_EQ(m_kBar.GetItemID(0), ID_OPEN);
    EXPECT_EQ(m_kBar.GetButtonStyle(1), TBBS_SEPARATOR);
    EXPECT_EQ(m_kBar.CommandToIndex(ID_HAND), 3);
    EXPECT_EQ(m_kBar.CommandToIndex(0), -1) << "a separator is no command";
    EXPECT_EQ(Button(1), nullptr);
    RECT open, rotate, hand;
    m_kBar.GetItemRect(0, &open);
    m_kBar.GetItemRect(2, &rotate);
    m_kBar.GetItemRect(3, &hand);
    EXPECT_GE(open.left, 2) << "the left border";
    EXPECT_LT(open.right, rotate.left) << "the separator lies between";
    EXPECT_LE(rotate.right, hand.left);

    // The bar spans the frame at the top; the pane takes the rest below it.
    RECT client, bar, pane;
    m_kFrame.GetClientRect(&client);
    m_kBar.GetWindowRect(&bar);
    m_kFrame.ScreenToClient(&bar);
    m_kFrame.GetPaneRect(&pane);
    EXPECT_EQ(bar.top, 0);
    EXPECT_EQ(bar.right - bar.left, client.right);
    EXPECT_EQ(bar.bottom - bar.top, m_kBar.CalcFixedLayout().cy);
    EXPECT_EQ(pane.top, bar.bottom);
    EXPECT_FALSE(m_kBar.LoadToolBar(TOOLBAR_ID + 1)) << "an unknown resource";
}

TEST_F(ToolBarTest, APressMeetsTheEnablingPassAndADisabledCommandDoesNothing)
{
    m_kBar.OnUpdateCmdUI(&m_kFrame);
    ASSERT_TRUE(Button(2)->isEnabled());
    QTest::mouseClick(Button(2), Qt::LeftButton);
    EXPECT_EQ(m_kFrame.m_vecRun, std::vector<UINT>{ID_ROTATE});

    // The frame refuses the command while the button still looks enabled:
    // the press is dropped, and the pass after it greys the button.
    m_kFrame.m_setDisabled = {ID_ROTATE};
    QTest::mouseClick(Button(2), Qt::LeftButton);
    EXPECT_EQ(m_kFrame.m_vecRun.size(), 1u);
    EXPECT_FALSE(Button(2)->isEnabled());
    EXPECT_FALSE(m_kBar.IsButtonEnabled(2));

    // With nothing else to do the loop runs the pass by itself.
    m_kFrame.m_setDisabled = {ID_OPEN};
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !m_kBar.IsButtonEnabled(0); }, 120000));
    EXPECT_TRUE(m_kBar.IsButtonEnabled(2));
    EXPECT_TRUE(Button(2)->isEnabled());
}

TEST_F(ToolBarTest, ACheckButtonShowsTheFramesStateNotItsOwnToggle)
{
    m_kBar.SetButtonStyle(3, TBBS_CHECKBOX);
    EXPECT_EQ(m_kBar.GetButtonStyle(3), TBBS_CHECKBOX);
    m_kBar.SetButtonStyle(1, TBBS_CHECKBOX);
    EXPECT_EQ(m_kBar.GetButtonStyle(1), TBBS_SEPARATOR | TBBS_CHECKBOX) << "stays a separator";
    m_kBar.OnUpdateCmdUI(&m_kFrame);
    ASSERT_TRUE(Button(3)->isCheckable());
    EXPECT_FALSE(Button(3)->isChecked());

    // The frame does not take up the state: the click's toggle is undone.
    QTest::mouseClick(Button(3), Qt::LeftButton);
    EXPECT_EQ(m_kFrame.m_vecRun, std::vector<UINT>{ID_HAND});
    EXPECT_FALSE(Button(3)->isChecked());
    // The frame's state checks it, and unchecks it again.
    m_kFrame.m_setChecked = {ID_HAND};
    QTest::mouseClick(Button(3), Qt::LeftButton);
    EXPECT_TRUE(Button(3)->isChecked());
    EXPECT_TRUE(m_kBar.IsButtonChecked(3));
    m_kFrame.m_setChecked.clear();
    m_kBar.OnUpdateCmdUI(&m_kFrame);
    EXPECT_FALSE(Button(3)->isChecked());
}

TEST_F(ToolBarTest, PicturesComeFromTheImageListsAndLabelsFollowTheTextStyle)
{
    const COLORREF mask = RGB(224, 223, 227);
    CBitmap normalStrip, disabledStrip;
    ASSERT_NO_FATAL_FAILURE(MakeStrip(normalStrip, {RGB(255, 0, 0), RGB(0, 255, 0), mask}));
    ASSERT_NO_FATAL_FAILURE(MakeStrip(disabledStrip, {RGB(90, 90, 90), RGB(91, 91, 91), mask}));
    CImageList normal, disabled;
    ASSERT_TRUE(normal.Create(8, 8, ILC_COLOR24 | ILC_MASK, 0, 0));
    ASSERT_TRUE(disabled.Create(8, 8, ILC_COLOR24 | ILC_MASK, 0, 0));
    normal.Add(&normalStrip, mask);
    disabled.Add(&disabledStrip, mask);
    m_kBar.SetImageList(&normal);
    m_kBar.SetDisabledImageList(&disabled);
    // Images go to the buttons in order, the separator skipped.
    const QImage rotate = Button(2)->icon().pixmap(8, 8).toImage();
    EXPECT_EQ(rotate.pixelColor(4, 4), QColor(0, 255, 0));
    const QImage rotateOff = Button(2)->icon().pixmap(QSize(8, 8), QIcon::Disabled).toImage();
    EXPECT_EQ(rotateOff.pixelColor(4, 4), QColor(91, 91, 91));
    EXPECT_EQ(Button(3)->icon().pixmap(8, 8).toImage().pixelColor(4, 4).alpha(), 0)
        << "the mask colour shows nothing";

    // Labels: under the pictures, right of them, only the chosen ones in a
    // bar of mixed buttons, and none without text rows.
    ASSERT_TRUE(m_kBar.SetButtonText(0, "&Open"));
    EXPECT_FALSE(m_kBar.SetButtonText(1, "separator"));
    EXPECT_EQ(Button(0)->text(), "Open");
    EXPECT_EQ(Button(0)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(Button(2)->toolButtonStyle(), Qt::ToolButtonIconOnly) << "no label";
    m_kBar.ModifyToolBarStyle(0, TBSTYLE_LIST);
    EXPECT_EQ(Button(0)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    m_kBar.SetExtendedStyle(TBSTYLE_EX_MIXEDBUTTONS);
    EXPECT_FALSE(m_kBar.IsButtonTextShown(0));
    m_kBar.SetButtonStyle(0, TBBS_SHOWTEXT);
    EXPECT_TRUE(m_kBar.IsButtonTextShown(0));
    EXPECT_EQ(Button(0)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    m_kBar.SetMaxTextRows(0);
    EXPECT_FALSE(m_kBar.IsButtonTextShown(0));
    EXPECT_EQ(Button(0)->toolButtonStyle(), Qt::ToolButtonIconOnly);

    // A larger picture size makes the bar taller, and the pane gives way.
    const LONG before = m_kBar.CalcFixedLayout().cy;
    m_kBar.SetBitmapSize(SIZE{24, 24});
    EXPECT_GT(m_kBar.CalcFixedLayout().cy, before);
    RECT pane;
    m_kFrame.GetPaneRect(&pane);
    EXPECT_EQ(pane.top, m_kBar.CalcFixedLayout().cy);
}

TEST_F(ToolBarTest, TipsAreKeptByCommand)
{
    m_kBar.SetToolTipText(ID_ROTATE, "Rotate clockwise");
    m_kBar.SetToolTipText(0, "nothing");
    EXPECT_EQ(m_kBar.GetToolTipText(ID_ROTATE), "Rotate clockwise");
    EXPECT_EQ(Button(2)->toolTip(), "Rotate clockwise");
    EXPECT_EQ(m_kBar.GetToolTipText(ID_OPEN), "");
    m_kBar.SetToolTipText(ID_ROTATE, "Drehen");
    EXPECT_EQ(Button(2)->toolTip(), "Drehen");
}
