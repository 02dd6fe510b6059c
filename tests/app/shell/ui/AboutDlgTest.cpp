/*
 * Opens the About box modally and has a callback act as the user while it is up, then checks
 * picture, text, position, closing and listener registration. The text comes from a localization
 * table, either the program's own language file or a one-row table written for the case, and the
 * box parses it on construction, so the item can be read before the box runs. Pictures are
 * compared by pixels taken from a grab of the widget. The modal hook, error sink and module
 * handles are shared by the whole process, so a test that replaces one puts the former value back.
 */
#include "app/shell/ui/AboutDlg.h"

#include "app/res/ProgramResources.h"
#include "app/res/ResourceIds.h"
#include "app/shell/MainFrameCore.h"
#include "localization/Localization.h"
#include "platform/ui/UiLog.h"
#include "platform/win/SettingsStore.h"
#include "support/ModalDialog.h"
#include "support/Screenshot.h"
#include "support/TempFolder.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The UTF-8 byte order mark, put in front of the generated table.
const char* const kBom = "\xEF\xBB\xBF";

// A language table of one English column holding the About text as given.
struct SAboutLanguage
{
    // Joins a header row and one tab-separated row, so aboutText reaches the table just as given,
    // quotes included. The file ends without a line break.
    explicit SAboutLanguage(const std::string& aboutText)
        : m_kFile(std::string(kBom) + "ID\tENGLISH\r\nIDS_ABOUT_FULL1\t" + aboutText)
    {
        // An EXPECT, as a constructor cannot use the ASSERT macros, which return from the
        // function.
        EXPECT_TRUE(m_kTable.SetFile(m_kFile.Path()));
    }
    // Must stay declared before the table: the file is then written before the constructor body
    // loads it, and is destroyed after the table.
    CTempFile m_kFile;
    CKDLocalization m_kTable;
};

// The rows between top and bottom that hold a pixel of the colour.
int RowsWith(const QImage& shot, QRgb colour, const RECT& area)
{
    // Right and bottom are exclusive, and the area is clipped to the picture, so a rectangle
    // reaching past an edge is allowed. RECT{0, 0, 420, 170} looks at rows 0 to 169 and columns 0
    // to 419.
    int rows = 0;
    for (int y = std::max<int>(0, area.top); y < area.bottom && y < shot.height(); ++y)
        for (int x = std::max<int>(0, area.left); x < area.right && x < shot.width(); ++x)
            if (shot.pixel(x, y) == colour)
            {
                // One match settles the row; leaving the inner loop here keeps the result a count
                // of rows, not of pixels.
                ++rows;
                break;
            }
    return rows;
}

class AboutDlgTest : public ::testing::Test
{
protected:
    // The pictures and the dialog template are looked up in the program's resources, so these must
    // be in place before a test builds a box.
    void SetUp() override { InstallProgramResources(); }
};

