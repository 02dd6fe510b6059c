/*
 * Keeps a slot list of sub-materials on top of an ordinary material and carries every whole-object
 * operation down into the filled slots. Streaming goes in stages: Load sizes the list and queues
 * one link id per slot, and Link later takes those ids back in the same order to fill the slots.
 * Save writes what Load reads, so the two must change together. Searching, registering and
 * relinking skip empty slots, but saving does not, because the slot positions must survive.
 */
#include "engine/scene/MultiMaterial.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/HtmlPage.h"
#include "engine/core/Stream.h"
#include "engine/scene/SceneMembers.h"

KD_IMPLEMENT_RTTI(CMultiMaterial, CMaterial)

void CMultiMaterial::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CMultiMaterial>);
}

// Sub-materials are shared by reference: a clone starts with an empty list.
CMultiMaterial::CMultiMaterial(const CMultiMaterial& rkSource) : CMaterial(rkSource) {}

CMultiMaterial::~CMultiMaterial() = default;

CObject* CMultiMaterial::Clone() const
{
    return new CMultiMaterial(*this);
}

// The slots are emptied before the resize because a vector keeps its leading elements: going from
// 4 slots to 2 would otherwise leave the first two materials in place. The result is true for any
// n.
bool CMultiMaterial::SetSubMaterialQuantity(int n)
{
    for (auto& rspkMaterial : m_kSubMaterials)
        rspkMaterial = nullptr;
    m_kSubMaterials.resize(n > 0 ? (size_t)n : 0);
    return true;
}

// A null material is accepted and empties the slot.
bool CMultiMaterial::SetSubMaterial(int i, CMaterial* pkMaterial)
{
    if (i < 0 || i >= (int)m_kSubMaterials.size())
        return false;
    m_kSubMaterials[(size_t)i] = pkMaterial;
    return true;
}

// Null means either an empty slot or an index out of range; compare with GetSubMaterialQuantity to
// tell them apart.
CMaterial* CMultiMaterial::GetSubMaterial(int i) const
{
    if (i < 0 || i >= (int)m_kSubMaterials.size())
        return nullptr;
    return m_kSubMaterials[(size_t)i];
}

CObject* CMultiMaterial::DeepCopy(CCopyMap& rkMap) const
{
    // The map is keyed by object id, so an object reached by several paths is copied once and
    // shared by the copies.
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    CObject* pkCopy = CMaterialBase::DeepCopy(rkMap);
    CMultiMaterial* pkMulti = KdDynamicCast<CMultiMaterial>(pkCopy);
    if (!pkMulti)
        return pkCopy;
    // The copy needs its slots before the loop indexes them. Empty source slots stay empty at the
    // same index.
    pkMulti->SetSubMaterialQuantity((int)m_kSubMaterials.size());
    for (size_t i = 0; i < m_kSubMaterials.size(); ++i)
    {
        if (m_kSubMaterials[i])
            DeepCopyInto(pkMulti->m_kSubMaterials[i], m_kSubMaterials[i], rkMap);
    }
    return pkCopy;
}

void CMultiMaterial::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CMaterialBase::Load(rkStream, pkLink);
    int iCount = rkStream.ReadInt();
    // A refused count leaves the list as it was and queues no ids for it.
    if (!rkStream.CheckCount(iCount, 4))
        return;
    SetSubMaterialQuantity(iCount);
    for (int i = 0; i < iCount; ++i)
        pkLink->AddLinkId(rkStream.ReadInt());
}

void CMultiMaterial::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CMaterialBase::Link(rkStream, pkLink);
    // One link is taken per slot, after the base class has taken its own; any other order would
    // pair ids with the wrong members.
    for (auto& rspkMaterial : m_kSubMaterials)
        rspkMaterial = rkStream.LinkOwnedAs<CMaterial>(pkLink);
}

bool CMultiMaterial::Register(CStream& rkStream)
{
    // A false result from the base stops the walk before the sub-materials; their own results are
    // ignored.
    if (!CMaterialBase::Register(rkStream))
        return false;
    for (const auto& rspkMaterial : m_kSubMaterials)
    {
        if (rspkMaterial)
            rspkMaterial->Register(rkStream);
    }
    return true;
}

void CMultiMaterial::Save(CStream& rkStream)
{
    CMaterialBase::Save(rkStream);
    rkStream.WriteInt((int32_t)m_kSubMaterials.size());
    for (const auto& rspkMaterial : m_kSubMaterials)
        rkStream.WriteLinkId(rspkMaterial);
}

void CMultiMaterial::WriteHTML(const char* pcFolder, CHtmlPage& rkPage)
{
    CMaterialBase::WriteHTML(pcFolder, rkPage);
    HtmlPageWriter::BeginTable(rkPage, "CMultiMaterial");
    rkPage.AddLine(HtmlRow(false));
    rkPage.AddLine(HtmlHeaderCell(false) + "m_kSubMaterials" + HtmlHeaderCell(true));
    rkPage.AddLine(HtmlCell(false));
    for (const auto& rspkMaterial : m_kSubMaterials)
        AddObjectLink(rkPage, pcFolder, rspkMaterial);
    rkPage.AddLine(HtmlCell(true));
    rkPage.AddLine(HtmlRow(true));
    HtmlPageWriter::EndTable(rkPage);
}

int CMultiMaterial::GetMemoryUsed() const
{
    return CMaterialBase::GetMemoryUsed() + 16 + (int)m_kSubMaterials.size();
}

// Matches Save: 4 bytes for the count and 4 for each slot's link id, so 3 slots add 16.
int CMultiMaterial::GetDiskUsed() const
{
    return CMaterialBase::GetDiskUsed() + 4 + 4 * (int)m_kSubMaterials.size();
}

// Tests this object first, then goes depth first through the slots in order and stops at the first
// match.
CObject* CMultiMaterial::FindObject(const char* pcName, const CTypeRecord* pkType,
                                    bool bAllowDerived)
{
    CObject* pkFound = CObject::FindObject(pcName, pkType, bAllowDerived);
    for (size_t i = 0; !pkFound && i < m_kSubMaterials.size(); ++i)
    {
        if (m_kSubMaterials[i])
            pkFound = m_kSubMaterials[i]->FindObject(pcName, pkType, bAllowDerived);
    }
    return pkFound;
}

void CMultiMaterial::FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                                    const CTypeRecord* pkType, bool bAllowDerived)
{
    CObject::FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    for (const auto& rspkMaterial : m_kSubMaterials)
    {
        if (rspkMaterial)
            rspkMaterial->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    }
}

// The sub-materials are relinked first and their results dropped; the return value speaks for this
// object alone.
bool CMultiMaterial::RelinkByName(CObject* pkRoot)
{
    for (const auto& rspkMaterial : m_kSubMaterials)
    {
        if (rspkMaterial)
            rspkMaterial->RelinkByName(pkRoot);
    }
    return CObject::RelinkByName(pkRoot);
}

bool CMultiMaterial::RelinkByCopyMap(CCopyMap& rkMap)
{
    for (const auto& rspkMaterial : m_kSubMaterials)
    {
        if (rspkMaterial)
            rspkMaterial->RelinkByCopyMap(rkMap);
    }
    return CObject::RelinkByCopyMap(rkMap);
}
