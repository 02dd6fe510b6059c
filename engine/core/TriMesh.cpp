/*
 * Adds triangle data to the geometry base class: index arrays with three entries per triangle,
 * arrays with one entry per triangle, texture-coordinate maps and attribute ranges. The update,
 * search and relink calls go to the base class and to each map that is present. Reading a stream
 * takes two steps: Load gets the numbers and map ids, then Link turns the ids into pointers. An
 * array whose length does not fit m_iTriangleQuantity counts as absent when normals, stream data
 * and disk size are worked out.
 */
#include "engine/core/TriMesh.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/GeometryArrayStream.h"
#include "engine/core/HtmlPage.h"
#include "engine/core/Renderer.h"
#include "engine/core/Stream.h"

KD_IMPLEMENT_RTTI(CTriMesh, CGeometry)

namespace
{
// Writes one table row holding a whole int array. With bUnsigned an entry of -1 shows as
// 4294967295; the cast goes through unsigned first, because a direct cast to a 64-bit unsigned
// long would extend the sign.
void IntTable(CHtmlPage& rkPage, const char* pcCaption, const IntArray& rkArray, bool bUnsigned)
{
    rkPage.AddLine(HtmlRow(false));
    HtmlPageWriter::BeginArray(rkPage, pcCaption);
    for (int i = 0; i < rkArray.GetQuantity(); ++i)
    {
        HtmlPageWriter::ArrayElement(rkPage, i,
                                     bUnsigned ? FormatUnsigned((unsigned long)(unsigned)rkArray[i])
                                               : FormatInt(rkArray[i]));
    }
    HtmlPageWriter::EndArray(rkPage);
    rkPage.AddLine(HtmlRow(true));
}
} // namespace

void CTriMesh::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CTriMesh>);
}

CTriMesh::CTriMesh() : m_iTriangleQuantity(0) {}

// Gives the copy its own clone of each map instead of a second reference to the source's map.
// Empty slots stay empty slots, so both meshes number their maps alike, which DeepCopy relies on
// when it pairs them by index.
CTriMesh::CTriMesh(const CTriMesh& rkSource)
    : CGeometry(rkSource), m_kAttributeRanges(rkSource.m_kAttributeRanges),
      m_iTriangleQuantity(rkSource.m_iTriangleQuantity),
      m_kTriangleMtlID(rkSource.m_kTriangleMtlID), m_kSmoothFlag(rkSource.m_kSmoothFlag),
      m_kXYZTriIndex(rkSource.m_kXYZTriIndex), m_kNormalTriIndex(rkSource.m_kNormalTriIndex),
      m_kColorTriIndex(rkSource.m_kColorTriIndex), m_kVertexTriIndex(rkSource.m_kVertexTriIndex)
{
    for (const auto& rspkMap : rkSource.m_apkUVWMap)
    {
        CTriMeshUVWMap* pkCopy = rspkMap ? static_cast<CTriMeshUVWMap*>(rspkMap->Clone()) : nullptr;
        m_apkUVWMap.emplace_back(pkCopy);
    }
}

CTriMesh::~CTriMesh()
{
    Clear();
    m_kAttributeRanges.clear();
}

CObject* CTriMesh::Clone() const
{
    return new CTriMesh(*this);
}

void CTriMesh::Clear()
{
    m_iTriangleQuantity = 0;
    m_kTriangleMtlID.Clear();
    m_kSmoothFlag.Clear();
    m_kXYZTriIndex.Clear();
    m_kNormalTriIndex.Clear();
    m_kColorTriIndex.Clear();
    m_kVertexTriIndex.Clear();
    m_apkUVWMap.clear();
}

// Drops the old triangles, maps included, before the count is checked, so a refused count leaves a
// mesh without triangles. The limit 0x7FFFFFFF / 3 is 715827882, the largest count for which 3 * t
// still fits an int.
bool CTriMesh::SetTriangleQuantity(int t)
{
    Clear();
    if (t <= 0 || t > 0x7FFFFFFF / 3)
        return false;
    bool bOk = m_kTriangleMtlID.Resize(t) && m_kSmoothFlag.Resize(t) &&
               m_kXYZTriIndex.Resize(3 * t) && m_kNormalTriIndex.Resize(3 * t) &&
               m_kColorTriIndex.Resize(3 * t) && m_kVertexTriIndex.Resize(3 * t);
    if (!bOk)
    {
        Clear();
        return false;
    }
    // Set last, so that the count is above 0 only once the six arrays have their sizes.
    m_iTriangleQuantity = t;
    return true;
}

