#pragma once
// Joins two triangle meshes along a seam: paired vertices are welded to
// their common midpoint and, for each pair, the listed normals of both
// meshes are replaced by their normalised sum. The join runs once both
// meshes' controls have stamped the data with the same update time.

#include "engine/core/Object.h"

#include <vector>

class CTriMesh;

class CConnectData : public CObject
{
    KD_DECLARE_RTTI
public:
    CConnectData();
    CConnectData(const CConnectData& rkSource);
    ~CConnectData() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Link(CStream& rkStream, CStreamLink* pkLink) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    bool Update(float fTime) override;
    bool UpdateForRenderer(CRenderer* pkRenderer, float fTime) override;
    bool RelinkByName(CObject* pkRoot) override;
    bool RelinkByCopyMap(CCopyMap& rkMap) override;

    static void RegisterFactory();

    // Side 0 is mesh A, side 1 mesh B. The meshes hold no reference.
    CTriMesh* m_apkMesh[2];
    std::vector<int> m_akVertex[2];
    float m_afStamp[2];
    std::vector<std::vector<int>> m_akNormalLists[2];
};
