/*
 * Hands out blocks of memory-mapped temporary files through 32-bit handles. The free functions
 * take the pool from the top two bits and pass the rest to that CBlockStorage, which finds the
 * file by its slot and hands it the page. Requests up to 64 MB share page files; a larger one gets
 * a file of its own. A block is allocated, then locked or written, then freed, and a file goes
 * with its last block. File objects lock their own state, but a pool's slot list has no lock, so
 * calls into one pool must not overlap.
 */
#include "engine/core/BlockStore.h"

#include "platform/win/SystemPaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// One private folder per process, so that two running instances never
// delete each other's pages. It is made when the first file needs it and
// forgotten when it is removed.
std::mutex s_kFolderLock;
std::string s_kFolder;

// Returns the remembered folder only if it still exists on disk, since something outside the
// process may have removed it; otherwise makes a new one. An empty result means the folder could
// not be made.
std::string EnsureFolder()
{
    std::lock_guard<std::mutex> kGuard(s_kFolderLock);
    struct stat kStat;
    if (!s_kFolder.empty() && stat(s_kFolder.c_str(), &kStat) == 0 && S_ISDIR(kStat.st_mode))
        return s_kFolder;
    // No separator is added here, so the folder lands inside the temp folder only if that path
    // already ends in one.
    std::string kTemplate = Platform::GetTempFolder() + "KDTmpXXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> kBuf(kTemplate.begin(), kTemplate.end());
    kBuf.push_back(0);
    if (!mkdtemp(kBuf.data()))
    {
        s_kFolder.clear();
        return std::string();
    }
    chmod(kBuf.data(), 0700);
    s_kFolder = kBuf.data();
    return s_kFolder;
}

// Forgets the name only when the folder is really gone, by this rmdir or already before it, so
// that the next EnsureFolder makes a new one. rmdir refuses a folder that still has entries.
void RemoveFolder()
{
    std::lock_guard<std::mutex> kGuard(s_kFolderLock);
    if (s_kFolder.empty())
        return;
    // Fails harmlessly while another pool still has files in it.
    if (rmdir(s_kFolder.c_str()) == 0 || errno == ENOENT)
        s_kFolder.clear();
}

// Set by Pools before ShutdownPools is registered, so the exit handler can read it without going
// through Pools again.
CBlockStorage* s_pkPools = nullptr;

void ShutdownPools()
{
    for (int i = 0; i < BLOCK_POOL_COUNT; i++)
        s_pkPools[i].Shutdown();
}

CBlockStorage* Pools()
{
    // Never destroyed: pictures held by other static objects may be freed
    // after every destructor of this unit ran. The files themselves go at
    // exit through ShutdownPools.
    static CBlockStorage* s_pkMade = []
    {
        s_pkPools = new CBlockStorage[BLOCK_POOL_COUNT];
        atexit(ShutdownPools);
        return s_pkPools;
    }();
    return s_pkMade;
}
} // namespace

// ---------------------------------------------------------------------------
// CMappedTempFile

CMappedTempFile::CMappedTempFile(int iKind, uint64_t uiMappingSize)
    : m_uiMappingSize(uiMappingSize), m_iMapping(-1), m_iKind(iKind)
{
}

// Runs after the derived destructor, which has already unmapped its views. The name is set only
// once Create has fully succeeded, so an object whose Create failed unlinks nothing here.
CMappedTempFile::~CMappedTempFile()
{
    if (m_iMapping >= 0)
        close(m_iMapping);
    m_iMapping = -1;
    if (!m_kName.empty())
        unlink(m_kName.c_str());
    m_kName.clear();
    m_uiMappingSize = 0;
}