CTriMeshUVWMap* CTriMesh::GetUVWMap(int i) const
{
    return i >= 0 && i < (int)m_apkUVWMap.size() ? m_apkUVWMap[(size_t)i].Get() : nullptr;
}

// The smart pointer in the new slot holds a reference. A null map takes up a slot too, and
// GetUVWMap then returns null for it, just as for an index out of range.
void CTriMesh::AddUVWMap(CTriMeshUVWMap* pkMap)
{
    m_apkUVWMap.emplace_back(pkMap);
}

// A mesh without triangles has no arrays by this test, although 0 equals 3 * 0; Save then flags
// its empty arrays as absent.
bool CTriMesh::HasCornerArray(const IntArray& rkArray) const
{
    return m_iTriangleQuantity > 0 && rkArray.GetQuantity() == 3 * m_iTriangleQuantity;
}

bool CTriMesh::HasTriangleArray(const IntArray& rkArray) const
{
    return m_iTriangleQuantity > 0 && rkArray.GetQuantity() == m_iTriangleQuantity;
}

// A mesh already copied in this pass is taken from rkMap by its object id, so two paths to one
// mesh end at one copy.
CObject* CTriMesh::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    CObject* pkCopy = CGeometry::DeepCopy(rkMap);
    CTriMesh* pkMesh = KdDynamicCast<CTriMesh>(pkCopy);
    if (!pkMesh)
        return pkCopy;
    // The clone's own map copies give way to the deep copies, which are
    // shared with whatever else of the structure reaches the same map.
    for (size_t i = 0; i < m_apkUVWMap.size() && i < pkMesh->m_apkUVWMap.size(); ++i)
    {
        CObject* pkMapCopy = m_apkUVWMap[i] ? m_apkUVWMap[i]->DeepCopy(rkMap) : nullptr;
        pkMesh->m_apkUVWMap[i] = KdDynamicCast<CTriMeshUVWMap>(pkMapCopy);
        // A copy of another type leaves the slot empty, and with a reference count of 0 there is
        // no holder that would free it.
        if (pkMapCopy && !pkMesh->m_apkUVWMap[i] && pkMapCopy->GetRefCount() == 0)
            delete pkMapCopy;
    }
    return pkCopy;
}

bool CTriMesh::Update(float fTime)
{
    CGeometry::Update(fTime);
    for (auto& rspkMap : m_apkUVWMap)
    {
        if (rspkMap)
            rspkMap->Update(fTime);
    }
    return true;
}

bool CTriMesh::UpdateForRenderer(CRenderer* pkRenderer, float fTime)
{
    CGeometry::UpdateForRenderer(pkRenderer, fTime);
    for (auto& rspkMap : m_apkUVWMap)
    {
        if (rspkMap)
            rspkMap->UpdateForRenderer(pkRenderer, fTime);
    }
    return true;
}

CObject* CTriMesh::FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived)
{
    CObject* pkFound = CGeometry::FindObject(pcName, pkType, bAllowDerived);
    for (size_t i = 0; !pkFound && i < m_apkUVWMap.size(); ++i)
    {
        if (m_apkUVWMap[i])
            pkFound = m_apkUVWMap[i]->FindObject(pcName, pkType, bAllowDerived);
    }
    return pkFound;
}

void CTriMesh::FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                              const CTypeRecord* pkType, bool bAllowDerived)
{
    CGeometry::FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    for (auto& rspkMap : m_apkUVWMap)
    {
        if (rspkMap)
            rspkMap->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    }
}

bool CTriMesh::RelinkByName(CObject* pkRoot)
{
    for (auto& rspkMap : m_apkUVWMap)
    {
        if (rspkMap)
            rspkMap->RelinkByName(pkRoot);
    }
    return CGeometry::RelinkByName(pkRoot);
}

