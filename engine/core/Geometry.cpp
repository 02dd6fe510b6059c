/*
 * Keeps vertex data in model space and derives the world-space copy on each update. Update copies
 * the model positions into the world buffer, runs CSpatial::Update, and then transforms the buffer
 * in place unless m_bTransformed shows that this has already happened. Save and Load must agree
 * field by field, since the stream carries counts and presence flags in a fixed order; the
 * material travels as a link id that Link resolves later. Copying and relinking also pass through
 * the render-state slots and the material.
 */
#include "engine/core/Geometry.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/GeometryArrayStream.h"
#include "engine/core/HtmlPage.h"
#include "engine/core/RenderStateStack.h"
#include "engine/core/Stream.h"
#include "engine/scene/MaterialBase.h"

KD_IMPLEMENT_RTTI(CGeometry, CSpatial)

namespace
{
// Deletes an object that no smart pointer has taken. A count above zero means that something else
// still holds it, so it is left alone.
void DiscardUnheld(CObject* pkObject)
{
    if (pkObject && pkObject->GetRefCount() == 0)
        delete pkObject;
}

void Vector3Table(CHtmlPage& rkPage, const char* pcCaption, const Vector3Array& rkArray)
{
    rkPage.AddLine(HtmlRow(false));
    HtmlPageWriter::BeginArray(rkPage, pcCaption);
    for (int i = 0; i < rkArray.GetQuantity(); ++i)
        HtmlPageWriter::ArrayElement(rkPage, i, FormatVector3(rkArray[i]));
    HtmlPageWriter::EndArray(rkPage);
    rkPage.AddLine(HtmlRow(true));
}
} // namespace

void CGeometry::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), nullptr);
}

CGeometry::CGeometry()
    : m_bStoredFlag(false), m_bNormalsDone(false), m_bTransformed(false), m_bNormalsOnUpdate(true),
      m_iIndexMapLength(0)
{
}

// The arrays are copied element by element, but the state slots and the material start out empty;
// DeepCopy sets those on its copy.
CGeometry::CGeometry(const CGeometry& rkSource)
    : CSpatial(rkSource), m_bStoredFlag(rkSource.m_bStoredFlag),
      m_bNormalsDone(rkSource.m_bNormalsDone), m_bTransformed(rkSource.m_bTransformed),
      m_bNormalsOnUpdate(rkSource.m_bNormalsOnUpdate), m_kXYZ(rkSource.m_kXYZ),
      m_kWorldXYZ(rkSource.m_kWorldXYZ), m_kXYZMtl(rkSource.m_kXYZMtl),
      m_kNormal(rkSource.m_kNormal), m_kWorldNormal(rkSource.m_kWorldNormal),
      m_kColor(rkSource.m_kColor), m_iIndexMapLength(rkSource.m_iIndexMapLength)
{
    for (int i = 0; i < INDEX_MAPS; ++i)
        m_akIndexMap[i] = rkSource.m_akIndexMap[i];
}

CGeometry::~CGeometry()
{
    // Releases the states before the material. Left to the implicit member destruction, the order
    // would be the reverse, as the material is declared last.
    for (auto& rspkSlot : m_aspkState)
        rspkSlot = nullptr;
    m_spkMaterialBase = nullptr;
}

bool CGeometry::SetVertexQuantity(int n)
{
    if (!m_kXYZ.Resize(n) || !m_kWorldXYZ.Resize(n))
    {
        // If the first Resize fails, the second never runs and the world array still has its old
        // size, so both are cleared to keep their counts equal.
        m_kXYZ.Clear();
        m_kWorldXYZ.Clear();
        return false;
    }
    return true;
}

// Call after SetVertexQuantity, since the size is taken from the vertex count. If that count
// changes later, HasXYZMtl treats the ids as absent.
bool CGeometry::AllocateXYZMtl()
{
    return m_kXYZMtl.Resize(m_kXYZ.GetQuantity());
}

// The normal count is independent of the vertex count, but model and world normals share it.
bool CGeometry::SetNormalQuantity(int n)
{
    if (!m_kNormal.Resize(n) || !m_kWorldNormal.Resize(n))
    {
        m_kNormal.Clear();
        m_kWorldNormal.Clear();
        return false;
    }
    return true;
}

bool CGeometry::SetColorQuantity(int n)
{
    return m_kColor.Resize(n);
}

