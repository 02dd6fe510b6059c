#include "engine/core/BlockStore.h"

#include "platform/win/SystemPaths.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr uint64_t MB = 1024 * 1024;

bool IsMapped(void* p)
{
    return msync(p, BLOCK_PAGE_SIZE, MS_ASYNC) == 0;
}

bool DirExists(const std::string& k)
{
    struct stat s;
    return stat(k.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// Every test starts from and returns to a store without blocks.
class BlockStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < BLOCK_POOL_COUNT; i++)
            ASSERT_EQ(BlockStoragePool(i).GetFileCount(), 0u);
    }
    void TearDown() override
    {
        for (uint32_t& h : m_kHandles)
            if (h)
                BlockFree(h);
    }
    uint32_t Alloc(uint64_t uiSize)
    {
        uint32_t h = 0;
        EXPECT_TRUE(BlockAlloc(uiSize, h)) << uiSize;
        m_kHandles.push_back(h);
        return h;
    }
    void Free(uint32_t h)
    {
        for (uint32_t& k : m_kHandles)
            if (k == h)
                BlockFree(k);
    }
    uint32_t PagesOf(uint32_t h)
    {
        auto* pFile = dynamic_cast<CPagedTempFile*>(BlockStoragePool(h >> 30).GetFile(h));
        return pFile ? pFile->GetBlockPages((h & 0xFFFF) - 1) : 0;
    }
    std::vector<uint32_t> m_kHandles;
};
} // namespace

TEST_F(BlockStoreTest, BlocksTakeWholePagesOneAfterAnother)
{
    struct
    {
        uint64_t uiSize;
        uint32_t uiHandle, uiPages;
    } akCases[] = {
        {1, 0x00010001, 1},     // page 0
        {65536, 0x00010002, 1}, // page 1
        {65537, 0x00010003, 2}, // pages 2-3
        {1, 0x00010005, 1},     // page 4
    };
    for (const auto& c : akCases)
    {
        uint32_t h = Alloc(c.uiSize);
        EXPECT_EQ(h, c.uiHandle) << c.uiSize;
        EXPECT_EQ(PagesOf(h), c.uiPages) << c.uiSize;
    }
    EXPECT_EQ(BlockStoragePool(0).GetFileCount(), 1u);
    EXPECT_EQ(BlockStoragePool(0).GetBytesInUse(), BLOCK_PAGE_FILE_SIZE);
    uint32_t h = 0;
    EXPECT_FALSE(BlockAlloc(0, h));
}

TEST_F(BlockStoreTest, ThirdBlockOfThirtyMegabytesOpensASecondPageFile)
{
    EXPECT_EQ(Alloc(30 * MB), 0x00010001u);
    EXPECT_EQ(Alloc(30 * MB), 0x00010000u | (480 + 1));
    EXPECT_EQ(Alloc(30 * MB), 0x00020001u); // 64 pages left in file 1 are too few
    EXPECT_EQ(BlockStoragePool(0).GetFileCount(), 2u);
    EXPECT_EQ(BlockStoragePool(0).GetBytesInUse(), 2 * BLOCK_PAGE_FILE_SIZE);
    // A small block still fits the rest of the first file.
    EXPECT_EQ(Alloc(64 * BLOCK_PAGE_SIZE), 0x00010000u | (960 + 1));
}

