/*
 * Sizes, copies, streams and prints one texture-coordinate channel made of coordinates, a triangle
 * index into them and a vertex map. Load and Save treat the three arrays in one fixed order, each
 * as a count, a presence flag and, if the flag is set, the data. m_iTriangleQuantity and
 * m_kTriIndex belong together: HasTriIndex tells whether they agree, and Save writes no triangles
 * when they do not. The class adds no links of its own, so it needs no Link step.
 */
#include "engine/core/TriMeshUVWMap.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/GeometryArrayStream.h"
#include "engine/core/HtmlPage.h"
#include "engine/core/Stream.h"

KD_IMPLEMENT_RTTI(CTriMeshUVWMap, CObject)

void CTriMeshUVWMap::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CTriMeshUVWMap>);
}

CTriMeshUVWMap::CTriMeshUVWMap() : m_iTriangleQuantity(0) {}

CTriMeshUVWMap::CTriMeshUVWMap(const CTriMeshUVWMap& rkSource)
    : CObject(rkSource), m_iTriangleQuantity(rkSource.m_iTriangleQuantity), m_kUVW(rkSource.m_kUVW),
      m_kVertexMap(rkSource.m_kVertexMap), m_kTriIndex(rkSource.m_kTriIndex)
{
}

CObject* CTriMeshUVWMap::Clone() const
{
    return new CTriMeshUVWMap(*this);
}

// A map shared by several meshes is copied once: later meshes find that copy under this object's
// id. The base class version is enough here, since no member of this class points to another
// object.
CObject* CTriMeshUVWMap::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CObject::DeepCopy(rkMap);
}

bool CTriMeshUVWMap::SetUVWQuantity(int n)
{
    return m_kUVW.Resize(n);
}

// The count and the array change together, and a failure puts the count back to 0, so that
// HasTriIndex is false. The upper limit keeps 3 * t within an int.
bool CTriMeshUVWMap::SetTriangleQuantity(int t)
{
    if (t <= 0 || t > 0x7FFFFFFF / 3)
    {
        m_iTriangleQuantity = 0;
        m_kTriIndex.Clear();
        return false;
    }
    m_iTriangleQuantity = t;
    if (!m_kTriIndex.Resize(3 * t))
    {
        m_iTriangleQuantity = 0;
        return false;
    }
    return true;
}

bool CTriMeshUVWMap::SetVertexMapQuantity(int n)
{
    return m_kVertexMap.Resize(n);
}

// Looks at the real length, because UVWTriIndexBuffer lets a caller resize the array without
// touching the count.
bool CTriMeshUVWMap::HasTriIndex() const
{
    return m_iTriangleQuantity > 0 && m_kTriIndex.GetQuantity() == 3 * m_iTriangleQuantity;
}

// A count above 0 with a flag of 0 still sizes the array, with entries of zero; in CTriMesh::Load
// such an array stays empty instead.
void CTriMeshUVWMap::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CObject::Load(rkStream, pkLink);
    int v = rkStream.ReadInt();
    if (!rkStream.CheckCount(v, 0))
        return;
    if (rkStream.ReadInt() != 0)
    {
        if (!ReadVector3Array(rkStream, m_kUVW, v))
            return;
    }
    else if (v > 0 && (!rkStream.CheckCount(v, 12) || !SetUVWQuantity(v)))
    {
        // No data follows, but the count still has to be one a record could hold.
        rkStream.SetError();
        return;
    }

    int t = rkStream.ReadInt();
    // Tested at 12 bytes a triangle, the size of three ints, even when the flag that follows says
    // that no indices are stored.
    if (!rkStream.CheckCount(t, 12))
        return;
    m_iTriangleQuantity = t;
    if (rkStream.ReadInt() != 0)
    {
        if (!ReadIntArray(rkStream, m_kTriIndex, 3 * t))
            return;
    }
    else if (t > 0 && !m_kTriIndex.Resize(3 * t))
    {
        rkStream.SetError();
        return;
    }
    // Every corner names an entry of the coordinate array; corners not
    // stored name entry 0, which must then exist too.
    if (!IndicesBelow(m_kTriIndex, m_kUVW.GetQuantity()))
    {
        rkStream.SetError();
        return;
    }

    int w = rkStream.ReadInt();
    if (!rkStream.CheckCount(w, 4))
        return;
    if (rkStream.ReadInt() != 0)
        ReadIntArray(rkStream, m_kVertexMap, w);
    else if (w > 0 && !m_kVertexMap.Resize(w))
        rkStream.SetError();
}

