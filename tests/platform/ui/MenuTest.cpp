/*
 * Loads a small menu from resource script text and checks how its items are counted, found,
 * enabled, checked and rewritten, then builds a second menu by calls alone. The fixture registers
 * the script before it loads the menu by id, and each test starts from a freshly loaded menu.
 * Lookups by command search down through the popups, whereas lookups by position stay within the
 * menu they are called on, and the tests rely on that difference to reach items or whole popups.
 */
#include "platform/ui/Menu.h"
#include "platform/ui/ResourceScript.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace
{
// File: Open, separator, Recent > (One, Two); Edit: Undo (grayed).
const char* const kScript = R"(
MENU 7201
    POPUP "&File"
        ITEM "&Open...\tCtrl+O" 101
        SEPARATOR
        POPUP "Recent"
            ITEM "One" 102
            ITEM "Two" 103 CHECKED
        END
    END
    POPUP "&Edit"
        ITEM "&Undo" 104 GRAYED
    END
END
)";

class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The script must be loaded first, because LoadMenu finds the menu by the id the script
        // gives it.
        std::string strError;
        ASSERT_TRUE(LoadResourceScript(kScript, &strError)) << strError;
        ASSERT_TRUE(m_menu.LoadMenu(7201));
    }

    CMenu m_menu;
};

TEST_F(MenuTest, LoadsTheResourceAsItemsAndPopups)
{
    // No menu in the script has this id, so a fresh menu object fails to load it.
    EXPECT_FALSE(CMenu().LoadMenu(7299));
    EXPECT_FALSE(m_menu.LoadMenu(7201)) << "the menu exists already";
    ASSERT_EQ(m_menu.GetMenuItemCount(), 2u);
    EXPECT_EQ(m_menu.GetMenuItemID(0), MENU_ITEM_NOT_FOUND) << "a popup has no command";
    CMenu* pFile = m_menu.GetSubMenu(0);
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(pFile->GetMenuItemCount(), 3u);
    EXPECT_EQ(pFile->GetMenuItemID(0), 101u);
    EXPECT_EQ(pFile->GetMenuItemID(1), 0u) << "a separator";
    // Positions count from 0 and the separator takes one, so with three items the last valid
    // position is 2.
    EXPECT_EQ(pFile->GetMenuItemID(3), MENU_ITEM_NOT_FOUND);
    EXPECT_EQ(pFile->GetSubMenu(0), nullptr);
    ASSERT_NE(pFile->GetSubMenu(2), nullptr);
    std::string strText;
    // The length covers the ampersand and the tab as well: 8 + 1 + 6 = 15.
    EXPECT_EQ(m_menu.GetMenuString(101, strText, MF_BYCOMMAND), 15);
    EXPECT_EQ(strText, "&Open...\tCtrl+O");
}

