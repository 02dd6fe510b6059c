// The command table against the shipped language file: every command with a
// text has it, as do the messages and dialog titles the frame and the
// document show.

#include "app/shell/FrameCommands.h"

#include "localization/Localization.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(FrameCommandTable, IdsAreUniqueAndEveryTextIsShipped)
{
    CKDLocalization table;
    ASSERT_TRUE(table.Load(std::string(PLENNIX_BIN_DIR) + "language.txt", "ENGLISH"));
    std::set<UINT> ids;
    for (const SFrameCommand* command = GetFrameCommands(); command->m_uiId; ++command)
    {
        EXPECT_TRUE(ids.insert(command->m_uiId).second) << command->m_uiId;
        EXPECT_EQ(command, FindFrameCommand(command->m_uiId));
        if (*command->m_pcTextKey)
        {
            EXPECT_FALSE(table.GetString(command->m_pcTextKey).empty()) << command->m_pcTextKey;
        }
    }
    EXPECT_EQ(30u, ids.size());
    EXPECT_EQ(nullptr, FindFrameCommand(0));
    EXPECT_EQ(nullptr, FindFrameCommand(57634));
    for (const char* key :
         {"ID_TITTLE_NAME", "ID_MESSAGE_MODTHREAD", "ID_MESSAGE_FILESAVE",
          "ID_MESSAGE_FILETWAINSAVE", "ID_MESSAGE_MEMORYSAVE", "ID_MESSAGE_FILECANNTSAVE",
          "ID_MESSAGE_FILECANNTOPEN", "ID_MESSAGE_FILECANNTOPENMEGA",
          "ID_MESSAGE_FILECANNTOPENCONVET", "ID_DIALOG_OPEN", "ID_DIALOG_SAVEAS", "IDS_IMAGEFILE"})
        EXPECT_FALSE(table.GetString(key).empty()) << key;
}
