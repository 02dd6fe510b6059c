/*
 * Reads the language number and the build text from a settings store, falling back to a default
 * number or an empty text when a read fails.
 */
#include "app/shell/MachineValues.h"

#include "platform/win/SettingsStore.h"

#include <climits>

int ParseLanguageId(const std::string& text)
{
    long long value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            break;
        // The value is at most INT_MAX before each step, so the next digit cannot overflow the
        // long long. "12ab" gives 12; a leading sign or blank gives 0.
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return (int)value;
}

int ReadLanguageId(CSettingsStore& machine)
{
    char buffer[LANGUAGE_ID_BUFFER_BYTES];
    DWORD size = sizeof(buffer);
    if (machine.QueryString(CSettingsStore::PRODUCT_KEY, LANGUAGE_ID_VALUE, buffer, size) !=
        ERROR_SUCCESS)
        return DEFAULT_LANGUAGE_ID;
    return ParseLanguageId(buffer);
}

std::string MakeProductKey(const std::string& maker, const std::string& product,
                           const std::string& version)
{
    return "Software\\" + maker + "\\" + product + "\\" + version;
}

std::string ReadProductBuild(CSettingsStore& machine, const std::string& productKey)
{
    std::string build;
    if (!machine.GetString(productKey, PRODUCT_BUILD_VALUE, build))
        build.clear();
    return build;
}
