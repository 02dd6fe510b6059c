/*
 * Adds one set of per-vertex offsets to a geometry's world vertices, scaled by a weight
 * interpolated between keys. UpdateForRenderer passes the work to Update unless the renderer does
 * the morphing itself; UpdateTransform does none. Update adds to whatever the world buffer holds,
 * so the vertices must be written afresh before each call or the offsets pile up. Copying and
 * loading both size the offset array through SetVertexQuantity, which keeps it in step with
 * m_iVertexCount.
 */
#include "engine/scene/MorphControl.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Geometry.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Renderer.h"
#include "engine/core/Stream.h"

#include <algorithm>

KD_IMPLEMENT_RTTI(CMorphControl, CControl)

void CMorphControl::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CMorphControl>);
}

CMorphControl::CMorphControl(const CMorphControl& rkSource)
    : CControl(rkSource), m_kWeights(rkSource.m_kWeights), m_kKeyTimes(rkSource.m_kKeyTimes),
      m_iKeyCache(rkSource.m_iKeyCache)
{
    // Allocates a separate array first, since the offsets are owned by each control and copied one
    // by one.
    SetVertexQuantity(rkSource.m_iVertexCount);
    for (int i = 0; i < m_iVertexCount; ++i)
        m_akOffset[(size_t)i] = rkSource.m_akOffset[(size_t)i];
}

CMorphControl::~CMorphControl() = default;

CObject* CMorphControl::Clone() const
{
    return new CMorphControl(*this);
}

CObject* CMorphControl::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CControl::DeepCopy(rkMap);
}

// Discards the old offsets even when the size is unchanged. The count is set last, so it stays 0
// if the allocation throws. Zero or negative n leaves no array.
void CMorphControl::SetVertexQuantity(int n)
{
    m_akOffset.reset();
    m_iVertexCount = 0;
    if (n <= 0)
        return;
    m_akOffset.reset(new Vector3[(size_t)n]);
    for (int i = 0; i < n; ++i)
        m_akOffset[(size_t)i] = Vector3(0.0f, 0.0f, 0.0f);
    m_iVertexCount = n;
}

int CMorphControl::UpdateTransform(float fTime)
{
    return -1;
}

bool CMorphControl::UpdateForRenderer(CRenderer* pkRenderer, float fTime)
{
    // A null renderer counts as one that does not morph, so the blend is done here.
    if ((pkRenderer && pkRenderer->DoesMorphing()) || !m_bActive)
        return false;
    return Update(fTime);
}

bool CMorphControl::Update(float fTime)
{
    if (!m_bActive)
        return false;
    float fT = GetControlTime(fTime);
    if (m_kKeyTimes.empty())
        return true;
    CGeometry* pkGeometry = KdDynamicCast<CGeometry>(m_pkObject);
    if (!pkGeometry)
        return false;

    // Only keys that have a weight take part.
    int iKeys = (int)std::min(m_kKeyTimes.size(), m_kWeights.size());
    if (iKeys < 1)
        return true;
    float fFraction = 0.0f;
    int iIndex0 = 0;
    int iIndex1 = 0;
    FindKey(fT, m_kKeyTimes.data(), iKeys, m_iKeyCache, fFraction, iIndex0, iIndex1);
    float fW0 = m_kWeights[(size_t)iIndex0];
    // Linear blend of the two keys' weights: 0.2 and 0.6 with fraction 0.25 give 0.3.
    float fW = fW0 + (m_kWeights[(size_t)iIndex1] - fW0) * fFraction;
    // A zero weight changes no vertex, so the update count is not raised either.
    if (fW == 0.0f)
        return true;

    Vector3Array& rkX = pkGeometry->WorldXYZBuffer();
    // The offsets and the geometry may differ in length; only vertices present in both are moved.
    int n = std::min(m_iVertexCount, rkX.GetQuantity());
    if (pkGeometry->m_bTransformed)
    {
        // World vertices are already in world space: the offsets go through
        // the world matrix as points.
        const Matrix4& rkW = pkGeometry->m_kWorldMatrix;
        for (int i = 0; i < n; ++i)
        {
            Vector3 kOffset;
            Vector3TransformCoord(kOffset, m_akOffset[(size_t)i], rkW);
            rkX[i] += kOffset * fW;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
            rkX[i] += m_akOffset[(size_t)i] * fW;
    }
    // Marks the geometry as changed after its world vertices were edited in place.
    pkGeometry->IncrementUpdateCount();
    return true;
}

void CMorphControl::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CControl::Load(rkStream, pkLink);
    int n = rkStream.ReadInt();
    SetVertexQuantity(0);
    if (n > 0)
    {
        // Each offset is three 4-byte floats, and the count is checked before it sizes the array.
        if (!rkStream.CheckCount(n, 12))
            return;
        SetVertexQuantity(n);
        for (int i = 0; i < n; ++i)
        {
            Vector3& rkOffset = m_akOffset[(size_t)i];
            rkOffset.x = rkStream.ReadFloat();
            rkOffset.y = rkStream.ReadFloat();
            rkOffset.z = rkStream.ReadFloat();
        }
    }
    m_kWeights.clear();
    m_kKeyTimes.clear();
    int iWeights = rkStream.ReadInt();
    // A count that fails here or below leaves the key times empty, and Update then changes
    // nothing.
    if (!rkStream.CheckCount(iWeights, 4))
        return;
    m_kWeights.resize((size_t)iWeights);
    rkStream.ReadFloats(m_kWeights.data(), (size_t)iWeights);
    int iTimes = rkStream.ReadInt();
    if (!rkStream.CheckCount(iTimes, 4))
        return;
    m_kKeyTimes.resize((size_t)iTimes);
    rkStream.ReadFloats(m_kKeyTimes.data(), (size_t)iTimes);
}

void CMorphControl::Save(CStream& rkStream)
{
    CControl::Save(rkStream);
    rkStream.WriteInt(m_iVertexCount);
    for (int i = 0; i < m_iVertexCount; ++i)
    {
        const Vector3& rkOffset = m_akOffset[(size_t)i];
        rkStream.WriteFloat(rkOffset.x);
        rkStream.WriteFloat(rkOffset.y);
        rkStream.WriteFloat(rkOffset.z);
    }
    rkStream.WriteInt((int32_t)m_kWeights.size());
    rkStream.WriteFloats(m_kWeights.data(), m_kWeights.size());
    rkStream.WriteInt((int32_t)m_kKeyTimes.size());
    rkStream.WriteFloats(m_kKeyTimes.data(), m_kKeyTimes.size());
}

int CMorphControl::GetMemoryUsed() const
{
    return CControl::GetMemoryUsed() + 44 + 12 * m_iVertexCount +
           4 * (int)(m_kWeights.size() + m_kKeyTimes.size());
}

int CMorphControl::GetDiskUsed() const
{
    // The 12 is the three counts Save writes. Ten vertices, two weights and two times add 12 + 120
    // + 16 = 148 bytes.
    return CControl::GetDiskUsed() + 12 + 12 * m_iVertexCount +
           4 * (int)(m_kWeights.size() + m_kKeyTimes.size());
}
