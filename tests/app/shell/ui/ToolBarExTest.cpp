// The main frame's toolbar class over the program's resources: the label of
// the enhancement button, the text and icon modes, the rebuilt bitmap's size
// and colours, and a system colour change.

#include "app/shell/ui/ToolBarEx.h"

#include "app/res/ProgramResources.h"
#include "app/res/ResourceIds.h"
#include "app/shell/FrameCommands.h"
#include "platform/ui/SystemMetrics.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{
class CPlainFrame : public CFrameWnd
{
};

class ToolBarExTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        InstallProgramResources();
        for (bool board : {false, true})
        {
            SToolBarTemplate toolBar;
            toolBar.nId = board ? IDR_TOOLBAR_BOARD : IDR_TOOLBAR_BOOK;
            toolBar.vecIds = ToolBarButtonIds(board);
            RegisterToolBarTemplate(toolBar);
        }
        ASSERT_TRUE(m_kFrame.Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, RECT{0, 0, 900, 300},
                                    nullptr, 0));
        ASSERT_TRUE(m_kBar.CreateEx(&m_kFrame));
        ASSERT_TRUE(m_kBar.LoadToolBar(GetParam() ? IDR_TOOLBAR_BOARD : IDR_TOOLBAR_BOOK));
        m_kFrame.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_kFrame.GetWidget()));
    }

    CPlainFrame m_kFrame;
    CToolBarEx m_kBar;
};
} // namespace

TEST_P(ToolBarExTest, TheEnhancementButtonIsLabelledWithTheModesTitle)
{
    const bool board = GetParam();
    m_kBar.SetButtonInfo();
    ASSERT_EQ(m_kBar.GetButtonInfoCount(), 21);
    const TOOLBAR_BUTTON_INFO* info = m_kBar.GetButtonInfo(TOOLBAR_LABEL_INDEX);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->idCommand, board ? ID_EDIT_ZV : ID_EDIT_QR);
    EXPECT_EQ(info->strLabel, board ? "Skivane" : "Orlenta");
    EXPECT_EQ(m_kBar.GetButtonInfo(TOOLBAR_LABEL_INDEX - 1)->iBitmap, -1) << "a separator";
    EXPECT_EQ(m_kBar.GetButtonInfo(20)->iBitmap, 15);
    EXPECT_EQ(m_kBar.GetButtonInfo(21), nullptr);

    // Built in text mode 2 and icon mode 0: no labels, the small size, the
    // rebuilt bitmap one 16 by 15 picture per command button.
    EXPECT_EQ(m_kBar.GetTextMode(), TEXT_MODE_NONE);
    EXPECT_EQ(m_kBar.GetIconMode(), ICON_MODE_SMALL);
    EXPECT_FALSE(m_kBar.IsButtonTextShown(TOOLBAR_LABEL_INDEX));
    EXPECT_EQ(m_kBar.GetScaledBitmap().GetWidth(), 16 * 16);
    EXPECT_EQ(m_kBar.GetScaledBitmap().GetHeight(), 15);
    EXPECT_EQ(m_kBar.GetBitmapSize().cx, 16);

    // The frame's settings: the label right of its picture, 24 by 24.
    m_kBar.SetTextOptions(TEXT_MODE_RIGHT, TRUE);
    m_kBar.SetCustomIconSize(24, 24);
    auto* button = qobject_cast<QToolButton*>(m_kBar.GetButtonWidget(TOOLBAR_LABEL_INDEX));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text().toStdString(), board ? "Skivane" : "Orlenta");
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(qobject_cast<QToolButton*>(m_kBar.GetButtonWidget(0))->toolButtonStyle(),
              Qt::ToolButtonIconOnly);
    EXPECT_EQ(m_kBar.GetScaledBitmap().GetWidth(), 384);
    EXPECT_EQ(m_kBar.GetScaledBitmap().GetHeight(), 24);
    EXPECT_EQ(m_kBar.GetBitmapSize().cy, 24);

    // Labels under the pictures show every label there is.
    m_kBar.SetTextOptions(TEXT_MODE_UNDER, TRUE);
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
}

TEST_P(ToolBarExTest, TheRebuiltBitmapTakesTheButtonColoursAndKeepsItsModeOnAColourChange)
{
    m_kBar.SetButtonInfo();
    m_kBar.SetCustomIconSize(24, 24);
    // The strip's light grey background is the button face once rebuilt.
    const CBitmap& scaled = m_kBar.GetScaledBitmap();
    EXPECT_EQ(scaled.GetPixel(0, 0), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(scaled.GetPixel(383, 23), GetSysColor(COLOR_BTNFACE));

    m_kBar.SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_EQ(m_kBar.GetIconMode(), ICON_MODE_CUSTOM);
    EXPECT_EQ(m_kBar.GetScaledBitmap().GetWidth(), 384);
    EXPECT_EQ(m_kBar.GetScaledBitmap().GetHeight(), 24);
    EXPECT_EQ(m_kBar.GetBitmapSize().cx, 24);
}

INSTANTIATE_TEST_SUITE_P(Modes, ToolBarExTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "Whiteboard" : "Book"; });
