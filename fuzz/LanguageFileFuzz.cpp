// Feeds arbitrary bytes to the language table as its language file. The first
// byte picks the language and the splitter's settings; the rest is the file.

#include "localization/LanguageFile.h"
#include "localization/Localization.h"
#include "localization/UnicodeTextReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t pick = data[0];
    FILE* file = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "rb");
    if (!file)
        return 0;

    // One table for every run, as in the program: a refused file must leave
    // what an earlier one loaded.
    static CKDLocalization table;
    const int before = table.GetEntryCount();
    CUnicodeTextReader reader(file);
    bool loaded = table.Load(reader, GetLanguageName(pick % 18));
    if (table.GetEntryCount() < 0 || table.GetEntryCount() > CKDLocalization::MAX_ENTRIES)
        __builtin_trap();
    if (!loaded && table.GetEntryCount() != before)
        __builtin_trap();
    for (const char* key : {"ID", "ID_TITTLE_NAME", "", "id_message_filesave"})
        table.GetString(key);

    // The splitter on the raw bytes, with a separator and a limit taken from
    // the first byte.
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string separator = text.substr(0, pick % 3);
    std::vector<KDString> fields;
    int count = SplitString(text, separator, fields, pick % 5);
    if (count != (int)fields.size() || count < 1)
        __builtin_trap();
    return 0;
}