bool CGeometry::SetIndexMapQuantity(int k)
{
    bool bOk = k > 0;
    // Resize stands first so that it runs for every map even after a failure; with the operands
    // swapped, one failure would leave the later maps at their old size.
    for (auto& rkMap : m_akIndexMap)
        bOk = rkMap.Resize(k) && bOk;
    if (!bOk)
    {
        for (auto& rkMap : m_akIndexMap)
            rkMap.Clear();
    }
    m_iIndexMapLength = bOk ? k : 0;
    return bOk;
}

void CGeometry::SetMaterial(CMaterialBase* pkMaterial)
{
    m_spkMaterialBase = pkMaterial;
}

CRenderState* CGeometry::GetRenderStateSlot(int iKind) const
{
    return iKind >= 0 && iKind < CRenderState::STATE_KINDS ? m_aspkState[iKind].Get() : nullptr;
}

bool CGeometry::HasXYZMtl() const
{
    // Ids count only when there is one per vertex: 10 ids for 12 vertices are treated as none.
    return m_kXYZMtl.GetQuantity() > 0 && m_kXYZMtl.GetQuantity() == m_kXYZ.GetQuantity();
}

bool CGeometry::HasIndexMap(int i) const
{
    // The index i is not checked and must lie in 0 to INDEX_MAPS - 1.
    return m_iIndexMapLength > 0 && m_akIndexMap[i].GetQuantity() == m_iIndexMapLength;
}

void CGeometry::CopyModelToWorld()
{
    int n = m_kXYZ.GetQuantity();
    if (m_kWorldXYZ.GetQuantity() != n)
        m_kWorldXYZ.Resize(n);
    // The second test covers a failed allocation, which leaves the world array empty.
    if (n > 0 && m_kWorldXYZ.GetQuantity() == n)
        std::memcpy(m_kWorldXYZ.Data(), m_kXYZ.Data(), sizeof(Vector3) * (size_t)n);
}

void CGeometry::TransformToWorld()
{
    int n = m_kXYZ.GetQuantity();
    if (m_kWorldXYZ.GetQuantity() < n)
        n = m_kWorldXYZ.GetQuantity();
    // Works in place on positions that CopyModelToWorld put there. A second run without a fresh
    // copy would apply the world matrix twice, which m_bTransformed lets Update avoid.
    for (int i = 0; i < n; ++i)
        Vector3TransformCoord(m_kWorldXYZ[i], m_kWorldXYZ[i], m_kWorldMatrix);
    m_bTransformed = true;
}

// Does nothing by default; derived classes override it to compute normals.
void CGeometry::UpdateNormals() {}

bool CGeometry::Update(float fTime)
{
    // Both flags are cleared before the base update so that, afterwards, they show whether that
    // step has already done the work.
    m_bNormalsDone = false;
    m_bTransformed = false;
    CopyModelToWorld();
    CSpatial::Update(fTime);
    if (!m_bTransformed)
        TransformToWorld();
    if (m_bNormalsOnUpdate && !m_bNormalsDone)
        UpdateNormals();
    // Set even when m_bNormalsOnUpdate is off and no normals were computed.
    m_bNormalsDone = true;
    return true;
}

bool CGeometry::UpdateForRenderer(CRenderer* pkRenderer, float fTime)
{
    // Unlike Update, this makes no transform call of its own after the base step and leaves
    // m_bNormalsDone untouched.
    m_bTransformed = false;
    CopyModelToWorld();
    CSpatial::UpdateForRenderer(pkRenderer, fTime);
    return true;
}

void CGeometry::UpdateWorldBound()
{
    int n = m_kXYZ.GetQuantity();
    if (m_kWorldXYZ.GetQuantity() < n)
        n = m_kWorldXYZ.GetQuantity();
    // Uses the world buffer as it stands, so the positions must be transformed before this is
    // called for the bound to be in world space.
    m_kWorldBound.ComputeFromPoints(n, m_kWorldXYZ.Data());
}

void CGeometry::PropagateRenderState(CRenderStateStack* pkStack)
{
    // Without a stack the slots keep the states they already hold.
    if (pkStack)
        pkStack->ApplyTo(m_aspkState);
}

CObject* CGeometry::FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived)
{
    // The object's own search comes first, and the material is asked only if it finds nothing. The
    // state slots are not searched.
    CObject* pkFound = CSpatial::FindObject(pcName, pkType, bAllowDerived);
    if (!pkFound && m_spkMaterialBase)
        pkFound = m_spkMaterialBase->FindObject(pcName, pkType, bAllowDerived);
    return pkFound;
}

void CGeometry::FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                               const CTypeRecord* pkType, bool bAllowDerived)
{
    CSpatial::FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    if (m_spkMaterialBase)
        m_spkMaterialBase->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
}

