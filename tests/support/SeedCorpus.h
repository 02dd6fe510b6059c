#pragma once
// The seed corpus of the fuzz targets is made of what the tests make: when
// PLENNIX_FUZZ_SEEDS names a folder, each stream, picture file, EXIF block
// and language file that a test builds is also kept there, one file per
// distinct content, under the folder of its kind ("stream", "picture",
// "exif", "language"). Without the variable nothing is kept.

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Seeds larger than this teach a fuzzer little and slow it down.
constexpr size_t FUZZ_SEED_MAX_BYTES = 256 * 1024;

inline void KeepFuzzSeed(const char* pcKind, const void* pvData, size_t uiSize,
                         const std::string& kPrefix = std::string())
{
    const char* pcFolder = getenv("PLENNIX_FUZZ_SEEDS");
    if (!pcFolder || !*pcFolder || !pvData || uiSize == 0 ||
        uiSize + kPrefix.size() > FUZZ_SEED_MAX_BYTES)
        return;
    std::string kBytes = kPrefix;
    kBytes.append(static_cast<const char*>(pvData), uiSize);
    // Named by its content (FNV-1a), so that a seed made twice is kept once.
    uint64_t uiHash = 1469598103934665603ull;
    for (unsigned char c : kBytes)
        uiHash = (uiHash ^ c) * 1099511628211ull;
    const std::string kFolder = std::string(pcFolder) + "/" + pcKind;
    mkdir(pcFolder, 0755);
    mkdir(kFolder.c_str(), 0755);
    char acName[32];
    snprintf(acName, sizeof(acName), "/%016llx", (unsigned long long)uiHash);
    if (FILE* pkFile = fopen((kFolder + acName).c_str(), "wb"))
    {
        fwrite(kBytes.data(), 1, kBytes.size(), pkFile);
        fclose(pkFile);
    }
}

template <class C> void KeepFuzzSeed(const char* pcKind, const C& kBytes)
{
    KeepFuzzSeed(pcKind, kBytes.data(), kBytes.size());
}
