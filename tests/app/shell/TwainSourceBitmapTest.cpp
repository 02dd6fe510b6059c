#include "app/shell/TwainSource.h"
#include "support/ByteWriter.h"
#include "support/TempFolder.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

namespace
{

struct SLayout
{
    int bits;
    int32_t width;
    int32_t height;
    uint32_t coloursUsed;
};

// A bitmap block as a scanner hands it over: header, table of the size the
// header implies, rows; every byte after the header numbered so that a
// copy can be checked byte for byte.
std::vector<uint8_t> MakeDib(const SLayout& layout, size_t table, size_t image)
{
    std::vector<uint8_t> dib(40 + table + image);
    TestBytes::PokeLe32(dib, 0, 40);
    TestBytes::PokeLe32(dib, 4, (uint32_t)layout.width);
    TestBytes::PokeLe32(dib, 8, (uint32_t)layout.height);
    dib[12] = 1;
    dib[14] = (uint8_t)layout.bits;
    TestBytes::PokeLe32(dib, 32, layout.coloursUsed);
    for (size_t i = 40; i < dib.size(); i++)
        dib[i] = (uint8_t)(i * 7);
    return dib;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

class TwainSourceBitmapTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(folder.empty()); }
    std::vector<std::string> Entries() const { return temp.Names(); }

    CTempFolder temp{"plennix_bmp"};
    std::string folder = temp.Path();
    std::string path = temp / "untitled.bmp";
};
} // namespace

// Each depth the writer takes: the table as the bitmap says (colours used,
// else 2^bits), rows padded to 4 bytes, the height's size whichever way the
// rows run, the image size written into the copied header.
TEST_F(TwainSourceBitmapTest, WritesEachDepthWithItsTableAndRows)
{
    struct SCase
    {
        SLayout layout;
        size_t table;
        size_t row;
    };
    const SCase cases[] = {
        {{1, 10, 3, 0}, 8, 4},
        {{4, 5, 2, 0}, 64, 4},
        {{8, 3, 2, 0}, 1024, 4},
        {{8, 3, 2, 16}, 64, 4},
        {{24, 101, 2, 0}, 0, 304}, // 101 x 24 = 2424 bits, 2432 with
                                   // padding
        {{24, 1, -3, 0}, 0, 4},    // top-down rows
        {{24, 2, 1, 2}, 8, 8},     // a 24-bit bitmap carrying a small table
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.layout.bits) + " bits, width " +
                     std::to_string(c.layout.width));
        size_t image = c.row * (size_t)std::abs(c.layout.height);
        std::vector<uint8_t> dib = MakeDib(c.layout, c.table, image);
        ASSERT_TRUE(CTwainSource::WriteBitmapFile(dib.data(), dib.size(), path));
        std::vector<uint8_t> file = ReadFile(path);
        ASSERT_EQ(14 + 40 + c.table + image, file.size());
        EXPECT_EQ('B', file[0]);
        EXPECT_EQ('M', file[1]);
        EXPECT_EQ(file.size(), TestBytes::PeekLe32(file, 2));
        EXPECT_EQ(0u, TestBytes::PeekLe32(file, 6));
        EXPECT_EQ(14 + 40 + c.table, TestBytes::PeekLe32(file, 10));
        EXPECT_EQ(image, TestBytes::PeekLe32(file, 14 + 20));
        std::vector<uint8_t> expected = dib;
        TestBytes::PokeLe32(expected, 20, (uint32_t)image);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + 14));
        struct stat st;
        ASSERT_EQ(0, stat(path.c_str(), &st));
        EXPECT_EQ(0600u, st.st_mode & 0777);
        EXPECT_EQ(std::vector<std::string>({"untitled.bmp"}), Entries());
    }
}

// An 8-bit bitmap of 101 by 3 that says nothing about its colours has the
// whole table of 256 before its 104-byte rows.
TEST_F(TwainSourceBitmapTest, EightBitsWithoutAColourCountHaveTheWholeTable)
{
    std::vector<uint8_t> dib = MakeDib({8, 101, 3, 0}, 1024, 104 * 3);
    ASSERT_TRUE(CTwainSource::WriteBitmapFile(dib.data(), dib.size(), path));
    std::vector<uint8_t> file = ReadFile(path);
    EXPECT_EQ(14u + 40 + 1024, TestBytes::PeekLe32(file, 10));
    EXPECT_EQ(14u + 40 + 1024 + 312, file.size());
}

