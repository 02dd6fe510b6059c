#pragma once
// Re-parents a spatial over time: keyed targets, each with an offset matrix.
// The world update asks the first active link control of a spatial for the
// target and offset at a time and composes local x offset x target world.

#include "engine/core/Control.h"
#include "engine/core/Matrix4.h"

#include <vector>

class CLinkControl : public CControl
{
    KD_DECLARE_RTTI
public:
    CLinkControl();
    CLinkControl(const CLinkControl& rkSource);
    ~CLinkControl() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Link(CStream& rkStream, CStreamLink* pkLink) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    bool Update(float fTime) override;
    bool RelinkByName(CObject* pkRoot) override;
    bool RelinkByCopyMap(CCopyMap& rkMap) override;
    int UpdateTransform(float fTime) override;

    static void RegisterFactory();

    // Target of the key at or before the time (the first key below it, the
    // last above it); none without keys.
    CObject* GetObjectAt(float fTime);
    // Offset of that key; the identity without keys.
    Matrix4 GetMatrixAt(float fTime);

    // Appends one key (times are expected in ascending order).
    void AddKey(float fTime, CObject* pkTarget, const Matrix4& kOffset);

    std::vector<Matrix4> m_kLinkMatrices;
    std::vector<CObject*> m_kLinkObjects;
    std::vector<float> m_kLinkTimes;
    int m_iKeyCache;

private:
    // Key index for the time, or -1 without times.
    int FindKeyIndex(float fTime);
    // The refusal shared by both relinks: a target inside the bound object's
    // own structure (the object included) becomes none.
    CObject* RefuseOwnStructure(CObject* pkCandidate, const char* pcName);
};
