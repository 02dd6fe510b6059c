/*
 * Shows skinned dialogs modally and checks their size, pixels, child controls and fonts, with and
 * without a background picture. Each test sets up the background and text items first, then hands
 * its checks to a helper that runs them from a modal hook while the dialog is up and closes it
 * afterwards. Drawn text is found by searching a screenshot for pixels of exactly the text's
 * colour. The program's resources are installed before a background is set, since the picture is
 * looked up by its resource id.
 */
#include "app/shell/ui/SkinDialog.h"

#include "app/res/ProgramResources.h"
#include "app/res/ResourceIds.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiLog.h"
#include "support/Screenshot.h"

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <functional>

namespace
{
// The checks repeat these channels as qRgb literals, so a change here must be made there too.
constexpr COLORREF TEXT_COLOUR = RGB(200, 30, 40);
constexpr COLORREF SECOND_COLOUR = RGB(20, 120, 40);

// Runs the dialog modally; test runs once it is up and painted.
INT_PTR RunSkin(CSkinDialog& dialog, const std::function<void()>& test)
{
    // The lambda holds references to locals, which stay alive because DoModal returns before this
    // function does. An ASSERT that fails inside test leaves only test itself, so EndDialog is
    // still reached and the modal loop ends.
    CDialog::ModalHook previous = CDialog::SetModalHook(
        [&](CDialog* shown)
        {
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            test();
            shown->EndDialog(IDOK);
        });
    const INT_PTR result = dialog.DoModal();
    // Put back so that a later dialog does not call into this finished frame.
    CDialog::SetModalHook(previous);
    return result;
}

// The rows between top and bottom that hold a pixel of the colour.
std::vector<int> RowsWith(const QImage& shot, QRgb colour, const RECT& area)
{
    std::vector<int> rows;
    // The area is clipped to the image on the right and bottom only, so left and top must not be
    // negative. Blended edge pixels of smoothed glyphs don't match, only those in the full colour.
    for (int y = area.top; y < area.bottom && y < shot.height(); ++y)
        for (int x = area.left; x < area.right && x < shot.width(); ++x)
            if (shot.pixel(x, y) == colour)
            {
                rows.push_back(y);
                // One match is enough: each row is listed once, in rising order, so front and back
                // are the topmost and lowest.
                break;
            }
    return rows;
}

CTextItem* AddText(CSkinDialog& dialog, const RECT& rect, COLORREF colour, int height,
                   const char* text)
{
    CTextItem* item = dialog.AddTextItem();
    item->m_rcItem = rect;
    item->m_kColor = colour;
    // A negative height asks for the character height in pixels, without the internal leading;
    // callers pass it positive.
    item->m_kFont.CreateFont(-height, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                             "DejaVu Sans");
    item->m_kText = text;
    return item;
}

TEST(SkinDialogTest, TheDialogTakesItsPicturesSizeAndDrawsWrappedTextsOverIt)
{
    InstallProgramResources();
    CSkinDialog dialog(nullptr);
    ASSERT_TRUE(dialog.SetBackground(IDB_DEMO_SKIN));
    ASSERT_NE(dialog.GetBackground(), nullptr);
    ASSERT_NE(dialog.GetBackgroundBrush(), nullptr);
    EXPECT_TRUE(dialog.GetBackgroundBrush()->IsPattern());
    const RECT title{40, 20, 300, 56};
    const RECT body{40, 90, 200, 220};
    AddText(dialog, title, RGB(255, 255, 255), 22, "Plennix");
    int index = -1;
    AddText(dialog, body, TEXT_COLOUR, 14,
            "Version 1.0 build 1234, a text long enough to wrap onto several lines");
    // Indexes count from zero, so after the title and the body the third item gets 2. It is left
    // without a text.
    dialog.AddTextItem(&index);
    EXPECT_EQ(index, 2);

    // A second copy, loaded apart from the dialog's own, serves as reference for size and pixels.
    CBitmap picture;
    ASSERT_TRUE(picture.LoadBitmap(IDB_DEMO_SKIN));
    EXPECT_EQ(
        RunSkin(
            dialog,
            [&]
            {
                RECT client;
                dialog.GetClientRect(&client);
                EXPECT_EQ(client.right, picture.GetWidth());
                EXPECT_EQ(client.bottom, picture.GetHeight());
                EXPECT_FALSE(dialog.GetStyle() & WS_CAPTION);
                const QImage shot = GrabScreenshot(dialog.GetWidget(), "skin_dialog")
                                        .convertToFormat(QImage::Format_RGB32);
                // The picture where no text is.
                for (POINT p : {POINT{5, 250}, POINT{390, 10}, POINT{300, 200}})
                {
                    // The three points lie outside both text rectangles. COLORREF keeps red in its
                    // lowest byte and QRgb keeps blue there, so the channels are taken apart
                    // before comparing.
                    const COLORREF k = picture.GetPixel(p.x, p.y);
                    EXPECT_EQ(shot.pixel(p.x, p.y), qRgb(GetRValue(k), GetGValue(k), GetBValue(k)))
                        << p.x << "," << p.y;
                }
                // The body text in its colour, wrapped inside its
                // rectangle onto more than two lines.
                const QRgb colour = qRgb(200, 30, 40);
                const std::vector<int> rows = RowsWith(shot, colour, body);
                // Must stop here when nothing was found, as front and back of an empty vector are
                // undefined.
                ASSERT_FALSE(rows.empty());
                EXPECT_GT(rows.back() - rows.front(), 2 * 14);
                // From the body's right edge at 200 across to 400, over the full height: a line
                // that failed to wrap would show up here.
                EXPECT_TRUE(RowsWith(shot, colour, RECT{body.right, 0, 400, 260}).empty());
                EXPECT_FALSE(RowsWith(shot, qRgb(255, 255, 255), title).empty());
            }),
        IDOK);
}

// A dialog that has a control before it initialises, to see it scaled.
class CSkinWithChild : public CSkinDialog
{
public:
    CSkinWithChild() : CSkinDialog(nullptr) {}
    CButton m_button;
    RECT m_oldOuter = {0, 0, 0, 0};
    RECT m_oldChild = {0, 0, 0, 0};

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_INITDIALOG)
        {
            // The button and the outer size must be in place before the base class handles the
            // message, because that is where the dialog is resized and its children scaled. The
            // rectangle is 61 by 22 pixels.
            m_button.Create("OK", WS_CHILD | WS_VISIBLE, RECT{20, 30, 81, 52}, this, IDOK);
            GetWindowRect(&m_oldOuter);
            m_oldChild = RECT{20, 30, 81, 52};
        }
        return CSkinDialog::WindowProc(message, wParam, lParam);
    }
};

