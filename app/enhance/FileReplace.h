#pragma once
// Writing a new file over the one a path names, so that what the path named
// stays what it was: the file is encoded into a temporary file beside its
// target and put in its place only when whole. The new file keeps the old
// one's mode and, where the process may set it, its owner; a symbolic link
// at the path is followed and stays; a file with other hard links is
// rewritten in place so that every name keeps seeing it.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

struct SReplaceTarget
{
    // The file the path names, symbolic links followed; its folder takes
    // the temporary file.
    std::string m_kPath;
    std::string m_kFolder;
    bool m_bExists = false;
    // Other hard links: the bytes are copied into the file itself.
    bool m_bInPlace = false;
    mode_t m_uiMode = 0;
    uid_t m_uiOwner = 0;
    gid_t m_uiGroup = 0;
    dev_t m_uiDevice = 0;
    ino_t m_uiInode = 0;
    uint64_t m_uiSize = 0;
};

enum EReplaceResult
{
    REPLACE_DONE = 0,
    REPLACE_FAILED = 1,
    // The room a rewrite in place needs beyond the old file is not there.
    REPLACE_NO_SPACE = 2,
};

// False when the user may not write what the path names: a file without
// write permission, a folder where no file can be made, something that is
// not a regular file, or links that never end.
bool ResolveReplaceTarget(const std::string& path, SReplaceTarget& target);

// encode writes the new file at the path it is given (a fresh temporary
// name ending in extension); roomFor answers whether strictly more than
// the given bytes are free in the target's folder.
int ReplaceFile(const SReplaceTarget& target, const std::string& extension,
                const std::function<bool(const std::string& tempPath)>& encode,
                const std::function<bool(uint64_t bytes)>& roomFor);
