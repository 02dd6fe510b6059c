/*
 * Deforms the controlled geometry's world vertex buffer in place by blended bone matrices. The
 * bone records are the source data; BuildVertexTables turns them round into influence lists per
 * vertex, grouped by length, and Update reads those lists together with matrices it makes from the
 * records. Pairs added through AddBoneWeight therefore move vertices only after a call to
 * BuildVertexTables, which Link and both relink methods make themselves. A streamed control needs
 * Load and then Link, because Load knows its bones only by link id.
 */
#include "engine/scene/BoneSkinControl.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Geometry.h"
#include "engine/core/HtmlPage.h"
#include "engine/core/Node.h"
#include "engine/core/Renderer.h"
#include "engine/core/Stream.h"
#include "engine/scene/SceneMembers.h"

#include <functional>

KD_IMPLEMENT_RTTI(CBoneSkinControl, CControl)

void CBoneSkinControl::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CBoneSkinControl>);
}

CBoneSkinControl::CBoneSkinControl(const CBoneSkinControl& rkSource)
    : CControl(rkSource), m_kVertexTable(rkSource.m_kVertexTable), m_kGroups(rkSource.m_kGroups)
{
    // The map owns its records through unique_ptr and cannot be copied whole, so each pair is
    // added again. The new records name the same bone nodes as the source.
    for (const auto& rkEntry : rkSource.m_kBones)
    {
        for (const auto& rkPair : rkEntry.second->m_kPairs)
            AddBoneWeight(rkEntry.second->m_pkBone, rkPair.first, rkPair.second,
                          rkEntry.second->m_kOffset);
    }
}

CBoneSkinControl::~CBoneSkinControl() = default;

CObject* CBoneSkinControl::Clone() const
{
    return new CBoneSkinControl(*this);
}

CObject* CBoneSkinControl::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CControl::DeepCopy(rkMap);
}

int CBoneSkinControl::UpdateTransform(float fTime)
{
    return -1;
}

void CBoneSkinControl::AddBoneWeight(CNode* pkBone, int iVertex, float fWeight,
                                     const Matrix4& kOffset)
{
    if (!pkBone)
        return;
    // The lookup inserts a null record for an id not seen before, which is how a new bone is told
    // from a known one.
    std::unique_ptr<SBoneRecord>& rpkRecord = m_kBones[pkBone->GetObjectId()];
    if (!rpkRecord)
    {
        rpkRecord = std::make_unique<SBoneRecord>();
        rpkRecord->m_pkBone = pkBone;
        rpkRecord->m_kOffset = kOffset;
    }
    // Pairs are not merged: the same vertex added twice for one bone becomes two influences whose
    // weights add up.
    rpkRecord->m_kPairs.emplace_back(iVertex, fWeight);
}

void CBoneSkinControl::ClearBones()
{
    m_kBones.clear();
    m_kVertexTable.clear();
    m_kGroups.clear();
}

void CBoneSkinControl::BuildVertexTables()
{
    m_kVertexTable.clear();
    m_kGroups.clear();
    // Without a geometry the count is 0, so every pair is skipped and the result is a single empty
    // group.
    CGeometry* pkGeometry = KdDynamicCast<CGeometry>(m_pkObject);
    int iVertices = pkGeometry ? pkGeometry->GetVertexQuantity() : 0;
    m_kVertexTable.resize((size_t)iVertices);
    size_t uiMost = 0;
    for (const auto& rkEntry : m_kBones)
    {
        for (const auto& rkPair : rkEntry.second->m_kPairs)
        {
            // Pairs of weight 0, and pairs beyond the geometry, give no influence.
            if (rkPair.second == 0.0f || rkPair.first < 0 || rkPair.first >= iVertices)
                continue;
            // Both vectors grow together, so index b names a bone and its weight. A vertex 5 with
            // weight 0.7 in one record and 0.3 in another ends with two entries and lands in group
            // 2.
            SVertexEntry& rkVertex = m_kVertexTable[(size_t)rkPair.first];
            rkVertex.m_kBones.push_back(rkEntry.second->m_pkBone);
            rkVertex.m_kWeights.push_back(rkPair.second);
            uiMost = std::max(uiMost, rkVertex.m_kBones.size());
        }
    }
    // Group 0 holds the vertices without influence, hence the extra one: with at most 3 influences
    // there are groups 0 to 3, and the size used as index below stays in range.
    m_kGroups.resize(uiMost + 1);
    for (int v = 0; v < iVertices; ++v)
        m_kGroups[m_kVertexTable[(size_t)v].m_kBones.size()].push_back(v);
}

bool CBoneSkinControl::UpdateForRenderer(CRenderer* pkRenderer, float fTime)
{
    // Without a renderer the vertices are skinned here, as they are when the renderer does no
    // skinning itself.
    if ((pkRenderer && pkRenderer->DoesSkinning()) || !m_bActive)
        return false;
    return Update(fTime);
}

