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
bool WriteAll(int fd, const BYTE* pData, size_t uiSize)
{
    while (uiSize > 0)
    {
        ssize_t n = write(fd, pData, uiSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        pData += n;
        uiSize -= (size_t)n;
    }
    return true;
}
} // namespace

BOOL CTwainSource::WriteBitmapFile(const BYTE* pDib, size_t dibSize, const std::string& path)
{
    if (!pDib || path.empty() || dibSize < INFO_HEADER_BYTES)
        return FALSE;
    // The header's own fields decide what the block holds.
    uint32_t uiHeaderSize = GetLe32(pDib);
    int32_t iWidth = (int32_t)GetLe32(pDib + 4);
    int32_t iHeight = (int32_t)GetLe32(pDib + 8);
    uint16_t usPlanes = GetLe16(pDib + 12);
    uint16_t usBits = GetLe16(pDib + 14);
    uint32_t uiCompression = GetLe32(pDib + 16);
    uint32_t uiColoursUsed = GetLe32(pDib + 32);
    if (uiHeaderSize != INFO_HEADER_BYTES || usPlanes != 1 || uiCompression != 0 || iWidth <= 0 ||
        iHeight == 0 || iHeight == INT32_MIN)
        return FALSE;
    if (usBits != 1 && usBits != 4 && usBits != 8 && usBits != 24)
        return FALSE;
    uint64_t ulColours;
    if (usBits <= 8)
    {
        uint64_t ulFull = (uint64_t)1 << usBits;
        if (uiColoursUsed > ulFull)
            return FALSE;
        ulColours = uiColoursUsed ? uiColoursUsed : ulFull;
    }
    else
    {
        // A 24-bit bitmap may carry a table to help a display; copied as is.
        if (uiColoursUsed > 256)
            return FALSE;
        ulColours = uiColoursUsed;
    }
    // Rows are padded to 32 bits; a top-down bitmap has as many rows.
    const uint64_t ulHead = INFO_HEADER_BYTES + 4 * ulColours;
    const uint64_t ulRow = ((uint64_t)usBits * (uint64_t)iWidth + 31) / 32 * 4;
    const uint64_t ulImage = ulRow * (uint64_t)(iHeight < 0 ? -(int64_t)iHeight : iHeight);
    const uint64_t ulFile = FILE_HEADER_BYTES + ulHead + ulImage;
    if (ulHead + ulImage > dibSize || ulFile > UINT32_MAX)
        return FALSE;

    BYTE abFileHeader[FILE_HEADER_BYTES] = {'B', 'M'};
    PutLe32(abFileHeader + 2, (uint32_t)ulFile);
    PutLe32(abFileHeader + 10, (uint32_t)(FILE_HEADER_BYTES + ulHead));
    std::vector<BYTE> kHead(pDib, pDib + ulHead);
    PutLe32(kHead.data() + 20, (uint32_t)ulImage);

    // Written beside the target under a fresh name (made exclusively, for
    // the user only), then renamed over it.
    size_t uiSlash = path.rfind('/');
    std::string kTemp =
        (uiSlash == std::string::npos ? std::string() : path.substr(0, uiSlash + 1)) +
        ".scanXXXXXX";
    int fd = mkostemp(kTemp.data(), O_CLOEXEC);
    if (fd < 0)
        return FALSE;
    bool bWritten =
        fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, abFileHeader, sizeof(abFileHeader)) &&
        WriteAll(fd, kHead.data(), kHead.size()) && WriteAll(fd, pDib + ulHead, (size_t)ulImage);
    bWritten = close(fd) == 0 && bWritten;
    if (!bWritten || rename(kTemp.c_str(), path.c_str()) != 0)
    {
        unlink(kTemp.c_str());
        return FALSE;
    }
    return TRUE;
}
