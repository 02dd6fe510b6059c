/*
 * Drives a spatial's on/off flag from a list of timed keys. All playback happens in
 * UpdateTransform, which keeps its place in m_iNextKey between calls; Update does nothing. Keys
 * must be in ascending time, since the scan stops at the first one later than the given time.
 */
#include "engine/scene/BooleanControl.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Spatial.h"
#include "engine/core/Stream.h"

KD_IMPLEMENT_RTTI(CBooleanControl, CControl)

void CBooleanControl::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CBooleanControl>);
}

CBooleanControl::CBooleanControl() : m_iNextKey(0) {}

CBooleanControl::CBooleanControl(const CBooleanControl& rkSource)
    : CControl(rkSource), m_iNextKey(rkSource.m_iNextKey), m_kBoolKeys(rkSource.m_kBoolKeys)
{
}

CBooleanControl::~CBooleanControl() = default;

CObject* CBooleanControl::Clone() const
{
    return new CBooleanControl(*this);
}

CObject* CBooleanControl::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CControl::DeepCopy(rkMap);
}

bool CBooleanControl::Update(float fTime)
{
    return false;
}

int CBooleanControl::UpdateTransform(float fTime)
{
    // The caller's time as it is, and whether active or not.
    int iCount = 0;
    while (iCount < (int)m_kBoolKeys.size() && m_kBoolKeys[(size_t)iCount].m_fTime <= fTime)
        ++iCount;
    CSpatial* pkSpatial = KdDynamicCast<CSpatial>(m_pkObject);
    if (pkSpatial)
    {
        // With m_iNextKey at 1 and three keys due, keys 1 and 2 are written in turn and key 2
        // decides.
        for (int i = m_iNextKey < 0 ? 0 : m_iNextKey; i < iCount; ++i)
            pkSpatial->m_bOn = m_kBoolKeys[(size_t)i].m_ucValue != 0;
    }
    // The place is stored even without a spatial. When time runs back it drops, nothing is
    // written, and the keys passed again later are applied again.
    m_iNextKey = iCount;
    return -1;
}

void CBooleanControl::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CControl::Load(rkStream, pkLink);
    m_kBoolKeys.clear();
    int iCount = rkStream.ReadInt();
    if (!rkStream.CheckCount(iCount, 8))
        return;
    m_kBoolKeys.resize((size_t)iCount);
    for (BoolKey& rkKey : m_kBoolKeys)
    {
        rkKey.m_ucValue = rkStream.ReadByte();
        // One value byte, three padding bytes and a float make the 8 bytes per key that CheckCount
        // and GetDiskUsed count on.
        rkStream.Skip(3);
        rkKey.m_fTime = rkStream.ReadFloat();
    }
}

void CBooleanControl::Save(CStream& rkStream)
{
    CControl::Save(rkStream);
    rkStream.WriteInt((int32_t)m_kBoolKeys.size());
    for (const BoolKey& rkKey : m_kBoolKeys)
    {
        rkStream.WriteByte(rkKey.m_ucValue);
        const uint8_t aucPadding[3] = {0, 0, 0};
        rkStream.WriteBytes(aucPadding, 3);
        rkStream.WriteFloat(rkKey.m_fTime);
    }
}

int CBooleanControl::GetMemoryUsed() const
{
    return CControl::GetMemoryUsed() + (int)(sizeof(CBooleanControl) - sizeof(CControl)) +
           (int)(m_kBoolKeys.size() * sizeof(BoolKey));
}

int CBooleanControl::GetDiskUsed() const
{
    return CControl::GetDiskUsed() + 4 + 8 * (int)m_kBoolKeys.size();
}