// Works once per object: an open descriptor makes a second call fail. It takes the folder lock
// inside the file lock, so code holding s_kFolderLock must not call into a file object.
bool CMappedTempFile::Create(const std::string& kFolder, const std::string& kPrefix)
{
    std::lock_guard<std::mutex> kGuard(m_kCritical);
    if (kPrefix.empty() || m_uiMappingSize == 0 || m_iMapping >= 0)
        return false;
    std::string kDir = kFolder.empty() ? EnsureFolder() : kFolder;
    if (kDir.empty())
        return false;
    std::string kTemplate = kDir + "/" + kPrefix + "XXXXXX.tmp";
    std::vector<char> kBuf(kTemplate.begin(), kTemplate.end());
    kBuf.push_back(0);
    // The 4 is the length of ".tmp", which mkstemps leaves untouched behind the X characters.
    // DeleteTempFiles finds the files by that same ending.
    int iFd = mkstemps(kBuf.data(), 4);
    if (iFd < 0)
        return false;
    // posix_fallocate returns the error number itself instead of setting errno, hence the
    // comparison with 0.
    if (posix_fallocate(iFd, 0, (off_t)m_uiMappingSize) != 0)
    {
        close(iFd);
        unlink(kBuf.data());
        return false;
    }
    m_kName = kBuf.data();
    m_iMapping = iFd;
    return true;
}

void* CMappedTempFile::MapView(uint64_t uiOffset, uint64_t uiLength)
{
    if (m_iMapping < 0 || uiLength == 0 || uiOffset + uiLength > m_uiMappingSize)
        return nullptr;
    // MAP_SHARED makes stores through the view reach the file, so the bytes outlast the unmapping
    // and are there again at the next lock. mmap needs an offset on a system page boundary;
    // callers pass 0 or a multiple of BLOCK_PAGE_SIZE.
    void* p =
        mmap(nullptr, uiLength, PROT_READ | PROT_WRITE, MAP_SHARED, m_iMapping, (off_t)uiOffset);
    return p == MAP_FAILED ? nullptr : p;
}

void CMappedTempFile::UnmapView(void* pView, uint64_t uiLength)
{
    if (pView)
        munmap(pView, uiLength);
}

// Succeeds only when every byte has been written. A failure part way leaves the earlier parts in
// the file.
bool CMappedTempFile::Write(uint32_t uiFirstPage, uint64_t uiOffset, const iovec* pkParts,
                            int iCount)
{
    if (iCount < 0 || (iCount > 0 && !pkParts))
        return false;
    uint64_t uiTotal = 0;
    for (int i = 0; i < iCount; i++)
    {
        // Keeps the sum from wrapping round to a small total that would pass the length check
        // below.
        if (pkParts[i].iov_len > UINT64_MAX - uiTotal)
            return false;
        uiTotal += pkParts[i].iov_len;
    }
    // The extent is read under the lock; the writes need none, as a block's
    // bytes belong to its holder and pwritev takes no shared position.
    uint64_t uiStart = 0, uiLength = 0;
    int iFd = -1;
    {
        std::lock_guard<std::mutex> kGuard(m_kCritical);
        if (!GetBlockExtent(uiFirstPage, uiStart, uiLength))
            return false;
        iFd = m_iMapping;
    }
    // Subtracting after the offset test cannot underflow. In a one-page block of 65536 bytes,
    // offset 65000 leaves 536, so 600 bytes are refused. The limit is the block's whole pages, not
    // the size first asked for.
    if (iFd < 0 || uiOffset > uiLength || uiTotal > uiLength - uiOffset)
        return false;
    // A system call takes at most IOV_MAX parts, and may write fewer bytes
    // than asked: it goes on from where the last one stopped.
    std::vector<iovec> kLeft(pkParts, pkParts + iCount);
    size_t uiNext = 0;
    off_t iAt = (off_t)(uiStart + uiOffset);
    while (uiNext < kLeft.size())
    {
        // Empty parts are skipped so that a pwritev result of 0 can only mean no progress, which
        // ends the loop as a failure.
        if (kLeft[uiNext].iov_len == 0)
        {
            uiNext++;
            continue;
        }
        const int iBatch = (int)std::min<size_t>(kLeft.size() - uiNext, IOV_MAX);
        const ssize_t iDone = pwritev(iFd, kLeft.data() + uiNext, iBatch, iAt);
        if (iDone < 0 && errno == EINTR)
            continue;
        if (iDone <= 0)
            return false;
        iAt += iDone;
        size_t uiBytes = (size_t)iDone;
        // Uses up the written bytes part by part. With parts of 10 and 20 bytes and 15 written,
        // the first is finished and the second moves on by 5, leaving 15 for the next call.
        while (uiBytes > 0)
        {
            iovec& kPart = kLeft[uiNext];
            const size_t n = std::min(uiBytes, kPart.iov_len);
            kPart.iov_base = (char*)kPart.iov_base + n;
            kPart.iov_len -= n;
            uiBytes -= n;
            if (kPart.iov_len == 0)
                uiNext++;
        }
    }
    return true;
}

