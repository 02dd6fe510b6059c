#include "app/enhance/FileReplace.h"

#include "platform/win/PathParts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace
{

// As the system resolves a path: more links than this is a loop.
constexpr int MAX_LINK_HOPS = 40;
constexpr size_t COPY_CHUNK = 1 << 16;

// The temporary file: closed, and removed unless it took the target's place.
class CTempFile
{
public:
    ~CTempFile()
    {
        if (m_iFd >= 0)
            close(m_iFd);
        if (!m_kPath.empty())
            unlink(m_kPath.c_str());
    }
    // A fresh name beside the target, made here so that nothing planted at
    // it beforehand is followed; the encoder then writes into this file.
    bool Create(const SReplaceTarget& target, const std::string& extension)
    {
        static unsigned s_uiSerial = 0;
        const std::string stem = (target.m_kFolder == "/" ? std::string() : target.m_kFolder) +
                                 "/" + Platform::FileNameOf(target.m_kPath) + ".plennix-" +
                                 std::to_string((long)getpid()) + "-";
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const std::string path = stem + std::to_string(++s_uiSerial) + extension;
            m_iFd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_iFd >= 0)
            {
                m_kPath = path;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }
    // Whether the encoder wrote into the file made here rather than one it
    // put at the name.
    bool StillNamed(struct stat& st) const
    {
        struct stat named;
        return fstat(m_iFd, &st) == 0 && lstat(m_kPath.c_str(), &named) == 0 &&
               st.st_dev == named.st_dev && st.st_ino == named.st_ino;
    }
    void Keep() { m_kPath.clear(); }
    int Fd() const { return m_iFd; }
    const std::string& Path() const { return m_kPath; }

private:
    int m_iFd = -1;
    std::string m_kPath;
};

bool CopyBytes(int from, int to, uint64_t length)
{
    std::vector<char> buffer(COPY_CHUNK);
    uint64_t done = 0;
    while (done < length)
    {
        const size_t want = (size_t)std::min<uint64_t>(buffer.size(), length - done);
        const ssize_t got = pread(from, buffer.data(), want, (off_t)done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        size_t put = 0;
        while (put < (size_t)got)
        {
            const ssize_t n =
                pwrite(to, buffer.data() + put, (size_t)got - put, (off_t)(done + put));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            put += (size_t)n;
        }
        done += (uint64_t)got;
    }
    return true;
}

// The new bytes go into the old file itself, which keeps its inode and so
// every hard link. The file is opened without truncation and cut to the new
// length only once every byte is written and on the disk, so a failed write
// never leaves it shorter than what was written.
int RewriteInPlace(const SReplaceTarget& target, int source, uint64_t length,
                   const std::function<bool(uint64_t bytes)>& roomFor)
{
    if (length > target.m_uiSize && roomFor && !roomFor(length - target.m_uiSize))
        return REPLACE_NO_SPACE;
    const int out = open(target.m_kPath.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (out < 0)
        return REPLACE_FAILED;
    struct stat st;
    if (fstat(out, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != target.m_uiDevice ||
        st.st_ino != target.m_uiInode)
    {
        close(out);
        return REPLACE_FAILED;
    }
    bool done = CopyBytes(source, out, length) && fsync(out) == 0 &&
                ftruncate(out, (off_t)length) == 0 && fsync(out) == 0;
    done = close(out) == 0 && done;
    return done ? REPLACE_DONE : REPLACE_FAILED;
}

void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        fsync(fd);
        close(fd);
    }
}

} // namespace

bool ResolveReplaceTarget(const std::string& path, SReplaceTarget& target)
{
    target = SReplaceTarget();
    std::string current = path;
    for (int hops = 0;; ++hops)
    {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0)
        {
            // A link may name a file still to be made; it is made there.
            if (errno != ENOENT)
                return false;
            break;
        }
        if (S_ISLNK(st.st_mode))
        {
            if (hops == MAX_LINK_HOPS)
                return false;
            std::vector<char> buffer(4096);
            const ssize_t n = readlink(current.c_str(), buffer.data(), buffer.size());
            if (n <= 0 || (size_t)n >= buffer.size())
                return false;
            const std::string to(buffer.data(), (size_t)n);
            current = to[0] == '/' ? to : Platform::FolderOf(current) + "/" + to;
            continue;
        }
        // A named pipe would block the writer; a folder or device is no picture.
        if (!S_ISREG(st.st_mode))
            return false;
        target.m_bExists = true;
        target.m_bInPlace = st.st_nlink > 1;
        target.m_uiMode = st.st_mode;
        target.m_uiOwner = st.st_uid;
        target.m_uiGroup = st.st_gid;
        target.m_uiDevice = st.st_dev;
        target.m_uiInode = st.st_ino;
        target.m_uiSize = (uint64_t)st.st_size;
        break;
    }
    target.m_kPath = current;
    target.m_kFolder = Platform::FolderOf(current);
    if (target.m_bExists && access(target.m_kPath.c_str(), W_OK) != 0)
        return false;
    return access(target.m_kFolder.c_str(), W_OK | X_OK) == 0;
}

int ReplaceFile(const SReplaceTarget& target, const std::string& extension,
                const std::function<bool(const std::string& tempPath)>& encode,
                const std::function<bool(uint64_t bytes)>& roomFor)
{
    CTempFile temp;
    if (!encode || !temp.Create(target, extension) || !encode(temp.Path()))
        return REPLACE_FAILED;
    struct stat written;
    if (!temp.StillNamed(written))
        return REPLACE_FAILED;
    if (target.m_bInPlace)
        return RewriteInPlace(target, temp.Fd(), (uint64_t)written.st_size, roomFor);
    if (target.m_bExists)
    {
        // The owner first: giving a file away clears the set-id bits, which
        // the mode then puts back. A process that may not give files away
        // keeps the new file as its own.
        if (fchown(temp.Fd(), target.m_uiOwner, target.m_uiGroup) != 0 && errno != EPERM)
            return REPLACE_FAILED;
        if (fchmod(temp.Fd(), target.m_uiMode & 07777) != 0)
            return REPLACE_FAILED;
    }
    if (fsync(temp.Fd()) != 0 || rename(temp.Path().c_str(), target.m_kPath.c_str()) != 0)
        return REPLACE_FAILED;
    temp.Keep();
    SyncFolder(target.m_kFolder);
    return REPLACE_DONE;
}
