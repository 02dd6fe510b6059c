/*
 * Blends selected vertex normals across separate meshes by comparing world positions. Each entry
 * pairs a mesh with a bit set over its normals, and Update works in two phases: it computes the
 * sums into a side buffer, then copies them back. A corner index ties a normal to a vertex, as the
 * two index buffers are read at the same position. Load fills the entries with selections only;
 * Link must follow to supply the mesh pointers, in entry order, and the relink methods replace
 * them later.
 */
#include "engine/scene/EditNormalData.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Stream.h"
#include "engine/core/TriMesh.h"
#include "engine/scene/SceneMembers.h"

#include <algorithm>

KD_IMPLEMENT_RTTI(CEditNormalData, CObject)

namespace
{
// Corners whose vertex and normal indices both lie inside the mesh's arrays
// take part; the count is bounded by both index buffers.
int CornerCount(CTriMesh* pkMesh)
{
    // Ten triangles ask for 30 corners, but if one index buffer holds just 27 entries the result
    // is 27, which keeps reads by corner inside both buffers.
    int iCorners = 3 * pkMesh->GetTriangleQuantity();
    iCorners = std::min(iCorners, pkMesh->XYZTriIndexBuffer().GetQuantity());
    iCorners = std::min(iCorners, pkMesh->NormalTriIndexBuffer().GetQuantity());
    return std::max(iCorners, 0);
}
} // namespace

void CEditNormalData::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CEditNormalData>);
}

CEditNormalData::CEditNormalData(const CEditNormalData& rkSource)
    : CObject(rkSource), m_kEntries(rkSource.m_kEntries), m_bFlag(rkSource.m_bFlag),
      m_fWeldDistance(rkSource.m_fWeldDistance)
{
}

CEditNormalData::~CEditNormalData() = default;

CObject* CEditNormalData::Clone() const
{
    return new CEditNormalData(*this);
}

CObject* CEditNormalData::DeepCopy(CCopyMap& rkMap) const
{
    // Controls sharing this data each ask for a copy; the map lets later requests receive the one
    // already made.
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CObject::DeepCopy(rkMap);
}

// The selection is copied into the entry, so later changes to the caller's array have no effect.
// Entries are told apart by position, so a mesh added twice counts as two meshes.
void CEditNormalData::AddEntry(CTriMesh* pkMesh, const BitArray& rkSelection)
{
    SEntry kEntry;
    kEntry.m_pkMesh = pkMesh;
    kEntry.m_kSelection = rkSelection;
    m_kEntries.push_back(kEntry);
}

bool CEditNormalData::Update(float fTime)
{
    // Only once every mesh has its normals for this update.
    for (const SEntry& rkEntry : m_kEntries)
    {
        // An entry without a mesh does not hold up the others.
        if (rkEntry.m_pkMesh && !rkEntry.m_pkMesh->m_bNormalsDone)
            return false;
    }

    // Every result comes from the normals as they were before the weld.
    std::vector<std::vector<Vector3>> kResults(m_kEntries.size());
    // The cost grows fast: for each selected normal with a valid vertex, the corners of the other
    // meshes are walked in full.
    for (size_t i = 0; i < m_kEntries.size(); ++i)
    {
        CTriMesh* pkMesh = m_kEntries[i].m_pkMesh;
        if (!pkMesh)
            continue;
        const Vector3Array& rkX = pkMesh->WorldXYZBuffer();
        const Vector3Array& rkN = pkMesh->WorldNormalBuffer();
        std::vector<Vector3>& rkR = kResults[i];
        rkR.assign((size_t)rkN.GetQuantity(), Vector3(0.0f, 0.0f, 0.0f));
        // This copy serves as a to-do list. Clearing bits in the entry itself would leave nothing
        // for the write-back below to select.
        BitArray kWork(m_kEntries[i].m_kSelection);
        const int iCorners = CornerCount(pkMesh);
        for (int c = 0; c < iCorners; ++c)
        {
            const int d = pkMesh->NormalTriIndexBuffer()[c];
            const int e = pkMesh->XYZTriIndexBuffer()[c];
            // Each selected normal is handled once, at its first corner.
            if (d < 0 || d >= rkN.GetQuantity() || !kWork.GetBit(d))
                continue;
            kWork.ClearBit(d);
            // The sum starts with the normal itself, so one without neighbours, or with a bad
            // vertex index, is just normalised.
            Vector3 kSum = rkN[d];
            if (e >= 0 && e < rkX.GetQuantity())
            {
                for (size_t j = 0; j < m_kEntries.size(); ++j)
                {
                    CTriMesh* pkOther = m_kEntries[j].m_pkMesh;
                    // Skipping the entry itself means that normals within one entry are not
                    // blended with each other.
                    if (j == i || !pkOther)
                        continue;
                    const Vector3Array& rkXO = pkOther->WorldXYZBuffer();
                    const Vector3Array& rkNO = pkOther->WorldNormalBuffer();
                    // The copy is made anew for each target normal, because a neighbour used for
                    // one target must be available to the next.
                    BitArray kOtherWork(m_kEntries[j].m_kSelection);
                    const int iOtherCorners = CornerCount(pkOther);
                    for (int k = 0; k < iOtherCorners; ++k)
                    {
                        const int h = pkOther->NormalTriIndexBuffer()[k];
                        const int t = pkOther->XYZTriIndexBuffer()[k];
                        // Tested once, at its first corner, near or not.
                        if (h < 0 || h >= rkNO.GetQuantity() || !kOtherWork.GetBit(h))
                            continue;
                        // Clearing before the distance test means that the vertex at the first
                        // corner alone decides. A normal used at several vertices is not tried
                        // again at the others.
                        kOtherWork.ClearBit(h);
                        if (t < 0 || t >= rkXO.GetQuantity())
                            continue;
                        // The comparison is strict. With a distance of 0.1, vertices 0.05 apart
                        // match; with the default of 0 not even coincident ones do.
                        if ((rkX[e] - rkXO[t]).Length() < m_fWeldDistance)
                            kSum += rkNO[h];
                    }
                }
            }
            float fLength = kSum.Length();
            // Normals (1,0,0) and (0,1,0) sum to length 1.414 and become about (0.707, 0.707, 0).
            // A zero sum is left alone to avoid dividing by zero.
            if (fLength != 0.0f)
                kSum = kSum * (1.0f / fLength);
            rkR[(size_t)d] = kSum;
        }
    }

    // Writing starts after the last result is known; otherwise later entries would add normals
    // that had already been blended.
    for (size_t i = 0; i < m_kEntries.size(); ++i)
    {
        CTriMesh* pkMesh = m_kEntries[i].m_pkMesh;
        if (!pkMesh)
            continue;
        Vector3Array& rkN = pkMesh->WorldNormalBuffer();
        const int iNormals = std::min(rkN.GetQuantity(), (int)kResults[i].size());
        for (int j = 0; j < iNormals; ++j)
        {
            // Unselected normals hold just the zero fill in kResults, so copying without this test
            // would wipe them out.
            if (m_kEntries[i].m_kSelection.GetBit(j))
                rkN[j] = kResults[i][(size_t)j];
        }
        // The count goes up for each mesh present, even if its selection is empty.
        pkMesh->IncrementUpdateCount();
    }
    return true;
}

