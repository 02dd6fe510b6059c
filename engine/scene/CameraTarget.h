#pragma once
// A placeable marker for cameras: a spatial with nothing of its own.

#include "engine/core/Spatial.h"

class CCameraTarget : public CSpatial
{
    KD_DECLARE_RTTI
public:
    CCameraTarget();
    CCameraTarget(const CCameraTarget& rkSource);
    ~CCameraTarget() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Draw(CRenderer* pkRenderer) override;
    void UpdateWorldBound() override;
    void PropagateRenderState(CRenderStateStack* pkStack) override;

    static void RegisterFactory();
};