// The base holds no blocks, so its versions of the block calls refuse everything; the derived
// classes supply the real ones.
bool CMappedTempFile::Allocate(uint64_t, uint32_t&)
{
    return false;
}

bool CMappedTempFile::Free(uint32_t, bool& bEmpty)
{
    bEmpty = false;
    return false;
}

void* CMappedTempFile::Lock(uint32_t)
{
    return nullptr;
}

void CMappedTempFile::Unlock(uint32_t) {}

// ---------------------------------------------------------------------------
// CPagedTempFile

CPagedTempFile::CPagedTempFile() : CMappedTempFile(1, BLOCK_PAGE_FILE_SIZE)
{
    memset(m_aucPageMap, 0, sizeof(m_aucPageMap));
    memset(m_aucWritten, 0, sizeof(m_aucWritten));
}

// Views must be unmapped here, as the base destructor knows only the descriptor and the name.
// Blocks still locked lose their views too.
CPagedTempFile::~CPagedTempFile()
{
    std::lock_guard<std::mutex> kGuard(m_kCritical);
    for (auto& kEntry : m_kBlocks)
    {
        UnmapView(kEntry.second.pView, (uint64_t)kEntry.second.uiPages * BLOCK_PAGE_SIZE);
        kEntry.second.pView = nullptr;
    }
    m_kBlocks.clear();
}

// Takes whole pages and names the block by its first page, which is also its key in m_kBlocks.
// Fails when no free run is long enough, even if enough single pages are free.
bool CPagedTempFile::Allocate(uint64_t uiSize, uint32_t& uiFirstPage)
{
    std::lock_guard<std::mutex> kGuard(m_kCritical);
    if (uiSize == 0 || uiSize > BLOCK_PAGE_FILE_SIZE)
        return false;
    // Rounds up: 65536 bytes take 1 page, 65537 take 2.
    uint32_t uiPages = (uint32_t)((uiSize + BLOCK_PAGE_SIZE - 1) / BLOCK_PAGE_SIZE);
    // First fit: a run of free pages long enough, searching on after the
    // used page that ended a shorter run.
    uint32_t uiStart = 0;
    while (uiStart + uiPages <= BLOCK_PAGES_PER_FILE)
    {
        uint32_t uiRun = 0;
        while (uiRun < uiPages && m_aucPageMap[uiStart + uiRun] == 0)
            uiRun++;
        if (uiRun == uiPages)
        {
            // The block is fresh only if none of its pages was ever handed out. Free leaves
            // m_aucWritten set, so one reused page makes the whole block not fresh.
            bool bFresh = true;
            for (uint32_t i = 0; i < uiPages; i++)
            {
                bFresh = bFresh && m_aucWritten[uiStart + i] == 0;
                m_aucPageMap[uiStart + i] = 1;
                m_aucWritten[uiStart + i] = 1;
            }
            m_kBlocks[uiStart] = SBlock{uiStart, uiPages, 0, nullptr, bFresh};
            uiFirstPage = uiStart;
            return true;
        }
        // Skips the run and the used page that ended it. With pages 0, 1 and 3 used and 2 pages
        // wanted, the start goes 0, 1, 2 and then 4, where the run fits.
        uiStart += uiRun + 1;
    }
    return false;
}

// Frees whatever the lock count is, so pointers from Lock die with the block. bEmpty tells the
// pool to drop the file, and is also set when the page names no block but the file has none left.
bool CPagedTempFile::Free(uint32_t uiFirstPage, bool& bEmpty)
{
    std::lock_guard<std::mutex> kGuard(m_kCritical);
    bEmpty = false;
    auto it = m_kBlocks.find(uiFirstPage);
    if (it == m_kBlocks.end())
    {
        bEmpty = m_kBlocks.empty();
        return false;
    }
    UnmapView(it->second.pView, (uint64_t)it->second.uiPages * BLOCK_PAGE_SIZE);
    for (uint32_t i = 0; i < it->second.uiPages; i++)
        m_aucPageMap[it->second.uiFirstPage + i] = 0;
    m_kBlocks.erase(it);
    bEmpty = m_kBlocks.empty();
    return true;
}

