// Feeds arbitrary bytes to the EXIF reader as if they were a photo file.

#include "app/shell/ExifReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    CExifReader reader;
    int read = reader.Read(file);
    // Without a walked block there is no resolution.
    if (read == 0 && (reader.GetXResolution() != -1 || reader.GetYResolution() != -1))
        __builtin_trap();
    fclose(file);
    return 0;
}