void CTriMeshUVWMap::Save(CStream& rkStream)
{
    CObject::Save(rkStream);
    rkStream.WriteInt(m_kUVW.GetQuantity());
    rkStream.WriteInt(m_kUVW.GetQuantity() > 0 ? 1 : 0);
    WriteVector3Array(rkStream, m_kUVW);
    // Without a fitting index array the count goes out as 0 too; a count with a 0 flag would make
    // Load create zero indices for those triangles.
    bool bTri = HasTriIndex();
    rkStream.WriteInt(bTri ? m_iTriangleQuantity : 0);
    rkStream.WriteInt(bTri ? 1 : 0);
    if (bTri)
        WriteIntArray(rkStream, m_kTriIndex);
    rkStream.WriteInt(m_kVertexMap.GetQuantity());
    rkStream.WriteInt(m_kVertexMap.GetQuantity() > 0 ? 1 : 0);
    WriteIntArray(rkStream, m_kVertexMap);
}

// The 24 bytes are the six ints that are written in any case, a count and a flag for each array. 4
// coordinates, 2 triangles and no vertex map give 24 + 48 + 24 = 96 on top of the base class.
int CTriMeshUVWMap::GetDiskUsed() const
{
    return CObject::GetDiskUsed() + 24 + 12 * m_kUVW.GetQuantity() +
           (HasTriIndex() ? 12 * m_iTriangleQuantity : 0) + 4 * m_kVertexMap.GetQuantity();
}

int CTriMeshUVWMap::GetMemoryUsed() const
{
    return CObject::GetMemoryUsed() + (int)(sizeof(CTriMeshUVWMap) - sizeof(CObject)) +
           m_kUVW.GetBytes() + m_kVertexMap.GetBytes() + m_kTriIndex.GetBytes();
}

void CTriMeshUVWMap::WriteHTML(const char* pcFolder, CHtmlPage& rkPage)
{
    CObject::WriteHTML(pcFolder, rkPage);
    HtmlPageWriter::BeginTable(rkPage, "CTriMeshUVWMap");
    rkPage.AddLine(HtmlRow(false));
    HtmlPageWriter::BeginArray(rkPage, "UVWBuffer()");
    for (int i = 0; i < m_kUVW.GetQuantity(); ++i)
        HtmlPageWriter::ArrayElement(rkPage, i, FormatVector3(m_kUVW[i]));
    HtmlPageWriter::EndArray(rkPage);
    rkPage.AddLine(HtmlRow(true));
    rkPage.AddLine(HtmlRow(false));
    HtmlPageWriter::BeginArray(rkPage, "VertexUVWMap()");
    for (int i = 0; i < m_kVertexMap.GetQuantity(); ++i)
        HtmlPageWriter::ArrayElement(rkPage, i, FormatInt(m_kVertexMap[i]));
    HtmlPageWriter::EndArray(rkPage);
    rkPage.AddLine(HtmlRow(true));
    rkPage.AddLine(HtmlRow(false));
    HtmlPageWriter::BeginArray(rkPage, "UVWTriIndexBuffer()");
    for (int i = 0; i < m_kTriIndex.GetQuantity(); ++i)
        HtmlPageWriter::ArrayElement(rkPage, i, FormatInt(m_kTriIndex[i]));
    HtmlPageWriter::EndArray(rkPage);
    rkPage.AddLine(HtmlRow(true));
    HtmlPageWriter::EndTable(rkPage);
}
