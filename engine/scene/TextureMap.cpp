/*
 * Copies, streams, reports and searches a texture that refers to one image. The methods mostly let
 * a base class do its part and then pass the call on to the image, if there is one. Loading takes
 * two passes: Load reads the channel and notes the image's link id, and Link later turns that id
 * into the pointer. Load and Save have to keep the same field order.
 */
#include "engine/scene/TextureMap.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/HtmlPage.h"
#include "engine/core/Stream.h"
#include "engine/scene/SceneMembers.h"

KD_IMPLEMENT_RTTI(CTextureMap, CTexture)

void CTextureMap::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CTextureMap>);
}

// The image is shared by reference: a clone starts without one.
CTextureMap::CTextureMap(const CTextureMap& rkSource)
    : CTexture(rkSource), m_iUVWChannel(rkSource.m_iUVWChannel)
{
}

CTextureMap::~CTextureMap() = default;

CObject* CTextureMap::Clone() const
{
    return new CTextureMap(*this);
}

CObject* CTextureMap::DeepCopy(CCopyMap& rkMap) const
{
    // A copy already in the map under this object's id is handed back, so a texture reached twice
    // in one pass does not get a second copy from here.
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    CObject* pkCopy = CMaterialBase::DeepCopy(rkMap);
    CTextureMap* pkMap = KdDynamicCast<CTextureMap>(pkCopy);
    // The copy constructor leaves the image out, so it is filled in here, through the same map.
    if (pkMap && m_spkImage)
        DeepCopyInto(pkMap->m_spkImage, m_spkImage, rkMap);
    return pkCopy;
}

void CTextureMap::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CMaterialBase::Load(rkStream, pkLink);
    m_iUVWChannel = rkStream.ReadInt();
    // Only the id is read here; m_spkImage is not set before Link.
    pkLink->AddLinkId(rkStream.ReadInt());
}

void CTextureMap::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CMaterialBase::Link(rkStream, pkLink);
    m_spkImage = rkStream.LinkOwnedAs<KD::CImage>(pkLink);
}

bool CTextureMap::Register(CStream& rkStream)
{
    // A false from the base ends the call here, and the image is not visited.
    if (!CMaterialBase::Register(rkStream))
        return false;
    // The image's own answer is dropped: the texture reports true whatever it returns.
    if (m_spkImage)
        m_spkImage->Register(rkStream);
    return true;
}

void CTextureMap::Save(CStream& rkStream)
{
    CMaterialBase::Save(rkStream);
    rkStream.WriteInt(m_iUVWChannel);
    rkStream.WriteLinkId(m_spkImage);
}

void CTextureMap::WriteHTML(const char* pcFolder, CHtmlPage& rkPage)
{
    CMaterialBase::WriteHTML(pcFolder, rkPage);
    HtmlPageWriter::BeginTable(rkPage, "CTextureMap");
    HtmlPageWriter::ValueRow(rkPage, "m_iUVWChannel", FormatInt(m_iUVWChannel));
    if (m_spkImage)
        AddObjectRow(rkPage, pcFolder, "m_spkImage", m_spkImage);
    HtmlPageWriter::EndTable(rkPage);
}

int CTextureMap::GetMemoryUsed() const
{
    return CMaterialBase::GetMemoryUsed() + 8;
}

int CTextureMap::GetDiskUsed() const
{
    // Matches the two ints that Load reads, channel and link id: 2 x 4 = 8 bytes. A field added to
    // Save has to be counted here too.
    return CMaterialBase::GetDiskUsed() + 8;
}

CObject* CTextureMap::FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived)
{
    // The texture itself is tried first, so it wins over an image that would match as well.
    CObject* pkFound = CObject::FindObject(pcName, pkType, bAllowDerived);
    if (!pkFound && m_spkImage)
        pkFound = m_spkImage->FindObject(pcName, pkType, bAllowDerived);
    return pkFound;
}

void CTextureMap::FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                                 const CTypeRecord* pkType, bool bAllowDerived)
{
    CObject::FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    // Unlike in FindObject, the image is searched whatever the first call found, so the list can
    // receive both.
    if (m_spkImage)
        m_spkImage->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
}

bool CTextureMap::RelinkByName(CObject* pkRoot)
{
    // The image is relinked first and its result ignored; the return value is the base's alone.
    if (m_spkImage)
        m_spkImage->RelinkByName(pkRoot);
    return CObject::RelinkByName(pkRoot);
}

bool CTextureMap::RelinkByCopyMap(CCopyMap& rkMap)
{
    if (m_spkImage)
        m_spkImage->RelinkByCopyMap(rkMap);
    return CObject::RelinkByCopyMap(rkMap);
}
