/*
 * Gives shared access to one settings file that several processes may read and write. Queries go
 * through FindValue, where Refresh reloads the cached contents when the file on disk has changed.
 * Changes go through Update to Write, which follows links, checks the target, takes a lock, loads
 * the file afresh, applies the edit, saves and refreshes the cache. Update also remembers a failed
 * write so that GetWriteFailure can tell of it later; after MarkWrites the first failure is kept
 * even if later writes succeed.
 */
#include "platform/win/SettingsStore.h"

#include "platform/win/PathParts.h"
#include "platform/win/SystemPaths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{
// Creates every missing folder of path (up to its last '/') private to the
// user; folders that exist are left as they are. On failure rkFailed is the
// folder that could not be made and errno says why.
LONG MakeFolders(const std::string& kPath, std::string& rkFailed)
{
    // For "/a/b/c" the folder is "/a/b", and the loop tries "/a" and then "/a/b". A bare name or a
    // file in the root has no folder to make.
    size_t nSlash = kPath.rfind('/');
    if (nSlash == std::string::npos || nSlash == 0)
        return ERROR_SUCCESS;
    std::string kFolder = kPath.substr(0, nSlash);
    // Starts at 1 so that the leading slash is not taken for the end of an empty name.
    for (size_t nPos = 1; nPos <= kFolder.size(); ++nPos)
    {
        if (nPos != kFolder.size() && kFolder[nPos] != '/')
            continue;
        rkFailed = kFolder.substr(0, nPos);
        if (mkdir(rkFailed.c_str(), 0700) != 0 && errno != EEXIST)
            return Platform::ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND);
    }
    struct stat st;
    // mkdir also says EEXIST when a plain file has the name, so the last folder is looked at once
    // more. errno is set by hand below because stat succeeded and the caller turns errno into
    // words.
    if (stat(kFolder.c_str(), &st) != 0)
        return Platform::ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND);
    if (S_ISDIR(st.st_mode))
        return ERROR_SUCCESS;
    errno = ENOTDIR;
    return ERROR_PATH_NOT_FOUND;
}

std::string WithSlash(std::string kFolder)
{
    if (kFolder.empty() || kFolder.back() != '/')
        kFolder += '/';
    return kFolder;
}

