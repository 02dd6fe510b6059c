/*
 * Registers the class name with a null creator.
 */
#include "engine/scene/Material.h"

#include "engine/core/ClassFactory.h"

KD_IMPLEMENT_RTTI(CMaterial, CMaterialBase)

void CMaterial::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), nullptr);
}
