/*
 * Registers the type name with a null creator function.
 */
#include "engine/scene/MultiTex.h"

#include "engine/core/ClassFactory.h"

KD_IMPLEMENT_RTTI(CMultiTex, CTexture)

void CMultiTex::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), nullptr);
}
