#pragma once
// Abstract material: everything is the material base's.

#include "engine/scene/MaterialBase.h"

class CMaterial : public CMaterialBase
{
    KD_DECLARE_RTTI
public:
    CMaterial() = default;
    CMaterial(const CMaterial& rkSource) : CMaterialBase(rkSource) {}

    static void RegisterFactory();
};