// Nested locks share one view: the first maps it, later ones only raise the count and return the
// same pointer. A failed mapping leaves the count unchanged, so it needs no Unlock.
void* CPagedTempFile::Lock(uint32_t uiFirstPage)
{
    std::lock_guard<std::mutex> kGuard(m_kCritical);
    if (uiFirstPage >= BLOCK_PAGES_PER_FILE)
        return nullptr;
    auto it = m_kBlocks.find(uiFirstPage);
    if (it == m_kBlocks.end())
        return nullptr;
    SBlock& kBlock = it->second;
    if (kBlock.iLockCount == 0 || !kBlock.pView)
    {
        kBlock.pView = MapView((uint64_t)kBlock.uiFirstPage * BLOCK_PAGE_SIZE,
                               (uint64_t)kBlock.uiPages * BLOCK_PAGE_SIZE);
        if (!kBlock.pView)
            return nullptr;
    }
    kBlock.iLockCount++;
    return kBlock.pView;
}

void CPagedTempFile::Unlock(uint32_t uiFirstPage)
{
    std::lock_guard<std::mutex> kGuard(m_kCritical);
    auto it = m_kBlocks.find(uiFirstPage);
    if (it == m_kBlocks.end() || it->second.iLockCount <= 0)
        return;
    SBlock& kBlock = it->second;
    // The view goes with the last lock; until then the other holders still use it.
    if (--kBlock.iLockCount == 0)
    {
        UnmapView(kBlock.pView, (uint64_t)kBlock.uiPages * BLOCK_PAGE_SIZE);
        kBlock.pView = nullptr;
    }
}

// The flag is fixed at allocation and not updated by later writes, so it tells about the bytes
// only before the holder first writes.
bool CPagedTempFile::IsFresh(uint32_t uiFirstPage)
{
    std::lock_guard<std::mutex> kGuard(m_kCritical);
    auto it = m_kBlocks.find(uiFirstPage);
    return it != m_kBlocks.end() && it->second.bFresh;
}

// Takes no lock because Write calls it with m_kCritical held, and a std::mutex must not be locked
// twice by the same thread.
bool CPagedTempFile::GetBlockExtent(uint32_t uiFirstPage, uint64_t& uiStart, uint64_t& uiLength)
{
    auto it = m_kBlocks.find(uiFirstPage);
    if (it == m_kBlocks.end())
        return false;
    uiStart = (uint64_t)it->second.uiFirstPage * BLOCK_PAGE_SIZE;
    uiLength = (uint64_t)it->second.uiPages * BLOCK_PAGE_SIZE;
    return true;
}

uint32_t CPagedTempFile::GetBlockPages(uint32_t uiFirstPage)
{
    std::lock_guard<std::mutex> kGuard(m_kCritical);
    auto it = m_kBlocks.find(uiFirstPage);
    return it == m_kBlocks.end() ? 0 : it->second.uiPages;
}

// ---------------------------------------------------------------------------
// CSingleBlockTempFile

CSingleBlockTempFile::CSingleBlockTempFile(uint64_t uiSize) : CMappedTempFile(0, uiSize) {}

// Unmaps before the base destructor closes and unlinks the file; m_pView is null when no lock is
// held.
CSingleBlockTempFile::~CSingleBlockTempFile()
{
    std::lock_guard<std::mutex> kGuard(m_kCritical);
    UnmapView(m_pView, m_uiMappingSize);
    m_pView = nullptr;
}

// The block starts at page 0, so the low half of its handle is 1.
bool CSingleBlockTempFile::Allocate(uint64_t uiSize, uint32_t& uiFirstPage)
{
    std::lock_guard<std::mutex> kGuard(m_kCritical);
    if (m_bInUse || uiSize > m_uiMappingSize)
        return false;
    m_bInUse = true;
    uiFirstPage = 0;
    return true;
}

// One block is all the file holds, so freeing it reports the file empty and the pool deletes it.
bool CSingleBlockTempFile::Free(uint32_t, bool& bEmpty)
{
    std::lock_guard<std::mutex> kGuard(m_kCritical);
    UnmapView(m_pView, m_uiMappingSize);
    m_pView = nullptr;
    m_iLockCount = 0;
    m_bInUse = false;
    bEmpty = true;
    return true;
}

