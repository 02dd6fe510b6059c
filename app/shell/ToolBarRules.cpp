/*
 * Holds the toolbar's tables and its picture handling, free of any window. The button list and the
 * tip list describe the same layout and must be changed together. For the picture, ReadDib turns
 * the bytes of a BMP file into an SDib with top-down, unpadded rows, and ScaleToolBarBitmap
 * stretches that to the wanted size while RemapToolBarColor swaps the standard colours.
 */
#include "app/shell/ToolBarRules.h"

#include "app/shell/FrameCommands.h"

#include <algorithm>
#include <cstdint>

namespace
{
constexpr SIZE SMALL_ICON = {16, 15};
constexpr SIZE LARGE_ICON = {24, 24};
// Only the first entries of a colour table hold the standard colours.
constexpr size_t REMAPPED_ENTRIES = 16;
// A toolbar strip wider or taller than this is not a toolbar strip.
constexpr int MAX_DIB_SIDE = 16384;

constexpr UINT BI_RGB = 0;
constexpr size_t FILE_HEADER_BYTES = 14;
constexpr size_t INFO_HEADER_MIN_BYTES = 40;

// Joins the bytes lowest first, so neither the host's byte order nor the alignment of p matters.
// The casts before the shifts keep a high top byte from overflowing a signed int.
uint32_t ReadU32(const BYTE* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
uint16_t ReadU16(const BYTE* p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}
} // namespace

// Separators take up positions too, so adding or removing an entry shifts the indices in
// ToolBarTips and the TOOLBAR_..._INDEX constants.
std::vector<UINT> ToolBarButtonIds(bool whiteboardMode)
{
    return {ID_FILE_OPEN,
            ID_FILE_SAVE,
            0,
            ID_FILE_PRINT,
            ID_FILE_ACQUIRE,
            0,
            ID_EDIT_RCW,
            ID_EDIT_RCCW,
            ID_EDIT_ADJCOLORLV,
            ID_EDIT_ADJCOLORBLANCE,
            0,
            whiteboardMode ? ID_EDIT_ZV : ID_EDIT_QR,
            0,
            ID_VIEW_FITTOSCR,
            ID_VIEW_ACTUALSIZE,
            ID_VIEW_ZOOMIN,
            ID_VIEW_ZOOMOUT,
            ID_VIEW_HANDTOOL,
            ID_VIEW_SELECT,
            0,
            ID_HELP_CONTENT};
}

// The indices are positions in ToolBarButtonIds: Print is 3, not 2, because a separator stands at
// 2.
std::vector<SToolBarTip> ToolBarTips(bool whiteboardMode)
{
    return {{0, ID_FILE_OPEN, "ID_TOOLTIP_OPEN_FILE"},
            {1, ID_FILE_SAVE, "ID_TOOLTIP_SAVE_FILE"},
            {3, ID_FILE_PRINT, "ID_TOOLTIP_PRINT"},
            {4, ID_FILE_ACQUIRE, "ID_TOOLTIP_TWAIN"},
            {6, ID_EDIT_RCW, "ID_TOOLTIP_ROTATE_CW"},
            {7, ID_EDIT_RCCW, "ID_TOOLTIP_ROTATE_CCW"},
            {8, ID_EDIT_ADJCOLORLV, "ID_TOOLTIP_ADJCOLORLV"},
            {9, ID_EDIT_ADJCOLORBLANCE, "ID_TOOLTIP_ADJCOLORBLN"},
            {TOOLBAR_LABEL_INDEX, whiteboardMode ? ID_EDIT_ZV : ID_EDIT_QR,
             whiteboardMode ? "ID_EDIT_ZV" : "ID_EDIT_QR"},
            {13, ID_VIEW_FITTOSCR, "ID_TOOLTIP_FITTOSCR"},
            {14, ID_VIEW_ACTUALSIZE, "ID_TOOLTIP_ACTSIZE"},
            {15, ID_VIEW_ZOOMIN, "ID_TOOLTIP_ZOOMIN"},
            {16, ID_VIEW_ZOOMOUT, "ID_TOOLTIP_ZOOMOUT"},
            {TOOLBAR_HAND_INDEX, ID_VIEW_HANDTOOL, "ID_TOOLTIP_HANDTOOL"},
            {TOOLBAR_SELECT_INDEX, ID_VIEW_SELECT, "IDS_TOOLTIP_SELECT"},
            {20, ID_HELP_CONTENT, "ID_TOOLTIP_HELP"}};
}

std::string ToolBarButtonLabel(const std::string& commandString)
{
    // "Open a file\nOpen" gives "Open"; a string that ends in a line break gives an empty label.
    const size_t lastBreak = commandString.rfind('\n');
    return lastBreak == std::string::npos ? commandString : commandString.substr(lastBreak + 1);
}

SIZE ToolBarIconSize(int iconMode, SIZE custom)
{
    switch (iconMode)
    {
    case ICON_MODE_LARGE:
        return LARGE_ICON;
    case ICON_MODE_CUSTOM:
        return custom;
    default:
        return SMALL_ICON;
    }
}

SIZE ToolBarBitmapSize(int commandButtons, int iconMode, SIZE custom)
{
    const SIZE icon = ToolBarIconSize(iconMode, custom);
    // A negative count gives width 0. Sixteen buttons with small icons make a strip of 256 by 15.
    return SIZE{std::max(0, commandButtons) * icon.cx, icon.cy};
}

COLORREF RemapToolBarColor(COLORREF color, const SToolBarColors& colors)
{
    // The mask leaves the top byte out of the comparison, while a colour that matches nothing is
    // returned with that byte intact.
    switch (color & 0x00FFFFFF)
    {
    case 0x000000:
        return colors.m_kText;
    case 0x808080:
        return colors.m_kShadow;
    case 0xC0C0C0:
        return colors.m_kFace;
    case 0xFFFFFF:
        return colors.m_kHighlight;
    default:
        return color;
    }
}

// Checks the headers, the colour table and the pixel range against size before reading the pixels,
// and fills a local SDib, so dib stays unchanged on failure.
bool ReadDib(const BYTE* data, size_t size, SDib& dib)
{
    // The two headers need 14 + 40 = 54 bytes, which covers all the fixed offsets read below.
    if (!data || size < FILE_HEADER_BYTES + INFO_HEADER_MIN_BYTES || data[0] != 'B' ||
        data[1] != 'M')
        return false;
    const uint32_t bitsOffset = ReadU32(data + 10);
    const BYTE* info = data + FILE_HEADER_BYTES;
    const uint32_t infoSize = ReadU32(info);
    if (infoSize < INFO_HEADER_MIN_BYTES || infoSize > size - FILE_HEADER_BYTES)
        return false;
    const int32_t width = (int32_t)ReadU32(info + 4);
    const int32_t rawHeight = (int32_t)ReadU32(info + 8);
    const int bitCount = ReadU16(info + 14);
    const uint32_t compression = ReadU32(info + 16);
    uint32_t colorsUsed = ReadU32(info + 32);
    // The height is limited before it is negated, so the lowest 32-bit value cannot overflow
    // there. A width above the signed range turns negative and is refused.
    if (compression != BI_RGB || width <= 0 || width > MAX_DIB_SIDE || rawHeight == 0 ||
        rawHeight < -MAX_DIB_SIDE || rawHeight > MAX_DIB_SIDE)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return false;
    // In a BMP a negative height means that the top row is stored first.
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;

    SDib read;
    read.m_iWidth = width;
    read.m_iHeight = height;
    read.m_iBitCount = bitCount;
    if (bitCount <= 8)
    {
        const uint32_t maxColors = 1u << bitCount;
        // Zero stands for a full table, which is 16 entries at 4 bits, and a larger count is cut
        // to that.
        if (colorsUsed == 0 || colorsUsed > maxColors)
            colorsUsed = maxColors;
        const size_t tableOffset = FILE_HEADER_BYTES + infoSize;
        if (tableOffset + (size_t)colorsUsed * 4 > size)
            return false;
        read.m_kColorTable.assign(data + tableOffset, data + tableOffset + colorsUsed * 4);
    }
    // File rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) / 32 = 4
    // words make 16 bytes.
    const size_t stride = (((size_t)width * bitCount + 31) / 32) * 4;
    // Comparing by division avoids a product that could overflow; stride is at least 4 because
    // width is positive.
    if (bitsOffset > size || (size - bitsOffset) / stride < (size_t)height)
        return false;

    const size_t pixelBytes = bitCount <= 8 ? 1 : 3;
    read.m_kPixels.resize((size_t)width * height * pixelBytes);
    for (int y = 0; y < height; ++y)
    {
        // Bottom-up files are flipped here: with 3 rows, output row 0 comes from file row 2.
        const BYTE* row = data + bitsOffset + stride * (size_t)(topDown ? y : height - 1 - y);
        BYTE* out = read.m_kPixels.data() + (size_t)y * width * pixelBytes;
        for (int x = 0; x < width; ++x)
        {
            if (bitCount <= 8)
            {
                const size_t bit = (size_t)x * bitCount;
                // The leftmost pixel sits in the highest bits. At 4 bits, pixel 3 starts at bit
                // 12, so it is in byte 1 with shift 8 - 4 - 4 = 0, the low half.
                const int shift = 8 - bitCount - (int)(bit % 8);
                BYTE index = (BYTE)((row[bit / 8] >> shift) & ((1 << bitCount) - 1));
                // An index past the table is read as its first colour.
                out[x] = index < colorsUsed ? index : 0;
            }
            else
            {
                // At 32 bits the step is 4 bytes and the fourth byte is dropped, so both deep
                // formats end up as B, G, R.
                const BYTE* p = row + (size_t)x * (bitCount / 8);
                out[x * 3 + 0] = p[0];
                out[x * 3 + 1] = p[1];
                out[x * 3 + 2] = p[2];
            }
        }
    }
    dib = std::move(read);
    return true;
}

bool ScaleToolBarBitmap(const SDib& source, int width, int height, const SToolBarColors& colors,
                        std::vector<BYTE>& rows, int& stride)
{
    if (source.m_iWidth <= 0 || source.m_iHeight <= 0 || width <= 0 || height <= 0 ||
        width > MAX_DIB_SIDE || height > MAX_DIB_SIDE)
        return false;
    const bool indexed = source.m_iBitCount <= 8;
    const size_t sourceBytes = indexed ? 1 : 3;
    // The caller can fill an SDib without ReadDib, so the buffer's length is checked before it is
    // indexed below.
    if (source.m_kPixels.size() < (size_t)source.m_iWidth * source.m_iHeight * sourceBytes)
        return false;

    // Up to 8 bits the colour table is remapped first; its entries are B, G,
    // R, so each is read and written in that order.
    std::vector<BYTE> table = source.m_kColorTable;
    if (indexed)
        for (size_t i = 0; i < std::min(REMAPPED_ENTRIES, table.size() / 4); ++i)
        {
            BYTE* entry = &table[i * 4];
            const COLORREF mapped = RemapToolBarColor(RGB(entry[2], entry[1], entry[0]), colors);
            entry[0] = GetBValue(mapped);
            entry[1] = GetGValue(mapped);
            entry[2] = GetRValue(mapped);
        }

    // Rounds the row up to 4 bytes: width 5 needs 15 bytes and gets a stride of 16.
    stride = ((width * 3 + 3) / 4) * 4;
    // The zero fill also sets the padding bytes and the pixels whose index has no table entry.
    rows.assign((size_t)stride * height, 0);
    for (int y = 0; y < height; ++y)
    {
        // Rounding down keeps the source row in range: stretching 15 rows to 24, the last row 23
        // reads 23 * 15 / 24 = 14. The 64-bit product cannot overflow.
        const int sy = (int)((int64_t)y * source.m_iHeight / height);
        for (int x = 0; x < width; ++x)
        {
            const int sx = (int)((int64_t)x * source.m_iWidth / width);
            const size_t at = (size_t)sy * source.m_iWidth + sx;
            BYTE* out = rows.data() + (size_t)y * stride + (size_t)x * 3;
            if (indexed)
            {
                const size_t entry = (size_t)source.m_kPixels[at] * 4;
                // An index past the table is skipped, which leaves that pixel black.
                if (entry + 3 <= table.size())
                    std::copy(table.begin() + entry, table.begin() + entry + 3, out);
                continue;
            }
            // Above 8 bits the stretched pixel is remapped.
            const BYTE* p = source.m_kPixels.data() + at * 3;
            const COLORREF mapped = RemapToolBarColor(RGB(p[2], p[1], p[0]), colors);
            out[0] = GetBValue(mapped);
            out[1] = GetGValue(mapped);
            out[2] = GetRValue(mapped);
        }
    }
    return true;
}