TEST_F(BlockStoreTest, FreedPagesAreReusedFirstFitAndComeBackZeroed)
{
    uint32_t hA = Alloc(2 * BLOCK_PAGE_SIZE);
    uint32_t hB = Alloc(3 * BLOCK_PAGE_SIZE);
    uint32_t hC = Alloc(1);
    EXPECT_EQ(hB, 0x00010003u);
    EXPECT_EQ(hC, 0x00010006u);
    auto* p = (unsigned char*)BlockLock(hB);
    ASSERT_TRUE(p);
    memset(p, 0x5A, 3 * BLOCK_PAGE_SIZE);
    BlockUnlock(hB);
    Free(hB);

    // The same count of pages goes back into the hole, zero-filled.
    uint32_t hB2 = Alloc(3 * BLOCK_PAGE_SIZE);
    EXPECT_EQ(hB2, hB);
    p = (unsigned char*)BlockLock(hB2);
    ASSERT_TRUE(p);
    for (size_t i = 0; i < 3 * BLOCK_PAGE_SIZE; i += 4099)
        ASSERT_EQ(p[i], 0) << i;
    BlockUnlock(hB2);
    Free(hB2);

    // Fewer pages fill the hole from its start, then its rest.
    EXPECT_EQ(Alloc(2 * BLOCK_PAGE_SIZE), hB);
    EXPECT_EQ(Alloc(1), hB + 2);
    // A larger block does not fit the hole and goes after the last block.
    EXPECT_EQ(Alloc(2 * BLOCK_PAGE_SIZE), hC + 1);
    (void)hA;
}

TEST_F(BlockStoreTest, LargeBlockHasItsOwnFileWhichGoesWithTheFolderOnFree)
{
    uint32_t hSmall = Alloc(100);
    const std::string kFolder = BlockStoreFolder();
    ASSERT_FALSE(kFolder.empty());
    EXPECT_EQ(kFolder.rfind(Platform::GetTempFolder() + "KDTmp", 0), 0u) << kFolder;
    struct stat s;
    ASSERT_EQ(stat(kFolder.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0700u);

    uint32_t hBig = Alloc(100 * MB);
    EXPECT_EQ(hBig, 0x00020001u);
    CMappedTempFile* pFile = BlockStoragePool(0).GetFile(hBig);
    ASSERT_TRUE(pFile);
    EXPECT_EQ(pFile->GetKind(), 0);
    const std::string kName = pFile->GetName();
    EXPECT_EQ(kName.rfind(kFolder + "/KD_", 0), 0u) << kName;
    EXPECT_EQ(kName.substr(kName.size() - 4), ".tmp");
    EXPECT_EQ(GetFileSize(kName.c_str()), 100 * MB);
    EXPECT_EQ(BlockStoragePool(0).GetBytesInUse(), BLOCK_PAGE_FILE_SIZE + 100 * MB);

    auto* p = (unsigned char*)BlockLock(hBig);
    ASSERT_TRUE(p);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[100 * MB - 1], 0);
    p[100 * MB - 1] = 7;
    BlockUnlock(hBig);

    // Freeing it deletes its file; the folder stays for the small block.
    Free(hBig);
    EXPECT_FALSE(FileExists(kName.c_str()));
    EXPECT_TRUE(DirExists(kFolder));
    EXPECT_EQ(BlockStoragePool(0).GetBytesInUse(), BLOCK_PAGE_FILE_SIZE);

    // The last block takes the folder with it.
    Free(hSmall);
    EXPECT_FALSE(DirExists(kFolder));
    EXPECT_TRUE(BlockStoreFolder().empty());
    EXPECT_EQ(BlockStoragePool(0).GetBytesInUse(), 0u);

    // A later allocation makes a new private folder.
    Alloc(1);
    EXPECT_TRUE(DirExists(BlockStoreFolder()));
}

TEST_F(BlockStoreTest, LocksNestAndTheLastUnlockUnmaps)
{
    uint32_t h = Alloc(BLOCK_PAGE_SIZE);
    void* p1 = BlockLock(h);
    void* p2 = BlockLock(h);
    ASSERT_TRUE(p1);
    EXPECT_EQ(p1, p2);
    memset(p1, 0x33, BLOCK_PAGE_SIZE);
    BlockUnlock(h);
    EXPECT_TRUE(IsMapped(p1));
    BlockUnlock(h);
    EXPECT_FALSE(IsMapped(p1));
    // The bytes outlive the view.
    auto* p = (unsigned char*)BlockLock(h);
    ASSERT_TRUE(p);
    EXPECT_EQ(p[0], 0x33);
    EXPECT_EQ(p[BLOCK_PAGE_SIZE - 1], 0x33);
    BlockUnlock(h);
}

