#include "localization/UnicodeTextReader.h"

#include "support/FifoWatch.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <vector>

namespace
{
std::vector<std::string> ReadAll(const std::string& bytes,
                                 CUnicodeTextReader::Encoding* encoding = nullptr)
{
    CTempFile file(bytes);
    CUnicodeTextReader reader(file.Path());
    if (encoding)
        *encoding = reader.GetEncoding();
    std::vector<std::string> lines;
    std::string line;
    for (int guard = 0; guard < 10000 && reader.ReadLine(line); ++guard)
        lines.push_back(line);
    return lines;
}

std::string Utf16(const std::u16string& text, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text)
    {
        char hi = (char)(c >> 8), lo = (char)(c & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}
} // namespace

// The same two rows in each encoding the reader knows; the texts come back as
// UTF-8 whatever the file's encoding.
TEST(UnicodeTextReader, DecodesEachEncodingByItsMark)
{
    const std::u16string text = u"KEY\tCaf\u00e9 \u20ac\r\nJA\t\u65e5\u672c";
    const std::vector<std::string> expected = {"KEY\tCaf\xC3\xA9 \xE2\x82\xAC",
                                               "JA\t\xE6\x97\xA5\xE6\x9C\xAC"};
    struct SCase
    {
        const char* name;
        std::string bytes;
        CUnicodeTextReader::Encoding encoding;
        std::vector<std::string> lines;
    };
    const SCase cases[] = {
        {"utf16le", Utf16(text, false), CUnicodeTextReader::ENCODING_UTF16_LE, expected},
        {"utf16be", Utf16(text, true), CUnicodeTextReader::ENCODING_UTF16_BE, expected},
        {"utf8", "\xEF\xBB\xBFKEY\tCaf\xC3\xA9 \xE2\x82\xAC\r\nJA\t\xE6\x97\xA5\xE6\x9C\xAC",
         CUnicodeTextReader::ENCODING_UTF8, expected},
        // Windows-1252: E9 is e acute, 80 the euro sign, 9C the oe ligature.
        {"ansi",
         "KEY\tCaf\xE9 \x80\r\nJA\t\x9C",
         CUnicodeTextReader::ENCODING_ANSI,
         {"KEY\tCaf\xC3\xA9 \xE2\x82\xAC", "JA\t\xC5\x93"}},
    };
    for (const SCase& c : cases)
    {
        CUnicodeTextReader::Encoding encoding;
        EXPECT_EQ(c.lines, ReadAll(c.bytes, &encoding)) << c.name;
        EXPECT_EQ(c.encoding, encoding) << c.name;
    }
}

TEST(UnicodeTextReader, SplitsLinesAtCrLfCrAndLf)
{
    struct SCase
    {
        const char* bytes;
        std::vector<std::string> lines;
    };
    const SCase cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        // A final line break makes one more, empty line.
        {"a\r\n", {"a", ""}},
        {"a\n", {"a", ""}},
        {"a", {"a"}},
        {"", {""}},
        {"\r\n", {"", ""}},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(c.lines, ReadAll(std::string("\xEF\xBB\xBF") + c.bytes)) << c.bytes;
        EXPECT_EQ(c.lines, ReadAll(c.bytes)) << c.bytes;
    }
}

TEST(UnicodeTextReader, LeavesTheLineAloneOnceAtEndAndWhenTheFileIsMissing)
{
    CTempFile file("one");
    CUnicodeTextReader reader(file.Path());
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ("one", line);
    EXPECT_TRUE(reader.IsEOF());
    line = "kept";
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_EQ("kept", line);

    CUnicodeTextReader missing("/no/such/folder/language.txt");
    EXPECT_TRUE(missing.IsEOF());
    EXPECT_FALSE(missing.ReadLine(line));
    EXPECT_EQ("kept", line);
}

