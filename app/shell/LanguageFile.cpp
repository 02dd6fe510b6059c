/*
 * Maps language numbers to names and cuts text into blank-trimmed fields. SplitString trims what
 * is left of the text, cuts it at the next separator and repeats until nothing is left or the
 * limit is reached. The trim helpers return new strings and leave their argument alone.
 */
#include "app/shell/LanguageFile.h"

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

KDString TrimLeft(const KDString& s)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return s.substr(i);
}

KDString TrimRight(const KDString& s)
{
    size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return s.substr(0, n);
}
} // namespace

// Numbers without a case, such as 1 or 5, give "ENGLISH", so the name is never empty.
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
        return "ENGLISH";
    }
}

// Returns the number of fields; an empty text gives one empty field. With maxFields 2, "a,b,c,d"
// gives "a", "b" and the uncut "c,d", so 3 is returned. A maxFields of 0 or less sets no limit.
int SplitString(const KDString& text, const KDString& separator, std::vector<KDString>& fields,
                int maxFields)
{
    fields.clear();
    int count = 0;
    KDString rest = text;
    for (;;)
    {
        rest = TrimRight(TrimLeft(rest));
        // An empty separator would match forever without consuming text.
        size_t at = separator.empty() ? KDString::npos : rest.find(separator);
        if (at == KDString::npos)
        {
            fields.push_back(rest);
            return count + 1;
        }
        fields.push_back(TrimRight(rest.substr(0, at)));
        ++count;
        // A separator at the very end opens no further field: "a,b," gives 2 fields.
        if (at + separator.size() == rest.size())
            return count;
        rest = rest.substr(at + separator.size());
        if (maxFields > 0 && count >= maxFields && !rest.empty())
        {
            fields.push_back(TrimLeft(rest));
            return count + 1;
        }
    }
}
