#include "app/shell/ResourceLibrary.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace
{
std::vector<std::pair<std::string, std::string>> g_kNotices;

void RecordNotice(const std::string& text, const std::string& caption)
{
    g_kNotices.emplace_back(text, caption);
}

class ResourceLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FreeResourceLibrary();
        g_kNotices.clear();
        SetResourceNotice(RecordNotice);
    }
    void TearDown() override
    {
        FreeResourceLibrary();
        SetResourceNotice(nullptr);
    }
};

const UINT kIds[] = {IDC_KD_HAND, IDC_KD_CORNER, IDC_KD_SIDE, IDC_KD_PRINTAREA};
} // namespace

TEST_F(ResourceLibrary, LoadsFromTheProgramFolderWithItsFourCursors)
{
    ASSERT_TRUE(LoadResourceLibrary(PLENNIX_BIN_DIR)) << Platform::GetModuleError();
    EXPECT_TRUE(g_kNotices.empty());
    ASSERT_NE(nullptr, GetResourceModule());

    for (UINT id : kIds)
    {
        const KDCursorImage* cursor = LoadResourceCursor(id);
        ASSERT_NE(nullptr, cursor) << std::hex << id;
        EXPECT_EQ(id, cursor->id);
        EXPECT_EQ(32, cursor->width);
        EXPECT_EQ(32, cursor->height);
        ASSERT_GE(cursor->hotX, 0);
        ASSERT_LT(cursor->hotX, 32);
        ASSERT_GE(cursor->hotY, 0);
        ASSERT_LT(cursor->hotY, 32);

        // Clear, black and white pixels only, with the figure within a few
        // pixels of the hot spot so that the pointer sits on it.
        std::set<uint32_t> colours;
        int nearest = 1000;
        for (int y = 0; y < 32; ++y)
        {
            for (int x = 0; x < 32; ++x)
            {
                uint32_t p = cursor->pixels[y * 32 + x];
                colours.insert(p);
                if (p != 0u)
                    nearest =
                        std::min(nearest, std::abs(x - cursor->hotX) + std::abs(y - cursor->hotY));
            }
        }
        EXPECT_TRUE(colours.count(0u) && colours.count(0xFF000000u)) << std::hex << id;
        for (uint32_t p : colours)
            EXPECT_TRUE(p == 0u || p == 0xFF000000u || p == 0xFFFFFFFFu) << std::hex << p;
        EXPECT_LE(nearest, 4) << std::hex << id;
    }
    EXPECT_EQ(nullptr, LoadResourceCursor(0x2732));

    // A second load keeps the library that is there.
    Platform::HMODULE module = GetResourceModule();
    EXPECT_TRUE(LoadResourceLibrary(PLENNIX_BIN_DIR));
    EXPECT_EQ(module, GetResourceModule());

    FreeResourceLibrary();
    EXPECT_EQ(nullptr, GetResourceModule());
    EXPECT_EQ(nullptr, LoadResourceCursor(IDC_KD_HAND));
}

TEST_F(ResourceLibrary, CursorsDifferFromEachOther)
{
    ASSERT_TRUE(LoadResourceLibrary(PLENNIX_BIN_DIR));
    std::set<std::vector<uint32_t>> images;
    for (UINT id : kIds)
    {
        const KDCursorImage* c = LoadResourceCursor(id);
        ASSERT_NE(nullptr, c);
        images.emplace(c->pixels, c->pixels + 32 * 32);
    }
    EXPECT_EQ(4u, images.size());
}

// What cannot be loaded is told once, in the loader's own words: a missing
// file, a damaged one and a library of another make each say what they are,
// never "file not found" for all three.
TEST_F(ResourceLibrary, AFailedLoadIsToldOnceWithItsRealReason)
{
    CTempFolder temp("plennix_res");
    ASSERT_FALSE(temp.Path().empty());
    const std::string damaged = temp.Path() + "/damaged";
    const std::string foreign = temp.Path() + "/foreign";
    ASSERT_TRUE(std::filesystem::create_directory(damaged));
    ASSERT_TRUE(std::filesystem::create_directory(foreign));
    // The start of a shared object and nothing after it.
    const std::string elfStart("\x7f"
                               "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                               16);
    std::ofstream(damaged + "/" + KDRESOURCE_FILE_NAME, std::ios::binary) << elfStart;
    // A real library, but not ours: it has no cursor table.
    std::filesystem::copy_file(PLENNIX_BIN_DIR "libQuorrel.so",
                               foreign + "/" + KDRESOURCE_FILE_NAME);
    const std::string notFound = Platform::FormatSystemMessage(ENOENT);

    struct SCase
    {
        std::string folder;
        bool saysNotFound;
    } cases[] = {
        {temp.Path() + "/no-such-folder", true},
        {damaged, false},
        {foreign, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.folder);
        g_kNotices.clear();
        EXPECT_FALSE(LoadResourceLibrary(c.folder));
        ASSERT_EQ(1u, g_kNotices.size());
        EXPECT_EQ("Error", g_kNotices[0].second);
        const std::string& text = g_kNotices[0].first;
        EXPECT_NE(std::string::npos, text.find(c.folder + "/" + KDRESOURCE_FILE_NAME)) << text;
        EXPECT_EQ(c.saysNotFound, text.find(notFound) != std::string::npos) << text;
        EXPECT_EQ(text, GetResourceLibraryError());
        EXPECT_EQ(nullptr, GetResourceModule());
        for (UINT id : kIds)
            EXPECT_EQ(nullptr, LoadResourceCursor(id));
    }

    // A later good load forgets the reason.
    EXPECT_TRUE(LoadResourceLibrary(PLENNIX_BIN_DIR));
    EXPECT_TRUE(GetResourceLibraryError().empty());
}