bool CSingleBlockTempFile::GetBlockExtent(uint32_t uiFirstPage, uint64_t& uiStart,
                                          uint64_t& uiLength)
{
    if (uiFirstPage != 0 || !m_bInUse)
        return false;
    uiStart = 0;
    uiLength = m_uiMappingSize;
    return true;
}

// Maps the whole file on the first lock and counts the nested ones, as the paged version does per
// block.
void* CSingleBlockTempFile::Lock(uint32_t uiFirstPage)
{
    std::lock_guard<std::mutex> kGuard(m_kCritical);
    if (uiFirstPage != 0 || !m_bInUse)
        return nullptr;
    if (m_iLockCount == 0 || !m_pView)
    {
        m_pView = MapView(0, m_uiMappingSize);
        if (!m_pView)
            return nullptr;
    }
    m_iLockCount++;
    return m_pView;
}

void CSingleBlockTempFile::Unlock(uint32_t uiFirstPage)
{
    std::lock_guard<std::mutex> kGuard(m_kCritical);
    if (uiFirstPage != 0 || m_iLockCount <= 0)
        return;
    if (--m_iLockCount == 0)
    {
        UnmapView(m_pView, m_uiMappingSize);
        m_pView = nullptr;
    }
}

// ---------------------------------------------------------------------------
// CBlockStorage

CBlockStorage::CBlockStorage() : m_kPrefix("KD_") {}

CBlockStorage::~CBlockStorage()
{
    Shutdown();
}

// Clearing the list makes old handles point past its end, so GetFile returns null for them and
// late frees do nothing, until new files take those slots.
void CBlockStorage::Shutdown()
{
    for (CMappedTempFile*& pFile : m_kFiles)
    {
        delete pFile;
        pFile = nullptr;
    }
    m_kFiles.clear();
    m_uiBytesInUse = 0;
    // The name is copied so that the sweep runs without the folder lock. Afterwards it is
    // forgotten only if it is still the current one and the folder is really gone.
    std::string kFolder;
    {
        std::lock_guard<std::mutex> kGuard(s_kFolderLock);
        kFolder = s_kFolder;
    }
    if (!kFolder.empty())
    {
        DeleteTempFiles(kFolder.c_str());
        struct stat kStat;
        std::lock_guard<std::mutex> kGuard(s_kFolderLock);
        if (s_kFolder == kFolder && stat(kFolder.c_str(), &kStat) != 0)
            s_kFolder.clear();
    }
}

size_t CBlockStorage::GetFileCount() const
{
    size_t n = 0;
    for (CMappedTempFile* pFile : m_kFiles)
        n += pFile != nullptr;
    return n;
}

// Reuses a null slot before growing the list. Slots are never shifted, because live handles
// contain their index. On failure the caller still owns the file.
bool CBlockStorage::AddFile(CMappedTempFile* pFile, uint32_t& uiSlot)
{
    for (size_t i = 0; i < m_kFiles.size(); i++)
    {
        if (!m_kFiles[i])
        {
            m_kFiles[i] = pFile;
            uiSlot = (uint32_t)i;
            return true;
        }
    }
    if (m_kFiles.size() >= BLOCK_MAX_SLOTS)
        return false;
    m_kFiles.push_back(pFile);
    uiSlot = (uint32_t)(m_kFiles.size() - 1);
    return true;
}

