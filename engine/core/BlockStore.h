#pragma once
// Blocks of memory-mapped temporary files for pictures too large to keep on
// the heap. A block is named by a 32-bit handle:
//   bits 30-31 pool index, bits 16-29 file slot + 1 (0: no file),
//   bits 0-15 first page + 1 (1 for a single-block file).
// A block's bytes are reachable only between BlockLock and BlockUnlock.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct iovec;

constexpr uint32_t BLOCK_PAGE_SIZE = 65536;
constexpr uint32_t BLOCK_PAGES_PER_FILE = 1024;
constexpr uint64_t BLOCK_PAGE_FILE_SIZE = 0x4000000; // 1,024 pages of 64 KB
constexpr int BLOCK_POOL_COUNT = 4;
constexpr uint32_t BLOCK_MAX_SLOTS = 0x3FFF; // slot + 1 must fit bits 16-29

// Base of the file objects: one temporary file kept open for mapping.
class CMappedTempFile
{
public:
    CMappedTempFile(int iKind, uint64_t uiMappingSize);
    virtual ~CMappedTempFile();
    CMappedTempFile(const CMappedTempFile&) = delete;
    CMappedTempFile& operator=(const CMappedTempFile&) = delete;

    // Creates the file in folder with the name prefix and reserves its disk
    // space, so that a full disk fails here and not later on a mapped page.
    bool Create(const std::string& kFolder, const std::string& kPrefix);

    virtual bool Allocate(uint64_t uiSize, uint32_t& uiFirstPage);
    virtual bool Free(uint32_t uiFirstPage, bool& bEmpty);
    virtual void* Lock(uint32_t uiFirstPage);
    virtual void Unlock(uint32_t uiFirstPage);
    // True when the block starting at the page was never written since the
    // file was created: its bytes are the file's zeros.
    virtual bool IsFresh(uint32_t uiFirstPage) { return false; }
    // Writes the parts one after another into the block starting at the
    // page, from uiOffset on, through the file rather than a view.
    bool Write(uint32_t uiFirstPage, uint64_t uiOffset, const iovec* pkParts, int iCount);

    int GetKind() const { return m_iKind; }
    uint64_t GetMappingSize() const { return m_uiMappingSize; }
    const std::string& GetName() const { return m_kName; }

protected:
    // The block's place in the file: its first byte and its length; false
    // for a page that starts no block.
    virtual bool GetBlockExtent(uint32_t uiFirstPage, uint64_t& uiStart, uint64_t& uiLength)
    {
        return false;
    }
    void* MapView(uint64_t uiOffset, uint64_t uiLength);
    static void UnmapView(void* pView, uint64_t uiLength);

    std::mutex m_kCritical;
    std::string m_kName;
    uint64_t m_uiMappingSize;
    int m_iMapping; // file descriptor kept for mapping
    int m_iKind;    // 1 page file, 0 single-block file
};

// A 64 MB file carved into 64 KB pages, first fit.
class CPagedTempFile : public CMappedTempFile
{
public:
    CPagedTempFile();
    ~CPagedTempFile() override;

    bool Allocate(uint64_t uiSize, uint32_t& uiFirstPage) override;
    bool Free(uint32_t uiFirstPage, bool& bEmpty) override;
    void* Lock(uint32_t uiFirstPage) override;
    void Unlock(uint32_t uiFirstPage) override;
    bool IsFresh(uint32_t uiFirstPage) override;

    // Pages of the block starting at the page, 0 when there is none.
    uint32_t GetBlockPages(uint32_t uiFirstPage);

protected:
    bool GetBlockExtent(uint32_t uiFirstPage, uint64_t& uiStart, uint64_t& uiLength) override;

private:
    struct SBlock
    {
        uint32_t uiFirstPage;
        uint32_t uiPages;
        int iLockCount;
        void* pView;
        bool bFresh;
    };
    unsigned char m_aucPageMap[BLOCK_PAGES_PER_FILE]; // 0 free, 1 used
    unsigned char m_aucWritten[BLOCK_PAGES_PER_FILE]; // handed out at least once
    std::map<uint32_t, SBlock> m_kBlocks;
};