TEST_F(BlockStoreTest, HandlesThatNameNoBlockMapNothing)
{
    uint32_t h = Alloc(10);
    const uint32_t auiBad[] = {
        0,          // no file
        0x0000FFFF, // slot bits 0
        0x00050001, // slot beyond the pool
        0x00010000, // page part 0
        0x00010002, // page without a block
        0x40010001, // another pool
        0x00010401, // page beyond the file
    };
    for (uint32_t uiBad : auiBad)
    {
        EXPECT_EQ(BlockLock(uiBad), nullptr) << std::hex << uiBad;
        BlockUnlock(uiBad); // nothing happens
    }
    void* p = BlockLock(h);
    EXPECT_TRUE(p);
    BlockUnlock(h);
    uint32_t hFreed = h;
    Free(h);
    EXPECT_EQ(BlockLock(hFreed), nullptr);
}

TEST_F(BlockStoreTest, WritesGoThroughTheFileIntoTheBlockAndItsViews)
{
    uint32_t hFirst = Alloc(BLOCK_PAGE_SIZE);
    uint32_t h = Alloc(2 * BLOCK_PAGE_SIZE);
    auto* pView = (unsigned char*)BlockLock(h); // mapped before the writes
    ASSERT_TRUE(pView);

    // Many small parts (more than one system call takes) after a large one,
    // from an offset: they land one after another.
    std::vector<unsigned char> kBig(70000, 0xA5);
    std::vector<unsigned char> kSmall(3000);
    std::vector<iovec> kParts{iovec{kBig.data(), kBig.size()}};
    for (size_t i = 0; i < kSmall.size(); i++)
    {
        kSmall[i] = (unsigned char)(i % 251 + 1);
        kParts.push_back(iovec{&kSmall[i], 1});
    }
    kParts.push_back(iovec{nullptr, 0});
    ASSERT_TRUE(BlockWrite(h, 10, kParts.data(), (int)kParts.size()));
    EXPECT_EQ(pView[9], 0);
    EXPECT_EQ(pView[10], 0xA5);
    EXPECT_EQ(pView[10 + 69999], 0xA5);
    EXPECT_EQ(memcmp(pView + 10 + 70000, kSmall.data(), kSmall.size()), 0);
    EXPECT_EQ(pView[10 + 70000 + 3000], 0);
    BlockUnlock(h);
    auto* p = (unsigned char*)BlockLock(h);
    ASSERT_TRUE(p);
    EXPECT_EQ(memcmp(p + 10 + 70000, kSmall.data(), kSmall.size()), 0);
    BlockUnlock(h);
    // The block before it is untouched.
    p = (unsigned char*)BlockLock(hFirst);
    ASSERT_TRUE(p);
    EXPECT_EQ(p[BLOCK_PAGE_SIZE - 1], 0);
    BlockUnlock(hFirst);

    // A write may end at the block's last page's end, never past it.
    unsigned char auc[2] = {7, 8};
    const iovec kTwo{auc, 2};
    const uint64_t uiEnd = 2 * BLOCK_PAGE_SIZE;
    EXPECT_TRUE(BlockWrite(h, uiEnd - 2, &kTwo, 1));
    EXPECT_FALSE(BlockWrite(h, uiEnd - 1, &kTwo, 1));
    EXPECT_FALSE(BlockWrite(h, uiEnd + 1, &kTwo, 0));
    EXPECT_FALSE(BlockWrite(h, UINT64_MAX, &kTwo, 1));
    EXPECT_FALSE(BlockWrite(0x00010000, 0, &kTwo, 1)); // no block
    EXPECT_FALSE(BlockWrite(0x0000FFFF, 0, &kTwo, 1)); // no file
    const iovec kHuge[2] = {{auc, SIZE_MAX}, {auc, 2}};
    EXPECT_FALSE(BlockWrite(h, 0, kHuge, 2)); // lengths that overflow
    uint32_t hFreed = h;
    Free(h);
    EXPECT_FALSE(BlockWrite(hFreed, 0, &kTwo, 1));

    // A block of its own file takes writes up to its end as well.
    uint32_t hBig = Alloc(BLOCK_PAGE_FILE_SIZE + 3);
    EXPECT_TRUE(BlockWrite(hBig, BLOCK_PAGE_FILE_SIZE + 1, &kTwo, 1));
    EXPECT_FALSE(BlockWrite(hBig, BLOCK_PAGE_FILE_SIZE + 2, &kTwo, 1));
    p = (unsigned char*)BlockLock(hBig);
    ASSERT_TRUE(p);
    EXPECT_EQ(p[BLOCK_PAGE_FILE_SIZE + 1], 7);
    EXPECT_EQ(p[BLOCK_PAGE_FILE_SIZE + 2], 8);
    BlockUnlock(hBig);
}

