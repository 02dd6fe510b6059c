/*
 * Skins a geometry on the CPU by replacing its world vertices with weighted sums over bones. Bones
 * are plain pointers, so a bone must outlive the influences that name it or these must be cleared
 * first. Loading takes two passes: Load stores and queues link ids, then Link walks the influences
 * in the same order and turns the ids into bone pointers. All instances sum into one static
 * scratch array, so a second update must not start before the first has copied its result out.
 */
#include "engine/scene/SkinBoneControl.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Stream.h"

#include <algorithm>

KD_IMPLEMENT_RTTI(CSkinBoneControl, CControl)

void CSkinBoneControl::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CSkinBoneControl>);
}

CSkinBoneControl::CSkinBoneControl(const CSkinBoneControl& rkSource) : CControl(rkSource)
{
    for (const auto& rkEntry : rkSource.m_kInfluences)
    {
        // The copy points at the same bones as the source. Pending link ids are not passed on, so
        // a loaded control has to be linked before it is copied.
        for (const SInfluence& rkInfluence : rkEntry.second)
            AddInfluence(rkEntry.first, rkInfluence.m_pkBone, rkInfluence.m_fWeight,
                         rkInfluence.m_kOffset);
    }
}

CSkinBoneControl::~CSkinBoneControl() = default;

CObject* CSkinBoneControl::Clone() const
{
    return new CSkinBoneControl(*this);
}

CObject* CSkinBoneControl::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CControl::DeepCopy(rkMap);
}

int CSkinBoneControl::UpdateTransform(float fTime)
{
    return -1;
}

void CSkinBoneControl::AddInfluence(int iVertex, CNode* pkBone, float fWeight,
                                    const Matrix4& kOffset)
{
    SInfluence kInfluence;
    kInfluence.m_pkBone = pkBone;
    kInfluence.m_fWeight = fWeight;
    kInfluence.m_kOffset = kOffset;
    // The first influence of a vertex creates its list. Adding the same bone twice keeps both
    // entries, and both count in the sum; weights are neither checked nor scaled to a total of 1.
    m_kInfluences[iVertex].push_back(kInfluence);
}

void CSkinBoneControl::ClearInfluences()
{
    m_kInfluences.clear();
}

std::vector<Vector3>& CSkinBoneControl::SizeScratch(int n)
{
    static std::vector<Vector3> s_kScratch;
    // The array may be longer than n after a larger request, so callers must bound their loops by
    // n and not by its size.
    if (n > 0 && (size_t)n > s_kScratch.size())
        s_kScratch.resize((size_t)n);
    // Update adds onto these elements, so sums left by an earlier call have to go. A reference
    // kept from that call sees its contents wiped too.
    std::fill(s_kScratch.begin(), s_kScratch.end(), Vector3(0.0f, 0.0f, 0.0f));
    return s_kScratch;
}

// The renderer is not asked: this control always skins in software.
bool CSkinBoneControl::UpdateForRenderer(CRenderer* pkRenderer, float fTime)
{
    return Update(fTime);
}

bool CSkinBoneControl::Update(float fTime)
{
    if (!m_bActive)
        return false;
    CGeometry* pkGeometry = KdDynamicCast<CGeometry>(m_pkObject);
    if (!pkGeometry)
        return false;
    // The loop below takes its source positions from the world buffer, which therefore has to be
    // filled first.
    if (!pkGeometry->m_bTransformed)
        pkGeometry->TransformToWorld();

    Vector3Array& rkX = pkGeometry->WorldXYZBuffer();
    // The smaller of the two counts keeps every index inside both the vertex set and the buffer.
    const int n = std::min(pkGeometry->GetVertexQuantity(), rkX.GetQuantity());
    const Matrix4 kW = pkGeometry->m_kWorldMatrix;
    std::vector<Vector3>& rkScratch = SizeScratch(n);

    // Each influence: out of world space, through the offset, into the
    // bone's world space, weighted.
    Matrix4 kInverseW = Matrix4::IDENTITY;
    // Inverted once here, because all vertices share the same world matrix.
    Matrix4Inverse(kInverseW, kW);
    for (const auto& rkEntry : m_kInfluences)
    {
        const int v = rkEntry.first;
        // An influence may name a vertex this geometry lacks; it is passed over and stays in the
        // map.
        if (v < 0 || v >= n)
            continue;
        for (const SInfluence& rkInfluence : rkEntry.second)
        {
            // The weight of an influence without a bone is lost, as the others are not scaled up
            // to make good for it.
            if (!rkInfluence.m_pkBone)
                continue;
            Vector3 kP;
            Vector3TransformCoord(kP, rkX[v], kInverseW);
            Vector3TransformCoord(kP, kP, rkInfluence.m_kOffset);
            Vector3TransformCoord(kP, kP, rkInfluence.m_pkBone->m_kWorldMatrix);
            // Weights 0.25 and 0.75 on results with x = 0 and x = 4 add up to x = 3.
            rkScratch[(size_t)v] += kP * rkInfluence.m_fWeight;
        }
    }
    // Written back only now, because every influence of a vertex must start from the same
    // unskinned position. Each vertex below n is overwritten, so one without influences becomes
    // (0, 0, 0).
    for (int i = 0; i < n; ++i)
        rkX[i] = rkScratch[(size_t)i];
    pkGeometry->IncrementUpdateCount();
    return true;
}