// Tries the existing page files in slot order, then makes a new one. m_uiBytesInUse counts whole
// files, so a block placed in an existing file leaves it unchanged.
bool CBlockStorage::Allocate(uint64_t uiSize, uint32_t& uiHandle)
{
    if (uiSize == 0)
        return false;
    uint32_t uiPage = 0;
    uint32_t uiSlot = 0;
    if (uiSize <= BLOCK_PAGE_FILE_SIZE)
    {
        for (size_t i = 0; i < m_kFiles.size(); i++)
        {
            if (m_kFiles[i] && m_kFiles[i]->GetKind() == 1 && m_kFiles[i]->Allocate(uiSize, uiPage))
            {
                // Both halves are stored plus one, so a valid handle is never 0. Slot 0 with page
                // 3 gives 0x10004.
                uiHandle = (uint32_t)(i + 1) << 16 | (uiPage + 1);
                return true;
            }
        }
        CPagedTempFile* pFile = new CPagedTempFile();
        if (!pFile->Create(std::string(), m_kPrefix) || !pFile->Allocate(uiSize, uiPage) ||
            !AddFile(pFile, uiSlot))
        {
            // The file must be deleted before the folder is tried, since rmdir needs it empty.
            delete pFile;
            RemoveFolderWhenUnused();
            return false;
        }
        m_uiBytesInUse += BLOCK_PAGE_FILE_SIZE;
        uiHandle = (uiSlot + 1) << 16 | (uiPage + 1);
        return true;
    }
    CSingleBlockTempFile* pFile = new CSingleBlockTempFile(uiSize);
    if (!pFile->Create(std::string(), m_kPrefix) || !pFile->Allocate(uiSize, uiPage) ||
        !AddFile(pFile, uiSlot))
    {
        delete pFile;
        RemoveFolderWhenUnused();
        return false;
    }
    m_uiBytesInUse += uiSize;
    uiHandle = (uiSlot + 1) << 16 | 1;
    return true;
}

// Returns null for slot part 0, for a slot past the end and for one whose file was dropped.
CMappedTempFile* CBlockStorage::GetFile(uint32_t uiHandle) const
{
    uint32_t uiSlotPart = (uiHandle >> 16) & 0x3FFF;
    if (uiSlotPart == 0 || uiSlotPart > m_kFiles.size())
        return nullptr;
    return m_kFiles[uiSlotPart - 1];
}

void CBlockStorage::Free(uint32_t uiHandle)
{
    CMappedTempFile* pFile = GetFile(uiHandle);
    uint32_t uiPagePart = uiHandle & 0xFFFF;
    if (!pFile || uiPagePart == 0)
        return;
    bool bEmpty = false;
    pFile->Free(uiPagePart - 1, bEmpty);
    if (bEmpty)
    {
        // The size is read before the delete, and the slot is set to null rather than erased so
        // that other handles keep their index.
        m_uiBytesInUse -= pFile->GetMappingSize();
        m_kFiles[((uiHandle >> 16) & 0x3FFF) - 1] = nullptr;
        delete pFile;
    }
    RemoveFolderWhenUnused();
}

void CBlockStorage::RemoveFolderWhenUnused()
{
    // Zero means that this pool has no file left; other pools may still have theirs in the folder.
    if (m_uiBytesInUse == 0)
        RemoveFolder();
}

void* CBlockStorage::Lock(uint32_t uiHandle)
{
    CMappedTempFile* pFile = GetFile(uiHandle);
    uint32_t uiPagePart = uiHandle & 0xFFFF;
    if (!pFile || uiPagePart == 0)
        return nullptr;
    return pFile->Lock(uiPagePart - 1);
}

void CBlockStorage::Unlock(uint32_t uiHandle)
{
    CMappedTempFile* pFile = GetFile(uiHandle);
    uint32_t uiPagePart = uiHandle & 0xFFFF;
    if (pFile && uiPagePart != 0)
        pFile->Unlock(uiPagePart - 1);
}

bool CBlockStorage::Write(uint32_t uiHandle, uint64_t uiOffset, const iovec* pkParts, int iCount)
{
    CMappedTempFile* pFile = GetFile(uiHandle);
    uint32_t uiPagePart = uiHandle & 0xFFFF;
    return pFile && uiPagePart != 0 && pFile->Write(uiPagePart - 1, uiOffset, pkParts, iCount);
}

bool CBlockStorage::IsFresh(uint32_t uiHandle)
{
    CMappedTempFile* pFile = GetFile(uiHandle);
    uint32_t uiPagePart = uiHandle & 0xFFFF;
    return pFile && uiPagePart != 0 && pFile->IsFresh(uiPagePart - 1);
}

// ---------------------------------------------------------------------------
// Free functions

CBlockStorage& BlockStoragePool(int iPool)
{
    // The mask keeps the index in 0 to 3, so 5 selects pool 1.
    return Pools()[iPool & 3];
}

std::string BlockStoreFolder()
{
    std::lock_guard<std::mutex> kGuard(s_kFolderLock);
    return s_kFolder;
}

