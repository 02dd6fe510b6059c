#pragma once
// Interpolates a Vector3 into its camera's m_kKeyedVector.

#include "engine/scene/VectorKeyControl.h"

class CCameraControl : public CVectorKeyControl
{
    KD_DECLARE_RTTI
public:
    CCameraControl();
    CCameraControl(const CCameraControl& rkSource);
    ~CCameraControl() override;

    CObject* Clone() const override;
    // False always; does nothing when inactive or not bound to a CCamera.
    bool Update(float fTime) override;

    static void RegisterFactory();
};
