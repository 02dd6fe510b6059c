/*
 * Interpolates the keys inherited from CVectorKeyControl at the update time and stores the result
 * in the bound camera's m_kKeyedVector, or the unit Z vector when FindKeyAt finds nothing to
 * interpolate.
 */
#include "engine/scene/CameraControl.h"

#include "engine/core/ClassFactory.h"
#include "engine/scene/Camera.h"

KD_IMPLEMENT_RTTI(CCameraControl, CControl)

void CCameraControl::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CCameraControl>);
}

CCameraControl::CCameraControl() = default;

CCameraControl::CCameraControl(const CCameraControl& rkSource) : CVectorKeyControl(rkSource) {}

CCameraControl::~CCameraControl() = default;

CObject* CCameraControl::Clone() const
{
    return new CCameraControl(*this);
}

bool CCameraControl::Update(float fTime)
{
    CCamera* pkCamera = KdDynamicCast<CCamera>(m_pkObject);
    if (!m_bActive || !pkCamera)
        return false;
    float fFraction = 0.0f;
    int iIndex0 = 0;
    int iIndex1 = 0;
    if (FindKeyAt(fTime, fFraction, iIndex0, iIndex1))
        Interpolate(fFraction, iIndex0, iIndex1, pkCamera->m_kKeyedVector);
    else
        pkCamera->m_kKeyedVector = Vector3::UNIT_Z;
    // The count goes up for the fallback vector too, not just for an interpolated one.
    pkCamera->IncrementUpdateCount();
    return false;
}
