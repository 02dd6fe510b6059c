#pragma once
// Helpers for the scene-extension tests: whole-structure round trips,
// hand-made stream records and small matrices.

#include "engine/core/ClassFactory.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Stream.h"
#include "support/SeedCorpus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace SceneExtTest
{
inline std::vector<uint8_t> Save(CObject* pkRoot)
{
    CStream kStream;
    std::vector<uint8_t> kBytes;
    EXPECT_TRUE(kStream.SaveToBuffer(pkRoot, kBytes));
    KeepFuzzSeed("stream", kBytes);
    return kBytes;
}

inline SmartPointer<CObject> Load(const std::vector<uint8_t>& rkBytes)
{
    CStream kStream;
    return kStream.LoadFromBuffer(rkBytes.data(), rkBytes.size());
}

// Saves the structure from the root and loads it back; the loaded root as T.
template <class T> SmartPointer<T> RoundTrip(CObject* pkRoot)
{
    SmartPointer<CObject> spkLoaded = Load(Save(pkRoot));
    SmartPointer<T> spkTyped = KdDynamicCast<T>(spkLoaded.Get());
    EXPECT_TRUE(spkTyped) << "loaded root missing or of another class";
    return spkTyped;
}

inline Matrix4 Translation(float fX, float fY, float fZ)
{
    Vector3 kT(fX, fY, fZ);
    return Matrix4::Compose(nullptr, &kT, nullptr);
}

inline Vector3 TranslationOf(const Matrix4& rkM)
{
    return Vector3(rkM[3][0], rkM[3][1], rkM[3][2]);
}

// Little-endian writer for hand-made stream records.
struct CBytes
{
    std::vector<uint8_t> m_kData;
    CBytes& Int(int32_t i)
    {
        for (int k = 0; k < 4; ++k)
            m_kData.push_back((uint8_t)((uint32_t)i >> (8 * k)));
        return *this;
    }
    CBytes& Float(float f)
    {
        uint32_t ui;
        std::memcpy(&ui, &f, 4);
        return Int((int32_t)ui);
    }
    CBytes& Byte(uint8_t uc)
    {
        m_kData.push_back(uc);
        return *this;
    }
    CBytes& Str(const char* pc)
    {
        Int((int32_t)std::strlen(pc));
        for (const char* p = pc; *p; ++p)
            m_kData.push_back((uint8_t)*p);
        return *this;
    }
    CBytes& Header(int iRecords)
    {
        m_kData.insert(m_kData.end(), {'K', 'D', 'O', 'S'});
        return Int(2).Int(0).Int(iRecords);
    }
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
    CBytes& Identity()
    {
        for (int i = 0; i < 16; ++i)
            Float(i % 5 == 0 ? 1.0f : 0.0f);
        return *this;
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