bool CBoneSkinControl::Update(float fTime)
{
    if (!m_bActive)
        return false;
    CGeometry* pkGeometry = KdDynamicCast<CGeometry>(m_pkObject);
    if (!pkGeometry)
        return false;
    const Matrix4 kW = pkGeometry->m_kWorldMatrix;
    Vector3Array& rkX = pkGeometry->WorldXYZBuffer();
    const bool bTransformed = pkGeometry->m_bTransformed;

    // One skin matrix per bone: offset x bone world, taken back out of world
    // space first when the vertices are already there.
    std::map<const CNode*, Matrix4> kSkin;
    Matrix4 kInverseW = Matrix4::IDENTITY;
    if (bTransformed)
        Matrix4Inverse(kInverseW, kW);
    for (const auto& rkEntry : m_kBones)
    {
        const SBoneRecord& rkRecord = *rkEntry.second;
        // A record filled by Load has no bone until Link sets it.
        if (!rkRecord.m_pkBone)
            continue;
        Matrix4 kP;
        if (bTransformed)
        {
            // The product reads left to right: out of world space, through the bone's offset, then
            // by the bone's world matrix in the next step.
            Matrix4Multiply(kP, kInverseW, rkRecord.m_kOffset);
            Matrix4Multiply(kP, kP, rkRecord.m_pkBone->m_kWorldMatrix);
        }
        else
            Matrix4Multiply(kP, rkRecord.m_kOffset, rkRecord.m_pkBone->m_kWorldMatrix);
        kSkin[rkRecord.m_pkBone] = kP;
    }

    const int iVertices = rkX.GetQuantity();
    for (size_t k = 0; k < m_kGroups.size(); ++k)
    {
        for (int v : m_kGroups[k])
        {
            // The tables keep the vertex count of their last build, so an index can lie beyond a
            // buffer whose size has changed since.
            if (v < 0 || v >= iVertices || (size_t)v >= m_kVertexTable.size())
                continue;
            if (k == 0)
            {
                Vector3TransformCoord(rkX[v], rkX[v], kW);
                continue;
            }
            // The weighted sum of the bones' matrices; what the weights
            // leave short of 1 goes to the geometry's own matrix.
            const SVertexEntry& rkVertex = m_kVertexTable[(size_t)v];
            Matrix4 kM = Matrix4::ZERO;
            float fSum = 0.0f;
            for (size_t b = 0; b < rkVertex.m_kBones.size(); ++b)
            {
                // A bone without a skin matrix adds neither matrix nor weight, so fSum counts only
                // what was really blended.
                auto it = kSkin.find(rkVertex.m_kBones[b]);
                if (it == kSkin.end())
                    continue;
                float fWeight = rkVertex.m_kWeights[b];
                fSum = fSum + fWeight;
                for (int e = 0; e < 16; ++e)
                    kM.Data()[e] = kM.Data()[e] + fWeight * it->second.Data()[e];
            }
            // Weights of 0.5 and 0.3 leave fRest at 0.2. A sum of 1 or more skips this step and is
            // not scaled down.
            if (fSum < 1.0f)
            {
                float fRest = 1.0f - fSum;
                for (int e = 0; e < 16; ++e)
                    kM.Data()[e] = kM.Data()[e] + fRest * kW.Data()[e];
            }
            Vector3TransformCoord(rkX[v], rkX[v], kM);
        }
    }
    // The buffer now holds world positions, and a later Update that still finds this flag set
    // starts from the inverse matrix.
    pkGeometry->m_bTransformed = true;
    pkGeometry->IncrementUpdateCount();
    return true;
}

void CBoneSkinControl::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CControl::Load(rkStream, pkLink);
    ClearBones();
    int iBones = rkStream.ReadInt();
    // 72 bytes is the least a record takes: 4 for the link id, 64 for sixteen floats and 4 for the
    // pair count.
    if (!rkStream.CheckCount(iBones, 72))
        return;
    for (int i = 0; i < iBones && rkStream.IsOk(); ++i)
    {
        auto pkRecord = std::make_unique<SBoneRecord>();
        int iLinkId = rkStream.ReadInt();
        rkStream.ReadFloats(pkRecord->m_kOffset.Data(), 16);
        int iPairs = rkStream.ReadInt();
        // Each pair takes 8 bytes, an int and a float; the count is checked before it sizes the
        // vector.
        if (!rkStream.CheckCount(iPairs, 8))
            return;
        pkRecord->m_kPairs.resize((size_t)iPairs);
        for (auto& rkPair : pkRecord->m_kPairs)
        {
            rkPair.first = rkStream.ReadInt();
            rkPair.second = rkStream.ReadFloat();
        }
        // A bone named twice keeps its first record.
        m_kBones.emplace(iLinkId, std::move(pkRecord));
    }
    // The ids are queued in map order, not stream order, because Link walks the same map and takes
    // them back one by one. Queuing them inside the read loop would pair bones with the wrong
    // records.
    for (const auto& rkEntry : m_kBones)
        pkLink->AddLinkId(rkEntry.first);
}