TEST_F(MenuTest, ItemsByCommandAreFoundInsideNestedPopups)
{
    struct SCase
    {
        UINT nItem;
        UINT nFlags;
        UINT nExpectedPrevious;
    };
    // EnableMenuItem answers the state before; the state then holds.
    const SCase cases[] = {
        {103, MF_BYCOMMAND | MF_GRAYED, MF_ENABLED},
        {103, MF_BYCOMMAND | MF_DISABLED, MF_GRAYED},
        {104, MF_BYCOMMAND | MF_ENABLED, MF_GRAYED},
        {1, MF_BYPOSITION | MF_GRAYED, MF_ENABLED},
        {999, MF_BYCOMMAND | MF_GRAYED, MENU_ITEM_NOT_FOUND},
        {2, MF_BYPOSITION | MF_GRAYED, MENU_ITEM_NOT_FOUND},
    };
    // The rows run in order on one menu, so each sees the changes of those before it: 103 is
    // enabled at first, and its second row then answers the MF_GRAYED that the first row set.
    for (const SCase& c : cases)
        EXPECT_EQ(m_menu.EnableMenuItem(c.nItem, c.nFlags), c.nExpectedPrevious) << c.nItem;
    // The check mark comes from the script and outlives both changes to the enabled state.
    EXPECT_EQ(m_menu.GetMenuState(103, MF_BYCOMMAND), MF_DISABLED | MF_CHECKED);
    EXPECT_EQ(m_menu.GetMenuState(104, MF_BYCOMMAND), MF_ENABLED);
    // A popup by position: its flags and its item count above them.
    EXPECT_EQ(m_menu.GetMenuState(1, MF_BYPOSITION), MF_POPUP | MF_GRAYED | (1u << 8));
    // The answer holds the former check state alone, although 103 is also disabled at this point.
    EXPECT_EQ(m_menu.CheckMenuItem(103, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(m_menu.CheckMenuItem(102, MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(m_menu.CheckMenuItem(555, MF_CHECKED), MENU_ITEM_NOT_FOUND);
    EXPECT_EQ(m_menu.GetMenuState(102, MF_BYCOMMAND), MF_CHECKED);
}

TEST_F(MenuTest, ModifyReplacesStateButSetTextKeepsIt)
{
    m_menu.CheckMenuItem(101, MF_CHECKED);
    ASSERT_TRUE(m_menu.SetMenuItemText(101, "Ouvrir\tCtrl+O"));
    EXPECT_EQ(m_menu.GetMenuState(101, MF_BYCOMMAND), MF_CHECKED);
    // ModifyMenu gives the item the id, text and state it is passed.
    ASSERT_TRUE(m_menu.ModifyMenu(101, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 111, "Open"));
    EXPECT_EQ(m_menu.GetMenuState(101, MF_BYCOMMAND), MENU_ITEM_NOT_FOUND);
    // MF_GRAYED alone shows that the check mark set at the start went with the old state.
    EXPECT_EQ(m_menu.GetMenuState(111, MF_BYCOMMAND), MF_GRAYED);
    // A popup re-texted by position keeps its items.
    ASSERT_TRUE(m_menu.ModifyMenu(0, MF_BYPOSITION | MF_STRING, 0, "&Fichier"));
    std::string strText;
    m_menu.GetMenuString(0, strText, MF_BYPOSITION);
    EXPECT_EQ(strText, "&Fichier");
    ASSERT_NE(m_menu.GetSubMenu(0), nullptr);
    EXPECT_EQ(m_menu.GetSubMenu(0)->GetMenuItemCount(), 3u);
    // A separator has no text to change; unknown items are refused.
    EXPECT_FALSE(m_menu.GetSubMenu(0)->SetMenuItemText(1, "x", MF_BYPOSITION));
    EXPECT_FALSE(m_menu.ModifyMenu(4242, MF_BYCOMMAND, 1, "x"));
    // 101 + 10 is 111, the id given to the item above, so the item exists and the refusal comes
    // from MF_POPUP.
    EXPECT_FALSE(m_menu.ModifyMenu(101 + 10, MF_BYCOMMAND | MF_POPUP, 0, "x"));
}

TEST_F(MenuTest, BuiltMenusAppendItemsAndPopups)
{
    CMenu bar;
    EXPECT_FALSE(bar.AppendMenu(MF_STRING, 1, "x")) << "not created";
    ASSERT_TRUE(bar.CreateMenu());
    CMenu* pPopup = bar.AppendPopup("&Tools");
    ASSERT_NE(pPopup, nullptr);
    EXPECT_TRUE(pPopup->AppendMenu(MF_STRING | MF_CHECKED, 301, "Grid"));
    EXPECT_TRUE(pPopup->AppendMenu(MF_SEPARATOR));
    EXPECT_FALSE(pPopup->AppendMenu(MF_POPUP, 0, "no")) << "popups come from AppendPopup";
    // The bar is asked, yet the item is in the popup: the search by command goes down into
    // appended popups too.
    EXPECT_EQ(bar.GetMenuState(301, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(pPopup->GetMenuState(1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_TRUE(bar.DestroyMenu());
    EXPECT_EQ(bar.GetMenuItemCount(), 0u);
    EXPECT_FALSE(bar.IsMenu());
}
} // namespace
