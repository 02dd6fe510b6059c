/*
 * The constructor claims a unique name and writes in a loop, since write may take fewer bytes than
 * asked; the path is good only until the destructor unlinks it.
 */
#pragma once
// A file of given bytes in the temporary folder, removed when the test ends.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

class CTempFile
{
public:
    explicit CTempFile(const std::string& bytes)
    {
        const char* dir = getenv("TMPDIR");
        m_kPath = std::string(dir && *dir ? dir : "/tmp") + "/plennix_shell_XXXXXX";
        // mkstemp replaces the X's in place, so m_kPath then holds the real name.
        int fd = mkstemp(m_kPath.data());
        if (fd >= 0)
        {
            size_t done = 0;
            while (done < bytes.size())
            {
                ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
                if (n <= 0)
                    break;
                done += (size_t)n;
            }
            close(fd);
        }
    }
    ~CTempFile() { unlink(m_kPath.c_str()); }
    // A copy's destructor would remove the file while the other object still names it.
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    const std::string& Path() const { return m_kPath; }

private:
    std::string m_kPath;
};
