#pragma once
// Skinning kept vertex by vertex: each vertex has a list of influences
// (bone node, weight, offset matrix). Every influence transforms the vertex
// separately; the weighted results are summed in a scratch array shared by
// all instances.

#include "engine/core/Control.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Vector3.h"

#include <map>
#include <vector>

class CNode;

class CSkinBoneControl : public CControl
{
    KD_DECLARE_RTTI
public:
    struct SInfluence
    {
        CNode* m_pkBone = nullptr; // no reference held
        float m_fWeight = 0.0f;
        Matrix4 m_kOffset;
        int m_iLinkId = 0; // the bone's link id while a loaded record waits for Link
    };

    CSkinBoneControl() = default;
    CSkinBoneControl(const CSkinBoneControl& rkSource);
    ~CSkinBoneControl() override;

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
    int UpdateTransform(float fTime) override;

    static void RegisterFactory();

    void AddInfluence(int iVertex, CNode* pkBone, float fWeight, const Matrix4& kOffset);
    void ClearInfluences();
    const std::map<int, std::vector<SInfluence>>& GetInfluences() const { return m_kInfluences; }

    // The shared scratch array: grown only, every stored element zeroed.
    static std::vector<Vector3>& SizeScratch(int n);

private:
    std::map<int, std::vector<SInfluence>> m_kInfluences;
};
