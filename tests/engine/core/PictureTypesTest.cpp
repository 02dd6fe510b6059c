#include "engine/core/PictureTypes.h"

#include <gtest/gtest.h>

// What a name's extension makes of the file: the program's own types in any
// case, ".jpe" only where the writer is asked, nothing else at all.
TEST(PictureTypes, KindOfAPathComesFromItsExtension)
{
    struct SCase
    {
        const char* m_pcPath;
        int m_iListed;
        int m_iWritten;
    };
    const SCase akCases[] = {
        {"/p/a.jpg", PICTURE_JPEG, PICTURE_JPEG},     {"/p/a.JPeG", PICTURE_JPEG, PICTURE_JPEG},
        {"/p/a.Jpe", PICTURE_NONE, PICTURE_JPEG},     {"a.bmp", PICTURE_BMP, PICTURE_BMP},
        {"/p/a.GIF", PICTURE_GIF, PICTURE_GIF},       {"/p/a.tif", PICTURE_NONE, PICTURE_NONE},
        {"/p/a.gif.txt", PICTURE_NONE, PICTURE_NONE}, {"/p/a.jpgx", PICTURE_NONE, PICTURE_NONE},
        {"/p/jpg", PICTURE_NONE, PICTURE_NONE},       {"/p.jpg/a", PICTURE_NONE, PICTURE_NONE},
        {"/p/.gif", PICTURE_GIF, PICTURE_GIF},        {"", PICTURE_NONE, PICTURE_NONE},
    };
    for (const SCase& kCase : akCases)
    {
        EXPECT_EQ(kCase.m_iListed, PictureKindOfPath(kCase.m_pcPath)) << kCase.m_pcPath;
        EXPECT_EQ(kCase.m_iWritten, PictureKindOfPath(kCase.m_pcPath, true)) << kCase.m_pcPath;
    }
}

// A kind's number is its place in the save-as list, so the extension and
// word of each place are those of that list's filter.
TEST(PictureTypes, EachKindHasItsExtensionAndWord)
{
    EXPECT_STREQ(".jpg", PictureExtensionOf(1));
    EXPECT_STREQ(".bmp", PictureExtensionOf(2));
    EXPECT_STREQ(".gif", PictureExtensionOf(3));
    EXPECT_STREQ("JPEG", PictureWordOf(PICTURE_JPEG));
    EXPECT_STREQ("BMP", PictureWordOf(PICTURE_BMP));
    EXPECT_STREQ("GIF", PictureWordOf(PICTURE_GIF));
    for (int iKind : {(int)PICTURE_NONE, 4, -1})
    {
        EXPECT_EQ(nullptr, PictureExtensionOf(iKind)) << iKind;
        EXPECT_EQ(nullptr, PictureWordOf(iKind)) << iKind;
    }
}

// The dialogs' filters, built from the table, are the texts the dialogs
// have always shown.
TEST(PictureTypes, FiltersAreTheDialogsTexts)
{
    EXPECT_STREQ(" (*.bmp;*.jpg;*.jpeg;*.gif)|*.bmp;*.jpg;*.jpeg;*.gif|BMP Windows Bitmap "
                 "(*.bmp)|*.bmp|JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|GIF (*.gif)|*.gif||",
                 PictureOpenFilterPatterns());
    EXPECT_STREQ("JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|BMP Windows Bitmap (*.bmp)|*.bmp|GIF "
                 "(*.gif)|*.gif||",
                 PictureSaveFilter());
    EXPECT_STREQ("BMP (.bmp);JPEG (.jpg;.jpeg);|*.bmp;*.jpg;*.jpeg|", PictureImportFilter());
}
