/*
 * Stores, copies and streams keyed vectors and gives derived controls their key lookup. FindKeyAt
 * turns a time into two key indices and a fraction, which a control can pass to Interpolate or use
 * in its own way. Values and times are separate lists with separate counts, so an index that fits
 * the times need not fit the values.
 */
#include "engine/scene/VectorKeyControl.h"

#include "engine/core/Stream.h"

CVectorKeyControl::CVectorKeyControl() : m_iKeyCache(0) {}

CVectorKeyControl::CVectorKeyControl(const CVectorKeyControl& rkSource)
    : CControl(rkSource), m_kKeyValues(rkSource.m_kKeyValues), m_kKeyTimes(rkSource.m_kKeyTimes),
      m_iKeyCache(rkSource.m_iKeyCache)
{
}

CVectorKeyControl::~CVectorKeyControl() = default;

CObject* CVectorKeyControl::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CControl::DeepCopy(rkMap);
}

int CVectorKeyControl::UpdateTransform(float fTime)
{
    return -1;
}

bool CVectorKeyControl::FindKeyAt(float fTime, float& rfFraction, int& riIndex0, int& riIndex1)
{
    // The outputs stay as the caller set them in this case.
    if (m_kKeyTimes.empty())
        return false;
    // The search runs on the control time, not on fTime itself.
    FindKey(GetControlTime(fTime), m_kKeyTimes.data(), (int)m_kKeyTimes.size(), m_iKeyCache,
            rfFraction, riIndex0, riIndex1);
    return true;
}

bool CVectorKeyControl::Interpolate(float fFraction, int iIndex0, int iIndex1,
                                    Vector3& rkValue) const
{
    if (iIndex0 < 0 || iIndex1 < 0 || (size_t)iIndex0 >= m_kKeyValues.size() ||
        (size_t)iIndex1 >= m_kKeyValues.size())
        return false;
    const Vector3& rkV0 = m_kKeyValues[(size_t)iIndex0];
    const Vector3& rkV1 = m_kKeyValues[(size_t)iIndex1];
    // A fraction of 0.25 between 2 and 6 gives 2 + 4 x 0.25 = 3. The fraction is not limited to
    // 0..1 here.
    rkValue = rkV0 + (rkV1 - rkV0) * fFraction;
    return true;
}

void CVectorKeyControl::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CControl::Load(rkStream, pkLink);
    int iValues = rkStream.ReadInt();
    // Each value takes 12 bytes, three floats of 4. A refused count ends the load before anything
    // is resized, and the times are not read either.
    if (!rkStream.CheckCount(iValues, 12))
        return;
    // Loaded values are appended after those the object already holds, so reading starts at the
    // old size.
    size_t uiStart = m_kKeyValues.size();
    m_kKeyValues.resize(uiStart + (size_t)iValues);
    for (int i = 0; i < iValues; ++i)
        rkStream.ReadFloats(&m_kKeyValues[uiStart + (size_t)i].x, 3);
    int iTimes = rkStream.ReadInt();
    // The values are already in place by now; a refused count keeps them and adds no times.
    if (!rkStream.CheckCount(iTimes, 4))
        return;
    uiStart = m_kKeyTimes.size();
    m_kKeyTimes.resize(uiStart + (size_t)iTimes);
    rkStream.ReadFloats(m_kKeyTimes.data() + uiStart, (size_t)iTimes);
}

void CVectorKeyControl::Save(CStream& rkStream)
{
    CControl::Save(rkStream);
    rkStream.WriteInt((int32_t)m_kKeyValues.size());
    // Writes x and the two floats after it as one run, which relies on Vector3 keeping its three
    // components adjacent.
    for (const Vector3& rkValue : m_kKeyValues)
        rkStream.WriteFloats(&rkValue.x, 3);
    rkStream.WriteInt((int32_t)m_kKeyTimes.size());
    rkStream.WriteFloats(m_kKeyTimes.data(), m_kKeyTimes.size());
}

int CVectorKeyControl::GetMemoryUsed() const
{
    // The size difference covers the fields this class adds; the list contents are counted by
    // elements in use, not by capacity.
    return CControl::GetMemoryUsed() + (int)(sizeof(CVectorKeyControl) - sizeof(CControl)) +
           (int)(m_kKeyValues.size() * sizeof(Vector3) + m_kKeyTimes.size() * sizeof(float));
}

int CVectorKeyControl::GetDiskUsed() const
{
    // The 8 bytes are the two counts. Three values and three times add 8 + 36 + 12 = 56 bytes to
    // the base's size.
    return CControl::GetDiskUsed() + 8 + 12 * (int)m_kKeyValues.size() +
           4 * (int)m_kKeyTimes.size();
}
