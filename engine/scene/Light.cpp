/*
 * Holds the state shared by scene lights and streams it after the CSpatial part, in the order
 * colour, intensity, flag. Drawing, bound updates and render state propagation are overridden with
 * empty bodies, so the CSpatial versions do not run for a light.
 */
#include "engine/scene/Light.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/HtmlPage.h"
#include "engine/core/Stream.h"

KD_IMPLEMENT_RTTI(CLight, CSpatial)

void CLight::RegisterFactory()
{
    // The class is abstract, so its name is registered without a creation function.
    ClassFactoryRegister(ms_kType.GetName(), nullptr);
}

// The colour starts black, so it has to be set or loaded before the intensity of 1 has anything to
// scale.
CLight::CLight() : m_kRGB(Vector3::ZERO), m_fIntensity(1.0f), m_bLightFlag(true) {}

CLight::CLight(const CLight& rkSource)
    : CSpatial(rkSource), m_kRGB(rkSource.m_kRGB), m_fIntensity(rkSource.m_fIntensity),
      m_bLightFlag(rkSource.m_bLightFlag)
{
}

CLight::~CLight() = default;

void CLight::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CSpatial::Load(rkStream, pkLink);
    // Reads x, y and z as one run of floats starting at x; Save relies on the same layout.
    rkStream.ReadFloats(&m_kRGB.x, 3);
    m_fIntensity = rkStream.ReadFloat();
    m_bLightFlag = rkStream.ReadBool();
}

void CLight::Save(CStream& rkStream)
{
    CSpatial::Save(rkStream);
    rkStream.WriteFloats(&m_kRGB.x, 3);
    rkStream.WriteFloat(m_fIntensity);
    rkStream.WriteBool(m_bLightFlag);
}

void CLight::WriteHTML(const char* pcFolder, CHtmlPage& rkPage)
{
    CSpatial::WriteHTML(pcFolder, rkPage);
    HtmlPageWriter::BeginTable(rkPage, "CLight");
    HtmlPageWriter::ValueRow(rkPage, "m_kRGB", FormatVector3(m_kRGB));
    HtmlPageWriter::ValueRow(rkPage, "m_fIntensity", FormatFloat(m_fIntensity));
    HtmlPageWriter::EndTable(rkPage);
}

int CLight::GetMemoryUsed() const
{
    return CSpatial::GetMemoryUsed() + (int)(sizeof(CLight) - sizeof(CSpatial));
}

int CLight::GetDiskUsed() const
{
    // Three colour floats (12), the intensity (4) and the flag (1).
    return CSpatial::GetDiskUsed() + 17;
}

void CLight::Draw(CRenderer* pkRenderer) {}

void CLight::UpdateWorldBound() {}

void CLight::PropagateRenderState(CRenderStateStack* pkStack) {}
