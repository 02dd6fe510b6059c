/*
 * Links one mesh to edit data that several controls can share. Update first makes sure the mesh
 * has its normals and then calls the data's Update, which refuses until the other meshes are ready
 * too. The remaining methods run the CControl version of an operation and carry it on to the data,
 * so that copying, streaming, searching and relinking reach it through any control that holds it.
 */
#include "engine/scene/EditNormalControl.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Stream.h"
#include "engine/core/TriMesh.h"
#include "engine/scene/SceneMembers.h"

KD_IMPLEMENT_RTTI(CEditNormalControl, CControl)

void CEditNormalControl::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CEditNormalControl>);
}

// A clone shares the edit data.
CEditNormalControl::CEditNormalControl(const CEditNormalControl& rkSource)
    : CControl(rkSource), m_spkData(rkSource.m_spkData)
{
}

CEditNormalControl::~CEditNormalControl() = default;

CObject* CEditNormalControl::Clone() const
{
    return new CEditNormalControl(*this);
}

CObject* CEditNormalControl::DeepCopy(CCopyMap& rkMap) const
{
    // Returning the mapped copy keeps this control from being copied twice under one map.
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    CObject* pkCopy = CControl::DeepCopy(rkMap);
    CEditNormalControl* pkControl = KdDynamicCast<CEditNormalControl>(pkCopy);
    // The data is copied with the same map, so controls that shared it before can share the copy.
    if (pkControl)
        DeepCopyInto(pkControl->m_spkData, m_spkData, rkMap);
    return pkCopy;
}

int CEditNormalControl::UpdateTransform(float fTime)
{
    // There is no transform to write, so the time is ignored.
    return -1;
}

bool CEditNormalControl::UpdateForRenderer(CRenderer* pkRenderer, float fTime)
{
    return Update(fTime);
}

bool CEditNormalControl::Update(float fTime)
{
    CTriMesh* pkMesh = KdDynamicCast<CTriMesh>(m_pkObject);
    // An inactive control leaves its mesh's m_bNormalsDone as it was. While that flag is false,
    // the shared data welds none of its meshes.
    if (!m_bActive || !pkMesh)
        return false;
    // This has to come before the data's Update, which checks the flag of each mesh. Normals
    // already marked done are not computed again.
    if (!pkMesh->m_bNormalsDone)
        pkMesh->UpdateNormals();
    if (m_spkData)
        m_spkData->Update(fTime);
    // The result is false even when the data has just welded.
    return false;
}

void CEditNormalControl::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CControl::Load(rkStream, pkLink);
    // The single id queued here, after those of the base, is the one Link takes for m_spkData.
    pkLink->AddLinkId(rkStream.ReadInt());
}

void CEditNormalControl::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CControl::Link(rkStream, pkLink);
    m_spkData = rkStream.LinkOwnedAs<CEditNormalData>(pkLink);
}

bool CEditNormalControl::Register(CStream& rkStream)
{
    bool bNew = CControl::Register(rkStream);
    // The data is passed on only when the base reports a new registration, so repeated calls stop
    // here.
    if (bNew && m_spkData)
        m_spkData->Register(rkStream);
    return bNew;
}

void CEditNormalControl::Save(CStream& rkStream)
{
    CControl::Save(rkStream);
    rkStream.WriteLinkId(m_spkData);
}

int CEditNormalControl::GetMemoryUsed() const
{
    return CControl::GetMemoryUsed() + 4;
}

int CEditNormalControl::GetDiskUsed() const
{
    return CControl::GetDiskUsed() + 4;
}

CObject* CEditNormalControl::FindObject(const char* pcName, const CTypeRecord* pkType,
                                        bool bAllowDerived)
{
    CObject* pkFound = CControl::FindObject(pcName, pkType, bAllowDerived);
    // The data is searched only after the base has found nothing, so a match there comes first.
    if (!pkFound && m_spkData)
        pkFound = m_spkData->FindObject(pcName, pkType, bAllowDerived);
    return pkFound;
}

void CEditNormalControl::FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                                        const CTypeRecord* pkType, bool bAllowDerived)
{
    CControl::FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    if (m_spkData)
        m_spkData->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
}

bool CEditNormalControl::RelinkByName(CObject* pkRoot)
{
    if (m_spkData)
        m_spkData->RelinkByName(pkRoot);
    return CControl::RelinkByName(pkRoot);
}

bool CEditNormalControl::RelinkByCopyMap(CCopyMap& rkMap)
{
    if (m_spkData)
        m_spkData->RelinkByCopyMap(rkMap);
    return CControl::RelinkByCopyMap(rkMap);
}
