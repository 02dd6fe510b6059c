/*
 * A four-corner shape that stores its own corners, passes itself to the renderer and tests points
 * against its world corners. Set writes m_kXYZ alone, while HitTest and GetWorldCenter read
 * m_kWorldXYZ, so they follow a new outline after the world vertices have been brought up to date.
 */
#include "engine/core/Rectangle.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Renderer.h"

KD_IMPLEMENT_RTTI(CRectangle, CShape)

void CRectangle::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CRectangle>);
}

CRectangle::CRectangle()
{
    SetVertexQuantity(4);
}

CRectangle::CRectangle(float fLeft, float fTop, float fRight, float fBottom) : CRectangle()
{
    // The delegated constructor must have sized the vertex array first, or Set would return
    // without writing.
    Set(fLeft, fTop, fRight, fBottom);
}

CObject* CRectangle::Clone() const
{
    return new CRectangle(*this);
}

void CRectangle::Set(float fLeft, float fTop, float fRight, float fBottom)
{
    if (m_kXYZ.GetQuantity() < 4)
        return;
    m_kXYZ[0] = Vector3(fLeft, fTop, 0.0f);
    m_kXYZ[1] = Vector3(fLeft, fBottom, 0.0f);
    m_kXYZ[2] = Vector3(fRight, fBottom, 0.0f);
    m_kXYZ[3] = Vector3(fRight, fTop, 0.0f);
}

void CRectangle::Draw(CRenderer* pkRenderer)
{
    if (pkRenderer)
        pkRenderer->DrawRectangle(this);
}

bool CRectangle::HitTest(const Vector3& kPoint)
{
    if (!HasShapeVertices())
        return false;
    int iPositive = 0;
    int iNegative = 0;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3& rkA = m_kWorldXYZ[i];
        const Vector3& rkB = m_kWorldXYZ[(i + 1) % 4];
        // This is the z part of a cross product, whose sign tells on which side of the edge the
        // point lies; z coordinates are ignored.
        float fZ =
            (rkA.x - kPoint.x) * (rkB.y - kPoint.y) - (rkA.y - kPoint.y) * (rkB.x - kPoint.x);
        if (fZ > 0.0f)
            ++iPositive;
        else if (fZ < 0.0f)
            ++iNegative;
    }
    // Either winding is accepted. A point on an edge line gives 0 there and misses, as does every
    // point for a rectangle without area.
    return iPositive == 4 || iNegative == 4;
}

Vector3 CRectangle::GetCenter()
{
    if (m_kXYZ.GetQuantity() < 4)
        return Vector3::ZERO;
    return (m_kXYZ[0] + m_kXYZ[1] + m_kXYZ[2] + m_kXYZ[3]) * 0.25f;
}

Vector3 CRectangle::GetWorldCenter()
{
    if (!HasShapeVertices())
        return Vector3::ZERO;
    return (m_kWorldXYZ[0] + m_kWorldXYZ[1] + m_kWorldXYZ[2] + m_kWorldXYZ[3]) * 0.25f;
}
