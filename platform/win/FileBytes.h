#pragma once
// One look at a file named from outside: opened without waiting (a FIFO or
// a device never holds the caller), judged on the open descriptor (only a
// regular file of at most the given size), then read whole in one bounded
// read. Whatever is done with the bytes afterwards sees one version of the
// file, however it changes on disk meanwhile.

#include <cstdint>
#include <ctime>
#include <vector>

enum EFileRead
{
    FILE_READ_OK = 0,
    FILE_READ_MISSING = 1,     // cannot be opened
    FILE_READ_NOT_REGULAR = 2, // a folder, FIFO, device or socket
    FILE_READ_TOO_LARGE = 3,   // beyond the size allowed; nothing was read
    FILE_READ_FAILED = 4,      // no memory, or the read came up short
};

struct SFileFacts
{
    int64_t m_iSize = 0;
    time_t m_iModified = 0;
};

// The open and the judgement alone, for a reader that reads in pieces: the
// descriptor (the caller closes it) when reResult is FILE_READ_OK, else -1.
// pkFacts as below. Without bFollowLinks a symbolic link in the path's last
// place is refused as missing.
int OpenRegularFile(const char* pcPath, uint64_t uiMaxBytes, EFileRead& reResult,
                    SFileFacts* pkFacts = nullptr, bool bFollowLinks = true);

// The file's bytes into rkBytes (emptied first and on every failure), and
// its size and time into pkFacts when given (set once the file is judged,
// also for FILE_READ_TOO_LARGE).
EFileRead ReadRegularFile(const char* pcPath, uint64_t uiMaxBytes,
                          std::vector<unsigned char>& rkBytes, SFileFacts* pkFacts = nullptr,
                          bool bFollowLinks = true);
