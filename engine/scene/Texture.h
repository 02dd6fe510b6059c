#pragma once
// Abstract texture: a material base that fills a texture slot of a standard
// material. Everything is the material base's.

#include "engine/scene/MaterialBase.h"

class CTexture : public CMaterialBase
{
    KD_DECLARE_RTTI
public:
    CTexture() = default;
    CTexture(const CTexture& rkSource) : CMaterialBase(rkSource) {}

    static void RegisterFactory();
};
