// Feeds arbitrary frames to the conversion of a scanner's frames into a
// bitmap: up to three frames, each a small header of parameters followed by
// its share of the bytes.

#include "platform/twain/ScanFrames.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Per frame: format, depth, width (2 bytes), lines (2 bytes, 0xFFFF
    // unknown), padding of the line, bytes of data (2 bytes).
    constexpr size_t HEAD = 9;
    if (size < 1)
        return 0;
    size_t count = data[0] % 3 + 1;
    size_t at = 1;
    std::vector<SScanFrame> frames;
    for (size_t i = 0; i < count && at + HEAD <= size; i++)
    {
        const uint8_t* head = data + at;
        SScanFrame frame;
        frame.m_iFormat = head[0] % 6;
        frame.m_iDepth = head[1] % 3 == 0 ? 1 : head[1] % 3 == 1 ? 8 : 16 + head[1] / 128;
        frame.m_iPixelsPerLine = (head[2] | head[3] << 8) % 512;
        int lines = head[4] | head[5] << 8;
        frame.m_iLines = lines == 0xFFFF ? -1 : lines % 512;
        // The line a scanner needs, each channel of a 1-bit RGB line in
        // whole bytes, a byte short of it, or longer.
        int channels = frame.m_iFormat == SCAN_FRAME_RGB ? 3 : 1;
        frame.m_iBytesPerLine =
            channels * ((frame.m_iPixelsPerLine * frame.m_iDepth + 7) / 8) + head[6] % 4 - 1;
        size_t bytes = (size_t)(head[7] | head[8] << 8);
        at += HEAD;
        bytes = bytes < size - at ? bytes : size - at;
        frame.m_kData.assign(data + at, data + at + bytes);
        at += bytes;
        frames.push_back(std::move(frame));
    }
    std::vector<uint8_t> dib;
    TW_UINT16 condition = ConvertScanFrames(frames, 300, dib);
    if (condition != TWCC_SUCCESS)
    {
        if (!dib.empty())
            __builtin_trap();
        return 0;
    }
    // A bitmap made is exactly as large as its header says.
    if (dib.size() < 40)
        __builtin_trap();
    uint32_t width, height, image;
    memcpy(&width, dib.data() + 4, 4);
    memcpy(&height, dib.data() + 8, 4);
    memcpy(&image, dib.data() + 20, 4);
    int bits = dib[14];
    size_t table = bits == 24 ? 0 : (size_t)4 << bits;
    size_t row = ((size_t)bits * width + 31) / 32 * 4;
    if (width != (uint32_t)frames[0].m_iPixelsPerLine || image != row * height ||
        dib.size() != 40 + table + image)
        __builtin_trap();
    return 0;
}