TEST(SkinDialogTest, ChildrenAreScaledWithThePictureAndTakeTheDefaultFont)
{
    InstallProgramResources();
    CSkinWithChild dialog;
    ASSERT_TRUE(dialog.SetBackground(IDB_DEMO_SKIN));
    auto fontItem = std::make_unique<CTextItem>();
    fontItem->m_kFont.CreateFont(-15, 0, 0, 0, FW_NORMAL, 1, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                 "DejaVu Serif");
    // Taken before the move, which hands over ownership but leaves the item at its address, so the
    // pointer stays good for the comparisons below.
    CFont* defaultFont = &fontItem->m_kFont;
    dialog.SetDefaultFontItem(std::move(fontItem));
    RunSkin(dialog,
            [&]
            {
                // The factors are the picture's 400 by 260 over the old outer size less one.
                const double sx = 400.0 / (dialog.m_oldOuter.right - dialog.m_oldOuter.left - 1);
                const double sy = 260.0 / (dialog.m_oldOuter.bottom - dialog.m_oldOuter.top - 1);
                RECT rect;
                dialog.m_button.GetWindowRect(&rect);
                dialog.ScreenToClient(&rect);
                EXPECT_EQ(rect.left, (int)(20 * sx));
                EXPECT_EQ(rect.top, (int)(30 * sy));
                // Sizes also lose one before scaling, 61 to 60 and 22 to 21, and fractions are cut
                // off: a factor of 1.25 would turn 21 into 26.
                EXPECT_EQ(rect.right - rect.left, (int)(60 * sx));
                EXPECT_EQ(rect.bottom - rect.top, (int)(21 * sy));
                // Guards the checks above, which would say little about scaling at a factor of 1.
                EXPECT_GT(sx, 1.0);
                // Compares pointers: dialog and button must share the very font object of the
                // default item, not a similar one.
                EXPECT_EQ(dialog.GetFont(), defaultFont);
                EXPECT_EQ(dialog.m_button.GetFont(), defaultFont);
            });
}

TEST(SkinDialogTest, WithoutItsPictureTheDialogKeepsItsTemplateSizeAndStillDrawsItsTexts)
{
    InstallProgramResources();
    CSkinDialog dialog(nullptr);
    std::vector<std::string> errors;
    UiErrorSink previous = SetUiErrorSink([&](const std::string& s) { errors.push_back(s); });
    EXPECT_FALSE(dialog.SetBackground(31337));
    // Restored at once, because the sink writes to a local vector.
    SetUiErrorSink(previous);
    EXPECT_FALSE(errors.empty());
    EXPECT_EQ(dialog.GetBackground(), nullptr);
    EXPECT_EQ(dialog.GetBackgroundBrush(), nullptr);
    const RECT text{4, 4, 120, 60};
    AddText(dialog, text, SECOND_COLOUR, 16, "Still here");
    RunSkin(dialog,
            [&]
            {
                // 100 by 100 dialog units in "System" 10 points.
                LOGFONT logFont;
                ASSERT_TRUE(dialog.GetDialogFont()->GetLogFont(&logFont));
                EXPECT_STREQ(logFont.lfFaceName, "System");
                // 10 points at 96 dots per inch are 10 * 96 / 72 = 13.3, cut to 13.
                EXPECT_EQ(logFont.lfHeight, -13);
                const SIZE base = dialog.GetBaseUnits();
                RECT client;
                dialog.GetClientRect(&client);
                // A dialog unit is a quarter of the base width across and an eighth of the base
                // height down, so a base of 8 by 16 would give 200 by 200.
                EXPECT_EQ(client.right, DialogUnitsToPixelsX(100, base.cx));
                EXPECT_EQ(client.bottom, DialogUnitsToPixelsY(100, base.cy));
                const QImage shot =
                    dialog.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
                EXPECT_FALSE(RowsWith(shot, qRgb(20, 120, 40), text).empty());
            });
}
} // namespace