TEST_F(BlockStoreTest, ExitSweepRemovesOnlyThisProcessesFolder)
{
    // A folder of another running instance, with a page file in it.
    std::string kOther = Platform::GetTempFolder() + "KDTmpXXXXXX";
    ASSERT_TRUE(mkdtemp(kOther.data()));
    const std::string kOtherFile = kOther + "/KD_other.tmp";
    FILE* f = fopen(kOtherFile.c_str(), "w");
    ASSERT_TRUE(f);
    fclose(f);

    uint32_t h = Alloc(10);
    const std::string kMine = BlockStoreFolder();
    const std::string kMyFile = BlockStoragePool(0).GetFile(h)->GetName();
    for (int i = 0; i < BLOCK_POOL_COUNT; i++)
        BlockStoragePool(i).Shutdown(); // what runs at exit
    m_kHandles.clear();
    EXPECT_FALSE(FileExists(kMyFile.c_str()));
    EXPECT_FALSE(DirExists(kMine));
    EXPECT_TRUE(FileExists(kOtherFile.c_str()));

    DeleteTempFiles(kOther.c_str());
    EXPECT_FALSE(DirExists(kOther));
}

TEST(BlockStoreFilesTest, DeleteTempFilesSweepsOnlyTmpFiles)
{
    CTempFolder kFolder("kdsweep");
    const std::string kDir = kFolder.Path();
    ASSERT_FALSE(kDir.empty());
    for (const char* pcName : {"a.tmp", "KD_b.tmp", "keep.txt"})
    {
        FILE* f = fopen((kDir + "/" + pcName).c_str(), "w");
        ASSERT_TRUE(f);
        fclose(f);
    }
    DeleteTempFiles(kDir.c_str());
    EXPECT_FALSE(FileExists((kDir + "/a.tmp").c_str()));
    EXPECT_FALSE(FileExists((kDir + "/KD_b.tmp").c_str()));
    EXPECT_TRUE(FileExists((kDir + "/keep.txt").c_str()));
    EXPECT_TRUE(DirExists(kDir)); // not empty, so it stays

    EXPECT_TRUE(DeleteFileByName((kDir + "/keep.txt").c_str()));
    DeleteTempFiles(kDir.c_str());
    EXPECT_FALSE(DirExists(kDir));
    DeleteTempFiles(""); // nothing
    DeleteTempFiles(nullptr);
}

TEST(BlockStoreFilesTest, FileQueries)
{
    CTempFolder kFolder("kdfile");
    const std::string kDir = kFolder.Path();
    ASSERT_FALSE(kDir.empty());
    const std::string kPath = kDir + "/f.bin";
    FILE* f = fopen(kPath.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite("12345", 1, 5, f);
    fclose(f);
    EXPECT_TRUE(FileExists(kPath.c_str()));
    EXPECT_EQ(GetFileSize(kPath.c_str()), 5u);
    EXPECT_TRUE(DeleteFileByName(kPath.c_str()));
    EXPECT_FALSE(FileExists(kPath.c_str()));
    EXPECT_EQ(GetFileSize(kPath.c_str()), 0u);
    EXPECT_FALSE(DeleteFileByName(kPath.c_str()));
    EXPECT_FALSE(FileExists(nullptr));
}
