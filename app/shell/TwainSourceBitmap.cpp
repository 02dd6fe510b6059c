#include "app/shell/TwainSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr size_t FILE_HEADER_BYTES = 14;
constexpr size_t INFO_HEADER_BYTES = 40;

uint32_t GetLe32(const BYTE* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

uint16_t GetLe16(const BYTE* p)
{
    return (uint16_t)(p[0] | p[1] << 8);
}

void PutLe32(BYTE* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (BYTE)(v >> (8 * i));
}

// Each write must write its whole count; a short write is a failure.
bool WriteAll(int fd, const BYTE* data, size_t size)
{
    while (size > 0)
    {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= (size_t)n;
    }
    return true;
}
} // namespace

BOOL CTwainSource::WriteBitmapFile(const BYTE* dib, size_t dibSize, const std::string& path)
{
    if (!dib || path.empty() || dibSize < INFO_HEADER_BYTES)
        return FALSE;
    // The header's own fields decide what the block holds.
    uint32_t headerSize = GetLe32(dib);
    int32_t width = (int32_t)GetLe32(dib + 4);
    int32_t height = (int32_t)GetLe32(dib + 8);
    uint16_t planes = GetLe16(dib + 12);
    uint16_t bits = GetLe16(dib + 14);
    uint32_t compression = GetLe32(dib + 16);
    uint32_t coloursUsed = GetLe32(dib + 32);
    if (headerSize != INFO_HEADER_BYTES || planes != 1 || compression != 0 || width <= 0 ||
        height == 0 || height == INT32_MIN)
        return FALSE;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return FALSE;
    uint64_t colours;
    if (bits <= 8)
    {
        uint64_t full = (uint64_t)1 << bits;
        if (coloursUsed > full)
            return FALSE;
        colours = coloursUsed ? coloursUsed : full;
    }
    else
    {
        // A 24-bit bitmap may carry a table to help a display; copied as is.
        if (coloursUsed > 256)
            return FALSE;
        colours = coloursUsed;
    }
    // Rows are padded to 32 bits; a top-down bitmap has as many rows.
    const uint64_t headBytes = INFO_HEADER_BYTES + 4 * colours;
    const uint64_t row = ((uint64_t)bits * (uint64_t)width + 31) / 32 * 4;
    const uint64_t image = row * (uint64_t)(height < 0 ? -(int64_t)height : height);
    const uint64_t file = FILE_HEADER_BYTES + headBytes + image;
    if (headBytes + image > dibSize || file > UINT32_MAX)
        return FALSE;

    BYTE fileHeader[FILE_HEADER_BYTES] = {'B', 'M'};
    PutLe32(fileHeader + 2, (uint32_t)file);
    PutLe32(fileHeader + 10, (uint32_t)(FILE_HEADER_BYTES + headBytes));
    std::vector<BYTE> head(dib, dib + headBytes);
    PutLe32(head.data() + 20, (uint32_t)image);

    // Written beside the target under a fresh name (made exclusively, for
    // the user only), then renamed over it.
    size_t slash = path.rfind('/');
    std::string temp =
        (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".scanXXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return FALSE;
    bool written =
        fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, fileHeader, sizeof(fileHeader)) &&
        WriteAll(fd, head.data(), head.size()) && WriteAll(fd, dib + headBytes, (size_t)image);
    written = close(fd) == 0 && written;
    if (!written || rename(temp.c_str(), path.c_str()) != 0)
    {
        unlink(temp.c_str());
        return FALSE;
    }
    return TRUE;
}
