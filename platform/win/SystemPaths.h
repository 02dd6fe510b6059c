#pragma once
// Where things live on this machine: the program's own folder, the temporary
// folder, free space and memory. Paths are UTF-8 and use '/'.

#include <cstdint>
#include <string>

namespace Platform
{
// The folder of the running executable, with a trailing '/'.
std::string GetProgramFolder();

// $TMPDIR when set and non-empty, else /tmp; always with a trailing '/'.
std::string GetTempFolder();

// Bytes available to an unprivileged user on the file system holding path.
// False when the query fails.
bool GetFreeDiskSpace(const std::string& path, uint64_t& bytes);

// Physical memory that can be had without swapping (MemAvailable), in bytes;
// 0 when it cannot be read.
uint64_t GetAvailableMemory();
} // namespace Platform
