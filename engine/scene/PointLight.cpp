/*
 * Carries a light's local position through copies, streams and pages and derives the world
 * position from it on each Update. Only the local position is streamed, so after a Load the world
 * one does not match it until Update has run.
 */
#include "engine/scene/PointLight.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/HtmlPage.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Stream.h"

KD_IMPLEMENT_RTTI(CPointLight, CLight)

void CPointLight::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CPointLight>);
}

CPointLight::CPointLight() : m_kLocation(Vector3::ZERO), m_kWorldLocation(Vector3::ZERO) {}

CPointLight::CPointLight(const CPointLight& rkSource)
    : CLight(rkSource), m_kLocation(rkSource.m_kLocation),
      m_kWorldLocation(rkSource.m_kWorldLocation)
{
}

CPointLight::~CPointLight() = default;

CObject* CPointLight::Clone() const
{
    return new CPointLight(*this);
}

CObject* CPointLight::DeepCopy(CCopyMap& rkMap) const
{
    // An object already copied in this pass yields its recorded copy, so several links to one
    // light end at one copy.
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CLight::DeepCopy(rkMap);
}

void CPointLight::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CLight::Load(rkStream, pkLink);
    // Fills x, y and z through the address of x, which relies on the three floats lying side by
    // side in that order.
    rkStream.ReadFloats(&m_kLocation.x, 3);
}

void CPointLight::Save(CStream& rkStream)
{
    CLight::Save(rkStream);
    rkStream.WriteFloats(&m_kLocation.x, 3);
}

void CPointLight::WriteHTML(const char* pcFolder, CHtmlPage& rkPage)
{
    CLight::WriteHTML(pcFolder, rkPage);
    HtmlPageWriter::BeginTable(rkPage, "CPointLight");
    HtmlPageWriter::ValueRow(rkPage, "m_kLocation", FormatVector3(m_kLocation));
    HtmlPageWriter::ValueRow(rkPage, "m_kWorldLocation", FormatVector3(m_kWorldLocation));
    HtmlPageWriter::EndTable(rkPage);
}

int CPointLight::GetMemoryUsed() const
{
    return CLight::GetMemoryUsed() + (int)(sizeof(CPointLight) - sizeof(CLight));
}

int CPointLight::GetDiskUsed() const
{
    // Three floats of 4 bytes: the world position is not in the record.
    return CLight::GetDiskUsed() + 12;
}

bool CPointLight::Update(float fTime)
{
    CSpatial::Update(fTime);
    // Comes after the base update so that it uses the world matrix as that call leaves it. With a
    // matrix that only moves by (1, 0, 0), a local (2, 3, 4) becomes (3, 3, 4).
    Vector3TransformCoord(m_kWorldLocation, m_kLocation, m_kWorldMatrix);
    return true;
}
