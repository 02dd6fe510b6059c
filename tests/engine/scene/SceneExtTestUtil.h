#pragma once
// Helpers for the scene-extension tests: whole-structure round trips,
// hand-made stream records and small matrices.

#include "engine/core/ClassFactory.h"
#include "engine/core/Matrix4.h"
#include "engine/core/SceneTestUtil.h"
#include "engine/core/Stream.h"
#include "support/ByteWriter.h"
#include "support/SeedCorpus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace SceneExtTest
{
// The stream round trip and the matrices of the core scene tests.
using SceneTest::Load;
using SceneTest::RoundTrip;
using SceneTest::Save;
using SceneTest::Translation;

inline Vector3 TranslationOf(const Matrix4& rkM)
{
    return Vector3(rkM[3][0], rkM[3][1], rkM[3][2]);
}

// Little-endian writer for hand-made stream records.
struct CBytes : TestBytes::TStreamBytes<CBytes>
{
    // The header of a version 2.0 stream of that many records.
    CBytes& Header(int iRecords) { return TStreamBytes::Header(2, 0, iRecords); }
    // The CObject part of a version 2.0 record: type, link id, no name, no chains.
    CBytes& ObjectPart(const char* pcType, int32_t iLinkId)
    {
        return Str(pcType).Int(iLinkId).Int(0).Int(0).Int(0).Int(0);
    }
    // The CControl part, unbound and last on its chain.
    CBytes& ControlPart()
    {
        return Int(0).Float(0.0f).Float(0.0f).Float(0.0f).Float(1.0f).Byte(1).Int(0).Int(0);
    }
    // The CSpatial part: identity, on, no render states.
    CBytes& SpatialPart() { return Identity().Byte(1).Int(0); }
};

inline SmartPointer<CObject> LoadBytes(const CBytes& rkBytes, bool* pbOk = nullptr)
{
    CStream kStream;
    KeepFuzzSeed("stream", rkBytes.m_kData);
    SmartPointer<CObject> spkLoaded =
        kStream.LoadFromBuffer(rkBytes.m_kData.data(), rkBytes.m_kData.size());
    if (pbOk)
        *pbOk = kStream.IsOk();
    return spkLoaded;
}
} // namespace SceneExtTest
