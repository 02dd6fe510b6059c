/*
 * Holds one image and passes registration, searches and relinking on to it. Streaming the image
 * takes two passes: Load queues its link id and Link later exchanges that id for the object, each
 * after the base class has handled its own ids. The copy constructor duplicates the pixels, while
 * DeepCopy fetches the image through the copy map.
 */
#include "engine/scene/Sprite.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Stream.h"
#include "engine/scene/SceneMembers.h"

KD_IMPLEMENT_RTTI(CSprite, CObject)

void CSprite::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CSprite>);
}

// A clone owns a pixel copy of the source's picture.
CSprite::CSprite(const CSprite& rkSource)
    : CObject(rkSource), m_iSetting1(rkSource.m_iSetting1), m_iSetting2(rkSource.m_iSetting2),
      m_bFlag(rkSource.m_bFlag), m_iSetting3(rkSource.m_iSetting3)
{
    if (rkSource.m_spkImage)
    {
        m_spkImage = new KD::CImage(PS_HEAP);
        // CopyTo fills an existing image, so the target is created first; a source without an
        // image leaves this one empty.
        rkSource.m_spkImage->CopyTo(m_spkImage);
    }
}

CSprite::~CSprite() = default;

CObject* CSprite::Clone() const
{
    return new CSprite(*this);
}

CObject* CSprite::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    CObject* pkCopy = CObject::DeepCopy(rkMap);
    CSprite* pkSprite = KdDynamicCast<CSprite>(pkCopy);
    // Replaces any image the copy already has with the deep copy made under rkMap.
    if (pkSprite && m_spkImage)
        DeepCopyInto(pkSprite->m_spkImage, m_spkImage, rkMap);
    return pkCopy;
}

void CSprite::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CObject::Load(rkStream, pkLink);
    // Exactly one id is queued, even for a sprite without an image, because Link always takes one.
    pkLink->AddLinkId(rkStream.ReadInt());
    m_iSetting1 = rkStream.ReadInt();
    m_iSetting2 = rkStream.ReadInt();
    m_bFlag = rkStream.ReadBool();
    m_iSetting3 = rkStream.ReadInt();
}

void CSprite::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CObject::Link(rkStream, pkLink);
    m_spkImage = rkStream.LinkOwnedAs<KD::CImage>(pkLink);
}

bool CSprite::Register(CStream& rkStream)
{
    bool bNew = CObject::Register(rkStream);
    if (!m_spkImage)
        return bNew;
    // The image is registered even when the sprite itself reported false; the result is true only
    // if both calls say so.
    bool bImage = m_spkImage->Register(rkStream);
    return bNew && bImage;
}

void CSprite::Save(CStream& rkStream)
{
    CObject::Save(rkStream);
    rkStream.WriteLinkId(m_spkImage);
    rkStream.WriteInt(m_iSetting1);
    rkStream.WriteInt(m_iSetting2);
    rkStream.WriteBool(m_bFlag);
    rkStream.WriteInt(m_iSetting3);
}

int CSprite::GetMemoryUsed() const
{
    return CObject::GetMemoryUsed() + 33 + (m_spkImage ? m_spkImage->GetMemoryUsed() : 0);
}

int CSprite::GetDiskUsed() const
{
    // A link id and three ints make 16 bytes, the flag 1 more. The image is a record of its own
    // and is not counted.
    return CObject::GetDiskUsed() + 17;
}

CObject* CSprite::FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived)
{
    // The sprite's own match wins; the image is searched only when there is none.
    CObject* pkFound = CObject::FindObject(pcName, pkType, bAllowDerived);
    if (!pkFound && m_spkImage)
        pkFound = m_spkImage->FindObject(pcName, pkType, bAllowDerived);
    return pkFound;
}

void CSprite::FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                             const CTypeRecord* pkType, bool bAllowDerived)
{
    CObject::FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    if (m_spkImage)
        m_spkImage->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
}

bool CSprite::RelinkByName(CObject* pkRoot)
{
    // The image's answer is dropped: the result tells only about the sprite itself.
    if (m_spkImage)
        m_spkImage->RelinkByName(pkRoot);
    return CObject::RelinkByName(pkRoot);
}

bool CSprite::RelinkByCopyMap(CCopyMap& rkMap)
{
    if (m_spkImage)
        m_spkImage->RelinkByCopyMap(rkMap);
    return CObject::RelinkByCopyMap(rkMap);
}
