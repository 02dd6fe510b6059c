/*
 * Feeds resource script text to the parser and checks the menus and accelerators it builds, both
 * kept by id, or the error text it gives for a faulty script. One shared script holds the accepted
 * forms, and a table of short scripts holds the refused ones. Loading parses in the same way and
 * then registers the result, so that menus and accelerators can be found by id.
 */
#include "platform/ui/ResourceScript.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const char* const kScript = R"(# two menus and a table
MENU 7001
    POPUP "&File"
        ITEM "&Open...\tCtrl+O" 101
        SEPARATOR
        POPUP "Recent" GRAYED
            ITEM "a \"b\" c\\" 102 CHECKED DISABLED
        END
    END
    POPUP "&Help" # after a popup
        ITEM "&About" 103
    END
END
ACCELERATORS 7002
    CHAR "*" 201
    CHAR "é" 202 ALT
    KEY Ctrl+Shift+F12 203
    KEY alt+backspace 204
    KEY z 205
END
)";

TEST(ResourceScriptTest, ReadsMenusWithNestedPopupsEscapesAndStates)
{
    SResourceScript script;
    std::string strError;
    ASSERT_TRUE(ParseResourceScript(kScript, script, strError)) << strError;
    ASSERT_EQ(script.mapMenus.count(7001u), 1u);
    const auto& menu = script.mapMenus[7001];
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].nFlags, MF_POPUP);
    EXPECT_EQ(menu[0].strText, "&File");
    ASSERT_EQ(menu[0].vecItems.size(), 3u);
    EXPECT_EQ(menu[0].vecItems[0].strText, "&Open...\tCtrl+O");
    EXPECT_EQ(menu[0].vecItems[0].nID, 101u);
    EXPECT_EQ(menu[0].vecItems[1].nFlags, MF_SEPARATOR);
    const SMenuItemTemplate& recent = menu[0].vecItems[2];
    EXPECT_EQ(recent.nFlags, MF_POPUP | MF_GRAYED);
    ASSERT_EQ(recent.vecItems.size(), 1u);
    EXPECT_EQ(recent.vecItems[0].strText, "a \"b\" c\\");
    // Several states after one item are combined into its flags.
    EXPECT_EQ(recent.vecItems[0].nFlags, MF_CHECKED | MF_DISABLED);
    EXPECT_EQ(menu[1].vecItems[0].nID, 103u);
}

TEST(ResourceScriptTest, ReadsCharactersAndVirtualKeysWithModifiers)
{
    SResourceScript script;
    std::string strError;
    ASSERT_TRUE(ParseResourceScript(kScript, script, strError)) << strError;
    const std::vector<ACCEL>& table = script.mapAccelerators[7002];
    struct SExpected
    {
        BYTE fVirt;
        WORD key;
        WORD cmd;
    };
    // CHAR entries carry no FVIRTKEY and keep the character's code: é becomes the single key 0xE9.
    // KEY entries carry it, and neither modifiers nor key names depend on letter case:
    // "alt+backspace" is accepted and "z" gives 'Z'. F12 is eleven keys after F1.
    const SExpected expected[] = {
        {0, '*', 201},
        {FALT, 0xE9, 202},
        {FVIRTKEY | FCONTROL | FSHIFT, (WORD)(VK_F1 + 11), 203},
        {FVIRTKEY | FALT, VK_BACK, 204},
        {FVIRTKEY, 'Z', 205},
    };
    // Stops the test on a wrong size, because the loop uses the same index for both lists.
    ASSERT_EQ(table.size(), std::size(expected));
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ(table[i].fVirt, expected[i].fVirt) << i;
        EXPECT_EQ(table[i].key, expected[i].key) << i;
        EXPECT_EQ(table[i].cmd, expected[i].cmd) << i;
    }
}