TEST_F(AboutDlgTest, EachModeShowsItsPictureWithTheTextOfTheLanguageFile)
{
    CKDLocalization table;
    ASSERT_TRUE(table.SetFile(std::string(PLENNIX_BIN_DIR) + "language.txt"));
    // The count before any box exists. The constructor adds one listener, and the check after the
    // loop shows that destroying the boxes took them off again.
    const int listeners = table.GetListenerCount();
    for (bool whiteboard : {false, true})
    {
        CAboutDlg about(&table, nullptr, whiteboard, "1.0.7");
        EXPECT_EQ(table.GetListenerCount(), listeners + 1);
        CTextItem* item = about.GetTextItem();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->m_kText,
                  "Version 1.0.7\nCopyright \xC2\xA9 2025 Tarvel. All rights reserved.");
        EXPECT_EQ(item->m_rcItem.left, 28);
        EXPECT_EQ(item->m_rcItem.bottom, 240);
        // A COLORREF keeps red in its lowest byte, so 0x5A4030 is red 0x30, green 0x40, blue 0x5A,
        // the same colour as ink below.
        EXPECT_EQ(item->m_kColor, 0x5A4030u);
        CBitmap picture;
        ASSERT_TRUE(picture.LoadBitmap(whiteboard ? IDB_ABOUT_BOARD : IDB_ABOUT_BOOK));
        EXPECT_EQ(RunModal(about,
                           [&](CDialog*)
                           {
                               RECT client;
                               about.GetClientRect(&client);
                               EXPECT_EQ(client.right, picture.GetWidth());
                               EXPECT_EQ(client.bottom, picture.GetHeight());
                               // RGB32 pixels read back with full alpha, as qRgb builds them, so
                               // the two can be compared directly.
                               const QImage shot =
                                   GrabScreenshot(about.GetWidget(),
                                                  whiteboard ? "about_whiteboard" : "about_book")
                                       .convertToFormat(QImage::Format_RGB32);
                               // The bitmap answers in COLORREF order and the grab in QRgb order,
                               // so the channels are taken apart and put together again.
                               const COLORREF k = picture.GetPixel(60, 20);
                               EXPECT_EQ(shot.pixel(60, 20),
                                         qRgb(GetRValue(k), GetGValue(k), GetBValue(k)));
                               // Two lines of text in its colour, inside its
                               // rectangle only.
                               const QRgb ink = qRgb(0x30, 0x40, 0x5A);
                               // The match is exact, so blended edge pixels of the glyphs do not
                               // count. More than 12 such rows must lie inside the item's
                               // rectangle, and none in the top 170 rows of the box.
                               EXPECT_GT(RowsWith(shot, ink, item->m_rcItem), 12);
                               EXPECT_EQ(RowsWith(shot, ink, RECT{0, 0, 420, 170}), 0);
                               // Ends the box from inside the callback; the 0 expected from
                               // RunModal is the result of a box closed by input.
                               QTest::mouseClick(about.GetClientWidget(), Qt::LeftButton);
                           }),
                  0);
    }
    EXPECT_EQ(table.GetListenerCount(), listeners);
}

// What closes the box: keys of every kind and either mouse button.
struct SCloser
{
    // Appears in the failure message, as all closers share the same two checks.
    const char* m_pcName;
    std::function<void(QWidget*)> m_fnAct;
};

TEST_F(AboutDlgTest, TheFramesCommandShowsItsModeWithTheMachinesBuild)
{
    CKDLocalization table;
    ASSERT_TRUE(table.SetFile(std::string(PLENNIX_BIN_DIR) + "language.txt"));
    // The settings file in the program folder, from which the command takes the build shown in the
    // text.
    const std::string settings = std::string(PLENNIX_BIN_DIR) + CSettingsStore::MACHINE_FILE_NAME;
    for (bool whiteboard : {false, true})
    {
        CMainFrameCore frame(whiteboard);
        CBitmap picture;
        ASSERT_TRUE(picture.LoadBitmap(whiteboard ? IDB_ABOUT_BOARD : IDB_ABOUT_BOOK));
        // Starts at a value that is neither open nor closed, so the check for 1 also fails if the
        // hook never ran.
        int openWhileShown = -1;
        // The command builds its box itself, so the test can reach it only through the modal hook.
        // The former hook is kept and put back after the command.
        CDialog::ModalHook previous = CDialog::SetModalHook(
            [&](CDialog* shown)
            {
                SettleEvents();
                // Read while the box is up; the flag must be 1 here and back at 0 once the command
                // has returned.
                openWhileShown = frame.m_bAboutOpen;
                auto* about = dynamic_cast<CAboutDlg*>(shown);
                // An ASSERT in a lambda leaves just the lambda, not the test around it.
                ASSERT_NE(about, nullptr);
                // The build the build wrote into the machine settings.
                EXPECT_EQ(about->GetTextItem()->m_kText.substr(0, 12), "Version 1.0\n");
                const QImage shot =
                    about->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
                const COLORREF k = picture.GetPixel(10, 10);
                EXPECT_EQ(shot.pixel(10, 10), qRgb(GetRValue(k), GetGValue(k), GetBValue(k)));
                QTest::mouseClick(about->GetClientWidget(), Qt::LeftButton);
            });
        // Returns only once the box has closed, so the hook with its click has run by the next
        // line.
        RunAboutBox(frame, nullptr, &table, settings);
        CDialog::SetModalHook(previous);
        EXPECT_EQ(openWhileShown, 1);
        EXPECT_EQ(frame.m_bAboutOpen, 0);
    }
}

