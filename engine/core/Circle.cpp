/*
 * Implements a circle shape as one centre vertex and a radius. Update copies the set radius into
 * the one in effect before the base update, so after SetRadius HitTest keeps using the old value
 * until the next Update.
 */
#include "engine/core/Circle.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Renderer.h"

KD_IMPLEMENT_RTTI(CCircle, CShape)

void CCircle::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CCircle>);
}

CCircle::CCircle() : m_fRadius(0.0f), m_fRadiusInEffect(0.0f)
{
    SetVertexQuantity(1);
}

CCircle::CCircle(const CCircle& rkSource)
    : CShape(rkSource), m_fRadius(rkSource.m_fRadius), m_fRadiusInEffect(rkSource.m_fRadiusInEffect)
{
}

CObject* CCircle::Clone() const
{
    return new CCircle(*this);
}

int CCircle::GetMemoryUsed() const
{
    return CShape::GetMemoryUsed() + 8;
}

bool CCircle::Update(float fTime)
{
    m_fRadiusInEffect = m_fRadius;
    return CShape::Update(fTime);
}

void CCircle::Draw(CRenderer* pkRenderer)
{
    if (pkRenderer)
        pkRenderer->DrawCircle(this);
}

bool CCircle::HitTest(const Vector3& kPoint)
{
    // Guards the read of world vertex 0 below. A point exactly on the rim counts as a hit.
    if (!HasShapeVertices())
        return false;
    return (kPoint - m_kWorldXYZ[0]).Length() <= m_fRadiusInEffect;
}

Vector3 CCircle::GetCenter()
{
    return m_kXYZ.GetQuantity() > 0 ? m_kXYZ[0] : Vector3::ZERO;
}

Vector3 CCircle::GetWorldCenter()
{
    return HasShapeVertices() ? m_kWorldXYZ[0] : Vector3::ZERO;
}
