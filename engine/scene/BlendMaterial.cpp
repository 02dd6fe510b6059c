/*
 * Combines a mask and two materials with a blend value, and carries them through copying,
 * streaming, searching and HTML output. Member gives the three references one numbering, mask
 * first and then the materials, which the loops here share. Load queues their link ids in that
 * order and Link takes them back in it, so Member, Save and Link must change together.
 */
#include "engine/scene/BlendMaterial.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/HtmlPage.h"
#include "engine/core/Stream.h"
#include "engine/scene/SceneMembers.h"

KD_IMPLEMENT_RTTI(CBlendMaterial, CMaterial)

void CBlendMaterial::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CBlendMaterial>);
}

// Mask and materials are shared by reference: a clone starts without them.
CBlendMaterial::CBlendMaterial(const CBlendMaterial& rkSource)
    : CMaterial(rkSource), m_fBlend(rkSource.m_fBlend)
{
}

CBlendMaterial::~CBlendMaterial() = default;

CObject* CBlendMaterial::Clone() const
{
    return new CBlendMaterial(*this);
}

// Index 0 is the mask, 1 and 2 are the materials. The index is not checked, so callers must stay
// within 0 to 2; an unset reference comes back as null.
CObject* CBlendMaterial::Member(int i) const
{
    if (i == 0)
        return m_spkMask;
    return m_aspkMtl[i - 1];
}

void CBlendMaterial::SetBlendMaterial(int i, CMaterial* pkMaterial)
{
    // Any index other than 0 selects the second material, so 1 and 5 both write slot 1.
    m_aspkMtl[i != 0 ? 1 : 0] = pkMaterial;
}

void CBlendMaterial::SetBlendMask(CObject* pkMask)
{
    m_spkMask = pkMask;
}

CObject* CBlendMaterial::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    CObject* pkCopy = CMaterialBase::DeepCopy(rkMap);
    CBlendMaterial* pkBlend = KdDynamicCast<CBlendMaterial>(pkCopy);
    if (!pkBlend)
        return pkCopy;
    // The copy constructor leaves these references empty, so they are filled here. Going through
    // the map keeps a material used in both slots a single object in the copy.
    if (m_spkMask)
        DeepCopyInto(pkBlend->m_spkMask, m_spkMask, rkMap);
    for (int i = 0; i < 2; ++i)
    {
        if (m_aspkMtl[i])
            DeepCopyInto(pkBlend->m_aspkMtl[i], m_aspkMtl[i], rkMap);
    }
    return pkCopy;
}

void CBlendMaterial::Load(CStream& rkStream, CStreamLink* pkLink)
{
    // Load, Link, Register and Save all start from CMaterialBase; moving one of them to another
    // base would put reading and writing out of step.
    CMaterialBase::Load(rkStream, pkLink);
    m_fBlend = rkStream.ReadFloat();
    for (int i = 0; i < 3; ++i)
        pkLink->AddLinkId(rkStream.ReadInt());
}

void CBlendMaterial::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CMaterialBase::Link(rkStream, pkLink);
    // The mask may be any object, whereas the two materials are requested as CMaterial.
    m_spkMask = rkStream.LinkOwned(pkLink);
    m_aspkMtl[0] = rkStream.LinkOwnedAs<CMaterial>(pkLink);
    m_aspkMtl[1] = rkStream.LinkOwnedAs<CMaterial>(pkLink);
}

bool CBlendMaterial::Register(CStream& rkStream)
{
    if (!CMaterialBase::Register(rkStream))
        return false;
    // Unset members are skipped here, but Save still writes an id for each so that the record
    // keeps its fixed size.
    for (int i = 0; i < 3; ++i)
    {
        if (CObject* pkMember = Member(i))
            pkMember->Register(rkStream);
    }
    return true;
}

void CBlendMaterial::Save(CStream& rkStream)
{
    CMaterialBase::Save(rkStream);
    rkStream.WriteFloat(m_fBlend);
    for (int i = 0; i < 3; ++i)
        rkStream.WriteLinkId(Member(i));
}

void CBlendMaterial::WriteHTML(const char* pcFolder, CHtmlPage& rkPage)
{
    CMaterialBase::WriteHTML(pcFolder, rkPage);
    HtmlPageWriter::BeginTable(rkPage, "CBlendMaterial");
    HtmlPageWriter::ValueRow(rkPage, "m_fBlend", FormatFloat(m_fBlend));
    // The labels follow Member's numbering; an unset reference gets no row.
    static const char* const s_apcLabel[3] = {"m_spkMask", "m_aspkMtl[0]", "m_aspkMtl[1]"};
    for (int i = 0; i < 3; ++i)
    {
        if (CObject* pkMember = Member(i))
            AddObjectRow(rkPage, pcFolder, s_apcLabel[i], pkMember);
    }
    HtmlPageWriter::EndTable(rkPage);
}

int CBlendMaterial::GetMemoryUsed() const
{
    return CMaterialBase::GetMemoryUsed() + 16;
}

int CBlendMaterial::GetDiskUsed() const
{
    // The blend value (4) and three link ids (12).
    return CMaterialBase::GetDiskUsed() + 16;
}

CObject* CBlendMaterial::FindObject(const char* pcName, const CTypeRecord* pkType,
                                    bool bAllowDerived)
{
    CObject* pkFound = CObject::FindObject(pcName, pkType, bAllowDerived);
    // Stops at the first match, looking in the mask before the materials.
    for (int i = 0; !pkFound && i < 3; ++i)
    {
        if (CObject* pkMember = Member(i))
            pkFound = pkMember->FindObject(pcName, pkType, bAllowDerived);
    }
    return pkFound;
}

void CBlendMaterial::FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                                    const CTypeRecord* pkType, bool bAllowDerived)
{
    CObject::FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    // A material set in both slots is searched twice.
    for (int i = 0; i < 3; ++i)
    {
        if (CObject* pkMember = Member(i))
            pkMember->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    }
}

bool CBlendMaterial::RelinkByName(CObject* pkRoot)
{
    // The members' results are ignored; only the base call's result is returned.
    for (int i = 0; i < 3; ++i)
    {
        if (CObject* pkMember = Member(i))
            pkMember->RelinkByName(pkRoot);
    }
    return CObject::RelinkByName(pkRoot);
}

bool CBlendMaterial::RelinkByCopyMap(CCopyMap& rkMap)
{
    // Members relink first, each through the same map, before this object's own base data.
    for (int i = 0; i < 3; ++i)
    {
        if (CObject* pkMember = Member(i))
            pkMember->RelinkByCopyMap(rkMap);
    }
    return CObject::RelinkByCopyMap(rkMap);
}
