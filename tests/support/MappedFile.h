#pragma once
// Which file holds an address of this process, read from the process's own
// map: where a storage really keeps the rows it hands out.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

// The file whose mapping holds the address in this process, empty for
// memory of no file.
inline std::string MappedFileAt(const void* address)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
    {
        // "start-end perms offset device inode   path"
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, path;
        fields >> range >> perms >> offset >> device >> inode;
        std::getline(fields >> std::ws, path);
        const size_t dash = range.find('-');
        if (dash == std::string::npos)
            continue;
        const uintptr_t start = std::stoull(range.substr(0, dash), nullptr, 16);
        const uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
        if ((uintptr_t)address >= start && (uintptr_t)address < end)
            return path;
    }
    return std::string();
}