void CEditNormalData::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CObject::Load(rkStream, pkLink);
    m_kEntries.clear();
    int iCount = rkStream.ReadInt();
    // After a rejected count the entries are empty, and the flag and distance keep their former
    // values.
    if (!rkStream.CheckCount(iCount, 16))
        return;
    // Testing the stream on each pass stops a long count from adding entries after a read has
    // failed.
    for (int i = 0; i < iCount && rkStream.IsOk(); ++i)
    {
        pkLink->AddLinkId(rkStream.ReadInt());
        SEntry kEntry;
        kEntry.m_kSelection.Load(rkStream);
        m_kEntries.push_back(kEntry);
    }
    m_bFlag = rkStream.ReadBool();
    m_fWeldDistance = rkStream.ReadFloat();
}

void CEditNormalData::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CObject::Link(rkStream, pkLink);
    // One id was queued per entry, null meshes included, so each entry must take one here or the
    // later ones would receive the wrong mesh.
    for (SEntry& rkEntry : m_kEntries)
        rkEntry.m_pkMesh = rkStream.LinkPlainAs<CTriMesh>(pkLink);
}

bool CEditNormalData::Register(CStream& rkStream)
{
    // Stopping when the base declines keeps the meshes from being registered again through this
    // object.
    if (!CObject::Register(rkStream))
        return false;
    for (const SEntry& rkEntry : m_kEntries)
    {
        if (rkEntry.m_pkMesh)
            rkEntry.m_pkMesh->Register(rkStream);
    }
    return true;
}

void CEditNormalData::Save(CStream& rkStream)
{
    CObject::Save(rkStream);
    rkStream.WriteInt((int32_t)m_kEntries.size());
    for (SEntry& rkEntry : m_kEntries)
    {
        // The id comes before the selection in each entry, the order in which Load reads them.
        rkStream.WriteLinkId(rkEntry.m_pkMesh);
        rkEntry.m_kSelection.Save(rkStream);
    }
    rkStream.WriteBool(m_bFlag);
    rkStream.WriteFloat(m_fWeldDistance);
}

int CEditNormalData::GetMemoryUsed() const
{
    int iSize = CObject::GetMemoryUsed() + 36;
    for (const SEntry& rkEntry : m_kEntries)
        iSize += 4 + 4 * rkEntry.m_kSelection.GetWordCount();
    return iSize;
}

int CEditNormalData::GetDiskUsed() const
{
    // The 4 is the entry count; the 5 is one byte for the flag and four for the distance.
    int iSize = CObject::GetDiskUsed() + 4 + 5;
    for (const SEntry& rkEntry : m_kEntries)
        iSize += 4 + rkEntry.m_kSelection.GetDiskUsed();
    return iSize;
}

// The meshes are re-pointed as a connection's are, so that a copied or
// re-found structure does not keep smoothing the old meshes.
bool CEditNormalData::RelinkByName(CObject* pkRoot)
{
    for (SEntry& rkEntry : m_kEntries)
    {
        if (!rkEntry.m_pkMesh)
            continue;
        CObject* pkFound = nullptr;
        // A mesh without a name cannot be searched for, so its pkFound stays null. Update passes
        // over entries whose mesh is null.
        if (pkRoot && rkEntry.m_pkMesh->GetName())
            pkFound = pkRoot->FindObject(rkEntry.m_pkMesh->GetName(), &CTriMesh::ms_kType, true);
        rkEntry.m_pkMesh = KdDynamicCast<CTriMesh>(pkFound);
    }
    return CObject::RelinkByName(pkRoot);
}

bool CEditNormalData::RelinkByCopyMap(CCopyMap& rkMap)
{
    for (SEntry& rkEntry : m_kEntries)
    {
        // Until this runs, a copy of the data still edits the normals of the source's meshes.
        if (rkEntry.m_pkMesh)
            rkEntry.m_pkMesh = KdDynamicCast<CTriMesh>(FindRelinkedCopy(rkMap, rkEntry.m_pkMesh));
    }
    return CObject::RelinkByCopyMap(rkMap);
}
