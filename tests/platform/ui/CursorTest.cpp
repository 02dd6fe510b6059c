/*
 * Checks cursor handles and their effect in Qt: registering and finding cursors by id, the shape
 * shown over a window, and the override cursor that CWaitCursor holds. Registered cursors are
 * shared by the whole program, so the tests that add some call UnregisterCursors and leave no ids
 * behind. A handle goes on answering for its id after it has been replaced or unregistered.
 */
#include "platform/ui/Cursor.h"
#include "WndTestSupport.h"
#include "platform/ui/WndClass.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <vector>

namespace
{
// Builds a square image of four bytes per pixel, with alpha in the fourth byte and the others 0. A
// side of 32 gives 32 * 32 * 4 = 4096 bytes.
std::vector<BYTE> Square(int nSide, BYTE alpha)
{
    std::vector<BYTE> vecPixels((size_t)nSide * nSide * 4, 0);
    for (size_t i = 3; i < vecPixels.size(); i += 4)
        vecPixels[i] = alpha;
    return vecPixels;
}

TEST(CursorTest, ResourceCursorsAreLoadedByIdAndOldHandlesStayValid)
{
    auto vecPixels = Square(32, 255);
    EXPECT_EQ(LoadCursor(0x2733), nullptr);
    HCURSOR hFirst = RegisterCursor(0x2733, vecPixels.data(), 32, 32, 16, 16);
    ASSERT_NE(hFirst, nullptr);
    EXPECT_EQ(LoadCursor(0x2733), hFirst);
    EXPECT_EQ(GetCursorId(hFirst), 0x2733u);
    EXPECT_FALSE(IsStandardCursor(hFirst));

    // Registering the id again changes what LoadCursor finds, while hFirst still knows its id. The
    // last two arguments, 40 and -3, lie outside a 16 by 16 image and are accepted all the same.
    HCURSOR hSecond = RegisterCursor(0x2733, vecPixels.data(), 16, 16, 40, -3);
    EXPECT_EQ(LoadCursor(0x2733), hSecond);
    EXPECT_EQ(GetCursorId(hFirst), 0x2733u);

    // Missing pixels, a zero width and a width of 100000 each give a null handle.
    EXPECT_EQ(RegisterCursor(0x2730, nullptr, 32, 32, 0, 0), nullptr);
    EXPECT_EQ(RegisterCursor(0x2730, vecPixels.data(), 0, 32, 0, 0), nullptr);
    EXPECT_EQ(RegisterCursor(0x2730, vecPixels.data(), 100000, 1, 0, 0), nullptr);

    UnregisterCursors();
    EXPECT_EQ(LoadCursor(0x2733), nullptr);
    EXPECT_EQ(GetCursorId(hSecond), 0x2733u);

    EXPECT_TRUE(IsStandardCursor(LoadStandardCursor(IDC_ARROW)));
    EXPECT_EQ(LoadStandardCursor(IDC_ARROW), LoadStandardCursor(IDC_ARROW));
    EXPECT_EQ(LoadStandardCursor(12345), nullptr);
}

TEST(CursorTest, CursorsShapeTheWindowUnderTheMouse)
{
    HCURSOR hSizeWE = LoadStandardCursor(IDC_SIZEWE);
    const char* pszClass = AfxRegisterWndClass(CS_DBLCLKS, hSizeWE);
    CRecordingWnd wnd;
    ASSERT_TRUE(
        wnd.Create(pszClass, "", WS_OVERLAPPED | WS_VISIBLE, MakeRect(0, 0, 80, 60), nullptr, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wnd.GetWidget()->windowHandle()));
    QWidget* pClient = wnd.GetClientWidget();

    // Over the client the class cursor is set through WM_SETCURSOR. Qt drops
    // a move to where the pointer already is (an earlier test may have left
    // it there), so it comes from elsewhere.
    QTest::mouseMove(wnd.GetWidget()->windowHandle(), QPoint(4, 4));
    QTest::mouseMove(wnd.GetWidget()->windowHandle(), QPoint(10, 10));
    ASSERT_FALSE(wnd.Only({WM_SETCURSOR}).empty());
    EXPECT_EQ(pClient->cursor().shape(), Qt::SizeHorCursor);

    // A window that answers WM_SETCURSOR itself keeps the shape it set.
    wnd.SetMessageHandler(WM_SETCURSOR, [](WPARAM, LPARAM) -> LRESULT { return TRUE; });
    // SetCursor returns the cursor it replaces, here the class cursor that the move before had
    // set.
    EXPECT_EQ(SetCursor(LoadStandardCursor(IDC_CROSS)), hSizeWE);
    QTest::mouseMove(wnd.GetWidget()->windowHandle(), QPoint(12, 10));
    EXPECT_EQ(pClient->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(GetCursor(), LoadStandardCursor(IDC_CROSS));

    // A missing cursor hides the pointer, as a null handle does on Win32.
    SetCursor(nullptr);
    EXPECT_EQ(pClient->cursor().shape(), Qt::BlankCursor);

    auto vecPixels = Square(8, 255);
    SetCursor(RegisterCursor(0x2731, vecPixels.data(), 8, 8, 1, 1));
    EXPECT_EQ(pClient->cursor().shape(), Qt::BitmapCursor);
    UnregisterCursors();
}

TEST(CursorTest, TheWaitCursorCoversTheProgramWhileItLives)
{
    {
        CWaitCursor wait;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            // The inner wait cursor ends first, and the outer one must remain in force after it.
            CWaitCursor nested;
        }
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        wait.Restore();
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
} // namespace