TEST(ResourceScriptTest, RefusesFaultyScriptsNamingTheLine)
{
    struct SCase
    {
        const char* pszScript;
        const char* pszError;
    };
    const SCase cases[] = {
        {"MENU 1\n POPUP \"a\"\n ITEM \"b\" 2\n END\n", "line 5: END missing"},
        {"MENU 0\nEND\n", "line 1: a menu id out of 1..65535"},
        {"MENU 1\n ITEM \"x\" 65536\nEND\n", "line 2: a command id out of 1..65535"},
        {"MENU 1\n ITEM x 3\nEND\n", "line 2: expected a text in double quotes"},
        {"MENU 1\n ITEM \"open\n 3\nEND\n", "line 2: a text is not closed on its line"},
        {"MENU 1\n ITEM \"a\\n\" 3\nEND\n", "line 2: unknown escape in a text"},
        {"MENU 1\n POPUP \"p\" CHECKED\n END\nEND\n", "line 2: state CHECKED not allowed here"},
        {"MENU 1\nEND\nMENU 1\nEND\n", "line 3: menu 1 given twice"},
        {"ACCELERATORS 2\n KEY Hyper+A 5\nEND\n", "line 2: unknown modifier in Hyper+A"},
        {"ACCELERATORS 2\n KEY Ctrl+F25 5\nEND\n", "line 2: unknown key in Ctrl+F25"},
        {"ACCELERATORS 2\n KEY Ctrl+Ctrl+A 5\nEND\n",
         "line 2: modifier given twice in Ctrl+Ctrl+A"},
        {"ACCELERATORS 2\n CHAR \"ab\" 5\nEND\n", "line 2: CHAR takes one character"},
        {"ACCELERATORS 2\n CHAR \"\xff\" 5\nEND\n", "line 2: CHAR takes one character"},
        {"ACCELERATORS 2\n KEY A\nEND\n", "line 3: expected a command id"},
        {"TOOLBAR 3\nEND\n", "line 1: expected MENU or ACCELERATORS"},
        {"MENU 1\n P\nEND\n", "line 2: expected ITEM, SEPARATOR, POPUP or END"},
    };
    for (const SCase& c : cases)
    {
        SResourceScript script;
        // An entry put in beforehand shows that a failed parse empties the result, including what
        // the caller had in it.
        script.mapMenus[99];
        std::string strError;
        EXPECT_FALSE(ParseResourceScript(c.pszScript, script, strError)) << c.pszScript;
        EXPECT_EQ(strError, c.pszError) << c.pszScript;
        EXPECT_TRUE(script.mapMenus.empty() && script.mapAccelerators.empty()) << c.pszScript;
    }
}

TEST(ResourceScriptTest, PopupsNestedBeyondTheLimitAreRefused)
{
    std::string strDeep = "MENU 1\n";
    for (int i = 0; i < 9; ++i)
        strDeep += "POPUP \"p\"\n";
    SResourceScript script;
    std::string strError;
    EXPECT_FALSE(ParseResourceScript(strDeep, script, strError));
    EXPECT_EQ(strError, "line 10: popups nested too deep");
}

TEST(ResourceScriptTest, LoadingRegistersEverythingOrNothing)
{
    std::string strError;
    // Menu 7101 is complete and correct, yet the fault in the third line keeps it from being
    // registered.
    EXPECT_FALSE(LoadResourceScript("MENU 7101\nEND\nMENU x\n", &strError));
    EXPECT_EQ(FindMenuTemplate(7101), nullptr);

    ASSERT_TRUE(LoadResourceScript(kScript, &strError)) << strError;
    // The failed load above was given the same string, so a successful load must leave it empty.
    EXPECT_TRUE(strError.empty());
    ASSERT_NE(FindMenuTemplate(7001), nullptr);
    EXPECT_EQ(FindMenuTemplate(7001)->size(), 2u);
    ASSERT_NE(LoadAccelerators(7002), nullptr);
    EXPECT_EQ(LoadAccelerators(7002)->GetEntries().size(), 5u);
}
} // namespace
