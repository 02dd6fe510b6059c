/*
 * Stores two optional sub-textures with a flag and a scale for each, and passes copying,
 * streaming, searching and relinking on to them. Load reads the plain values and queues two link
 * ids, which Link later turns into references in the same order. Both slots always have an id in
 * the stream, even when empty, so the record has a fixed size.
 */
#include "engine/scene/NormalBumpTex.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Stream.h"
#include "engine/scene/SceneMembers.h"

KD_IMPLEMENT_RTTI(CNormalBumpTex, CTexture)

void CNormalBumpTex::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CNormalBumpTex>);
}

// Sub-textures are shared by reference: a clone starts without them.
CNormalBumpTex::CNormalBumpTex(const CNormalBumpTex& rkSource)
    : CTexture(rkSource), m_abFlag{rkSource.m_abFlag[0], rkSource.m_abFlag[1]},
      m_afScale{rkSource.m_afScale[0], rkSource.m_afScale[1]}
{
}

CNormalBumpTex::~CNormalBumpTex() = default;

CObject* CNormalBumpTex::Clone() const
{
    return new CNormalBumpTex(*this);
}

// Returns the copy already in the map if there is one, so shared objects are not duplicated.
// Otherwise the base makes the copy and the sub-textures that exist are copied into the same
// positions.
CObject* CNormalBumpTex::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    CObject* pkCopy = CMaterialBase::DeepCopy(rkMap);
    CNormalBumpTex* pkBump = KdDynamicCast<CNormalBumpTex>(pkCopy);
    if (!pkBump)
        return pkCopy;
    for (int i = 0; i < 2; ++i)
    {
        if (m_aspkSubTexture[i])
            DeepCopyInto(pkBump->m_aspkSubTexture[i], m_aspkSubTexture[i], rkMap);
    }
    return pkCopy;
}

// The read order must equal the write order in Save: both flags, both scales, then both ids.
void CNormalBumpTex::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CMaterialBase::Load(rkStream, pkLink);
    m_abFlag[0] = rkStream.ReadBool();
    m_abFlag[1] = rkStream.ReadBool();
    m_afScale[0] = rkStream.ReadFloat();
    m_afScale[1] = rkStream.ReadFloat();
    pkLink->AddLinkId(rkStream.ReadInt());
    pkLink->AddLinkId(rkStream.ReadInt());
}

void CNormalBumpTex::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CMaterialBase::Link(rkStream, pkLink);
    // Linked as plain objects, with no texture type asked for, since the slots hold CObject
    // references.
    m_aspkSubTexture[0] = rkStream.LinkOwned(pkLink);
    m_aspkSubTexture[1] = rkStream.LinkOwned(pkLink);
}

bool CNormalBumpTex::Register(CStream& rkStream)
{
    // Sub-textures are visited only when the base accepts this object; their results do not affect
    // the return value.
    if (!CMaterialBase::Register(rkStream))
        return false;
    for (const auto& rspkSub : m_aspkSubTexture)
    {
        if (rspkSub)
            rspkSub->Register(rkStream);
    }
    return true;
}

void CNormalBumpTex::Save(CStream& rkStream)
{
    CMaterialBase::Save(rkStream);
    rkStream.WriteBool(m_abFlag[0]);
    rkStream.WriteBool(m_abFlag[1]);
    rkStream.WriteFloat(m_afScale[0]);
    rkStream.WriteFloat(m_afScale[1]);
    rkStream.WriteLinkId(m_aspkSubTexture[0]);
    rkStream.WriteLinkId(m_aspkSubTexture[1]);
}

int CNormalBumpTex::GetMemoryUsed() const
{
    return CMaterialBase::GetMemoryUsed() + 20;
}

// The 18 bytes are two one-byte flags, two 4-byte scales and two 4-byte link ids, as written by
// Save.
int CNormalBumpTex::GetDiskUsed() const
{
    return CMaterialBase::GetDiskUsed() + 18;
}

// This object is tested before its sub-textures, and the second is searched only if the first gave
// nothing.
CObject* CNormalBumpTex::FindObject(const char* pcName, const CTypeRecord* pkType,
                                    bool bAllowDerived)
{
    CObject* pkFound = CObject::FindObject(pcName, pkType, bAllowDerived);
    for (int i = 0; !pkFound && i < 2; ++i)
    {
        if (m_aspkSubTexture[i])
            pkFound = m_aspkSubTexture[i]->FindObject(pcName, pkType, bAllowDerived);
    }
    return pkFound;
}

// Matches are gathered from this object first, then from slot 0 and slot 1.
void CNormalBumpTex::FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                                    const CTypeRecord* pkType, bool bAllowDerived)
{
    CObject::FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    for (const auto& rspkSub : m_aspkSubTexture)
    {
        if (rspkSub)
            rspkSub->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    }
}

bool CNormalBumpTex::RelinkByName(CObject* pkRoot)
{
    for (const auto& rspkSub : m_aspkSubTexture)
    {
        if (rspkSub)
            rspkSub->RelinkByName(pkRoot);
    }
    return CObject::RelinkByName(pkRoot);
}

// The sub-textures go first, and only this object's own result is returned.
bool CNormalBumpTex::RelinkByCopyMap(CCopyMap& rkMap)
{
    for (const auto& rspkSub : m_aspkSubTexture)
    {
        if (rspkSub)
            rspkSub->RelinkByCopyMap(rkMap);
    }
    return CObject::RelinkByCopyMap(rkMap);
}
