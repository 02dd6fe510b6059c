/*
 * Runs message boxes for real inside their own blocking loop, and once through a responder that
 * answers without a box. Because MessageBox does not return until the box is answered, each test
 * first queues a timer with PressWhenShown, then makes the call; the timer fires inside the box's
 * loop, inspects the box and presses a button. What the callback notes is checked after the call
 * returns. The tests cover the returned ids, the parent chosen around modal windows, the default
 * button and the pointer shown under a wait cursor.
 */
#include "platform/ui/MessageBox.h"
#include "WndTestSupport.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Presses a button of the box once it is up, from the box's own loop; a box
// that never shows up fails the test instead of hanging it.
void PressWhenShown(std::function<void(QMessageBox*)> fnPress, int nTriesLeft = 200)
{
    // Each try waits 10 ms and queues the next one, so with 200 tries left the search gives up
    // after about two seconds. The callback is copied into each timer, so it outlives the call
    // that queued it, but variables it captures by reference must live until the box is answered.
    QTimer::singleShot(10,
                       [fnPress, nTriesLeft]
                       {
                           // The cast gives null for a modal window that is not a message box, so
                           // such a window counts as not shown yet and the search goes on.
                           auto* pBox =
                               qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                           if (pBox != nullptr)
                               fnPress(pBox);
                           else if (nTriesLeft > 0)
                               PressWhenShown(fnPress, nTriesLeft - 1);
                           else
                               ADD_FAILURE() << "no message box was shown";
                       });
}