bool CGeometry::RelinkByName(CObject* pkRoot)
{
    // A null root is the only cause of false; the results of the nested calls are ignored.
    if (!pkRoot)
        return false;
    for (auto& rspkSlot : m_aspkState)
    {
        if (rspkSlot)
            rspkSlot->RelinkByName(pkRoot);
    }
    if (m_spkMaterialBase)
        m_spkMaterialBase->RelinkByName(pkRoot);
    CSpatial::RelinkByName(pkRoot);
    return true;
}

bool CGeometry::RelinkByCopyMap(CCopyMap& rkMap)
{
    for (auto& rspkSlot : m_aspkState)
    {
        if (rspkSlot)
            rspkSlot->RelinkByCopyMap(rkMap);
    }
    if (m_spkMaterialBase)
        m_spkMaterialBase->RelinkByCopyMap(rkMap);
    CSpatial::RelinkByCopyMap(rkMap);
    return true;
}

CObject* CGeometry::DeepCopy(CCopyMap& rkMap) const
{
    CObject* pkCopy = CSpatial::DeepCopy(rkMap);
    CGeometry* pkGeometry = KdDynamicCast<CGeometry>(pkCopy);
    // If the base copy is null or not a CGeometry, it is returned as it is, without states or
    // material.
    if (!pkGeometry)
        return pkCopy;
    for (int k = 0; k < CRenderState::STATE_KINDS; ++k)
    {
        if (!m_aspkState[k])
            continue;
        CObject* pkState = m_aspkState[k]->DeepCopy(rkMap);
        // The slot takes its reference before the test. A copy of the wrong type casts to null,
        // leaving the slot empty and the copy to DiscardUnheld.
        pkGeometry->m_aspkState[k] = KdDynamicCast<CRenderState>(pkState);
        if (!pkGeometry->m_aspkState[k])
            DiscardUnheld(pkState);
    }
    if (m_spkMaterialBase)
    {
        CObject* pkMaterial = m_spkMaterialBase->DeepCopy(rkMap);
        pkGeometry->m_spkMaterialBase = KdDynamicCast<CMaterialBase>(pkMaterial);
        if (!pkGeometry->m_spkMaterialBase)
            DiscardUnheld(pkMaterial);
    }
    return pkCopy;
}

void CGeometry::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CSpatial::Load(rkStream, pkLink);

    int n = rkStream.ReadInt();
    // A count of zero reads successfully, so an empty geometry still goes on to the remaining
    // fields.
    if (!ReadVector3Array(rkStream, m_kXYZ, n))
        return;
    m_kWorldXYZ = m_kXYZ;
    // The ids have no count of their own and reuse the vertex count n.
    if (rkStream.ReadInt() != 0)
        ReadIntArray(rkStream, m_kXYZMtl, n);
    else
        m_kXYZMtl.Clear();

    int m = rkStream.ReadInt();
    if (rkStream.ReadInt() != 0)
        ReadVector3Array(rkStream, m_kNormal, m);
    else
        m_kNormal.Clear();
    m_kWorldNormal = m_kNormal;

    int c = rkStream.ReadInt();
    if (rkStream.ReadInt() != 0)
        ReadVector3Array(rkStream, m_kColor, c);
    else
        m_kColor.Clear();

    int k = rkStream.ReadInt();
    // The length is stored only once accepted; it applies to all maps, and each has its own
    // presence flag.
    if (!rkStream.CheckCount(k, 0))
        return;
    m_iIndexMapLength = k;
    for (auto& rkMap : m_akIndexMap)
    {
        if (rkStream.ReadInt() != 0)
            ReadIntArray(rkStream, rkMap, k);
        else
            rkMap.Clear();
    }

    // Only the id is known at this point; the pointer is set in Link, where the base class again
    // goes first.
    pkLink->AddLinkId(rkStream.ReadInt());
    m_bStoredFlag = rkStream.ReadBool();
}

void CGeometry::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CSpatial::Link(rkStream, pkLink);
    m_spkMaterialBase = rkStream.LinkOwnedAs<CMaterialBase>(pkLink);
}

bool CGeometry::Register(CStream& rkStream)
{
    // False from the base ends the walk here, so the material is not visited.
    if (!CSpatial::Register(rkStream))
        return false;
    if (m_spkMaterialBase)
        m_spkMaterialBase->Register(rkStream);
    return true;
}

