/*
 * Keeps the connection data shared by two meshes in step with their updates. UpdateTransform
 * resets the data's two time stamps, and Update writes the stamp of its own mesh, sees to the
 * normals and then passes the time on to the data. The control holds the data by reference and
 * takes it along when it is copied, streamed, searched or relinked.
 */
#include "engine/scene/ConnectControl.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Stream.h"
#include "engine/core/TriMesh.h"
#include "engine/scene/SceneMembers.h"

KD_IMPLEMENT_RTTI(CConnectControl, CControl)

void CConnectControl::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CConnectControl>);
}

// A clone shares the connection data.
CConnectControl::CConnectControl(const CConnectControl& rkSource)
    : CControl(rkSource), m_spkData(rkSource.m_spkData)
{
}

CConnectControl::~CConnectControl() = default;

CObject* CConnectControl::Clone() const
{
    return new CConnectControl(*this);
}

CObject* CConnectControl::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    CObject* pkCopy = CControl::DeepCopy(rkMap);
    CConnectControl* pkControl = KdDynamicCast<CConnectControl>(pkCopy);
    // The copy constructor only shares the data, so a deep copy has to replace it with a copy made
    // through the map.
    if (pkControl)
        DeepCopyInto(pkControl->m_spkData, m_spkData, rkMap);
    return pkCopy;
}

int CConnectControl::UpdateTransform(float fTime)
{
    if (m_bActive && m_spkData)
    {
        // Each -1 stays until Update reaches the matching mesh and writes its time over it.
        m_spkData->m_afStamp[0] = -1.0f;
        m_spkData->m_afStamp[1] = -1.0f;
    }
    return -1;
}

bool CConnectControl::UpdateForRenderer(CRenderer* pkRenderer, float fTime)
{
    return false;
}

bool CConnectControl::Update(float fTime)
{
    CTriMesh* pkMesh = KdDynamicCast<CTriMesh>(m_pkObject);
    if (!m_bActive || !pkMesh)
        return false;
    // The two tests are independent, so a mesh that fills both slots sets both stamps.
    if (m_spkData)
    {
        // The raw update time, not the control time: both meshes must agree.
        if (m_spkData->m_apkMesh[0] == pkMesh)
            m_spkData->m_afStamp[0] = fTime;
        if (m_spkData->m_apkMesh[1] == pkMesh)
            m_spkData->m_afStamp[1] = fTime;
    }
    // Normals come before the data's Update, so this mesh has them by the time the shared data is
    // processed. They are made even when there is no data.
    if (!pkMesh->m_bNormalsDone)
        pkMesh->UpdateNormals();
    if (m_spkData)
        m_spkData->Update(fTime);
    return false;
}

void CConnectControl::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CControl::Load(rkStream, pkLink);
    pkLink->AddLinkId(rkStream.ReadInt());
}

void CConnectControl::Link(CStream& rkStream, CStreamLink* pkLink)
{
    // The base must take its own link ids first, as Load queued them ahead of the data's id.
    CControl::Link(rkStream, pkLink);
    m_spkData = rkStream.LinkOwnedAs<CConnectData>(pkLink);
}

bool CConnectControl::Register(CStream& rkStream)
{
    bool bNew = CControl::Register(rkStream);
    // Registering the data only for a newly registered control keeps a second visit from walking
    // it again.
    if (bNew && m_spkData)
        m_spkData->Register(rkStream);
    return bNew;
}

void CConnectControl::Save(CStream& rkStream)
{
    CControl::Save(rkStream);
    rkStream.WriteLinkId(m_spkData);
}

int CConnectControl::GetMemoryUsed() const
{
    return CControl::GetMemoryUsed() + 4;
}

int CConnectControl::GetDiskUsed() const
{
    // The 4 bytes are the link id; the data itself counts its own size.
    return CControl::GetDiskUsed() + 4;
}

CObject* CConnectControl::FindObject(const char* pcName, const CTypeRecord* pkType,
                                     bool bAllowDerived)
{
    CObject* pkFound = CControl::FindObject(pcName, pkType, bAllowDerived);
    if (!pkFound && m_spkData)
        pkFound = m_spkData->FindObject(pcName, pkType, bAllowDerived);
    return pkFound;
}

void CConnectControl::FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                                     const CTypeRecord* pkType, bool bAllowDerived)
{
    CControl::FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    if (m_spkData)
        m_spkData->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
}

bool CConnectControl::RelinkByName(CObject* pkRoot)
{
    // The data is relinked first and its result is ignored; only the base's result is returned.
    if (m_spkData)
        m_spkData->RelinkByName(pkRoot);
    return CControl::RelinkByName(pkRoot);
}

bool CConnectControl::RelinkByCopyMap(CCopyMap& rkMap)
{
    if (m_spkData)
        m_spkData->RelinkByCopyMap(rkMap);
    return CControl::RelinkByCopyMap(rkMap);
}
