#pragma once
// Known to the registry by its type record only; no object of it is made.

#include "engine/scene/Texture.h"

class CBlendTex : public CTexture
{
    KD_DECLARE_RTTI
public:
    CBlendTex() = delete;

    static void RegisterFactory();
};
