/*
 * Registers the abstract state type by name, with a null creator.
 */
#include "engine/core/RenderState.h"

#include "engine/core/ClassFactory.h"

KD_IMPLEMENT_RTTI(CRenderState, CObject)

void CRenderState::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), nullptr);
}
