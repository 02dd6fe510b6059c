/*
 * Maps language ids to column names and cuts a row into cells by narrowing a begin and end window
 * over the text, copying out each finished field.
 */
#include "localization/LanguageFile.h"

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Moves begin forward and end back over white space.
void Trim(const KDString& s, size_t& begin, size_t& end, bool left, bool right)
{
    while (left && begin < end && IsBlank(s[begin]))
        ++begin;
    while (right && end > begin && IsBlank(s[end - 1]))
        --end;
}
} // namespace

KDString GetLanguageName(int id)
{
    switch (id)
    {
    case 2:
        return "CHINESE_TRADITIONAL";
    case 3:
        return "CHINESE_SIMPLIFIED";
    case 4:
        return "JAPANESE";
    case 6:
        return "FRENCH";
    case 7:
        return "SPANISH";
    case 8:
        return "GERMAN";
    case 9:
        return "ITALIAN";
    case 10:
        return "PORTUGUESE_BRAZILIAN";
    case 11:
        return "DUTCH";
    case 12:
        return "NORWEGIAN";
    case 13:
        return "SWEDISH";
    case 14:
        return "DANISH";
    case 15:
        return "RUSSIAN";
    case 16:
        return "POLISH";
    case 17:
        return "ARABIAN";
    default:
        // Ids without a case, such as 1 and 5, end here too.
        return "ENGLISH";
    }
}

int SplitString(const KDString& text, const KDString& separator, std::vector<KDString>& fields,
                int maxFields)
{
    fields.clear();
    int count = 0;
    // The remaining text is text[begin, end).
    size_t begin = 0, end = text.size();
    for (;;)
    {
        // Trimming before the search swallows separators that are white space: "a\t\tb" cut at
        // tabs gives "a" and "b", so an empty cell moves the later ones left. Cut at commas,
        // "a,,b" keeps its empty middle field.
        Trim(text, begin, end, true, true);
        // An empty separator would match forever without consuming text.
        size_t at = separator.empty() ? KDString::npos : text.find(separator, begin);
        // The search sees the whole text, so a match reaching into the trimmed tail counts as
        // none.
        if (at == KDString::npos || at >= end || at + separator.size() > end)
        {
            fields.push_back(text.substr(begin, end - begin));
            return count + 1;
        }
        size_t fieldEnd = at;
        Trim(text, begin, fieldEnd, false, true);
        fields.push_back(text.substr(begin, fieldEnd - begin));
        ++count;
        begin = at + separator.size();
        // A separator at the very end adds no empty field: "a," gives one.
        if (begin == end)
            return count;
        // With maxFields 2, "a,b,c,d" at commas gives "a", "b" and "c,d", and 3 is returned.
        if (maxFields > 0 && count >= maxFields)
        {
            Trim(text, begin, end, true, false);
            fields.push_back(text.substr(begin, end - begin));
            return count + 1;
        }
    }
}
