/*
 * Checks how a CStatic shows its text, passes on or reports clicks, sizes itself to a bitmap and
 * takes its colours from the parent window. Each test creates its statics as children of the
 * fixture's m_parent, which is shown before the test body and destroyed after it. Input goes in as
 * mouse events on the parent's native window, and results are read from the parent's recorded
 * clicks and messages, from the static itself, or from an image grabbed of the whole parent.
 */
#include "platform/ui/Static.h"

#include "platform/ui/PaintDC.h"

#include "support/ControlTestSupport.h"

#include <QImage>
#include <QLabel>
#include <QTest>
#include <QWindow>

namespace
{
class StaticTest : public ::testing::Test
{
protected:
    void SetUp() override { ShowParent(m_parent, 300, 200); }
    void TearDown() override { m_parent.DestroyWindow(); }

    // The event goes to the native window and not to a chosen widget, so Qt's own hit testing
    // decides whether the static or the parent receives it. The pass-through test depends on that.
    void ClickWindowAt(int x, int y)
    {
        QTest::mouseClick(m_parent.GetWidget()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(x, y));
    }

    QImage Shot()
    {
        ProcessPending();
        // In Format_RGB32 pixel() returns an opaque value, the same form that qRgb builds, so the
        // tests can compare colours exactly.
        return m_parent.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    CNoticeParent m_parent;
};

TEST_F(StaticTest, TextsShowWithoutMnemonicMarksUnlessAskedTo)
{
    struct SCase
    {
        DWORD dwStyle;
        const char* pszText;
        const char* pszShown;
    };
    // Without SS_NOPREFIX a single & is dropped and a doubled one shows as one literal &; with it
    // the text is shown untouched.
    const SCase kCases[] = {
        {SS_LEFT, "&Book Style :", "Book Style :"},
        {SS_LEFT, "Fish && Chips", "Fish & Chips"},
        {SS_LEFT | SS_NOPREFIX, "&Raw", "&Raw"},
    };
    for (const SCase& c : kCases)
    {
        CStatic label;
        ASSERT_TRUE(label.Create(c.pszText, WS_CHILD | WS_VISIBLE | c.dwStyle, Rect(5, 5, 200, 20),
                                 &m_parent, 1206));
        auto* pLabel = qobject_cast<QLabel*>(label.GetControlWidget());
        ASSERT_NE(pLabel, nullptr);
        EXPECT_EQ(pLabel->text().toStdString(), c.pszShown);
        // The window keeps the text as it was given.
        EXPECT_EQ(label.GetWindowText(), c.pszText);
    }
}

TEST_F(StaticTest, ClicksPassThroughUnlessTheStaticAsksForThem)
{
    CStatic plain;
    ASSERT_TRUE(plain.Create("Label", WS_CHILD | WS_VISIBLE, Rect(10, 10, 100, 20), &m_parent, 1));
    // The point lies inside the static, which covers x 10 to 109 and y 10 to 29. The parent must
    // see it in its own coordinates, (20, 15), and not as the static-relative (10, 5).
    ClickWindowAt(20, 15);
    ASSERT_EQ(m_parent.m_vecClicks.size(), 1u);
    EXPECT_EQ(m_parent.m_vecClicks[0].x, 20);
    EXPECT_EQ(m_parent.m_vecClicks[0].y, 15);

    CStatic notifying;
    ASSERT_TRUE(notifying.Create("Link", WS_CHILD | WS_VISIBLE | SS_NOTIFY, Rect(10, 50, 100, 20),
                                 &m_parent, 2));
    ClickWindowAt(20, 55);
    // The count is still the one from the first click: the SS_NOTIFY static kept the second for
    // itself and reported it as WM_COMMAND. A single command in total also shows that the plain
    // static sent none.
    EXPECT_EQ(m_parent.m_vecClicks.size(), 1u);
    auto vecCommands = m_parent.Of(WM_COMMAND);
    ASSERT_EQ(vecCommands.size(), 1u);
    EXPECT_EQ(vecCommands[0].nId, 2u);
    EXPECT_EQ(vecCommands[0].nCode, STN_CLICKED);
}

TEST_F(StaticTest, APictureTakesItsBitmapsSize)
{
    // Four pixels of three bytes make a row of 12 bytes, already a multiple of four, so there is
    // no padding and the loop can treat both rows as eight consecutive pixels.
    BYTE pixels[4 * 3 * 2] = {};
    for (int i = 0; i < 8; ++i)
    {
        // Pure red, B G R.
        pixels[i * 3 + 2] = 255;
    }
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromRows(pixels, 4, 2, 12, 24));
    CStatic picture;
    ASSERT_TRUE(picture.Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, Rect(30, 40, 60, 60),
                               &m_parent, 1111));
    // SetBitmap returns the bitmap shown before, none here. GetBitmap then gives back the address
    // of the caller's own object, which is declared before the static and so destroyed after it.
    EXPECT_EQ(picture.SetBitmap(&bitmap), nullptr);
    EXPECT_EQ(picture.GetBitmap(), &bitmap);
    RECT rect;
    picture.GetWindowRect(&rect);
    m_parent.ScreenToClient(&rect);
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
    // The static was created 60 by 60 and shrinks to the 4 by 2 bitmap while its top left corner
    // stays at (30, 40). The pixel (31, 41) read below is therefore in the picture's last row.
    EXPECT_EQ(rect.right - rect.left, 4);
    EXPECT_EQ(rect.bottom - rect.top, 2);
    QImage shot = Shot();
    EXPECT_EQ(shot.pixel(31, 41), qRgb(255, 0, 0));
}

