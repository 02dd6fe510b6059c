#pragma once
// A controller kept on the modifier chain; the world update runs modifiers
// after the world matrix is composed. Adds nothing to CControl.

#include "engine/core/Control.h"

class CModifier : public CControl
{
    KD_DECLARE_RTTI
public:
    CModifier();
    CModifier(const CModifier& rkSource);
    ~CModifier() override;

    CObject* Clone() const override;

    static void RegisterFactory();
};