void CBoneSkinControl::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CControl::Link(rkStream, pkLink);
    std::map<int, std::unique_ptr<SBoneRecord>> kLoaded;
    // The keys change from link ids to object ids, and the two ranges may overlap, so the records
    // move through a second map.
    kLoaded.swap(m_kBones);
    for (auto& rkEntry : kLoaded)
    {
        // This must run for every record, even one that is then dropped, to stay in step with the
        // queued ids.
        CNode* pkBone = rkStream.LinkPlainAs<CNode>(pkLink);
        if (!pkBone || m_kBones.count(pkBone->GetObjectId()))
            continue; // a record without its bone is dropped
        rkEntry.second->m_pkBone = pkBone;
        m_kBones.emplace(pkBone->GetObjectId(), std::move(rkEntry.second));
    }
    BuildVertexTables();
}

void CBoneSkinControl::Save(CStream& rkStream)
{
    CControl::Save(rkStream);
    rkStream.WriteInt((int32_t)m_kBones.size());
    for (const auto& rkEntry : m_kBones)
    {
        const SBoneRecord& rkRecord = *rkEntry.second;
        rkStream.WriteLinkId(rkRecord.m_pkBone);
        rkStream.WriteFloats(rkRecord.m_kOffset.Data(), 16);
        rkStream.WriteInt((int32_t)rkRecord.m_kPairs.size());
        for (const auto& rkPair : rkRecord.m_kPairs)
        {
            rkStream.WriteInt(rkPair.first);
            rkStream.WriteFloat(rkPair.second);
        }
    }
}

void CBoneSkinControl::WriteHTML(const char* pcFolder, CHtmlPage& rkPage)
{
    CControl::WriteHTML(pcFolder, rkPage);
    HtmlPageWriter::BeginTable(rkPage, "CBoneSkinControl");
    for (const auto& rkEntry : m_kBones)
    {
        for (const auto& rkPair : rkEntry.second->m_kPairs)
        {
            rkPage.AddLine(HtmlRow(false));
            rkPage.AddLine(HtmlHeaderCell(false) + "SkinID" + HtmlHeaderCell(true));
            rkPage.AddLine(HtmlCell(false) + FormatInt(rkPair.first) + HtmlCell(true));
            rkPage.AddLine(HtmlHeaderCell(false) + "SkinWeight" + HtmlHeaderCell(true));
            rkPage.AddLine(HtmlCell(false) + FormatFloat(rkPair.second) + HtmlCell(true));
            rkPage.AddLine(HtmlRow(true));
        }
    }
    HtmlPageWriter::EndTable(rkPage);
}

int CBoneSkinControl::GetMemoryUsed() const
{
    return CControl::GetMemoryUsed() + 48;
}

int CBoneSkinControl::GetDiskUsed() const
{
    // The first 4 bytes are the bone count. Two bones with 3 and 5 pairs add 4 + 96 + 112 = 212
    // bytes to the base size.
    int iSize = CControl::GetDiskUsed() + 4;
    for (const auto& rkEntry : m_kBones)
        iSize += 72 + 8 * (int)rkEntry.second->m_kPairs.size();
    return iSize;
}

bool CBoneSkinControl::RelinkByName(CObject* pkRoot)
{
    if (!pkRoot)
        return false;
    std::map<int, std::unique_ptr<SBoneRecord>> kOld;
    // The old records are set aside so that AddBoneWeight can fill an empty map while they are
    // walked.
    kOld.swap(m_kBones);
    for (const auto& rkEntry : kOld)
    {
        const SBoneRecord& rkRecord = *rkEntry.second;
        if (!rkRecord.m_pkBone)
            continue;
        // An unnamed bone is looked up with no name, as every relink by name
        // does: the first node of the root.
        CNode* pkFound = KdDynamicCast<CNode>(
            pkRoot->FindObject(rkRecord.m_pkBone->GetName(), &CNode::ms_kType, true));
        // If no node was found, AddBoneWeight ignores the pairs and the bone is gone. Two old
        // bones that resolve to one node merge into one record, which keeps the offset of the
        // first.
        for (const auto& rkPair : rkRecord.m_kPairs)
            AddBoneWeight(pkFound, rkPair.first, rkPair.second, rkRecord.m_kOffset);
    }
    kOld.clear();
    bool bResult = CControl::RelinkByName(pkRoot);
    // The rebuild comes after the base relink, so the tables are sized for the object bound by
    // then.
    BuildVertexTables();
    return bResult;
}

bool CBoneSkinControl::RelinkByCopyMap(CCopyMap& rkMap)
{
    std::map<int, std::unique_ptr<SBoneRecord>> kOld;
    kOld.swap(m_kBones);
    for (const auto& rkEntry : kOld)
    {
        const SBoneRecord& rkRecord = *rkEntry.second;
        if (!rkRecord.m_pkBone)
            continue;
        // A result that is not a CNode becomes null here, and the bone's pairs are dropped with
        // it.
        CNode* pkCopy = KdDynamicCast<CNode>(FindRelinkedCopy(rkMap, rkRecord.m_pkBone));
        for (const auto& rkPair : rkRecord.m_kPairs)
            AddBoneWeight(pkCopy, rkPair.first, rkPair.second, rkRecord.m_kOffset);
    }
    kOld.clear();
    bool bResult = CControl::RelinkByCopyMap(rkMap);
    BuildVertexTables();
    return bResult;
}
