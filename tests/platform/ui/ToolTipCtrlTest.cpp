/*
 * Follows a tip's text from the tooltip control to the Qt widget behind a button and checks that
 * it goes again. The parent and button exist first because both become tools, and the tip control
 * sits in a unique_ptr so that the test can destroy it while the button's widget is still there to
 * inspect.
 */
#include "platform/ui/ToolTipCtrl.h"

#include "platform/ui/Button.h"
#include "support/ControlTestSupport.h"

#include <QWidget>

namespace
{
TEST(ToolTipCtrlTest, ToolsShowTheirTextWhileActiveAndLoseItWithTheControl)
{
    CNoticeParent parent;
    ShowParent(parent, 200, 100);
    CButton compare;
    ASSERT_TRUE(
        compare.Create("Compare", WS_CHILD | WS_VISIBLE, Rect(10, 10, 90, 24), &parent, 1019));
    auto pTip = std::make_unique<CToolTipCtrl>();
    ASSERT_TRUE(pTip->Create(&parent));
    ASSERT_TRUE(pTip->AddTool(&compare, "Hold to compare"));
    EXPECT_EQ(pTip->GetToolCount(), 1);
    QWidget* pWidget = compare.GetControlWidget();
    EXPECT_EQ(pWidget->toolTip().toStdString(), "Hold to compare");

    // Deactivating empties the widget's tip and GetTipText's answer alike, so the new text below
    // is checked only after tips are active again.
    pTip->Activate(FALSE);
    EXPECT_TRUE(pWidget->toolTip().isEmpty());
    EXPECT_EQ(pTip->GetTipText(&compare), "");
    pTip->Activate(TRUE);
    pTip->UpdateTipText("Vergleichen", &compare);
    EXPECT_EQ(pWidget->toolTip().toStdString(), "Vergleichen");
    pTip->RelayEvent(static_cast<int*>(nullptr));

    // A rectangle of the parent is a tool of its own.
    const RECT area = Rect(100, 50, 40, 20);
    EXPECT_TRUE(pTip->AddTool(&parent, "Area", &area, 7));
    EXPECT_EQ(pTip->GetToolCount(), 2);
    EXPECT_EQ(pTip->GetTipText(&parent, 7), "Area");
    EXPECT_FALSE(pTip->AddTool(nullptr, "nothing"));

    // The control going takes its tips.
    pTip.reset();
    EXPECT_TRUE(pWidget->toolTip().isEmpty());
    parent.DestroyWindow();
}
} // namespace
