// Closing the main frame's window, on the offscreen platform: a close held
// while a pipeline runs or a dialog is up, and carried out once they have
// returned.

#include "app/shell/ui/MainFrame.h"

#include "MainFrameFixture.h"
#include "platform/ui/Dialog.h"

#include <QTimer>
#include <gtest/gtest.h>

TEST_F(MainFrameTest, AClosingDuringAPipelineWaitsUntilItHasReturned)
{
    ASSERT_NO_FATAL_FAILURE(MakeFrame(false));
    OpenPhoto(false);
    m_pFrame->SendCommand(ID_EDIT_QR);
    // The window is closed while the book pipeline pumps its events.
    bool closeSent = false;
    bool aliveAfterClose = false;
    m_pPanel->m_kOnProgress = [&]()
    {
        if (closeSent)
            return;
        closeSent = true;
        QTimer::singleShot(0, [&]() { m_pFrame->GetWidget()->close(); });
        QTimer::singleShot(0, [&]() { aliveAfterClose = m_pFrame->IsWindow(); });
    };
    m_pPanel->m_kLogic.Next(); // the book panel's Next runs the pipeline
    ASSERT_TRUE(closeSent);
    EXPECT_TRUE(aliveAfterClose) << "the close waited for the pipeline";
    EXPECT_EQ(m_pFrame->m_bClosePending, 0);
    EXPECT_TRUE(m_pFrame->IsWindow()) << "not under the panel's handler either";
    EXPECT_NE(View().m_pProcessedImage, nullptr);
    // Once the handlers have returned the close is carried out.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !m_pFrame->IsWindow(); }, 120000));
    EXPECT_EQ(m_iDestroyed, 1);
}

TEST_F(MainFrameTest, AClosingAskedForUnderADialogWaitsUntilTheDialogHasEnded)
{
    ASSERT_NO_FATAL_FAILURE(MakeFrame(true));
    bool aliveUnderDialog = false;
    CDialog::SetModalHook(
        [&](CDialog* dialog)
        {
            // A desktop's close request arrives while the About box is up.
            m_pFrame->CloseWhenIdle();
            QTest::qWait(200);
            aliveUnderDialog = m_pFrame->IsWindow() && dialog->IsWindow();
            dialog->EndDialog(IDOK);
        });
    m_pFrame->SendCommand(ID_APP_ZV_ABOUT);
    CDialog::SetModalHook(nullptr);
    EXPECT_TRUE(aliveUnderDialog);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !m_pFrame->IsWindow(); }, 120000));
    EXPECT_EQ(m_iDestroyed, 1);
}
