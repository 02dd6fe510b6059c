/*
 * Checks that the Japanese control font is made only for Japanese on system version 5.0, and that
 * it then reaches only the controls listed by id. The version is faked through a query that the
 * platform layer asks, swapped for the length of a scope. The first test covers the four
 * combinations and the font's properties, the second the handing out to a dialog's controls.
 */
#include "app/shell/ui/JapaneseControlFont.h"

#include "platform/ui/Static.h"
#include "platform/ui/SystemVersion.h"
#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

namespace
{
// Answers "5.0" as the test says, and puts the platform's answer back.
class CVersionAnswer
{
public:
    // Setting a query returns the one it replaces, which is kept for the destructor.
    explicit CVersionAnswer(bool is50)
        : m_previous(SetSystemVersion50Query([is50] { return is50; }))
    {
    }
    ~CVersionAnswer() { SetSystemVersion50Query(m_previous); }

private:
    SystemVersionQuery m_previous;
};

TEST(JapaneseControlFontTest, OnlyJapaneseOnVersionFiveZeroChangesFonts)
{
    EXPECT_FALSE(IsSystemVersion50());
    struct SCase
    {
        bool japanese;
        bool version50;
        bool applies;
    };
    const SCase cases[] = {
        {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const SCase& c : cases)
    {
        // Lives for one pass of the loop, so the former query is back before the next case, also
        // when the pass ends by continue.
        CVersionAnswer answer(c.version50);
        CFont font;
        EXPECT_EQ(CreateJapaneseControlFont(font, c.japanese), c.applies)
            << c.japanese << c.version50;
        EXPECT_EQ(font.IsCreated(), c.applies);
        if (!c.applies)
            continue;
        LOGFONT logFont;
        ASSERT_TRUE(font.GetLogFont(&logFont));
        EXPECT_STREQ(logFont.lfFaceName, "MS UI Gothic");
        // -MulDiv(10, 96, 72): 13.33 rounds to 13.
        EXPECT_EQ(GetDisplayLogPixelsY(), 96);
        EXPECT_EQ(logFont.lfHeight, -13);
        EXPECT_EQ(logFont.lfWeight, FW_NORMAL);
        EXPECT_EQ(logFont.lfCharSet, 0);
        EXPECT_EQ(logFont.lfItalic, 0);
    }
}

TEST(JapaneseControlFontTest, TheListedControlsAndOnlyThoseGetTheFont)
{
    CWnd dialog;
    ASSERT_TRUE(dialog.Create(nullptr, "dialog", WS_OVERLAPPED, RECT{0, 0, 200, 100}, nullptr, 0));
    CStatic listed, other;
    ASSERT_TRUE(listed.Create("a", WS_CHILD, RECT{0, 0, 10, 10}, &dialog, 1053));
    ASSERT_TRUE(other.Create("b", WS_CHILD, RECT{0, 0, 10, 10}, &dialog, 1055));
    CFont font;
    {
        CVersionAnswer answer(false);
        // Only 1053 exists in this dialog; 1056 and 1 match no control and must not disturb the
        // call.
        EXPECT_FALSE(ApplyJapaneseControlFont(&dialog, font, true, {1053, 1056, 1}));
        EXPECT_EQ(listed.GetFont(), nullptr);
    }
    {
        CVersionAnswer answer(true);
        EXPECT_TRUE(ApplyJapaneseControlFont(&dialog, font, true, {1053, 1056, 1}));
        // The control refers to the caller's font object itself, so that object has to outlive its
        // use.
        EXPECT_EQ(listed.GetFont(), &font);
        EXPECT_EQ(other.GetFont(), nullptr);
        EXPECT_FALSE(ApplyJapaneseControlFont(&dialog, font, false, {1055}));
        EXPECT_EQ(other.GetFont(), nullptr);
    }
    // Locals are destroyed in reverse order, the font before the controls, so the windows are
    // taken down while it still exists.
    dialog.DestroyWindow();
}
} // namespace