TEST_F(AboutDlgTest, AnyKeyAltCombinationOrMouseButtonClosesTheBox)
{
    // The keys include one with Alt and Alt alone, which a window could otherwise keep for its
    // menu; the two clicks land at distant points to show that the place does not matter.
    const SCloser closers[] = {
        {"letter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }},
        {"Alt+F", [](QWidget* w) { QTest::keyClick(w, Qt::Key_F, Qt::AltModifier); }},
        {"Alt alone", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Alt, Qt::AltModifier); }},
        {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }},
        {"F1", [](QWidget* w) { QTest::keyClick(w, Qt::Key_F1); }},
        {"left button",
         [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(50, 200)); }},
        {"right button", [](QWidget* w)
         { QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, QPoint(300, 30)); }},
    };
    for (const SCloser& closer : closers)
    {
        // A new box for each closer, as one that has ended cannot show what the next input does.
        // With no table it must still open and close.
        CAboutDlg about(nullptr, nullptr, false, "1.0");
        bool endedByInput = false;
        const INT_PTR result = RunModal(about,
                                        [&](CDialog*)
                                        {
                                            closer.m_fnAct(about.GetClientWidget());
                                            // Taken right after the input and inside the callback,
                                            // so an end that comes later from elsewhere cannot
                                            // pass for the closer's work.
                                            endedByInput = about.HasEnded();
                                        });
        EXPECT_TRUE(endedByInput) << closer.m_pcName;
        EXPECT_EQ(result, 0) << closer.m_pcName;
    }
}

