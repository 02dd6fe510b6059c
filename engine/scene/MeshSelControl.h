#pragma once
// Carries a selection of bits for the object it is attached to; it does
// nothing when updated and exists to store, copy and stream the selection.

#include "engine/core/BitArray.h"
#include "engine/core/Control.h"

class CMeshSelControl : public CControl
{
    KD_DECLARE_RTTI
public:
    CMeshSelControl() = default;
    CMeshSelControl(const CMeshSelControl& rkSource);
    ~CMeshSelControl() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    bool Update(float fTime) override;
    int UpdateTransform(float fTime) override;

    static void RegisterFactory();

    BitArray m_kSelection;
};
