/*
 * Defines the texture's type record and registers its name without a creator.
 */
#include "engine/scene/Texture.h"

#include "engine/core/ClassFactory.h"

KD_IMPLEMENT_RTTI(CTexture, CMaterialBase)

void CTexture::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), nullptr);
}