std::string BlockStoreEnsureFolder()
{
    // The pools own the exit sweep of the folder, so they must exist too.
    Pools();
    return EnsureFolder();
}

namespace
{
// Tries the pools in order until one has room and writes uiHandle only on success. The trial lock
// is taken even when nothing is cleared, so a block that cannot be mapped is given back here
// rather than handed out.
bool AllocateBlock(uint64_t uiSize, bool bClear, uint32_t& uiHandle)
{
    if (uiSize == 0)
        return false;
    CBlockStorage* pkPools = Pools();
    for (uint32_t uiPool = 0; uiPool < BLOCK_POOL_COUNT; uiPool++)
    {
        uint32_t uiLocal = 0;
        if (!pkPools[uiPool].Allocate(uiSize, uiLocal))
            continue;
        // Pool 1 with local handle 0x10004 gives 0x40010004. The local part uses bits 0 to 29
        // only.
        uint32_t uiFull = uiPool << 30 | uiLocal;
        void* p = BlockLock(uiFull);
        if (!p)
        {
            BlockFree(uiFull);
            return false;
        }
        // A block made of pages never handed out before already reads as
        // the file's zeros; only reused pages need clearing.
        if (bClear && !pkPools[uiPool].IsFresh(uiLocal))
            memset(p, 0, uiSize);
        BlockUnlock(uiFull);
        uiHandle = uiFull;
        return true;
    }
    return false;
}
} // namespace

bool BlockAlloc(uint64_t uiSize, uint32_t& uiHandle)
{
    return AllocateBlock(uiSize, true, uiHandle);
}

bool BlockAllocForOverwrite(uint64_t uiSize, uint32_t& uiHandle)
{
    return AllocateBlock(uiSize, false, uiHandle);
}

bool BlockWrite(uint32_t uiHandle, uint64_t uiOffset, const iovec* pkParts, int iCount)
{
    return Pools()[uiHandle >> 30].Write(uiHandle & 0x3FFFFFFF, uiOffset, pkParts, iCount);
}

// Zeroes the caller's variable. Handle 0 names no file, so freeing the same variable again does
// nothing, but copies of the handle are not reset.
void BlockFree(uint32_t& uiHandle)
{
    Pools()[uiHandle >> 30].Free(uiHandle & 0x3FFFFFFF);
    uiHandle = 0;
}

void* BlockLock(uint32_t uiHandle)
{
    return Pools()[uiHandle >> 30].Lock(uiHandle & 0x3FFFFFFF);
}

void BlockUnlock(uint32_t uiHandle)
{
    Pools()[uiHandle >> 30].Unlock(uiHandle & 0x3FFFFFFF);
}

void DeleteTempFiles(const char* pcFolder)
{
    if (!pcFolder || !*pcFolder)
        return;
    if (DIR* pDir = opendir(pcFolder))
    {
        // Names are gathered first and unlinked after closedir, because changing a directory while
        // reading it leaves open which entries readdir still returns.
        std::vector<std::string> kNames;
        while (struct dirent* pEntry = readdir(pDir))
        {
            size_t n = strlen(pEntry->d_name);
            // The length test keeps the pointer from starting before a name shorter than four
            // characters.
            if (n >= 4 && strcmp(pEntry->d_name + n - 4, ".tmp") == 0)
                kNames.push_back(pEntry->d_name);
        }
        closedir(pDir);
        for (const std::string& kName : kNames)
            unlink((std::string(pcFolder) + "/" + kName).c_str());
    }
    // Works only on an empty folder, so one holding other files stays.
    rmdir(pcFolder);
}

// Tests whether the path can be opened for reading: a file without read permission counts as
// missing, and a readable folder counts as existing.
bool FileExists(const char* pcPath)
{
    if (!pcPath)
        return false;
    // Without waiting: opening a FIFO for reading would wait for a writer.
    int iFd = open(pcPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (iFd < 0)
        return false;
    close(iFd);
    return true;
}

bool DeleteFileByName(const char* pcPath)
{
    return pcPath && unlink(pcPath) == 0;
}

// An empty file also gives 0, so the result alone cannot tell it from a failure.
uint64_t GetFileSize(const char* pcPath)
{
    struct stat kStat;
    if (!pcPath || stat(pcPath, &kStat) != 0)
        return 0;
    return (uint64_t)kStat.st_size;
}