TEST(MessageBoxTest, TheResponderAnswersInPlaceOfTheBox)
{
    std::string strSeenText;
    std::string strSeenCaption;
    UINT nSeenType = 0;
    auto previous = SetMessageBoxResponder(
        [&](const std::string& strText, const std::string& strCaption, UINT nType)
        {
            strSeenText = strText;
            strSeenCaption = strCaption;
            nSeenType = nType;
            return IDNO;
        });
    EXPECT_EQ(MessageBox(nullptr, "Save changes?", "", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(strSeenText, "Save changes?");
    // The empty caption passed above reaches the responder already replaced by the default one.
    EXPECT_EQ(strSeenCaption, "Error");
    EXPECT_EQ(nSeenType, MB_YESNO | MB_ICONQUESTION);
    // The responder refers to this test's local variables, so it must be taken out before they go;
    // the later tests also need the real box.
    SetMessageBoxResponder(previous);
}

TEST(MessageBoxTest, TheBoxAnswersTheIdOfThePressedButton)
{
    struct SCase
    {
        UINT nType;
        QMessageBox::StandardButton kPress;
        int nExpected;
    };
    const SCase kCases[] = {
        {MB_OK | MB_ICONINFORMATION, QMessageBox::Ok, IDOK},
        {MB_YESNOCANCEL, QMessageBox::No, IDNO},
        {MB_YESNO | MB_ICONEXCLAMATION, QMessageBox::Yes, IDYES},
        {MB_RETRYCANCEL, QMessageBox::Retry, IDRETRY},
    };
    for (const SCase& c : kCases)
    {
        PressWhenShown(
            [&c](QMessageBox* pBox)
            {
                EXPECT_EQ(pBox->windowTitle().toStdString(), "Plennix");
                // A box without the wanted button is closed all the same, since an unanswered one
                // would keep MessageBox from returning.
                if (QAbstractButton* pButton = pBox->button(c.kPress))
                    pButton->click();
                else
                    pBox->reject();
            });
        EXPECT_EQ(MessageBox(nullptr, "Text", "Plennix", c.nType), c.nExpected) << c.nType;
    }

    // Closing answers Cancel where there is one.
    PressWhenShown([](QMessageBox* pBox) { pBox->reject(); });
    EXPECT_EQ(MessageBox(nullptr, "Text", "Plennix", MB_OKCANCEL), IDCANCEL);
    PressWhenShown([](QMessageBox* pBox) { pBox->reject(); });
    // With OK as its sole button the box has no Cancel to report, so closing it counts as OK.
    EXPECT_EQ(MessageBox(nullptr, "Text", "Plennix", MB_OK), IDOK);
}

// A box of a window that a modal window blocks goes over the modal one:
// under it the box could hide and never be answered. A window the modal one
// does not block keeps its box.
TEST(MessageBoxTest, ABoxGoesOverTheModalWindowThatBlocksItsOwner)
{
    CWnd wndFrame, wndModal, wndOwned, wndOther;
    ASSERT_TRUE(wndFrame.Create(nullptr, "Frame", WS_OVERLAPPED | WS_VISIBLE,
                                MakeRect(0, 0, 400, 300), nullptr, 0));
    ASSERT_TRUE(
        wndModal.Create(nullptr, "Modal", WS_OVERLAPPED, MakeRect(50, 50, 250, 150), &wndFrame, 0));
    ASSERT_TRUE(
        wndOwned.Create(nullptr, "Owned", WS_OVERLAPPED, MakeRect(60, 60, 200, 100), &wndModal, 0));
    ASSERT_TRUE(wndOther.Create(nullptr, "Other", WS_OVERLAPPED | WS_VISIBLE,
                                MakeRect(500, 0, 200, 100), nullptr, 0));
    struct SCase
    {
        const char* pcName;
        // The modality is set on wndModal before it is shown, and pOver names the window whose
        // widget must be the box's parent.
        Qt::WindowModality kModality; // of the modal window; NonModal: not shown
        CWnd* pOwner;
        CWnd* pOver;
    };
    const SCase kCases[] = {
        {"nothing modal", Qt::NonModal, &wndFrame, &wndFrame},
        {"the frame under the modal window", Qt::ApplicationModal, &wndFrame, &wndModal},
        {"another window under the modal window", Qt::ApplicationModal, &wndOther, &wndModal},
        {"the modal window's own", Qt::ApplicationModal, &wndModal, &wndModal},
        {"a window the modal one owns", Qt::ApplicationModal, &wndOwned, &wndOwned},
        {"the frame under a window-modal one", Qt::WindowModal, &wndFrame, &wndModal},
        {"a window beside a window-modal one", Qt::WindowModal, &wndOther, &wndOther},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.pcName);
        if (c.kModality != Qt::NonModal)
        {
            // Qt applies a change of modality when a window is shown, so it is set while the
            // window is hidden; the hide at the end of each round keeps this true for the next
            // row.
            wndModal.GetWidget()->setWindowModality(c.kModality);
            wndModal.GetWidget()->show();
        }
        QWidget* pParent = nullptr;
        PressWhenShown(
            [&](QMessageBox* pBox)
            {
                // The parent is read here because the box exists only while MessageBox runs; the
                // comparison follows after the call.
                pParent = pBox->parentWidget();
                pBox->button(QMessageBox::Ok)->click();
            });
        EXPECT_EQ(MessageBox(c.pOwner, "Text", "Plennix", MB_OK), IDOK);
        EXPECT_EQ(pParent, c.pOver->GetWidget());
        wndModal.GetWidget()->hide();
    }
}

TEST(MessageBoxTest, EnterPressesTheDefaultButtonTheTypeNames)
{
    struct SCase
    {
        UINT nType;
        int nExpected;
    };
    // The default button is counted in the order of the type's buttons: for Yes, No, Cancel the
    // second is No and the third Cancel. Without a flag it is the first.
    const SCase kCases[] = {
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK}, // past the buttons: the first
    };
    for (const SCase& c : kCases)
    {
        // The key goes to the box and not to a button, so the answer depends on which button is
        // the default.
        PressWhenShown([](QMessageBox* pBox) { QTest::keyClick(pBox, Qt::Key_Return); });
        EXPECT_EQ(MessageBox(nullptr, "Save?", "Plennix", c.nType), c.nExpected) << c.nType;
    }
}

TEST(MessageBoxTest, ABoxUnderTheWaitCursorShowsTheOrdinaryPointer)
{
    std::vector<Qt::CursorShape> vecDuring;
    auto press = [&](QMessageBox* pBox)
    {
        // Qt returns null when no override cursor is set; BitmapCursor is recorded for that case
        // to tell it from the arrow.
        const QCursor* pCursor = QGuiApplication::overrideCursor();
        vecDuring.push_back(pCursor != nullptr ? pCursor->shape() : Qt::BitmapCursor);
        pBox->button(QMessageBox::Ok)->click();
    };
    {
        // The wait cursor lasts until the end of this block, so the second box runs without it.
        CWaitCursor wait;
        PressWhenShown(press);
        EXPECT_EQ(MessageBox(nullptr, "Working", "Plennix", MB_OK), IDOK);
        // The box must put the wait cursor back when it closes, as the work that set it is still
        // going on.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // Without a wait cursor the box changes nothing.
    PressWhenShown(press);
    EXPECT_EQ(MessageBox(nullptr, "Idle", "Plennix", MB_OK), IDOK);
    EXPECT_EQ(vecDuring, (std::vector<Qt::CursorShape>{Qt::ArrowCursor, Qt::BitmapCursor}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
} // namespace
