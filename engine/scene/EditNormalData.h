#pragma once
// Smooths the normals of several triangle meshes where they touch: every
// selected normal gets the selected normals of the other meshes whose corner
// vertices lie closer than the weld distance added, and the normalised sums
// are written back into the meshes' world normals.

#include "engine/core/BitArray.h"
#include "engine/core/Object.h"

#include <vector>

class CTriMesh;

class CEditNormalData : public CObject
{
    KD_DECLARE_RTTI
public:
    struct SEntry
    {
        CTriMesh* m_pkMesh = nullptr; // no reference held
        BitArray m_kSelection;        // one bit per normal index
    };

    CEditNormalData() = default;
    CEditNormalData(const CEditNormalData& rkSource);
    ~CEditNormalData() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Link(CStream& rkStream, CStreamLink* pkLink) override;
    bool Register(CStream& rkStream) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    bool Update(float fTime) override;
    bool RelinkByName(CObject* pkRoot) override;
    bool RelinkByCopyMap(CCopyMap& rkMap) override;

    static void RegisterFactory();

    void AddEntry(CTriMesh* pkMesh, const BitArray& rkSelection);

    std::vector<SEntry> m_kEntries;
    bool m_bFlag = false; // carried only; the weld does not read it
    float m_fWeldDistance = 0.0f;
};
