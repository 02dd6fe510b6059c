/*
 * Fills a CFileStatus from one stat call, writing to it only after success; symbolic links are
 * followed.
 */
#include "platform/win/FileStatus.h"

#include <sys/stat.h>

bool CFileStatus::GetStatus(const std::string& path, CFileStatus& status)
{
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return false;
    status.m_szFullName = path;
    status.m_size = (int64_t)st.st_size;
    status.m_mtime = st.st_mtime;
    return true;
}
