/*
 * Writes a keyed colour into the bound light on each active Update, using the key lookup and
 * blending inherited from CVectorKeyControl.
 */
#include "engine/scene/LightControl.h"

#include "engine/core/ClassFactory.h"
#include "engine/scene/Light.h"

KD_IMPLEMENT_RTTI(CLightControl, CControl)

void CLightControl::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CLightControl>);
}

CLightControl::CLightControl() = default;

CLightControl::CLightControl(const CLightControl& rkSource) : CVectorKeyControl(rkSource) {}

CLightControl::~CLightControl() = default;

CObject* CLightControl::Clone() const
{
    return new CLightControl(*this);
}

bool CLightControl::Update(float fTime)
{
    CLight* pkLight = KdDynamicCast<CLight>(m_pkObject);
    if (!m_bActive || !pkLight)
        return false;
    float fFraction = 0.0f;
    int iIndex0 = 0;
    int iIndex1 = 0;
    // Without a usable key the light keeps its present colour, yet its update count below still
    // goes up.
    if (FindKeyAt(fTime, fFraction, iIndex0, iIndex1))
        Interpolate(fFraction, iIndex0, iIndex1, pkLight->m_kRGB);
    pkLight->IncrementUpdateCount();
    return false;
}
