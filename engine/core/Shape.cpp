/*
 * Holds fixed-size shapes to their vertex count, both when they are loaded and before their
 * corners are read.
 */
#include "engine/core/Shape.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Stream.h"

KD_IMPLEMENT_RTTI(CShape, CGeometry)

void CShape::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), nullptr);
}

CObject* CShape::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CGeometry::DeepCopy(rkMap);
}

void CShape::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CGeometry::Load(rkStream, pkLink);
    // The count is compared after a successful base load, since a failed one may leave the
    // vertices incomplete.
    if (rkStream.IsOk() && GetVertexQuantity() != GetShapeVertexQuantity())
        rkStream.SetError();
}

bool CShape::HasShapeVertices() const
{
    // Extra vertices pass here, whereas Load demands the exact count.
    return m_kXYZ.GetQuantity() >= GetShapeVertexQuantity() &&
           m_kWorldXYZ.GetQuantity() >= GetShapeVertexQuantity();
}