bool CTriMesh::RelinkByCopyMap(CCopyMap& rkMap)
{
    for (auto& rspkMap : m_apkUVWMap)
    {
        if (rspkMap)
            rspkMap->RelinkByCopyMap(rkMap);
    }
    return CGeometry::RelinkByCopyMap(rkMap);
}

void CTriMesh::Draw(CRenderer* pkRenderer)
{
    if (pkRenderer)
        pkRenderer->DrawTriMesh(this);
}

// Rebuilds the world normals by adding each triangle's face vector to the normals its corners
// name, then bringing the sums to unit length. Does nothing when there are no world normals or
// m_bNormalsDone is set, so that flag has to be reset after vertices move.
void CTriMesh::UpdateNormals()
{
    if (m_kWorldNormal.GetQuantity() <= 0 || m_bNormalsDone)
        return;
    if (!m_bTransformed)
        TransformToWorld();
    for (int i = 0; i < m_kWorldNormal.GetQuantity(); ++i)
        m_kWorldNormal[i] = Vector3::ZERO;

    int iVertices = m_kWorldXYZ.GetQuantity();
    int iNormals = m_kWorldNormal.GetQuantity();
    if (HasCornerArray(m_kXYZTriIndex) && HasCornerArray(m_kNormalTriIndex))
    {
        for (int t = 0; t < m_iTriangleQuantity; ++t)
        {
            const int* aiP = &m_kXYZTriIndex[3 * t];
            const int* aiN = &m_kNormalTriIndex[3 * t];
            bool bValid = true;
            // One bad index drops the whole triangle. The index arrays can be changed through
            // their accessors, so the range check in Load does not cover what is in them now.
            for (int c = 0; c < 3; ++c)
                bValid =
                    bValid && aiP[c] >= 0 && aiP[c] < iVertices && aiN[c] >= 0 && aiN[c] < iNormals;
            if (!bValid)
                continue;
            // For corners (0, 0, 0), (1, 0, 0) and (0, 1, 0) the cross product is (0, 0, 1), whose
            // length is twice the triangle's area; swapping the last two corners turns it to (0,
            // 0, -1).
            const Vector3& rkP0 = m_kWorldXYZ[aiP[0]];
            // Not normalised: larger triangles weigh more.
            Vector3 kFace = (m_kWorldXYZ[aiP[1]] - rkP0).Cross(m_kWorldXYZ[aiP[2]] - rkP0);
            for (int c = 0; c < 3; ++c)
                m_kWorldNormal[aiN[c]] += kFace;
        }
    }
    for (int i = 0; i < iNormals; ++i)
        m_kWorldNormal[i].Normalize();
    m_bNormalsDone = true;
}

// Reads in the order Save writes: triangle count, four corner arrays and two triangle arrays each
// behind a presence flag, map ids, attribute ranges. The base class comes first because the index
// checks need its positions and normals. It returns at the first failed check and leaves the mesh
// partly filled.
void CTriMesh::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CGeometry::Load(rkStream, pkLink);
    Clear();
    m_kAttributeRanges.clear();
    int t = rkStream.ReadInt();
    // Each triangle needs at least its three corner indices in a record
    // that carries any; a count no record could fill is refused.
    if (!rkStream.CheckCount(t, 0) || t > 0x7FFFFFFF / 3)
    {
        rkStream.SetError();
        return;
    }
    m_iTriangleQuantity = t;

    // The order of this table is part of the stream format and has to match the one in Save.
    IntArray* apkCorner[4] = {&m_kXYZTriIndex, &m_kNormalTriIndex, &m_kColorTriIndex,
                              &m_kVertexTriIndex};
    for (IntArray* pkArray : apkCorner)
    {
        if (rkStream.ReadInt() != 0 && !ReadIntArray(rkStream, *pkArray, 3 * t))
            return;
    }
    IntArray* apkTriangle[2] = {&m_kTriangleMtlID, &m_kSmoothFlag};
    for (IntArray* pkArray : apkTriangle)
    {
        if (rkStream.ReadInt() != 0 && !ReadIntArray(rkStream, *pkArray, t))
            return;
    }
    // Corners must name existing positions and normals.
    if (!IndicesBelow(m_kXYZTriIndex, m_kXYZ.GetQuantity()) ||
        !IndicesBelow(m_kNormalTriIndex, m_kNormal.GetQuantity()))
    {
        rkStream.SetError();
        return;
    }

    int u = rkStream.ReadInt();
    if (!rkStream.CheckCount(u, 4))
        return;
    // Makes empty slots only. The ids wait in pkLink until Link fills the slots in the same order,
    // so exactly one id must be added for each slot.
    m_apkUVWMap.resize((size_t)u);
    for (int i = 0; i < u; ++i)
        pkLink->AddLinkId(rkStream.ReadInt());

    int r = rkStream.ReadInt();
    if (!rkStream.CheckCount(r, 12))
        return;
    for (int i = 0; i < r; ++i)
    {
        SAttributeRange kRange;
        kRange.m_iID = rkStream.ReadInt();
        kRange.m_iFaceStart = rkStream.ReadInt();
        kRange.m_iFaceCount = rkStream.ReadInt();
        m_kAttributeRanges.push_back(kRange);
    }
}

