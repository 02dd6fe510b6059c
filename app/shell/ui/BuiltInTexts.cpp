#include "app/shell/ui/BuiltInTexts.h"

#include "localization/Localization.h"
#include "localization/UnicodeTextReader.h"

#include <cstdio>

// The language file is taken in whole at build time; its folder comes from
// the build (PLENNIX_RES_SOURCE_DIR, with a trailing '/').
__asm__(".section .rodata\n"
        ".balign 16\n"
        "plennix_builtin_language:\n"
        ".incbin \"" PLENNIX_RES_SOURCE_DIR "language.txt\"\n"
        "plennix_builtin_language_end:\n"
        ".previous\n");

extern "C" const char plennix_builtin_language[];
extern "C" const char plennix_builtin_language_end[];

bool LoadBuiltInTexts(CKDLocalization& table)
{
    const size_t size = (size_t)(plennix_builtin_language_end - plennix_builtin_language);
    // The reader takes a stream; the bytes are only read.
    FILE* file = fmemopen(const_cast<char*>(plennix_builtin_language), size, "rb");
    if (!file)
        return false;
    CUnicodeTextReader reader(file);
    return table.Load(reader, "ENGLISH");
}
