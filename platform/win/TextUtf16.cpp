/*
 * Converts between UTF-8 and UTF-16 and cuts UTF-8 text to a byte limit. Utf8ToUtf16 draws code
 * points from NextUtf8 and splits the large ones into surrogate pairs; Utf16ToUtf8 joins pairs and
 * hands each code point to AppendUtf8. Malformed input never stops a conversion: it turns into
 * U+FFFD and decoding goes on.
 */
#include "platform/win/TextUtf16.h"

namespace
{
constexpr char32_t REPLACEMENT = 0xFFFD;

void AppendUtf8(std::string& strOut, char32_t c)
{
    if (c < 0x80)
        strOut += (char)c;
    else if (c < 0x800)
    {
        strOut += (char)(0xC0 | (c >> 6));
        strOut += (char)(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        strOut += (char)(0xE0 | (c >> 12));
        strOut += (char)(0x80 | ((c >> 6) & 0x3F));
        strOut += (char)(0x80 | (c & 0x3F));
    }
    else
    {
        strOut += (char)(0xF0 | (c >> 18));
        strOut += (char)(0x80 | ((c >> 12) & 0x3F));
        strOut += (char)(0x80 | ((c >> 6) & 0x3F));
        strOut += (char)(0x80 | (c & 0x3F));
    }
}

// Decodes one character at i and moves i past it; a bad sequence gives
// U+FFFD and moves one byte.
char32_t NextUtf8(const std::string& s, size_t& i)
{
    const unsigned char b0 = (unsigned char)s[i];
    // The count of continuation bytes the lead byte announces; -1 for a byte that cannot start a
    // character.
    const int n = b0 < 0x80         ? 0
                  : (b0 >> 5) == 6  ? 1
                  : (b0 >> 4) == 14 ? 2
                  : (b0 >> 3) == 30 ? 3
                                    : -1;
    if (n == 0)
    {
        ++i;
        return b0;
    }
    // The last byte needed is at i + n, so a sequence cut off by the end of the text is caught
    // before it is read.
    if (n < 0 || i + n >= s.size())
    {
        ++i;
        return REPLACEMENT;
    }
    char32_t c = n == 1 ? (b0 & 0x1F) : n == 2 ? (b0 & 0x0F) : (b0 & 0x07);
    for (int k = 1; k <= n; ++k)
    {
        const unsigned char b = (unsigned char)s[i + k];
        if ((b & 0xC0) != 0x80)
        {
            ++i;
            return REPLACEMENT;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // The least value that needs each length, indexed by n. C0 80 decodes to 0, below 0x80, so
    // this overlong form is refused, as are surrogates.
    static const char32_t s_aMin[4] = {0, 0x80, 0x800, 0x10000};
    if (c < s_aMin[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    {
        ++i;
        return REPLACEMENT;
    }
    i += n + 1;
    return c;
}
} // namespace

std::u16string Utf8ToUtf16(const std::string& strText)
{
    std::u16string strOut;
    size_t i = 0;
    while (i < strText.size())
    {
        char32_t c = NextUtf8(strText, i);
        if (c >= 0x10000)
        {
            // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200,
            // give DE00.
            c -= 0x10000;
            strOut += (char16_t)(0xD800 + (c >> 10));
            strOut += (char16_t)(0xDC00 + (c & 0x3FF));
        }
        else
            strOut += (char16_t)c;
    }
    return strOut;
}

std::string Utf16ToUtf8(const char16_t* pszText, size_t uiLength)
{
    std::string strOut;
    if (!pszText)
        return strOut;
    for (size_t i = 0; i < uiLength; ++i)
    {
        char32_t c = pszText[i];
        // Only a high surrogate directly followed by a low one is joined; a lone one becomes
        // U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < uiLength && pszText[i + 1] >= 0xDC00 &&
            pszText[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (pszText[i + 1] - 0xDC00);
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = REPLACEMENT;
        AppendUtf8(strOut, c);
    }
    return strOut;
}

std::string Utf16ToUtf8(const std::u16string& strText)
{
    return Utf16ToUtf8(strText.data(), strText.size());
}

std::string Utf8Prefix(const std::string& strText, size_t uiBytes)
{
    if (strText.size() <= uiBytes)
        return strText;
    // The text is longer than uiBytes here, so this index is valid. With C3 A9 and a limit of 1 it
    // points at A9, steps back to 0 and gives an empty string.
    size_t uiEnd = uiBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (uiEnd > 0 && ((unsigned char)strText[uiEnd] & 0xC0) == 0x80)
        --uiEnd;
    return strText.substr(0, uiEnd);
}
