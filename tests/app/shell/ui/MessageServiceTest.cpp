// Message boxes by key: the language's texts with their arguments, and the
// built-in English texts when the language file could not be read.

#include "app/shell/ui/MessageService.h"

#include "app/shell/ui/BuiltInTexts.h"
#include "localization/Localization.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

// Arguments take the %s places from left to right. Surplus arguments are appended to the end,
// surplus places stay as %s, and %% shrinks to one percent sign. With "%d stays" and "x" there is
// no %s, so the x lands behind the text as "%d staysx". Percent signs inside an argument come out
// as they went in, because inserted text is not scanned again.
TEST(MessageServiceTest, ArgumentsFillTheTextsPlacesAndNeverActAsAFormat)
{
    struct SCase
    {
        const char* text;
        std::vector<std::string> args;
        const char* expected;
    };
    const SCase cases[] = {
        {"Low memory in %s.", {"Orlenta"}, "Low memory in Orlenta."},
        {"Save changes to ", {"/tmp/a.jpg"}, "Save changes to /tmp/a.jpg"},
        {"%s and %s", {"one"}, "one and %s"},
        {"100%% done", {}, "100% done"},
        {"%d stays", {"x"}, "%d staysx"},
        {"%s", {"%s%n%d"}, "%s%n%d"},
        {"ends in %", {}, "ends in %"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CMessageService::FillArguments(c.text, c.args), c.expected) << c.text;
}

TEST(MessageServiceTest, TheBoxShowsTheKeysTextsAndAnswersItsButton)
{
    CKDLocalization table;
    ASSERT_TRUE(table.SetFile(PLENNIX_BIN_DIR "language.txt"));
    CMessageService messages(&table);
    std::string text, caption;
    UINT type = 0;
    // The responder stands in for the user: it keeps what the box was given and answers No, which
    // ShowMessage must hand back. It writes into this function's locals by reference.
    SetMessageBoxResponder(
        [&](const std::string& t, const std::string& c, UINT n)
        {
            text = t;
            caption = c;
            type = n;
            return IDNO;
        });
    EXPECT_EQ(messages.ShowMessage("ID_MESSAGE_FILESAVE", {"/tmp/page.jpg"}, "ID_TITTLE_NAME",
                                   MB_YESNOCANCEL | MB_ICONQUESTION),
              IDNO);
    // The path is expected behind the table's string, which is the rule for a text without a %s
    // place.
    EXPECT_EQ(text, table.GetString("ID_MESSAGE_FILESAVE") + "/tmp/page.jpg");
    EXPECT_EQ(caption, "Plennix");
    EXPECT_EQ(type, MB_YESNOCANCEL | MB_ICONQUESTION);

    // Without the language file the built-in English texts speak.
    CKDLocalization missing;
    EXPECT_FALSE(missing.SetFile("/nonexistent/language.txt"));
    EXPECT_TRUE(CMessageService(&missing).Text("ID_MESSAGE_FILECANNTSAVE").empty());
    ASSERT_TRUE(LoadBuiltInTexts(missing));
    CMessageService(&missing).ShowMessage("ID_MESSAGE_FILECANNTSAVE", {}, "ID_TITTLE_NAME", MB_OK);
    // Switched after the box was shown, so that the file's English text can be compared with the
    // built-in one.
    table.SetLanguage("ENGLISH");
    EXPECT_EQ(text, table.GetString("ID_MESSAGE_FILECANNTSAVE"));
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(caption, "Plennix");
    // Replaces the responder whose captured locals die with this function.
    SetMessageBoxResponder([](const std::string&, const std::string&, UINT) { return IDOK; });
}
