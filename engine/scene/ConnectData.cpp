/*
 * Pulls two meshes together along a seam by writing into their world positions and normals. Update
 * does this, but it holds back until both entries of m_afStamp equal the time it is given, so the
 * stamps have to be set before it is called. The index lists say which vertices and normals belong
 * to each seam pair and are left unchanged by the join. The mesh pointers are plain: Load queues
 * their ids, Link turns these into pointers, and the two relink methods move them to other meshes
 * after a copy or a name search.
 */
#include "engine/scene/ConnectData.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Stream.h"
#include "engine/core/TriMesh.h"
#include "engine/scene/SceneMembers.h"

#include <algorithm>

KD_IMPLEMENT_RTTI(CConnectData, CObject)

void CConnectData::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CConnectData>);
}

// A stamp of -1 differs from any time of zero or more, so a new object does not join at such a
// time until both sides have been stamped.
CConnectData::CConnectData() : m_apkMesh{nullptr, nullptr}, m_afStamp{-1.0f, -1.0f} {}

// The copy still points at the source's meshes until a relink method changes that. Its stamps
// start again at -1, so stamps given to the source do not count for it.
CConnectData::CConnectData(const CConnectData& rkSource)
    : CObject(rkSource), m_apkMesh{rkSource.m_apkMesh[0], rkSource.m_apkMesh[1]},
      m_akVertex{rkSource.m_akVertex[0], rkSource.m_akVertex[1]}, m_afStamp{-1.0f, -1.0f},
      m_akNormalLists{rkSource.m_akNormalLists[0], rkSource.m_akNormalLists[1]}
{
}

CConnectData::~CConnectData() = default;

CObject* CConnectData::Clone() const
{
    return new CConnectData(*this);
}

CObject* CConnectData::DeepCopy(CCopyMap& rkMap) const
{
    // A copy already in the map is returned as it is, so several holders of this data can end up
    // sharing one copy.
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CObject::DeepCopy(rkMap);
}

bool CConnectData::UpdateForRenderer(CRenderer* pkRenderer, float fTime)
{
    return false;
}

bool CConnectData::Update(float fTime)
{
    // The comparison is exact. With stamps 2.0 and -1.0 a call at 2.0 stops here; once both are
    // 2.0 the same call goes on.
    if (m_afStamp[0] != fTime || m_afStamp[1] != fTime)
        return false;
    CTriMesh* pkA = m_apkMesh[0];
    CTriMesh* pkB = m_apkMesh[1];
    if (!pkA || !pkB)
        return false;
    pkA->IncrementUpdateCount();
    pkB->IncrementUpdateCount();

    Vector3Array& rkXA = pkA->WorldXYZBuffer();
    Vector3Array& rkXB = pkB->WorldXYZBuffer();
    Vector3Array& rkNA = pkA->WorldNormalBuffer();
    Vector3Array& rkNB = pkB->WorldNormalBuffer();
    // Lists of unequal length are cut to the shorter one: 5 and 3 entries give 3 pairs.
    const size_t uiPairs = std::min(m_akVertex[0].size(), m_akVertex[1].size());
    for (size_t i = 0; i < uiPairs; ++i)
    {
        // Paired vertices meet at their midpoint.
        const int a = m_akVertex[0][i];
        const int b = m_akVertex[1][i];
        // A bad index on either side skips the move for both, but the normals of this pair are
        // still handled below.
        if (a >= 0 && a < rkXA.GetQuantity() && b >= 0 && b < rkXB.GetQuantity())
        {
            // Vertices at x = 0 and x = 2 both move to x = 1. A vertex named in a later pair
            // starts from its moved position.
            Vector3 kMid = (rkXA[a] + rkXB[b]) * 0.5f;
            rkXA[a] = kMid;
            rkXB[b] = kMid;
        }

        // The seam normals of both sides become their normalised sum.
        const std::vector<int>* apkList[2] = {
            i < m_akNormalLists[0].size() ? &m_akNormalLists[0][i] : nullptr,
            i < m_akNormalLists[1].size() ? &m_akNormalLists[1][i] : nullptr};
        Vector3Array* apkNormals[2] = {&rkNA, &rkNB};
        Vector3 kSum(0.0f, 0.0f, 0.0f);
        for (int s = 0; s < 2; ++s)
        {
            // A side without a list for this pair adds nothing and receives nothing; the other
            // side still averages its own normals.
            if (!apkList[s])
                continue;
            for (int j : *apkList[s])
            {
                if (j >= 0 && j < apkNormals[s]->GetQuantity())
                    kSum += (*apkNormals[s])[j];
            }
        }
        float fLength = kSum.Length();
        // Normals that cancel out give length 0. The division is skipped and the zero vector is
        // what gets written.
        if (fLength != 0.0f)
            kSum = kSum * (1.0f / fLength);
        // Writing needs its own pass, since storing results while summing would feed changed
        // normals into the sum.
        for (int s = 0; s < 2; ++s)
        {
            if (!apkList[s])
                continue;
            for (int j : *apkList[s])
            {
                if (j >= 0 && j < apkNormals[s]->GetQuantity())
                    (*apkNormals[s])[j] = kSum;
            }
        }
    }
    return true;
}

