#pragma once
// Helpers shared by the scene-graph tests: stream round trips, a temporary
// folder for page files, and small concrete stand-ins for abstract classes.

#include "engine/core/ClassFactory.h"
#include "engine/core/Control.h"
#include "engine/core/HtmlPage.h"
#include "engine/core/Matrix4.h"
#include "engine/core/RenderState.h"
#include "engine/core/Stream.h"
#include "engine/scene/MaterialBase.h"
#include "support/ByteWriter.h"
#include "support/SeedCorpus.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Concrete stand-ins for the abstract scene bases, registered under "CTest..."
// names for the test program (SceneTestUtil.cpp).

// A render state of a chosen kind (saved with it) that resolves to the top entry.
class CTestRenderState : public CRenderState
{
    KD_DECLARE_RTTI
public:
    explicit CTestRenderState(int iKind = 0) : m_iKind(iKind) {}
    int GetStateType() const override { return m_iKind; }
    CRenderState* Resolve(int iCount, CRenderState* const* apkEntries) override
    {
        return apkEntries[iCount - 1];
    }
    CObject* Clone() const override { return new CTestRenderState(*this); }
    void Load(CStream& rkStream, CStreamLink* pkLink) override
    {
        CRenderState::Load(rkStream, pkLink);
        m_iKind = rkStream.ReadInt();
    }
    void Save(CStream& rkStream) override
    {
        CRenderState::Save(rkStream);
        rkStream.WriteInt(m_iKind);
    }
    int GetDiskUsed() const override { return CRenderState::GetDiskUsed() + 4; }

private:
    int m_iKind;
};

// A control that counts its calls and may claim to write the local matrix.
class CTestTransformControl : public CControl
{
    KD_DECLARE_RTTI
public:
    explicit CTestTransformControl(bool bWritesLocal = false) : m_bWritesLocal(bWritesLocal) {}
    bool Update(float) override
    {
        ++m_iUpdates;
        return true;
    }
    int UpdateTransform(float) override
    {
        ++m_iTransforms;
        return m_bWritesLocal ? 0 : -1;
    }
    CObject* Clone() const override { return new CTestTransformControl(*this); }

    bool m_bWritesLocal;
    int m_iUpdates = 0;
    int m_iTransforms = 0;
};

// A material base that counts how often its page is written.
class CTestMaterialBase : public CMaterialBase
{
    KD_DECLARE_RTTI
public:
    CObject* Clone() const override { return new CTestMaterialBase(*this); }
    void WriteHTML(const char* pcFolder, CHtmlPage& rkPage) override
    {
        ++m_iPages;
        CMaterialBase::WriteHTML(pcFolder, rkPage);
    }
    int m_iPages = 0;
};

namespace SceneTest
{
inline std::vector<uint8_t> Save(CObject* pkRoot)
{
    RegisterEngineClasses();
    CStream kStream;
    std::vector<uint8_t> kBytes;
    EXPECT_TRUE(kStream.SaveToBuffer(pkRoot, kBytes));
    KeepFuzzSeed("stream", kBytes);
    return kBytes;
}

inline SmartPointer<CObject> Load(const std::vector<uint8_t>& rkBytes)
{
    RegisterEngineClasses();
    CStream kStream;
    return kStream.LoadFromBuffer(rkBytes.data(), rkBytes.size());
}

template <class T> SmartPointer<T> RoundTrip(CObject* pkRoot)
{
    SmartPointer<CObject> spkLoaded = Load(Save(pkRoot));
    SmartPointer<T> spkTyped = KdDynamicCast<T>(spkLoaded.Get());
    EXPECT_TRUE(spkTyped) << "loaded root has the wrong type or is missing";
    return spkTyped;
}

// The bytes one object's Save writes, checked against its GetDiskUsed.
inline std::vector<uint8_t> SaveRecord(CObject* pkObject)
{
    CStream kStream;
    kStream.ResetForWrite((size_t)pkObject->GetDiskUsed());
    pkObject->Save(kStream);
    EXPECT_TRUE(kStream.IsOk()) << pkObject->GetType()->GetName() << " wrote past its size";
    EXPECT_EQ(kStream.GetPosition(), (size_t)pkObject->GetDiskUsed())
        << pkObject->GetType()->GetName();
    return kStream.GetBuffer();
}

inline Matrix4 Translation(float fX, float fY, float fZ)
{
    Vector3 kT(fX, fY, fZ);
    return Matrix4::Compose(nullptr, &kT, nullptr);
}

// Little-endian byte writer for hand-made records.
struct CBytes : TestBytes::TStreamBytes<CBytes>
{
};

} // namespace SceneTest
