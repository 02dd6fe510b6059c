/*
 * A two-vertex shape that leaves drawing to the renderer and takes hits and its world centre from
 * m_kWorldXYZ, its other centre from m_kXYZ.
 */
#include "engine/core/Line.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Renderer.h"

KD_IMPLEMENT_RTTI(CLine, CShape)

void CLine::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CLine>);
}

CLine::CLine()
{
    SetVertexQuantity(2);
}

CObject* CLine::Clone() const
{
    return new CLine(*this);
}

void CLine::Draw(CRenderer* pkRenderer)
{
    if (pkRenderer)
        pkRenderer->DrawLine(this);
}

bool CLine::HitTest(const Vector3& kPoint)
{
    if (!HasShapeVertices())
        return false;
    Vector3 kD = kPoint - m_kWorldXYZ[0];
    Vector3 kE = m_kWorldXYZ[1] - m_kWorldXYZ[0];
    float fLengthE = kE.Length();
    // A zero-length line, or a point on the first end, leaves here before the division by
    // fLengthE.
    if (fLengthE * kD.Length() <= 0.0f)
        return false;
    // Distance along the line.
    float fS = kE.Dot(kD) / fLengthE;
    if (fS <= 0.0f || fS >= fLengthE)
        return false;
    // From (0,0,0) to (10,0,0), point (4,3,0) gives fS 4 and distance 3: a hit.
    return (kD - kE * (fS / fLengthE)).Length() < HIT_DISTANCE;
}

Vector3 CLine::GetCenter()
{
    if (m_kXYZ.GetQuantity() < 2)
        return Vector3::ZERO;
    return (m_kXYZ[0] + m_kXYZ[1]) * 0.5f;
}

Vector3 CLine::GetWorldCenter()
{
    // Callers cannot tell this zero from a line centred there.
    if (!HasShapeVertices())
        return Vector3::ZERO;
    return (m_kWorldXYZ[0] + m_kWorldXYZ[1]) * 0.5f;
}
