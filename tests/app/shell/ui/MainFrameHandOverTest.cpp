// What reaches the main frame's window from outside it, on the offscreen
// platform: files dropped on the picture, and a second start's file or
// folder that the hand-over's judge let through.

#include "app/shell/ui/MainFrame.h"

#include "MainFrameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST_F(MainFrameTest, FilesDroppedOnThePictureOpenUnlessAVisitIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(MakeFrame(true));
    const std::string first = OpenPhoto(true);
    const std::string second = m_kFolder / "second.bmp";
    ASSERT_TRUE(WritePicture(second, 320, 200, Gradient()));
    DropOnPicture({second});
    EXPECT_EQ(m_kDocument.m_strPathName, second);
    EXPECT_EQ(View().m_pOriginalImage->m_kPixels.m_iWidth, 320);

    m_pFrame->SendCommand(ID_EDIT_ZV);
    ASSERT_EQ(m_pFrame->m_bPanelShown, 1);
    m_kBoxes.clear();
    DropOnPicture({first});
    EXPECT_EQ(m_kDocument.m_strPathName, second);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{m_kTable.GetString("ID_MESSAGE_MODTHREAD")});
}

// What the hand-over's judge lets through (QRZVAppAppTest drives the judge).
TEST_F(MainFrameTest, ASecondStartsFileOpensHereAndAFolderOpensTheDialogThere)
{
    ASSERT_NO_FATAL_FAILURE(MakeFrame(false));
    OpenPhoto(false);
    const std::string other = m_kFolder / "other.bmp";
    ASSERT_TRUE(WritePicture(other, 200, 150, Gradient()));
    m_pFrame->ShowWindow(SW_MINIMIZE);
    m_pFrame->OnHandOver(other);
    EXPECT_FALSE(m_pFrame->IsIconic()) << "the window comes up for a second start";
    EXPECT_EQ(m_kDocument.m_strPathName, other);

    std::string initialFolder;
    SetFileDialogResponder(
        [&](CFileDialog& dialog)
        {
            initialFolder = dialog.m_ofn.strInitialDir;
            return IDCANCEL;
        });
    m_pFrame->OnHandOver(m_kFolder.Path());
    EXPECT_EQ(initialFolder, m_kFolder.Path());
}