void CSkinBoneControl::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CControl::Load(rkStream, pkLink);
    ClearInfluences();
    int iVertices = rkStream.ReadInt();
    // Each vertex needs at least 8 bytes, its index and its influence count, which limits the
    // count a record can claim.
    if (!rkStream.CheckCount(iVertices, 8))
        return;
    for (int i = 0; i < iVertices && rkStream.IsOk(); ++i)
    {
        int iVertex = rkStream.ReadInt();
        int iCount = rkStream.ReadInt();
        // An influence takes 72 bytes: link id 4, weight 4 and matrix 64.
        if (!rkStream.CheckCount(iCount, 72))
            return;
        // A vertex index that occurs twice in the record adds to the list it already has.
        std::vector<SInfluence>& rkList = m_kInfluences[iVertex];
        for (int j = 0; j < iCount; ++j)
        {
            SInfluence kInfluence;
            kInfluence.m_iLinkId = rkStream.ReadInt();
            kInfluence.m_fWeight = rkStream.ReadFloat();
            rkStream.ReadFloats(kInfluence.m_kOffset.Data(), 16);
            rkList.push_back(kInfluence);
        }
    }
    // The Link pass resolves in map and list order, so the ids go in that order.
    for (const auto& rkEntry : m_kInfluences)
    {
        // Queuing ids while reading would follow the record's order, which the sorted map need not
        // share: vertices stored as 5, 2 are linked as 2, 5.
        for (const SInfluence& rkInfluence : rkEntry.second)
            pkLink->AddLinkId(rkInfluence.m_iLinkId);
    }
}

void CSkinBoneControl::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CControl::Link(rkStream, pkLink);
    for (auto& rkEntry : m_kInfluences)
    {
        for (SInfluence& rkInfluence : rkEntry.second)
        {
            // Takes one id for each influence, exactly as many as Load queued.
            rkInfluence.m_pkBone = rkStream.LinkPlainAs<CNode>(pkLink);
            rkInfluence.m_iLinkId = 0;
        }
    }
}

void CSkinBoneControl::Save(CStream& rkStream)
{
    CControl::Save(rkStream);
    rkStream.WriteInt((int32_t)m_kInfluences.size());
    for (const auto& rkEntry : m_kInfluences)
    {
        rkStream.WriteInt(rkEntry.first);
        rkStream.WriteInt((int32_t)rkEntry.second.size());
        for (const SInfluence& rkInfluence : rkEntry.second)
        {
            rkStream.WriteLinkId(rkInfluence.m_pkBone);
            rkStream.WriteFloat(rkInfluence.m_fWeight);
            rkStream.WriteFloats(rkInfluence.m_kOffset.Data(), 16);
        }
    }
}

int CSkinBoneControl::GetMemoryUsed() const
{
    return CControl::GetMemoryUsed() + 16;
}

int CSkinBoneControl::GetDiskUsed() const
{
    int iSize = CControl::GetDiskUsed() + 4;
    // Matches Save: two vertices with 1 and 3 influences take 4 + 80 + 224 = 308 bytes beyond the
    // base.
    for (const auto& rkEntry : m_kInfluences)
        iSize += 8 + 72 * (int)rkEntry.second.size();
    return iSize;
}

bool CSkinBoneControl::RelinkByName(CObject* pkRoot)
{
    if (!pkRoot)
        return false;
    return CControl::RelinkByName(pkRoot);
}
