#pragma once
// Where things live on this machine: the program's own folder, the user's
// home and configuration folders, the temporary folder, free space and
// memory. Paths are UTF-8 and use '/'.

#include <cstdint>
#include <string>

namespace Platform
{
// The folder of the running executable, with a trailing '/'.
std::string GetProgramFolder();

// $HOME when it is an absolute path, else the user's home in the password
// database; empty when neither names one.
std::string GetHomeFolder();

// The user's configuration folder by the XDG base directory rules:
// $XDG_CONFIG_HOME when it is an absolute path (a relative value is
// ignored), else ".config" in the home folder ("/.config" without one).
// As the variable gives it: no '/' is added or taken away.
std::string GetConfigFolder();

// $TMPDIR when set and non-empty, else /tmp; always with a trailing '/'.
std::string GetTempFolder();

// Whether path names a folder that exists (links followed); false for an
// empty path.
bool IsFolder(const std::string& path);

// Bytes available to an unprivileged user on the file system holding path.
// False when the query fails.
bool GetFreeDiskSpace(const std::string& path, uint64_t& bytes);

// Physical memory that can be had without swapping (MemAvailable), in bytes;
// 0 when it cannot be read.
uint64_t GetAvailableMemory();
} // namespace Platform