void CGeometry::Save(CStream& rkStream)
{
    CSpatial::Save(rkStream);
    rkStream.WriteInt(m_kXYZ.GetQuantity());
    WriteVector3Array(rkStream, m_kXYZ);
    // Ids that do not match the vertex count are saved as absent, because Load would read exactly
    // n of them.
    bool bMtl = HasXYZMtl();
    rkStream.WriteInt(bMtl ? 1 : 0);
    if (bMtl)
        WriteIntArray(rkStream, m_kXYZMtl);
    // Count, flag, then data: 3 normals write 3, 1 and nine floats, while an empty array writes 0,
    // 0 and nothing more.
    rkStream.WriteInt(m_kNormal.GetQuantity());
    rkStream.WriteInt(m_kNormal.GetQuantity() > 0 ? 1 : 0);
    WriteVector3Array(rkStream, m_kNormal);
    rkStream.WriteInt(m_kColor.GetQuantity());
    rkStream.WriteInt(m_kColor.GetQuantity() > 0 ? 1 : 0);
    WriteVector3Array(rkStream, m_kColor);
    rkStream.WriteInt(m_iIndexMapLength);
    for (int i = 0; i < INDEX_MAPS; ++i)
    {
        bool bPresent = HasIndexMap(i);
        rkStream.WriteInt(bPresent ? 1 : 0);
        if (bPresent)
            WriteIntArray(rkStream, m_akIndexMap[i]);
    }
    rkStream.WriteLinkId(m_spkMaterialBase);
    rkStream.WriteBool(m_bStoredFlag);
}

int CGeometry::GetDiskUsed() const
{
    int n = m_kXYZ.GetQuantity();
    // A vector takes 12 bytes and an id 4; the 8 covers the vertex count and the id flag. Four
    // vertices with no other data give 56 + 16 + 21 = 93 bytes on top of the base size.
    int iSize = CSpatial::GetDiskUsed() + 12 * n + 8;
    if (HasXYZMtl())
        iSize += 4 * n;
    iSize += 12 * m_kNormal.GetQuantity() + 16;
    iSize += 12 * m_kColor.GetQuantity();
    const int aiFixed[INDEX_MAPS] = {8, 4, 9};
    for (int i = 0; i < INDEX_MAPS; ++i)
        iSize += aiFixed[i] + (HasIndexMap(i) ? 4 * m_iIndexMapLength : 0);
    return iSize;
}

int CGeometry::GetMemoryUsed() const
{
    // The base has already counted its own members, so only the difference in size is added,
    // followed by the heap blocks of the arrays.
    int iSize = CSpatial::GetMemoryUsed() + (int)(sizeof(CGeometry) - sizeof(CSpatial));
    iSize += m_kXYZ.GetBytes() + m_kWorldXYZ.GetBytes() + m_kXYZMtl.GetBytes() +
             m_kNormal.GetBytes() + m_kWorldNormal.GetBytes() + m_kColor.GetBytes();
    for (const auto& rkMap : m_akIndexMap)
        iSize += rkMap.GetBytes();
    return iSize;
}

void CGeometry::WriteHTML(const char* pcFolder, CHtmlPage& rkPage)
{
    CSpatial::WriteHTML(pcFolder, rkPage);
    HtmlPageWriter::BeginTable(rkPage, "CGeometry");
    Vector3Table(rkPage, "XYZBuffer()", m_kXYZ);

    rkPage.AddLine(HtmlRow(false));
    HtmlPageWriter::BeginArray(rkPage, "XYZMtl()");
    // The row and its caption are written even without ids; only the elements are left out.
    if (HasXYZMtl())
    {
        for (int i = 0; i < m_kXYZMtl.GetQuantity(); ++i)
            HtmlPageWriter::ArrayElement(rkPage, i, FormatInt(m_kXYZMtl[i]));
    }
    HtmlPageWriter::EndArray(rkPage);
    rkPage.AddLine(HtmlRow(true));

    Vector3Table(rkPage, "NormalBuffer()", m_kNormal);
    Vector3Table(rkPage, "ColorBuffer()", m_kColor);

    if (m_spkMaterialBase)
    {
        rkPage.AddLine(HtmlRow(false));
        rkPage.AddLine(HtmlHeaderCell(false) + "m_spkMaterialBase" + HtmlHeaderCell(true));
        rkPage.AddLine(HtmlCell(false));
        rkPage.AddLine(HtmlPageWriter::LinkLine(m_spkMaterialBase) + HtmlBreak());
        HtmlPageWriter::WriteLinkedPage(pcFolder, m_spkMaterialBase);
        rkPage.AddLine(HtmlCell(true));
        rkPage.AddLine(HtmlRow(true));
    }
    HtmlPageWriter::EndTable(rkPage);
}
