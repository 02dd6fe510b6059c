/*
 * Moves a mesh map's UVWs from key to key without blending. Update has the inherited FindKeyAt
 * pick the key for the time, then copies that key's block over the map's buffer.
 */
#include "engine/scene/TriMeshUVWMapControl.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/TriMeshUVWMap.h"

KD_IMPLEMENT_RTTI(CTriMeshUVWMapControl, CControl)

void CTriMeshUVWMapControl::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CTriMeshUVWMapControl>);
}

CTriMeshUVWMapControl::CTriMeshUVWMapControl() = default;

CTriMeshUVWMapControl::CTriMeshUVWMapControl(const CTriMeshUVWMapControl& rkSource)
    : CVectorKeyControl(rkSource)
{
}

CTriMeshUVWMapControl::~CTriMeshUVWMapControl() = default;

CObject* CTriMeshUVWMapControl::Clone() const
{
    return new CTriMeshUVWMapControl(*this);
}

bool CTriMeshUVWMapControl::Update(float fTime)
{
    CTriMeshUVWMap* pkMap = KdDynamicCast<CTriMeshUVWMap>(m_pkObject);
    if (!m_bActive || !pkMap)
        return false;
    Vector3Array& rkUVW = pkMap->UVWBuffer();
    int iCount = rkUVW.GetQuantity();
    float fFraction = 0.0f;
    int iIndex0 = 0;
    int iIndex1 = 0;
    if (iCount > 0 && rkUVW.Data() && FindKeyAt(fTime, fFraction, iIndex0, iIndex1))
    {
        // Key data without a full block for this key write nothing.
        size_t uiStart = (size_t)iCount * (size_t)iIndex0;
        // With 4 UVWs in the map, key 2 starts at 4 x 2 = 8 and needs 12 stored values; with 11
        // the map keeps the UVWs it had.
        if (uiStart + (size_t)iCount <= m_kKeyValues.size())
        {
            for (int j = 0; j < iCount; ++j)
                rkUVW[j] = m_kKeyValues[uiStart + (size_t)j];
        }
    }
    // Reached even when nothing was copied, so an active, bound control raises the count on each
    // call.
    pkMap->IncrementUpdateCount();
    return true;
}
