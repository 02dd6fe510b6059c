/*
 * Gives a control subclass its type record, registered by name with a null creator; its Clone
 * yields null.
 */
#include "engine/core/Modifier.h"

#include "engine/core/ClassFactory.h"

KD_IMPLEMENT_RTTI(CModifier, CControl)

CModifier::CModifier() = default;

CModifier::CModifier(const CModifier& rkSource) : CControl(rkSource) {}

CModifier::~CModifier() = default;

CObject* CModifier::Clone() const
{
    return nullptr;
}

void CModifier::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), nullptr);
}
