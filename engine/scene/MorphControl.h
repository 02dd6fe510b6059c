#pragma once
// One morph target over a geometry: per-vertex offsets scaled by a weight
// keyed over time and added to the world vertices.

#include "engine/core/Control.h"
#include "engine/core/Vector3.h"

#include <memory>
#include <vector>

class CMorphControl : public CControl
{
    KD_DECLARE_RTTI
public:
    CMorphControl() = default;
    CMorphControl(const CMorphControl& rkSource);
    ~CMorphControl() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    bool Update(float fTime) override;
    bool UpdateForRenderer(CRenderer* pkRenderer, float fTime) override;
    int UpdateTransform(float fTime) override;

    static void RegisterFactory();

    // n offsets, all zero (none for n below 1).
    void SetVertexQuantity(int n);
    int GetVertexQuantity() const { return m_iVertexCount; }
    Vector3* GetOffsets() { return m_akOffset.get(); }

    std::vector<float> m_kWeights;
    std::vector<float> m_kKeyTimes;
    int m_iKeyCache = 0;

private:
    int m_iVertexCount = 0;
    std::unique_ptr<Vector3[]> m_akOffset;
};
