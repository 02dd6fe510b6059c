#include "installer/TypeLibRegistry.h"

#include "platform/win/OleResults.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// Closes a descriptor on every way out; Close() reports what close says.
class CFileHandle
{
public:
    explicit CFileHandle(int iFd) : m_iFd(iFd) {}
    ~CFileHandle()
    {
        if (m_iFd >= 0)
            close(m_iFd);
    }
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;

    int Get() const { return m_iFd; }
    bool Close()
    {
        int iFd = m_iFd;
        m_iFd = -1;
        return close(iFd) == 0;
    }

private:
    int m_iFd;
};

bool ReadFully(int iFd, char* pcData, size_t uiSize, off_t iOffset)
{
    while (uiSize > 0)
    {
        ssize_t iRead = pread(iFd, pcData, uiSize, iOffset);
        if (iRead < 0 && errno == EINTR)
            continue;
        if (iRead <= 0)
            return false;
        pcData += iRead;
        uiSize -= (size_t)iRead;
        iOffset += iRead;
    }
    return true;
}

bool WriteFully(int iFd, const char* pcData, size_t uiSize, off_t iOffset)
{
    while (uiSize > 0)
    {
        ssize_t iWritten = pwrite(iFd, pcData, uiSize, iOffset);
        if (iWritten < 0 && errno == EINTR)
            continue;
        if (iWritten <= 0)
            return false;
        pcData += iWritten;
        uiSize -= (size_t)iWritten;
        iOffset += iWritten;
    }
    return true;
}

// A type library file opens with the signature of one of its two formats.
bool HasTypeLibSignature(const std::string& strPath)
{
    // Non-blocking so that a FIFO cannot hold the caller at open.
    CFileHandle kFile(open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (kFile.Get() < 0)
        return false;
    struct stat kStat;
    if (fstat(kFile.Get(), &kStat) != 0 || !S_ISREG(kStat.st_mode))
        return false;
    char acHead[4];
    if (!ReadFully(kFile.Get(), acHead, sizeof(acHead), 0))
        return false;
    return memcmp(acHead, "MSFT", 4) == 0 || memcmp(acHead, "SLTG", 4) == 0;
}

bool MakeFolders(const std::string& strFolder)
{
    for (size_t uiSlash = 1; uiSlash <= strFolder.size(); ++uiSlash)
    {
        if (uiSlash < strFolder.size() && strFolder[uiSlash] != '/')
            continue;
        // A part that is there already is fine whatever mkdir says about it.
        std::string strPart = strFolder.substr(0, uiSlash);
        if (mkdir(strPart.c_str(), 0700) == 0)
            continue;
        struct stat kStat;
        if (stat(strPart.c_str(), &kStat) != 0 || !S_ISDIR(kStat.st_mode))
            return false;
    }
    return true;
}

bool ListHolds(const std::string& strList, const std::string& strPath)
{
    size_t uiStart = 0;
    while (uiStart < strList.size())
    {
        size_t uiEnd = strList.find('\n', uiStart);
        if (uiEnd == std::string::npos)
            uiEnd = strList.size();
        if (strList.compare(uiStart, uiEnd - uiStart, strPath) == 0)
            return true;
        uiStart = uiEnd + 1;
    }
    return false;
}

// The exclusive lock on the list, waited for at most iWaitMs: tried again
// with a growing pause, so that side-by-side registrations take turns.
bool LockWithin(int iFd, int iWaitMs)
{
    const auto kDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iWaitMs);
    auto kPause = std::chrono::milliseconds(1);
    for (;;)
    {
        if (flock(iFd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const auto kNow = std::chrono::steady_clock::now();
        if (kNow >= kDeadline)
            return false;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kPause, kDeadline - kNow));
        kPause = std::min(kPause * 2, std::chrono::milliseconds(50));
    }
}

HRESULT AddToList(const std::string& strListPath, const std::string& strPath, int iLockWaitMs)
{
    CFileHandle kFile(open(strListPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644));
    if (kFile.Get() < 0)
        return TYPE_E_REGISTRYACCESS;
    // Installers may run side by side: check and append under one lock.
    if (!LockWithin(kFile.Get(), iLockWaitMs))
        return TYPE_E_REGISTRYACCESS;

    // A list beyond any real size is not read, and left as it is.
    struct stat kStat;
    if (fstat(kFile.Get(), &kStat) != 0 || !S_ISREG(kStat.st_mode) ||
        (uint64_t)kStat.st_size > TYPELIB_LIST_MAX_BYTES)
        return TYPE_E_REGISTRYACCESS;
    std::string strList((size_t)kStat.st_size, '\0');
    if (!ReadFully(kFile.Get(), strList.data(), strList.size(), 0))
        return TYPE_E_REGISTRYACCESS;
    if (ListHolds(strList, strPath))
        return kFile.Close() ? S_OK : TYPE_E_REGISTRYACCESS;

    std::string strLine;
    if (!strList.empty() && strList.back() != '\n')
        strLine = "\n";
    strLine += strPath;
    strLine += '\n';
    if ((uint64_t)kStat.st_size + strLine.size() > TYPELIB_LIST_MAX_BYTES)
        return TYPE_E_REGISTRYACCESS;
    if (!WriteFully(kFile.Get(), strLine.data(), strLine.size(), kStat.st_size))
    {
        // Leave no half line behind for the next reader.
        if (ftruncate(kFile.Get(), kStat.st_size) != 0)
        {
            // Nothing more can be done; the failure is reported either way.
        }
        return TYPE_E_REGISTRYACCESS;
    }
    return kFile.Close() ? S_OK : TYPE_E_REGISTRYACCESS;
}

std::string GetHomeFolder()
{
    const char* pcHome = getenv("HOME");
    if (pcHome && *pcHome)
        return pcHome;
    struct passwd kEntry;
    struct passwd* pkFound = nullptr;
    char acBuffer[4096];
    if (getpwuid_r(getuid(), &kEntry, acBuffer, sizeof(acBuffer), &pkFound) == 0 && pkFound &&
        pkFound->pw_dir && *pkFound->pw_dir)
        return pkFound->pw_dir;
    return std::string();
}
} // namespace

std::string GetTypeLibFolder()
{
    const char* pcFolder = getenv(TYPELIB_FOLDER_VARIABLE);
    if (pcFolder && *pcFolder)
        return pcFolder;
    // A relative XDG_DATA_HOME is invalid and is ignored.
    const char* pcData = getenv("XDG_DATA_HOME");
    if (pcData && pcData[0] == '/')
        return std::string(pcData) + "/Ostrella";
    std::string strHome = GetHomeFolder();
    if (strHome.empty())
        return std::string();
    return strHome + "/.local/share/Ostrella";
}

HRESULT RegisterTypeLibraryIn(const char* pcPath, const std::string& strFolder, int iLockWaitMs)
{
    if (!pcPath)
        return E_INVALIDARG;
    char* pcCanonical = realpath(pcPath, nullptr);
    if (!pcCanonical)
        return TYPE_E_CANTLOADLIBRARY;
    std::string strPath(pcCanonical);
    free(pcCanonical);
    if (!HasTypeLibSignature(strPath))
        return TYPE_E_CANTLOADLIBRARY;
    // One path per line: a path with a line break of its own cannot be kept.
    if (strPath.find('\n') != std::string::npos)
        return E_INVALIDARG;
    if (strFolder.empty() || !MakeFolders(strFolder))
        return TYPE_E_REGISTRYACCESS;
    return AddToList(strFolder + "/" + TYPELIB_LIST_NAME, strPath, iLockWaitMs);
}