// A file holding exactly one block larger than a page file.
class CSingleBlockTempFile : public CMappedTempFile
{
public:
    explicit CSingleBlockTempFile(uint64_t uiSize);
    ~CSingleBlockTempFile() override;

    bool Allocate(uint64_t uiSize, uint32_t& uiFirstPage) override;
    bool Free(uint32_t uiFirstPage, bool& bEmpty) override;
    void* Lock(uint32_t uiFirstPage) override;
    void Unlock(uint32_t uiFirstPage) override;
    bool IsFresh(uint32_t uiFirstPage) override { return uiFirstPage == 0; }

protected:
    bool GetBlockExtent(uint32_t uiFirstPage, uint64_t& uiStart, uint64_t& uiLength) override;

private:
    bool m_bInUse = false;
    int m_iLockCount = 0;
    void* m_pView = nullptr;
};

// One pool of temporary files.
class CBlockStorage
{
public:
    CBlockStorage();
    ~CBlockStorage();
    CBlockStorage(const CBlockStorage&) = delete;
    CBlockStorage& operator=(const CBlockStorage&) = delete;

    // Handle without the pool bits.
    bool Allocate(uint64_t uiSize, uint32_t& uiHandle);
    void Free(uint32_t uiHandle);
    void* Lock(uint32_t uiHandle);
    void Unlock(uint32_t uiHandle);
    bool IsFresh(uint32_t uiHandle);
    bool Write(uint32_t uiHandle, uint64_t uiOffset, const iovec* pkParts, int iCount);

    // Destroys every file and sweeps the folder; the pool stays usable.
    void Shutdown();

    uint64_t GetBytesInUse() const { return m_uiBytesInUse; }
    size_t GetFileCount() const;
    CMappedTempFile* GetFile(uint32_t uiHandle) const;

private:
    bool AddFile(CMappedTempFile* pFile, uint32_t& uiSlot);
    void RemoveFolderWhenUnused();

    std::vector<CMappedTempFile*> m_kFiles;
    std::string m_kPrefix;
    uint64_t m_uiBytesInUse = 0;
};

// The pools; index 0..3.
CBlockStorage& BlockStoragePool(int iPool);
// The folder of this process's temporary files, with no trailing '/'; empty
// while no file exists.
std::string BlockStoreFolder();
// The same folder, made now when it does not exist yet; empty when it cannot
// be made. Other private temporary files of the process go there too, so the
// exit sweep removes them with the pages.
std::string BlockStoreEnsureFolder();

bool BlockAlloc(uint64_t uiSize, uint32_t& uiHandle);
// The same for a block whose every byte the caller writes next (BlockWrite):
// pages that an earlier block left behind are not cleared first.
bool BlockAllocForOverwrite(uint64_t uiSize, uint32_t& uiHandle);
// Writes the parts, one after another, into the block from uiOffset on;
// false, with the block's bytes undefined, when they run past its end or
// the file refuses them. The bytes go through the file, not a view: the
// kernel fills the pages in large pieces, where a copy through a fresh view
// faults them in 4 KB at a time; views of the block see them at once, as
// both are the file's page cache.
bool BlockWrite(uint32_t uiHandle, uint64_t uiOffset, const iovec* pkParts, int iCount);
void BlockFree(uint32_t& uiHandle);
void* BlockLock(uint32_t uiHandle);
void BlockUnlock(uint32_t uiHandle);

// Deletes every "*.tmp" in the folder, then the folder; nothing for "".
void DeleteTempFiles(const char* pcFolder);
bool FileExists(const char* pcPath);
bool DeleteFileByName(const char* pcPath);
// Size from the file's status, 0 when it cannot be read.
uint64_t GetFileSize(const char* pcPath);
