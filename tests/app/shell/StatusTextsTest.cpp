// The status bar's texts: file type by name, size, picture, time and zoom.

#include "app/shell/StatusTexts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
// Local time is UTC for the length of a test.
class CUtcZone
{
public:
    CUtcZone()
    {
        // The value is copied because setenv may invalidate the pointer getenv returned. m_bHad
        // keeps an unset TZ apart from one set to an empty string.
        if (const char* tz = std::getenv("TZ"))
            m_kSaved = tz, m_bHad = true;
        setenv("TZ", "UTC", 1);
        // The C library takes up the changed variable here; local time conversions need not all
        // reread TZ by themselves.
        tzset();
    }
    ~CUtcZone()
    {
        // A variable that was not there is removed again, since an empty TZ would not bring back
        // the system's own zone.
        if (m_bHad)
            setenv("TZ", m_kSaved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_kSaved;
    bool m_bHad = false;
};
} // namespace

TEST(StatusTexts, FileTypeByTheNamesExtension)
{
    // current is the type held before the call and type the one expected after it. A foreign
    // extension drops the old type: "a.gif.txt" turns GIF into FILE_TYPE_UNKNOWN, which shares
    // JPEG's word and icon.
    const struct
    {
        const char* name;
        int current;
        int type;
        const char* word;
        UINT icon;
    } cases[] = {
        {"a.JpEg", FILE_TYPE_UNKNOWN, FILE_TYPE_JPEG, "JPEG", IDI_FILE_JPEG},
        {"a.jpg", FILE_TYPE_GIF, FILE_TYPE_JPEG, "JPEG", IDI_FILE_JPEG},
        {"a.tif", FILE_TYPE_BMP, FILE_TYPE_UNKNOWN, "JPEG", IDI_FILE_JPEG},
        {"  a.gif  ", FILE_TYPE_UNKNOWN, FILE_TYPE_GIF, "GIF", IDI_FILE_GIF},
        {"\ta.Bmp\n", FILE_TYPE_UNKNOWN, FILE_TYPE_BMP, "BMP", IDI_FILE_BMP},
        {"page.scan.bmp", FILE_TYPE_GIF, FILE_TYPE_BMP, "BMP", IDI_FILE_BMP},
        {"a.gif.txt", FILE_TYPE_GIF, FILE_TYPE_UNKNOWN, "JPEG", IDI_FILE_JPEG},
        // An empty name (or only blanks) leaves the type as it was.
        {"", FILE_TYPE_GIF, FILE_TYPE_GIF, "GIF", IDI_FILE_GIF},
        {"   ", FILE_TYPE_BMP, FILE_TYPE_BMP, "BMP", IDI_FILE_BMP},
        // A name without a dot has no extension, whatever it spells.
        {"gif", FILE_TYPE_BMP, FILE_TYPE_UNKNOWN, "JPEG", IDI_FILE_JPEG},
        {"a.", FILE_TYPE_BMP, FILE_TYPE_UNKNOWN, "JPEG", IDI_FILE_JPEG},
    };
    for (const auto& c : cases)
    {
        // The quotes make blank and empty names visible in a failure message.
        SCOPED_TRACE(std::string("\"") + c.name + "\"");
        const int type = FileTypeFromName(c.name, c.current);
        EXPECT_EQ(c.type, type);
        EXPECT_STREQ(c.word, FileTypeWord(type));
        EXPECT_EQ(c.icon, FileTypeIcon(type));
    }
}

TEST(StatusTexts, SizeZoomAndPicture)
{
    // Whole kilobytes are cut off, not rounded: 2047 / 1024 gives 1.
    EXPECT_EQ("0 KB", FormatFileSize(1023));
    EXPECT_EQ("1 KB", FormatFileSize(1024));
    EXPECT_EQ("1 KB", FormatFileSize(2047));
    // Beyond 2 GiB the count does not wrap.
    EXPECT_EQ("4194304 KB", FormatFileSize(int64_t(4) << 30));

    // 0.125 is exact in binary, so 12.5 is a true tie and must go up to 13; rounding half to even
    // would give 12.
    EXPECT_EQ("13%", FormatZoom(0.125f));
    EXPECT_EQ("100%", FormatZoom(1.0f));
    EXPECT_EQ("12%", FormatZoom(0.124f));
    EXPECT_EQ("1600%", FormatZoom(16.0f));

    // The depth is bytes per pixel times eight, so 3 gives 24b.
    EXPECT_EQ("800x600x24b JPEG", FormatPictureSize(800, 600, 3, FILE_TYPE_JPEG));
    EXPECT_EQ("320x200x8b GIF", FormatPictureSize(320, 200, 1, FILE_TYPE_GIF));
    EXPECT_EQ("1x1x32b JPEG", FormatPictureSize(1, 1, 4, FILE_TYPE_UNKNOWN));
}

TEST(StatusTexts, TimeInTheCLocalesTwelveHourForm)
{
    CUtcZone utc;
    // 22:13:20 is shown as 10 PM; the next two cover hours 0 and 12, which both read as 12.
    EXPECT_EQ("11/14/2023 10:13:20 PM", FormatModificationTime(1700000000));
    EXPECT_EQ("01/01/1970 12:00:00 AM", FormatModificationTime(0));
    EXPECT_EQ("03/05/2021 12:00:09 PM", FormatModificationTime(1614945609));
}

TEST(StatusTexts, FieldsOfAFile)
{
    CUtcZone utc;
    CFileStatus file;
    file.m_szFullName = "/photos/2021/Page 7.GIF";
    file.m_size = 5000;
    file.m_mtime = 1700000000;
    // Starts as JPEG so that the GIF expected below can only come from the file's name, whose
    // capitals do not matter.
    int type = FILE_TYPE_JPEG;
    SStatusFields fields;
    ASSERT_TRUE(MakeStatusFields(file, 640, 480, 3, 0.5f, type, fields));
    EXPECT_EQ(FILE_TYPE_GIF, type);
    EXPECT_EQ("Page 7.GIF", fields.m_kName);
    // 5000 / 1024 is 4.88, cut to 4.
    EXPECT_EQ("4 KB", fields.m_kSize);
    EXPECT_EQ("640x480x24b GIF", fields.m_kPicture);
    EXPECT_EQ("11/14/2023 10:13:20 PM", fields.m_kTime);
    EXPECT_EQ("50%", fields.m_kZoom);
    EXPECT_EQ(IDI_FILE_GIF, fields.m_uiIcon);

    // No usable name: nothing is filled and the type stays.
    for (const char* bad : {"", "/photos/"})
    {
        // A marked name shows that a refused call writes nothing; type still holds GIF from the
        // call above.
        SStatusFields untouched;
        untouched.m_kName = "kept";
        file.m_szFullName = bad;
        EXPECT_FALSE(MakeStatusFields(file, 1, 1, 3, 1.0f, type, untouched)) << bad;
        EXPECT_EQ("kept", untouched.m_kName);
        EXPECT_EQ(FILE_TYPE_GIF, type);
    }
}