void CConnectData::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CObject::Load(rkStream, pkLink);
    // Link takes the ids in this same order, mesh 0 and then mesh 1.
    pkLink->AddLinkId(rkStream.ReadInt());
    pkLink->AddLinkId(rkStream.ReadInt());
    for (auto& rkIndices : m_akVertex)
    {
        rkIndices.clear();
        int iCount = rkStream.ReadInt();
        // A rejected count ends the load: this list stays empty and the later ones keep what they
        // held.
        if (!rkStream.CheckCount(iCount, 4))
            return;
        rkIndices.resize((size_t)iCount);
        for (int& riIndex : rkIndices)
            riIndex = rkStream.ReadInt();
    }
    for (auto& rkLists : m_akNormalLists)
    {
        rkLists.clear();
        int iLists = rkStream.ReadInt();
        if (!rkStream.CheckCount(iLists, 4))
            return;
        rkLists.resize((size_t)iLists);
        for (auto& rkList : rkLists)
        {
            int iCount = rkStream.ReadInt();
            if (!rkStream.CheckCount(iCount, 4))
                return;
            rkList.resize((size_t)iCount);
            for (int& riIndex : rkList)
                riIndex = rkStream.ReadInt();
        }
    }
}

void CConnectData::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CObject::Link(rkStream, pkLink);
    m_apkMesh[0] = rkStream.LinkPlainAs<CTriMesh>(pkLink);
    m_apkMesh[1] = rkStream.LinkPlainAs<CTriMesh>(pkLink);
}

void CConnectData::Save(CStream& rkStream)
{
    CObject::Save(rkStream);
    rkStream.WriteLinkId(m_apkMesh[0]);
    rkStream.WriteLinkId(m_apkMesh[1]);
    for (const auto& rkIndices : m_akVertex)
    {
        rkStream.WriteInt((int32_t)rkIndices.size());
        for (int iIndex : rkIndices)
            rkStream.WriteInt(iIndex);
    }
    for (const auto& rkLists : m_akNormalLists)
    {
        rkStream.WriteInt((int32_t)rkLists.size());
        for (const auto& rkList : rkLists)
        {
            rkStream.WriteInt((int32_t)rkList.size());
            for (int iIndex : rkList)
                rkStream.WriteInt(iIndex);
        }
    }
}

int CConnectData::GetMemoryUsed() const
{
    return CObject::GetMemoryUsed() + 36;
}

int CConnectData::GetDiskUsed() const
{
    // The 20 covers two link ids, two vertex counts and one list count; the last 4 is the other
    // list count. Three indices on each side and no lists give 20 + 24 + 4 = 48 bytes on top of
    // the base.
    int iSize =
        CObject::GetDiskUsed() + 20 + 4 * (int)(m_akVertex[0].size() + m_akVertex[1].size()) + 4;
    for (const auto& rkLists : m_akNormalLists)
    {
        for (const auto& rkList : rkLists)
            iSize += 4 + 4 * (int)rkList.size();
    }
    return iSize;
}

bool CConnectData::RelinkByName(CObject* pkRoot)
{
    for (CTriMesh*& rpkMesh : m_apkMesh)
    {
        if (!rpkMesh)
            continue;
        CObject* pkFound = nullptr;
        // Without a root or a mesh name there is no search and pkFound stays null. Update does
        // nothing while either mesh is null.
        if (pkRoot && rpkMesh->GetName())
            pkFound = pkRoot->FindObject(rpkMesh->GetName(), &CTriMesh::ms_kType, true);
        rpkMesh = KdDynamicCast<CTriMesh>(pkFound);
    }
    return CObject::RelinkByName(pkRoot);
}

bool CConnectData::RelinkByCopyMap(CCopyMap& rkMap)
{
    for (CTriMesh*& rpkMesh : m_apkMesh)
    {
        if (rpkMesh)
            rpkMesh = KdDynamicCast<CTriMesh>(FindRelinkedCopy(rkMap, rpkMesh));
    }
    return CObject::RelinkByCopyMap(rkMap);
}