// What the writer does not write, or a block shorter than its header says,
// is refused, and no file (not even a temporary one) is left.
TEST_F(TwainSourceBitmapTest, RefusesWhatItDoesNotWrite)
{
    struct SCase
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
    };
    auto Field = [](size_t at, uint32_t value)
    { return [at, value](std::vector<uint8_t>& dib) { TestBytes::PokeLe32(dib, at, value); }; };
    auto Byte = [](size_t at, uint8_t value)
    { return [at, value](std::vector<uint8_t>& dib) { dib[at] = value; }; };
    auto Cut = [](size_t bytes)
    { return [bytes](std::vector<uint8_t>& dib) { dib.resize(dib.size() - bytes); }; };
    const SCase cases[] = {
        {"core header", Field(0, 12)},
        {"version 5 header", Field(0, 124)},
        {"16 bits", Byte(14, 16)},
        {"32 bits", Byte(14, 32)},
        {"2 bits", Byte(14, 2)},
        {"two planes", Byte(12, 2)},
        {"run-length coded", Field(16, 1)},
        {"bit fields", Field(16, 3)},
        {"no width", Field(4, 0)},
        {"negative width", Field(4, (uint32_t)-5)},
        {"no height", Field(8, 0)},
        {"more colours than the depth has", Field(32, 257)},
        {"one byte short", Cut(1)},
        {"short of the table", Cut(1000)},
        {"header only", Cut(1032)},
        {"shorter than a header", Cut(1033)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> dib = MakeDib({8, 3, 2, 0}, 1024, 8);
        c.change(dib);
        EXPECT_FALSE(CTwainSource::WriteBitmapFile(dib.data(), dib.size(), path));
        EXPECT_TRUE(Entries().empty());
    }
    std::vector<uint8_t> fourBits = MakeDib({4, 5, 2, 17}, 68, 8);
    EXPECT_FALSE(CTwainSource::WriteBitmapFile(fourBits.data(), fourBits.size(), path));
    EXPECT_FALSE(CTwainSource::WriteBitmapFile(nullptr, 100, path));
    std::vector<uint8_t> good = MakeDib({8, 3, 2, 0}, 1024, 8);
    EXPECT_FALSE(
        CTwainSource::WriteBitmapFile(good.data(), good.size(), folder + "/missing/untitled.bmp"));
    EXPECT_TRUE(Entries().empty());
}

// A write the file system cuts short is a failure, and the earlier file at
// the path stays as it was.
TEST_F(TwainSourceBitmapTest, AShortWriteFailsAndKeepsTheOldFile)
{
    std::vector<uint8_t> small = MakeDib({8, 3, 2, 0}, 1024, 8);
    ASSERT_TRUE(CTwainSource::WriteBitmapFile(small.data(), small.size(), path));
    std::vector<uint8_t> before = ReadFile(path);

    std::vector<uint8_t> large = MakeDib({24, 400, 400, 0}, 0, 1200 * 400);
    struct rlimit old;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    struct rlimit limit = old;
    limit.rlim_cur = 4096;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
    BOOL written = CTwainSource::WriteBitmapFile(large.data(), large.size(), path);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(before, ReadFile(path));
    EXPECT_EQ(std::vector<std::string>({"untitled.bmp"}), Entries());
}

// A link planted at the path is replaced, never followed.
TEST_F(TwainSourceBitmapTest, ALinkAtThePathIsReplacedNotFollowed)
{
    const std::string victim = folder + "/victim";
    {
        std::ofstream file(victim);
        file << "keep";
    }
    ASSERT_EQ(0, symlink(victim.c_str(), path.c_str()));
    std::vector<uint8_t> dib = MakeDib({8, 3, 2, 0}, 1024, 8);
    ASSERT_TRUE(CTwainSource::WriteBitmapFile(dib.data(), dib.size(), path));
    struct stat st;
    ASSERT_EQ(0, lstat(path.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    std::vector<uint8_t> kept = ReadFile(victim);
    EXPECT_EQ(std::string("keep"), std::string(kept.begin(), kept.end()));
}