// Takes the links in the order Load added them: first those of the base class, then one for each
// map slot. Another order would hand a slot the object meant for a different one.
void CTriMesh::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CGeometry::Link(rkStream, pkLink);
    for (auto& rspkMap : m_apkUVWMap)
        rspkMap = rkStream.LinkOwnedAs<CTriMeshUVWMap>(pkLink);
}

bool CTriMesh::Register(CStream& rkStream)
{
    if (!CGeometry::Register(rkStream))
        return false;
    for (auto& rspkMap : m_apkUVWMap)
    {
        if (rspkMap)
            rspkMap->Register(rkStream);
    }
    return true;
}

// An array of the wrong length is written as a 0 flag, not cut or padded, so Load can count on 3t
// or t entries behind each flag that is set.
void CTriMesh::Save(CStream& rkStream)
{
    CGeometry::Save(rkStream);
    rkStream.WriteInt(m_iTriangleQuantity);
    const IntArray* apkCorner[4] = {&m_kXYZTriIndex, &m_kNormalTriIndex, &m_kColorTriIndex,
                                    &m_kVertexTriIndex};
    for (const IntArray* pkArray : apkCorner)
    {
        bool bPresent = HasCornerArray(*pkArray);
        rkStream.WriteInt(bPresent ? 1 : 0);
        if (bPresent)
            WriteIntArray(rkStream, *pkArray);
    }
    const IntArray* apkTriangle[2] = {&m_kTriangleMtlID, &m_kSmoothFlag};
    for (const IntArray* pkArray : apkTriangle)
    {
        bool bPresent = HasTriangleArray(*pkArray);
        rkStream.WriteInt(bPresent ? 1 : 0);
        if (bPresent)
            WriteIntArray(rkStream, *pkArray);
    }
    rkStream.WriteInt((int32_t)m_apkUVWMap.size());
    for (auto& rspkMap : m_apkUVWMap)
        rkStream.WriteLinkId(rspkMap);
    rkStream.WriteInt((int32_t)m_kAttributeRanges.size());
    for (const SAttributeRange& rkRange : m_kAttributeRanges)
    {
        rkStream.WriteInt(rkRange.m_iID);
        rkStream.WriteInt(rkRange.m_iFaceStart);
        rkStream.WriteInt(rkRange.m_iFaceCount);
    }
}

// Counts the bytes Save writes. The fixed part is nine ints, 36 bytes: triangle count, six
// presence flags, map count and range count, added here as 8 + 12, 4, 4 and 8. With 2 triangles,
// only the XYZ index present, one map and one range, this class adds 36 + 24 + 4 + 12 = 76.
int CTriMesh::GetDiskUsed() const
{
    int t = m_iTriangleQuantity;
    int iSize = CGeometry::GetDiskUsed() + 8 + 12;
    const IntArray* apkCorner[4] = {&m_kXYZTriIndex, &m_kNormalTriIndex, &m_kColorTriIndex,
                                    &m_kVertexTriIndex};
    for (const IntArray* pkArray : apkCorner)
        iSize += HasCornerArray(*pkArray) ? 12 * t : 0;
    iSize += (HasTriangleArray(m_kTriangleMtlID) ? 4 * t : 0) + 4;
    iSize += (HasTriangleArray(m_kSmoothFlag) ? 4 * t : 0) + 4;
    iSize += 4 * (int)m_apkUVWMap.size() + 8;
    iSize += 12 * (int)m_kAttributeRanges.size();
    return iSize;
}

