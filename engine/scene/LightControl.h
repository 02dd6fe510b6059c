#pragma once
// Interpolates its light's colour m_kRGB.

#include "engine/scene/VectorKeyControl.h"

class CLightControl : public CVectorKeyControl
{
    KD_DECLARE_RTTI
public:
    CLightControl();
    CLightControl(const CLightControl& rkSource);
    ~CLightControl() override;

    CObject* Clone() const override;
    // False always; does nothing when inactive or not bound to a CLight.
    bool Update(float fTime) override;

    static void RegisterFactory();
};