TEST_F(AboutDlgTest, QuotesGoOnlyFromAQuotedTextOfTwoCharactersOrMore)
{
    // Quotes go as one outer pair: \"a\"b\" loses its first and last and keeps the one inside. A
    // single quote is both first and last character but too short to be a pair, so it stays, as
    // does a quote at one end only.
    const struct
    {
        const char* m_pcIn;
        const char* m_pcOut;
    } cases[] = {
        {"\"1,2,3,4\"", "1,2,3,4"}, {"\"\"", ""},       {"\"", "\""}, {"1,2,3,4", "1,2,3,4"},
        {"\"1,2", "\"1,2"},         {"1,2\"", "1,2\""}, {"", ""},     {"\"a\"b\"", "a\"b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAboutDlg::Unquote(c.m_pcIn), c.m_pcOut) << c.m_pcIn;
}

TEST_F(AboutDlgTest, ShortEmptyOrMalformedTextsShowWhatCouldBeRead)
{
    // The text is a comma-separated list: x, y, width, height, font, size, style, colour, then the
    // words to show. 10,20,30,40 gives left 10, right 10 + 30 = 40 and bottom 20 + 40 = 60. Fields
    // that are no numbers read as 0, and missing ones leave the rectangle or the words empty.
    // Empty fields still hold their place, so in the last case %ProductBuild is the ninth field
    // and becomes 2.5.
    const struct
    {
        const char* m_pcAbout;
        RECT m_rcItem;
        const char* m_pcText;
    } cases[] = {
        {"\"10,20,30,40\"", {10, 20, 40, 60}, ""},
        {"10,20,30,40,F,90,B,#FF,unquoted", {10, 20, 40, 60}, "unquoted"},
        {"\"\"", {0, 0, 0, 0}, ""},
        {"\"", {0, 0, 0, 0}, ""},
        {"\"garbage without any comma\"", {0, 0, 0, 0}, ""},
        {"\"x,y,w,h,,,,,%ProductBuild\"", {0, 0, 0, 0}, "2.5"},
    };
    for (const auto& c : cases)
    {
        // Declared before the box, so that the table outlives the box listening to it.
        SAboutLanguage language(c.m_pcAbout);
        CAboutDlg about(&language.m_kTable, nullptr, true, "2.5");
        const CTextItem* item = about.GetTextItem();
        EXPECT_EQ(item->m_rcItem.left, c.m_rcItem.left) << c.m_pcAbout;
        EXPECT_EQ(item->m_rcItem.right, c.m_rcItem.right) << c.m_pcAbout;
        EXPECT_EQ(item->m_rcItem.bottom, c.m_rcItem.bottom) << c.m_pcAbout;
        EXPECT_EQ(item->m_kText, c.m_pcText) << c.m_pcAbout;
        // Even a box with an empty rectangle or no words must open and close by a key.
        EXPECT_EQ(RunModal(about, [&](CDialog*)
                           { QTest::keyClick(about.GetClientWidget(), Qt::Key_Space); }),
                  0)
            << c.m_pcAbout;
    }
}

TEST_F(AboutDlgTest, WithoutItsPictureTheBoxKeepsTheTemplateSizeAndDrawsItsText)
{
    // A program module without the About pictures.
    static const SResourceTable kEmpty = {};
    const HINSTANCE empty = RegisterResourceTable(&kEmpty, "no pictures");
    ASSERT_NE(empty, nullptr);
    const HINSTANCE program = AfxGetInstanceHandle();
    const HINSTANCE current = AfxGetResourceHandle();
    // Both handles are switched, so that a lookup through either one finds no picture.
    AfxSetInstanceHandle(empty);
    AfxSetResourceHandle(empty);
    std::vector<std::string> errors;
    UiErrorSink previous = SetUiErrorSink([&](const std::string& s) { errors.push_back(s); });
    SAboutLanguage language("\"4,4,200,40,Verdana,120,B,#00C000,Version %ProductBuild\"");
    // Built while the empty module is current and the sink is in place, so the failed load and its
    // report happen here. The handles are back before the box runs, yet it must stay without a
    // background.
    CAboutDlg about(&language.m_kTable, nullptr, false, "3.1");
    SetUiErrorSink(previous);
    AfxSetInstanceHandle(program);
    AfxSetResourceHandle(current);
    EXPECT_FALSE(errors.empty());
    EXPECT_EQ(about.GetBackground(), nullptr);
    EXPECT_EQ(RunModal(about,
                       [&](CDialog*)
                       {
                           const SIZE base = about.GetBaseUnits();
                           RECT client;
                           about.GetClientRect(&client);
                           // Without a picture to take its size from, the box keeps 100 by 100
                           // dialog units. A unit is a quarter of the base width and an eighth of
                           // the base height: a base of 8 by 16 would give 200 by 200 pixels.
                           EXPECT_EQ(client.right, DialogUnitsToPixelsX(100, base.cx));
                           EXPECT_EQ(client.bottom, DialogUnitsToPixelsY(100, base.cy));
                           const QImage shot = about.GetWidget()->grab().toImage().convertToFormat(
                               QImage::Format_RGB32);
                           // The text's 4,4,200,40 ends at 4 + 200 = 204 and 4 + 40 = 44, and its
                           // #00C000 is the green looked for.
                           EXPECT_GT(RowsWith(shot, qRgb(0, 0xC0, 0), RECT{4, 4, 204, 44}), 4);
                           QTest::mouseClick(about.GetClientWidget(), Qt::RightButton);
                       }),
              0);
}
} // namespace
