/*
 * Packs three names into one DEVNAMES block, reads them back, and checks that damaged blocks are
 * refused. DevNamesCreate reports the block's size in bytes, which DevNamesRead needs as its
 * bound, while the offsets inside count 16-bit characters.
 */
#include "platform/spooler/DevNames.h"

#include "platform/win/TextUtf16.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

TEST(DevNames, OffsetsCountCharactersFromTheBlockStart)
{
    size_t bytes = 0;
    DEVNAMES* names = DevNamesCreate("winspool", "PlennixPDF", "file:/x", bytes);
    ASSERT_TRUE(names);
    EXPECT_EQ(4, names->wDriverOffset);
    EXPECT_EQ(4 + 8 + 1, names->wDeviceOffset);
    EXPECT_EQ(13 + 10 + 1, names->wOutputOffset);
    EXPECT_EQ(0, names->wDefault);
    // The 8-byte header is 4 characters, hence the first offset of 4; the texts add 8 + 10 + 7
    // characters and 3 terminators, 64 bytes in all.
    EXPECT_EQ(8u + 2u * (8 + 10 + 7 + 3), bytes);
    const char16_t* chars = (const char16_t*)names;
    EXPECT_EQ(u"PlennixPDF", std::u16string(chars + names->wDeviceOffset));

    std::string driver, device, output;
    ASSERT_TRUE(DevNamesRead(names, bytes, driver, device, output));
    EXPECT_EQ("winspool", driver);
    EXPECT_EQ("PlennixPDF", device);
    EXPECT_EQ("file:/x", output);
    free(names);
}

TEST(DevNames, NamesOutsideLatinAndSurrogatePairsRoundTrip)
{
    size_t bytes = 0;
    const std::string device = "Drucker \xC3\xBC \xF0\x9F\x96\xA8"; // ü and a printer emoji
    // An empty driver still takes its terminator, so the device starts at 4 + 0 + 1 = 5.
    DEVNAMES* names = DevNamesCreate("", device, "", bytes);
    ASSERT_TRUE(names);
    // The emoji takes two 16-bit characters.
    EXPECT_EQ(4 + 0 + 1 + 12 + 1, names->wOutputOffset);
    std::string driver, read, output;
    ASSERT_TRUE(DevNamesRead(names, bytes, driver, read, output));
    EXPECT_EQ(device, read);
    free(names);
}

TEST(DevNames, ABlockWhoseOffsetsOrTextsLeaveItIsRefused)
{
    size_t bytes = 0;
    DEVNAMES* names = DevNamesCreate("d", "p", "o", bytes);
    ASSERT_TRUE(names);
    std::string a, b, c;
    EXPECT_FALSE(DevNamesRead(names, 6, a, b, c)) << "shorter than the header";
    // The block is 20 bytes; dropping 2 cuts off exactly the terminator after "o".
    EXPECT_FALSE(DevNamesRead(names, bytes - 2, a, b, c)) << "last text unterminated";
    names->wOutputOffset = 200;
    EXPECT_FALSE(DevNamesRead(names, bytes, a, b, c));
    names->wOutputOffset = 2; // inside the header
    EXPECT_FALSE(DevNamesRead(names, bytes, a, b, c));
    free(names);
}
