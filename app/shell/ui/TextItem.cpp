#include "app/shell/ui/TextItem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace
{
constexpr int FIELD_COUNT = 9;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The integer at the start of the field, as _wtoi reads it: blanks, a sign,
// then digits up to the first other character; the int's limits when it
// does not fit.
int ReadInt(const std::string& field)
{
    size_t i = 0;
    while (i < field.size() && IsBlank(field[i]))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        negative = field[i++] == '-';
    int64_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (field[i] - '0'), (int64_t)INT_MAX + 1);
    if (negative)
        value = -value;
    return (int)std::clamp<int64_t>(value, INT_MIN, INT_MAX);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "#" and hexadecimal digits, or decimal digits: the digits that can be
// read, up to the first other character; the largest value when they do
// not fit.
COLORREF ReadColour(const std::string& field)
{
    size_t i = 0;
    while (i < field.size() && IsBlank(field[i]))
        ++i;
    uint64_t value = 0;
    if (i < field.size() && field[i] == '#')
    {
        for (++i; i < field.size() && HexDigit(field[i]) >= 0; ++i)
            value = std::min<uint64_t>(value * 16 + (uint64_t)HexDigit(field[i]), UINT32_MAX);
    }
    else
    {
        for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
            value = std::min<uint64_t>(value * 10 + (uint64_t)(field[i] - '0'), UINT32_MAX);
    }
    return (COLORREF)value;
}

// The byte length of the first count characters (UTF-8 lead bytes).
size_t BytesOfCharacters(const std::string& text, size_t count)
{
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (((unsigned char)text[i] & 0xC0) == 0x80)
            continue;
        if (characters == count)
            return i;
        ++characters;
    }
    return text.size();
}

void CutToCharacters(std::string& text, size_t count)
{
    text.resize(BytesOfCharacters(text, count));
}

size_t CharacterCount(const std::string& text)
{
    return (size_t)std::count_if(text.begin(), text.end(),
                                 [](char c) { return ((unsigned char)c & 0xC0) != 0x80; });
}

int Clamp(int64_t value)
{
    return (int)std::clamp<int64_t>(value, INT_MIN, INT_MAX);
}
} // namespace

void CTextItem::Parse(const std::string& descriptor)
{
    if (descriptor.empty())
        return;
    std::string fields[FIELD_COUNT];
    size_t start = 0;
    for (int i = 0; i < FIELD_COUNT; ++i)
    {
        const size_t comma = i + 1 < FIELD_COUNT ? descriptor.find(',', start) : std::string::npos;
        if (comma == std::string::npos)
        {
            // No comma follows: this field runs to the end and the rest
            // keep their empty values.
            fields[i] = descriptor.substr(start);
            break;
        }
        fields[i] = descriptor.substr(start, comma - start);
        start = comma + 1;
    }

    const int x = ReadInt(fields[0]);
    const int y = ReadInt(fields[1]);
    const int w = ReadInt(fields[2]);
    const int h = ReadInt(fields[3]);
    std::string face = fields[4];
    CutToCharacters(face, MAX_FACE_CHARS);
    const int size = ReadInt(fields[5]);
    LONG weight = FW_DONTCARE;
    BYTE italic = 0, underline = 0, strikeOut = 0;
    for (char c : fields[6])
        switch (c)
        {
        case 'B':
        case 'b':
            weight = FW_BOLD;
            break;
        case 'I':
        case 'i':
            italic = 1;
            break;
        case 'U':
        case 'u':
            underline = 1;
            break;
        case 'S':
        case 's':
            strikeOut = 1;
            break;
        default:
            break;
        }
    m_kColor = ReadColour(fields[7]);
    m_kText = fields[8];
    CutToCharacters(m_kText, MAX_TEXT_CHARS);

    m_rcItem = RECT{x, y, Clamp((int64_t)x + w), Clamp((int64_t)y + h)};
    // Tenths to pixels: 120 gives 12.
    const int height = Clamp((int64_t)(std::fabs((double)size) * 0.1 + 0.5));
    m_kFont.DeleteObject();
    m_kFont.CreateFont(-height, 0, 0, 0, weight, italic, underline, strikeOut, DEFAULT_CHARSET, 0,
                       0, 0, 0, face.c_str());
}

void CTextItem::ReplacePlaceholder(const std::string& placeholder, const std::string& replacement)
{
    CutToCharacters(m_kText, MAX_TEXT_CHARS);
    if (placeholder.empty())
        return;
    std::string result;
    size_t from = 0;
    for (size_t at = m_kText.find(placeholder); at != std::string::npos;
         at = m_kText.find(placeholder, from))
    {
        result.append(m_kText, from, at - from);
        result += replacement;
        from = at + placeholder.size();
        // Nothing past the limit is kept, so the scan ends there.
        if (CharacterCount(result) >= MAX_TEXT_CHARS)
        {
            CutToCharacters(result, MAX_TEXT_CHARS);
            m_kText = std::move(result);
            return;
        }
    }
    result.append(m_kText, from, std::string::npos);
    CutToCharacters(result, MAX_TEXT_CHARS);
    m_kText = std::move(result);
}
