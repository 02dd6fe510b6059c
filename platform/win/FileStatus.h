#pragma once
// What the status bar shows of an open file: its full name, size and
// modification time, read once when the file is opened.

#include <cstdint>
#include <ctime>
#include <string>

struct CFileStatus
{
    std::string m_szFullName; // UTF-8 path
    int64_t m_size = 0;       // bytes
    time_t m_mtime = 0;       // last modification

    // False (the status as it was) when the path cannot be examined.
    static bool GetStatus(const std::string& path, CFileStatus& status);
};
