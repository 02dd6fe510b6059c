#pragma once
// The check every concrete engine class passes: GetDiskUsed is exactly what
// Save writes, and save, load, link gives an equal object back.
//
//   ExpectStreamRoundTrip(kImage, [](const KD::CImage& a, const KD::CImage& b) {
//       EXPECT_EQ(a.GetWidth(), b.GetWidth());
//   });
//
// The object must be valid and its class registered with a creator.

#include "engine/core/Object.h"
#include "engine/core/Stream.h"
#include "support/SeedCorpus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Bytes that Save writes for one object, saved into a buffer of exactly its
// GetDiskUsed: writing more overruns (stream error), writing less leaves a gap.
inline void ExpectDiskUsedMatchesSave(CObject& rkObject)
{
    CStream kStream;
    int iDiskUsed = rkObject.GetDiskUsed();
    ASSERT_GT(iDiskUsed, 0);
    kStream.ResetForWrite((size_t)iDiskUsed);
    rkObject.Save(kStream);
    EXPECT_TRUE(kStream.IsOk()) << rkObject.GetType()->GetName()
                                << ": Save wrote more than GetDiskUsed = " << iDiskUsed;
    EXPECT_EQ(kStream.GetPosition(), (size_t)iDiskUsed)
        << rkObject.GetType()->GetName() << ": Save wrote fewer bytes than GetDiskUsed";
}

template <class T, class Compare> void ExpectStreamRoundTrip(T& rkObject, Compare kCompare)
{
    SCOPED_TRACE(rkObject.GetType()->GetName());
    ExpectDiskUsedMatchesSave(rkObject);

    CStream kWriter;
    std::vector<uint8_t> kBytes;
    ASSERT_TRUE(kWriter.SaveToBuffer(&rkObject, kBytes));
    KeepFuzzSeed("stream", kBytes);

    CStream kReader;
    SmartPointer<CObject> spkLoaded = kReader.LoadFromBuffer(kBytes.data(), kBytes.size());
    ASSERT_TRUE(kReader.IsOk());
    ASSERT_NE(spkLoaded.Get(), nullptr);
    ASSERT_EQ(spkLoaded->GetType(), rkObject.GetType());
    EXPECT_NE(spkLoaded.Get(), static_cast<CObject*>(&rkObject));
    const char* pcName = rkObject.GetName();
    const char* pcLoadedName = spkLoaded->GetName();
    if (pcName && *pcName)
    {
        ASSERT_NE(pcLoadedName, nullptr);
        EXPECT_STREQ(pcLoadedName, pcName);
    }
    else
    {
        EXPECT_EQ(pcLoadedName, nullptr);
    }
    EXPECT_EQ(spkLoaded->GetDiskUsed(), rkObject.GetDiskUsed());
    kCompare(static_cast<const T&>(rkObject), static_cast<const T&>(*spkLoaded.Get()));
}