TEST_F(StaticTest, TheParentChoosesTextColourAndBackground)
{
    // The parent paints itself black; a static on a hollow brush shows it.
    m_parent.SetMessageHandler(WM_PAINT,
                               [this](WPARAM, LPARAM) -> LRESULT
                               {
                                   CPaintDC dc(&m_parent);
                                   RECT client;
                                   m_parent.GetClientRect(&client);
                                   dc.FillSolidRect(&client, RGB(0, 0, 0));
                                   return 0;
                               });
    CBrush hollow;
    hollow.CreateStockObject(NULL_BRUSH);
    CBrush panel(RGB(0xF3, 0xF3, 0xF3));
    m_parent.m_kText = RGB(72, 87, 144);
    m_parent.m_pBrush = &hollow;

    CStatic header;
    ASSERT_TRUE(
        header.Create("WWWWWWWW", WS_CHILD | WS_VISIBLE, Rect(10, 10, 150, 30), &m_parent, 1203));
    m_parent.Invalidate();
    QImage shot = Shot();
    EXPECT_GT(m_parent.m_nCtlColorQuestions, 0);
    // Transparent: the black of the parent at the static's empty right end.
    EXPECT_EQ(shot.pixel(155, 35), qRgb(0, 0, 0));
    // The text is drawn in the parent's colour somewhere in the static.
    bool bTextColour = false;
    // Smoothed glyph edges blend with the background, so one pixel of the exact colour is enough,
    // and the scan ends at the first match.
    for (int y = 10; y < 40 && !bTextColour; ++y)
        for (int x = 10; x < 160 && !bTextColour; ++x)
            bTextColour = shot.pixel(x, y) == qRgb(72, 87, 144);
    EXPECT_TRUE(bTextColour);

    // A solid brush fills the static.
    m_parent.m_pBrush = &panel;
    header.Invalidate();
    header.GetControlWidget()->update();
    shot = Shot();
    EXPECT_EQ(shot.pixel(155, 35), qRgb(0xF3, 0xF3, 0xF3));
    // Outside the static the parent's own painting stays.
    EXPECT_EQ(shot.pixel(200, 100), qRgb(0, 0, 0));
}
} // namespace
