#pragma once
// Known to the registry by its type record only; no object of it is made.

#include "engine/scene/Texture.h"

class CMultiTex : public CTexture
{
    KD_DECLARE_RTTI
public:
    CMultiTex() = delete;

    static void RegisterFactory();
};
