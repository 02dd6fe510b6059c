#pragma once
// Small fixtures shared by the scene-extension tests.

#include "engine/core/HtmlPage.h"
#include "engine/core/Image.h"
#include "engine/core/Object.h"
#include "engine/core/Stream.h"
#include "support/SeedCorpus.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

inline std::string ReadTextFile(const std::string& kPath)
{
    std::ifstream kIn(kPath, std::ios::binary);
    std::stringstream kText;
    kText << kIn.rdbuf();
    return kText.str();
}

inline bool FileExistsForTest(const std::string& kPath)
{
    return access(kPath.c_str(), F_OK) == 0;
}

inline size_t CountOf(const std::string& kText, const std::string& kNeedle)
{
    size_t uiCount = 0;
    for (size_t p = kText.find(kNeedle); p != std::string::npos; p = kText.find(kNeedle, p + 1))
        ++uiCount;
    return uiCount;
}

// What an object's Save writes, in a stream positioned at the start of it.
inline std::vector<uint8_t> SavedBytes(CObject& rkObject)
{
    CStream kStream;
    kStream.ResetForWrite((size_t)rkObject.GetDiskUsed());
    rkObject.Save(kStream);
    EXPECT_TRUE(kStream.IsOk());
    return kStream.GetBuffer();
}

// A heap image of one colour, in 24- or 32-bit BGR(A).
inline KD::CImage* MakeSolidImage(int iWidth, int iHeight, int iFormat, uint32_t uiValue)
{
    KD::CImage* pkImage = new KD::CImage(PS_HEAP);
    EXPECT_TRUE(pkImage->Create(iWidth, iHeight, iFormat));
    pkImage->Fill(uiValue);
    return pkImage;
}

// Saves the root's structure and loads it back (none on failure).
inline SmartPointer<CObject> SaveAndLoad(CObject* pkRoot)
{
    CStream kWriter;
    std::vector<uint8_t> kBytes;
    if (!kWriter.SaveToBuffer(pkRoot, kBytes))
        return nullptr;
    KeepFuzzSeed("stream", kBytes);
    CStream kReader;
    return kReader.LoadFromBuffer(kBytes.data(), kBytes.size());
}