// Without a complete mark the first bytes belong to the first line.
TEST(UnicodeTextReader, IncompleteMarksAreAnsiText)
{
    EXPECT_EQ(std::vector<std::string>({"\xC3\xAF\xC2\xBBx"}), ReadAll("\xEF\xBBx"));
    EXPECT_EQ(std::vector<std::string>({"\xC3\xBF"}), ReadAll("\xFF"));
    EXPECT_EQ(std::vector<std::string>({"\xC3\xBE"}), ReadAll("\xFE"));
}

TEST(UnicodeTextReader, MalformedUtf8BecomesReplacementCharacters)
{
    const std::string fffd = "\xEF\xBF\xBD";
    struct SCase
    {
        std::string bytes;
        std::string line;
    };
    const SCase cases[] = {
        // A stray continuation byte.
        {"\x80"
         "A",
         fffd + "A"},
        // Four-byte leads are not decoded: each of the four bytes is one
        // replacement character.
        {"\xF0\x9F\x98\x80", fffd + fffd + fffd + fffd},
        // Continuation bytes are taken as they come.
        {"\xC3"
         "A",
         "\xC3\x81"},
        // A two-byte character cut by the end of the file is dropped.
        {"A\xC3", "A"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(std::vector<std::string>({c.line}), ReadAll("\xEF\xBB\xBF" + c.bytes));
}

TEST(UnicodeTextReader, JoinsSurrogatePairsAndReplacesLoneOnes)
{
    EXPECT_EQ(std::vector<std::string>({"\xF0\x9F\x98\x80"}), ReadAll(Utf16(u"\U0001F600", false)));
    EXPECT_EQ(std::vector<std::string>({"\xEF\xBF\xBDx"}),
              ReadAll(Utf16(std::u16string(1, (char16_t)0xD800) + u"x", true)));
    // An odd last byte is not a character.
    EXPECT_EQ(std::vector<std::string>({"a"}), ReadAll(Utf16(u"a", false) + "b"));
}

// Lines longer than the read buffer, with a line end on the buffer boundary.
TEST(UnicodeTextReader, ReadsAcrossTheBufferBoundary)
{
    std::u16string first(511, u'x');
    std::u16string second(3000, u'y');
    auto lines = ReadAll(Utf16(first + u"\r\n" + second, false));
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(std::string(511, 'x'), lines[0]);
    EXPECT_EQ(std::string(3000, 'y'), lines[1]);
}

// The language file is outside input: whatever stands at its path that is
// not a regular file of a language file's size is met at once with an
// empty reader, and a FIFO never holds the caller.
TEST(UnicodeTextReader, RefusesWhatIsNotAModestRegularFile)
{
    CTempFolder folder;
    CFifoWatch fifo(folder / "fifo.txt");
    ASSERT_TRUE(fifo.IsMade());
    const std::string large = folder.Write("large.txt", "ENGLISH\nKEY\tText\n");
    ASSERT_EQ(0, truncate(large.c_str(), (off_t)CUnicodeTextReader::MAX_FILE_BYTES + 1));
    const std::string cases[] = {fifo.Path(), folder.Path(), large, "/dev/null"};
    for (const std::string& path : cases)
    {
        std::string line = "kept";
        EXPECT_TRUE(fifo.ReturnsWithoutWaiting(
            [&]
            {
                CUnicodeTextReader reader(path);
                EXPECT_TRUE(reader.IsEOF());
                EXPECT_FALSE(reader.ReadLine(line));
            }))
            << path;
        EXPECT_EQ("kept", line) << path;
    }
}

// What is read is the file as it was opened: lines written after that are
// not reached.
TEST(UnicodeTextReader, ReadsNoFurtherThanTheSizeWhenOpened)
{
    for (const std::string mark : {"", "\xEF\xBB\xBF"})
    {
        CTempFolder folder;
        const std::string path = folder.Write("language.txt", mark + "a\nb");
        CUnicodeTextReader reader(path);
        {
            std::ofstream(path, std::ios::app) << "c\nd\n";
        }
        std::vector<std::string> lines;
        std::string line;
        for (int guard = 0; guard < 100 && reader.ReadLine(line); ++guard)
            lines.push_back(line);
        EXPECT_EQ(std::vector<std::string>({"a", "b"}), lines) << mark.size();
    }
}
