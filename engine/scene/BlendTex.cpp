/*
 * Registers the type name with a null pointer in place of a creator.
 */
#include "engine/scene/BlendTex.h"

#include "engine/core/ClassFactory.h"

KD_IMPLEMENT_RTTI(CBlendTex, CTexture)

void CBlendTex::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), nullptr);
}