// The difference of the two sizeof values adds only what this class puts on top of CGeometry. Maps
// count as bare pointers, since several meshes may share one.
int CTriMesh::GetMemoryUsed() const
{
    return CGeometry::GetMemoryUsed() + (int)(sizeof(CTriMesh) - sizeof(CGeometry)) +
           m_kTriangleMtlID.GetBytes() + m_kSmoothFlag.GetBytes() + m_kXYZTriIndex.GetBytes() +
           m_kNormalTriIndex.GetBytes() + m_kColorTriIndex.GetBytes() +
           m_kVertexTriIndex.GetBytes() + (int)(m_apkUVWMap.size() * sizeof(void*)) +
           (int)(m_kAttributeRanges.size() * sizeof(SAttributeRange));
}

void CTriMesh::WriteHTML(const char* pcFolder, CHtmlPage& rkPage)
{
    CGeometry::WriteHTML(pcFolder, rkPage);
    HtmlPageWriter::BeginTable(rkPage, "CTriMesh");
    HtmlPageWriter::ValueRow(rkPage, "GetTriangleQuantity()", FormatInt(m_iTriangleQuantity));
    IntTable(rkPage, "XYZTriIndexBuffer()", m_kXYZTriIndex, false);
    IntTable(rkPage, "NormalTriIndexBuffer()", m_kNormalTriIndex, false);
    IntTable(rkPage, "ColorTriIndexBuffer()", m_kColorTriIndex, false);
    IntTable(rkPage, "VertexTriIndexBuffer()", m_kVertexTriIndex, false);
    IntTable(rkPage, "TriangleMtlID()", m_kTriangleMtlID, false);
    IntTable(rkPage, "SmoothFlag()", m_kSmoothFlag, true);

    for (size_t i = 0; i < m_apkUVWMap.size(); ++i)
    {
        CTriMeshUVWMap* pkMap = m_apkUVWMap[i];
        if (!pkMap)
            continue;
        rkPage.AddLine(HtmlRow(false));
        rkPage.AddLine(HtmlHeaderCell(false) + "m_apkUVWMap[" + FormatInt((int)i) + "]" +
                       HtmlHeaderCell(true));
        rkPage.AddLine(HtmlCell(false));
        rkPage.AddLine(HtmlPageWriter::LinkLine(pkMap) + HtmlBreak());
        HtmlPageWriter::WriteLinkedPage(pcFolder, pkMap);
    }
    rkPage.AddLine(HtmlCell(true));
    rkPage.AddLine(HtmlRow(true));

    rkPage.AddLine(HtmlRow(false));
    HtmlPageWriter::BeginArray(rkPage, "m_kAttributeRanges");
    for (const SAttributeRange& rkRange : m_kAttributeRanges)
    {
        rkPage.AddLine(HtmlRow(false));
        rkPage.AddLine(HtmlHeaderCell(false) + "m_iID" + HtmlHeaderCell(true));
        rkPage.AddLine(HtmlCell(false) + FormatInt(rkRange.m_iID) + HtmlCell(true));
        rkPage.AddLine(HtmlHeaderCell(false) + "m_iFaceStart" + HtmlHeaderCell(true));
        rkPage.AddLine(HtmlCell(false) + FormatInt(rkRange.m_iFaceStart) + HtmlCell(true));
        rkPage.AddLine(HtmlHeaderCell(false) + "m_iFaceCount" + HtmlHeaderCell(true));
        rkPage.AddLine(HtmlCell(false) + FormatInt(rkRange.m_iFaceCount) + HtmlCell(true));
        rkPage.AddLine(HtmlRow(true));
    }
    HtmlPageWriter::EndArray(rkPage);
    rkPage.AddLine(HtmlRow(true));
    HtmlPageWriter::EndTable(rkPage);
}
