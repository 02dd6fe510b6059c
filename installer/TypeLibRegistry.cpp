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
    explicit CFileHandle(int fd) : m_iFd(fd) {}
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
        int fd = m_iFd;
        m_iFd = -1;
        return close(fd) == 0;
    }

private:
    int m_iFd;
};

bool ReadFully(int fd, char* data, size_t size, off_t offset)
{
    while (size > 0)
    {
        ssize_t read = pread(fd, data, size, offset);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return false;
        data += read;
        size -= (size_t)read;
        offset += read;
    }
    return true;
}

bool WriteFully(int fd, const char* data, size_t size, off_t offset)
{
    while (size > 0)
    {
        ssize_t written = pwrite(fd, data, size, offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= (size_t)written;
        offset += written;
    }
    return true;
}

// A type library file opens with the signature of one of its two formats.
bool HasTypeLibSignature(const std::string& path)
{
    // Non-blocking so that a FIFO cannot hold the caller at open.
    CFileHandle file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0)
        return false;
    struct stat fileStat;
    if (fstat(file.Get(), &fileStat) != 0 || !S_ISREG(fileStat.st_mode))
        return false;
    char head[4];
    if (!ReadFully(file.Get(), head, sizeof(head), 0))
        return false;
    return memcmp(head, "MSFT", 4) == 0 || memcmp(head, "SLTG", 4) == 0;
}

bool MakeFolders(const std::string& folder)
{
    for (size_t slash = 1; slash <= folder.size(); ++slash)
    {
        if (slash < folder.size() && folder[slash] != '/')
            continue;
        // A part that is there already is fine whatever mkdir says about it.
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) == 0)
            continue;
        struct stat fileStat;
        if (stat(part.c_str(), &fileStat) != 0 || !S_ISDIR(fileStat.st_mode))
            return false;
    }
    return true;
}

bool ListHolds(const std::string& list, const std::string& path)
{
    size_t start = 0;
    while (start < list.size())
    {
        size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        if (list.compare(start, end - start, path) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// The exclusive lock on the list, waited for at most waitMs: tried again
// with a growing pause, so that side-by-side registrations take turns.
bool LockWithin(int fd, int waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;)
    {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

HRESULT AddToList(const std::string& listPath, const std::string& path, int lockWaitMs)
{
    CFileHandle file(open(listPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644));
    if (file.Get() < 0)
        return TYPE_E_REGISTRYACCESS;
    // Installers may run side by side: check and append under one lock.
    if (!LockWithin(file.Get(), lockWaitMs))
        return TYPE_E_REGISTRYACCESS;

    // A list beyond any real size is not read, and left as it is.
    struct stat fileStat;
    if (fstat(file.Get(), &fileStat) != 0 || !S_ISREG(fileStat.st_mode) ||
        (uint64_t)fileStat.st_size > TYPELIB_LIST_MAX_BYTES)
        return TYPE_E_REGISTRYACCESS;
    std::string list((size_t)fileStat.st_size, '\0');
    if (!ReadFully(file.Get(), list.data(), list.size(), 0))
        return TYPE_E_REGISTRYACCESS;
    if (ListHolds(list, path))
        return file.Close() ? S_OK : TYPE_E_REGISTRYACCESS;

    std::string line;
    if (!list.empty() && list.back() != '\n')
        line = "\n";
    line += path;
    line += '\n';
    if ((uint64_t)fileStat.st_size + line.size() > TYPELIB_LIST_MAX_BYTES)
        return TYPE_E_REGISTRYACCESS;
    if (!WriteFully(file.Get(), line.data(), line.size(), fileStat.st_size))
    {
        // Leave no half line behind for the next reader.
        if (ftruncate(file.Get(), fileStat.st_size) != 0)
        {
            // Nothing more can be done; the failure is reported either way.
        }
        return TYPE_E_REGISTRYACCESS;
    }
    return file.Close() ? S_OK : TYPE_E_REGISTRYACCESS;
}

std::string GetHomeFolder()
{
    const char* home = getenv("HOME");
    if (home && *home)
        return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return std::string();
}
} // namespace

std::string GetTypeLibFolder()
{
    const char* folder = getenv(TYPELIB_FOLDER_VARIABLE);
    if (folder && *folder)
        return folder;
    // A relative XDG_DATA_HOME is invalid and is ignored.
    const char* data = getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return std::string(data) + "/Ostrella";
    std::string home = GetHomeFolder();
    if (home.empty())
        return std::string();
    return home + "/.local/share/Ostrella";
}

HRESULT RegisterTypeLibraryIn(const char* rawPath, const std::string& folder, int lockWaitMs)
{
    if (!rawPath)
        return E_INVALIDARG;
    char* canonical = realpath(rawPath, nullptr);
    if (!canonical)
        return TYPE_E_CANTLOADLIBRARY;
    std::string path(canonical);
    free(canonical);
    if (!HasTypeLibSignature(path))
        return TYPE_E_CANTLOADLIBRARY;
    // One path per line: a path with a line break of its own cannot be kept.
    if (path.find('\n') != std::string::npos)
        return E_INVALIDARG;
    if (folder.empty() || !MakeFolders(folder))
        return TYPE_E_REGISTRYACCESS;
    return AddToList(folder + "/" + TYPELIB_LIST_NAME, path, lockWaitMs);
}