// Held for one read-modify-write of the store's file. Another program may
// hold it for as long as it likes, so it is waited for a bounded time.
class CFileLock
{
public:
    CFileLock(const std::string& kPath, int nWaitMs) : m_kPath(kPath)
    {
        // O_NOFOLLOW refuses a link in the lock's place, O_NONBLOCK keeps the open from waiting on
        // a FIFO, and O_NOCTTY keeps a terminal from becoming the controlling one.
        m_fd = open(kPath.c_str(),
                    O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
        if (m_fd < 0)
        {
            Fail(Platform::ErrorFromErrno(errno, ERROR_WRITE_FAULT), strerror(errno));
            return;
        }
        struct stat st;
        if (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        {
            Fail(ERROR_INVALID_DATA, "not a regular file");
            return;
        }
        // The steady clock is not moved by a change of the system time. With a wait of 0 the lock
        // is tried once, and a held lock fails at once.
        const auto kUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(nWaitMs);
        while (flock(m_fd, LOCK_EX | LOCK_NB) != 0)
        {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
            {
                Fail(ERROR_WRITE_FAULT, strerror(errno));
                return;
            }
            const auto kNow = std::chrono::steady_clock::now();
            if (kNow >= kUntil)
            {
                Fail(ERROR_LOCK_VIOLATION, "held by another program");
                return;
            }
            // Sleeps no longer than the time left: a wait of 50 ms is about 20, 20 and 10, with
            // one more try after the last.
            std::this_thread::sleep_for(
                std::min<std::chrono::steady_clock::duration>(kUntil - kNow, RETRY_STEP));
        }
        m_nResult = ERROR_SUCCESS;
    }
    ~CFileLock()
    {
        // Closing releases the lock, also after a failure that came once the file was open. The
        // lock file stays on disk: if it were unlinked, one process could hold the old file while
        // another locked a new one of the same name.
        if (m_fd >= 0)
            close(m_fd);
    }
    // A copy would close the same descriptor twice, and by then the number may belong to another
    // file.
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    LONG GetResult() const { return m_nResult; }
    // The lock's path and why it was not taken.
    const std::string& GetWhy() const { return m_kWhy; }

private:
    static constexpr std::chrono::milliseconds RETRY_STEP{20};

    void Fail(LONG nResult, const char* pcWhy)
    {
        m_nResult = nResult;
        m_kWhy = m_kPath + ": " + pcWhy;
    }

    std::string m_kPath;
    int m_fd = -1;
    // Begins as a failure, so the lock counts as taken only when the constructor reaches its end.
    LONG m_nResult = ERROR_WRITE_FAULT;
    std::string m_kWhy;
};
} // namespace

CSettingsStore::CSettingsStore(std::string kPath, bool bReadOnly)
    : m_kPath(std::move(kPath)), m_bReadOnly(bReadOnly)
{
}

std::string CSettingsStore::GetMachinePath()
{
    return Platform::GetProgramFolder() + MACHINE_FILE_NAME;
}

std::string CSettingsStore::GetUserFolder()
{
    return WithSlash(Platform::GetConfigFolder()) + "Tarvel/Plennix/";
}

std::string CSettingsStore::GetUserPath()
{
    return GetUserFolder() + USER_FILE_NAME;
}

void CSettingsStore::Refresh()
{
    struct stat st;
    if (stat(m_kPath.c_str(), &st) != 0)
    {
        // With no file the store is empty and queries find nothing. Clearing m_bLoaded makes a
        // file that appears later load, even if its numbers match the remembered ones.
        m_kFile.Clear();
        m_nLoadResult = Platform::ErrorFromErrno(errno, ERROR_READ_FAULT);
        m_bLoaded = false;
        return;
    }
    // Seconds and nanoseconds in one number: a time of 1700000000 s gives 1.7e18, within the
    // 9.2e18 that 64 bits hold.
    int64_t iModified = (int64_t)st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec;
    // Every write renames a new file into place, so the inode alone tells a
    // rewrite apart; size and time catch an edit in place.
    if (m_bLoaded && st.st_dev == m_nDevice && st.st_ino == m_nInode && st.st_size == m_nSize &&
        iModified == m_iModified)
        return;
    // The stat above was taken before this load. If the file is replaced in between, the older
    // identity is remembered and the next Refresh loads again. A failed load is remembered as
    // well, so a bad file is not read anew for each query.
    m_nLoadResult = m_kFile.Load(m_kPath);
    if (m_nLoadResult != ERROR_SUCCESS)
        m_kFile.Clear();
    m_bLoaded = true;
    m_nDevice = st.st_dev;
    m_nInode = st.st_ino;
    m_nSize = st.st_size;
    m_iModified = iModified;
}

const SSettingsValue* CSettingsStore::FindValue(const std::string& kSection,
                                                const std::string& kName)
{
    // The pointer returned leads into m_kFile, and a later Refresh may free what it points to.
    // Callers copy the value out before they query again.
    Refresh();
    return m_kFile.Find(kSection, kName);
}

LONG CSettingsStore::QueryString(const std::string& kSection, const std::string& kName,
                                 char* pcBuffer, DWORD& rdwBytes)
{
    const SSettingsValue* pkValue = FindValue(kSection, kName);
    if (!pkValue)
        return ERROR_FILE_NOT_FOUND;
    if (pkValue->m_dwType != REG_SZ)
        return ERROR_INVALID_DATA;
    size_t nNeeded = pkValue->m_kData.size() + 1;
    DWORD dwOffered = rdwBytes;
    // Set to the size needed, terminator included, before the buffer is looked at. For "abc" that
    // is 4: a null buffer gets ERROR_SUCCESS and 4, a buffer of 3 gets ERROR_MORE_DATA and 4.
    rdwBytes = (DWORD)nNeeded;
    if (!pcBuffer)
        return ERROR_SUCCESS;
    if (dwOffered < nNeeded)
        return ERROR_MORE_DATA;
    memcpy(pcBuffer, pkValue->m_kData.data(), pkValue->m_kData.size());
    pcBuffer[pkValue->m_kData.size()] = '\0';
    return ERROR_SUCCESS;
}

bool CSettingsStore::GetString(const std::string& kSection, const std::string& kName,
                               std::string& rkOut)
{
    const SSettingsValue* pkValue = FindValue(kSection, kName);
    if (!pkValue || pkValue->m_dwType != REG_SZ)
        return false;
    rkOut = pkValue->m_kData;
    return true;
}

bool CSettingsStore::GetInt(const std::string& kSection, const std::string& kName, int& riOut)
{
    const SSettingsValue* pkValue = FindValue(kSection, kName);
    // The loop below reads four bytes, so the length is checked along with the type. On failure
    // riOut keeps its value.
    if (!pkValue || pkValue->m_dwType != REG_DWORD || pkValue->m_kData.size() != 4)
        return false;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= (uint32_t)(unsigned char)pkValue->m_kData[i] << (8 * i);
    riOut = (int)(int32_t)u;
    return true;
}

bool CSettingsStore::GetBinary(const std::string& kSection, const std::string& kName,
                               std::vector<BYTE>& rkOut)
{
    const SSettingsValue* pkValue = FindValue(kSection, kName);
    if (!pkValue || pkValue->m_dwType != REG_BINARY)
        return false;
    rkOut.assign(pkValue->m_kData.begin(), pkValue->m_kData.end());
    return true;
}

bool CSettingsStore::GetBinary(const std::string& kSection, const std::string& kName, void* pOut,
                               size_t nBytes)
{
    const SSettingsValue* pkValue = FindValue(kSection, kName);
    // The length must match exactly, so a structure whose size has changed since it was stored is
    // refused whole instead of being partly filled.
    if (!pOut || !pkValue || pkValue->m_dwType != REG_BINARY || pkValue->m_kData.size() != nBytes)
        return false;
    memcpy(pOut, pkValue->m_kData.data(), nBytes);
    return true;
}

std::string CSettingsStore::GetProfileString(const std::string& kSection, const std::string& kName,
                                             const std::string& kDefault)
{
    std::string kValue;
    // A value of another type counts as missing and gives the default; a stored empty string is
    // returned as empty.
    return GetString(kSection, kName, kValue) ? kValue : kDefault;
}

int CSettingsStore::GetProfileInt(const std::string& kSection, const std::string& kName,
                                  int iDefault)
{
    int iValue = 0;
    return GetInt(kSection, kName, iValue) ? iValue : iDefault;
}

LONG CSettingsStore::WriteString(const std::string& kSection, const std::string& kName,
                                 const std::string& kValue)
{
    return Update([&](CSettingsFile& rkFile)
                  { return rkFile.Set(kSection, kName, REG_SZ, kValue); });
}

LONG CSettingsStore::WriteInt(const std::string& kSection, const std::string& kName, int iValue)
{
    uint32_t u = (uint32_t)iValue;
    std::string kBytes(4, '\0');
    // Low byte first, the order GetInt and Int32FromBytes put together again.
    for (int i = 0; i < 4; ++i)
        kBytes[i] = (char)((u >> (8 * i)) & 0xFF);
    return Update([&](CSettingsFile& rkFile)
                  { return rkFile.Set(kSection, kName, REG_DWORD, kBytes); });
}

LONG CSettingsStore::WriteBinary(const std::string& kSection, const std::string& kName,
                                 const void* pData, size_t nBytes)
{
    // Null with a length of 0 is allowed and stores an empty block.
    if (!pData && nBytes)
        return ERROR_INVALID_PARAMETER;
    std::string kBytes(nBytes ? (const char*)pData : "", nBytes);
    return Update([&](CSettingsFile& rkFile)
                  { return rkFile.Set(kSection, kName, REG_BINARY, kBytes); });
}

LONG CSettingsStore::DeleteValue(const std::string& kSection, const std::string& kName)
{
    return Update(
        [&](CSettingsFile& rkFile)
        {
            // The answer is dropped on purpose: a value that was not there is as good as deleted.
            // The file is still written, and made if it was missing.
            rkFile.Remove(kSection, kName);
            return ERROR_SUCCESS;
        });
}

LONG CSettingsStore::DeleteSection(const std::string& kSection)
{
    return Update(
        [&](CSettingsFile& rkFile)
        {
            rkFile.RemoveSection(kSection);
            return ERROR_SUCCESS;
        });
}

CSettingsStore::SWriteTarget CSettingsStore::FindWriteTarget() const
{
    SWriteTarget kTarget;
    // Followed once per write, and the check, the lock, the load and the save all use this name,
    // so a link changed midway cannot part the lock from its file. Programs that come through
    // different links to one file also meet at the same lock.
    kTarget.m_kFile = CSettingsFile::FollowLinks(m_kPath);
    if (!kTarget.m_kFile.empty())
        kTarget.m_kLock = kTarget.m_kFile + ".lock";
    return kTarget;
}

LONG CSettingsStore::CheckWritable(std::string* pkWhy)
{
    // Not a pure question: missing folders of the path are made on the way.
    return CheckTarget(FindWriteTarget(), pkWhy);
}

LONG CSettingsStore::CheckTarget(const SWriteTarget& kTarget, std::string* pkWhy)
{
    const auto fnRefuse = [pkWhy](LONG nResult, const std::string& kWhere, const char* pcWhy)
    {
        if (pkWhy)
            *pkWhy = kWhere + ": " + pcWhy;
        return nResult;
    };
    if (m_bReadOnly)
        return fnRefuse(ERROR_ACCESS_DENIED, m_kPath, "read only");
    std::string kFailed;
    // Makes the folders of the path as given. A missing folder behind a link is not made, and the
    // access test below reports it.
    LONG nResult = MakeFolders(m_kPath, kFailed);
    if (nResult != ERROR_SUCCESS)
        return fnRefuse(nResult, kFailed, strerror(errno));
    const std::string& kFile = kTarget.m_kFile;
    if (kFile.empty())
        return fnRefuse(ERROR_PATH_NOT_FOUND, m_kPath, strerror(ELOOP));
    // The lock and the temporary file are made beside the file, whatever
    // folder the path's links are in.
    const std::string kFolder = Platform::FolderOf(kFile);
    // Write permission lets files be made in the folder and search permission lets them be
    // reached; the lock and the temporary file need both.
    if (access(kFolder.c_str(), W_OK | X_OK) != 0)
        return fnRefuse(Platform::ErrorFromErrno(errno, ERROR_ACCESS_DENIED), kFolder,
                        strerror(errno));
    struct stat st;
    if (stat(kFile.c_str(), &st) == 0)
    {
        // Replacing what could not be read would lose whatever it holds.
        if (!S_ISREG(st.st_mode))
            return fnRefuse(ERROR_INVALID_DATA, kFile, "not a regular file");
        // The owner's write bit is the user's say, whoever runs the program
        // (the superuser could write it anyway).
        if (!(st.st_mode & S_IWUSR))
            return fnRefuse(ERROR_ACCESS_DENIED, kFile, "read only");
        // Load would refuse a file of this size, so it is told here, before the lock is taken.
        if (st.st_size > (off_t)CSettingsFile::MAX_FILE_BYTES)
            return fnRefuse(ERROR_INVALID_DATA, kFile, CSettingsFile::TOO_LARGE);
        // Opening it is the real test of whether this user may read it, since the owner's mode
        // bits do not tell. O_NONBLOCK covers a FIFO put in its place after the stat.
        int fd = open(kFile.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return fnRefuse(Platform::ErrorFromErrno(errno, ERROR_READ_FAULT), kFile,
                            strerror(errno));
        close(fd);
    }
    else if (errno != ENOENT) // a missing file is made by the first write
    {
        return fnRefuse(Platform::ErrorFromErrno(errno, ERROR_READ_FAULT), kFile, strerror(errno));
    }
    // A lock left by an earlier write must open as the next write opens it.
    if (lstat(kTarget.m_kLock.c_str(), &st) == 0)
    {
        if (!S_ISREG(st.st_mode))
            return fnRefuse(ERROR_INVALID_DATA, kTarget.m_kLock, "not a regular file");
        // The flags CFileLock uses, less O_CREAT, so that the check itself leaves no lock file
        // behind.
        int fd =
            open(kTarget.m_kLock.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return fnRefuse(Platform::ErrorFromErrno(errno, ERROR_WRITE_FAULT), kTarget.m_kLock,
                            strerror(errno));
        close(fd);
    }
    else if (errno != ENOENT)
    {
        return fnRefuse(Platform::ErrorFromErrno(errno, ERROR_WRITE_FAULT), kTarget.m_kLock,
                        strerror(errno));
    }
    return ERROR_SUCCESS;
}

LONG CSettingsStore::Update(const std::function<LONG(CSettingsFile&)>& fnEdit)
{
    std::string kWhy;
    const LONG nResult = Write(fnEdit, kWhy);
    // An edit that refused its value says so to its caller; what the file
    // refused is kept to be told, until a later write makes it good.
    if (nResult == ERROR_SUCCESS)
        m_kLastFailure = SWriteFailure();
    else if (!kWhy.empty())
    {
        m_kLastFailure = {nResult, kWhy};
        // The first failure after MarkWrites stays. If one write fails and the next succeeds,
        // m_kLastFailure is cleared but this one is still reported.
        if (m_bMarked && m_kMarkedFailure.m_nResult == ERROR_SUCCESS)
            m_kMarkedFailure = m_kLastFailure;
    }
    return nResult;
}

LONG CSettingsStore::Write(const std::function<LONG(CSettingsFile&)>& fnEdit, std::string& rkWhy)
{
    // The steps here put a reason in rkWhy when the file or its lock is at fault. It stays empty
    // when fnEdit refuses, which is how Update tells the two apart.
    const SWriteTarget kTarget = FindWriteTarget();
    LONG nResult = CheckTarget(kTarget, &rkWhy);
    if (nResult != ERROR_SUCCESS)
        return nResult;
    // Once a wait has run out, the next write tries the lock a single time, so ten writes in a row
    // stall once and not ten times. Any other outcome brings the full wait back. The lock is held
    // until this function returns, so load, edit and save all happen under it.
    CFileLock kLock(kTarget.m_kLock, m_bLockTimedOut ? 0 : m_nLockWaitMs);
    m_bLockTimedOut = kLock.GetResult() == ERROR_LOCK_VIOLATION;
    if (kLock.GetResult() != ERROR_SUCCESS)
    {
        rkWhy = kLock.GetWhy();
        return kLock.GetResult();
    }

    // Start from the file as it is now, not as this process last saw it. A
    // file that exists but cannot be read whole is not replaced: what it
    // holds would be lost. (Damaged lines in a readable file are dropped.)
    CSettingsFile kFile;
    nResult = kFile.Load(kTarget.m_kFile);
    // A missing file is no error: the first write starts from empty contents.
    if (nResult != ERROR_SUCCESS && nResult != ERROR_FILE_NOT_FOUND)
    {
        rkWhy = kTarget.m_kFile + ": cannot be read whole";
        return nResult;
    }
    // Runs on a separate copy with the lock held. An edit must not call this store's writing
    // methods: flock treats the second open as a rival even within one process, and the inner
    // write would fail.
    nResult = fnEdit(kFile);
    if (nResult != ERROR_SUCCESS)
        return nResult;
    nResult = kFile.SaveFollowed(kTarget.m_kFile, &rkWhy);
    if (nResult != ERROR_SUCCESS)
        return nResult;
    // Forces the reload: a new file can get a freed inode number and match the old size and time,
    // which Refresh would take for no change.
    m_bLoaded = false;
    Refresh();
    return ERROR_SUCCESS;
}

LONG CSettingsStore::GetLoadResult()
{
    Refresh();
    return m_nLoadResult;
}

int CSettingsStore::GetSkippedLines()
{
    // Counts for the file as it is now; 0 when it is missing or could not be loaded.
    Refresh();
    return m_kFile.GetSkippedLines();
}

LONG CSettingsStore::GetWriteFailure(std::string* pkWhy) const
{
    // The failure kept since MarkWrites goes before the latest one; with neither, the result is
    // ERROR_SUCCESS and the reason is empty.
    const SWriteFailure& kFailure =
        m_kMarkedFailure.m_nResult != ERROR_SUCCESS ? m_kMarkedFailure : m_kLastFailure;
    if (pkWhy)
        *pkWhy = kFailure.m_kWhy;
    return kFailure.m_nResult;
}

void CSettingsStore::MarkWrites()
{
    m_bMarked = true;
    // m_kLastFailure is left alone, so a failure from before the mark is still reported until a
    // write succeeds.
    m_kMarkedFailure = SWriteFailure();
}
