/*
 * Turns a spatial so that one of its axes points at a target, as set by timed records.
 * UpdateTransform picks the record for the time, builds three perpendicular axes from the target
 * direction and an up axis, and writes them into both the world and the local matrix. Records,
 * targets and up objects are parallel lists joined by index. Load registers ids for the two object
 * lists, Link resolves them in the same order, and the relink methods later replace entries in
 * place.
 */
#include "engine/scene/LookAtModifier.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Matrix3.h"
#include "engine/core/Node.h"
#include "engine/core/Spatial.h"
#include "engine/core/Stream.h"

KD_IMPLEMENT_RTTI(CLookAtModifier, CModifier)

namespace
{
// Load and Save move a record as 8 raw floats, so a new or resized member would break the stream
// layout.
static_assert(sizeof(CLookAtModifier::LookAtRecord) == 32, "a record is 8 floats");

Vector3 Translation(const Matrix4& rkM)
{
    return Vector3(rkM[3][0], rkM[3][1], rkM[3][2]);
}

// A record's axis as an integer, truncated; -1 for a value that names no axis
// (a stream may hold any float there).
int AxisIndex(float fAxis)
{
    // The range test comes before the cast because converting a float that does not fit an int is
    // undefined. NaN fails both comparisons and gives -1; 2.9 gives 2 and -0.5 gives 0.
    return fAxis > -1.0f && fAxis < 3.0f ? (int)fAxis : -1;
}
} // namespace

void CLookAtModifier::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CLookAtModifier>);
}

CLookAtModifier::CLookAtModifier() : m_iCurrentRecord(0) {}

CLookAtModifier::CLookAtModifier(const CLookAtModifier& rkSource)
    : CModifier(rkSource), m_iCurrentRecord(rkSource.m_iCurrentRecord),
      m_kLookAtMatrices(rkSource.m_kLookAtMatrices), m_kLookAtTargets(rkSource.m_kLookAtTargets),
      m_kLookAtUps(rkSource.m_kLookAtUps), m_kLookAtRecords(rkSource.m_kLookAtRecords)
{
}

CLookAtModifier::~CLookAtModifier() = default;

CObject* CLookAtModifier::Clone() const
{
    return new CLookAtModifier(*this);
}

CObject* CLookAtModifier::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CModifier::DeepCopy(rkMap);
}

// Leaves all the work to UpdateTransform.
bool CLookAtModifier::Update(float fTime)
{
    return true;
}

void CLookAtModifier::AddRecord(const LookAtRecord& rkRecord, CObject* pkTarget, CObject* pkUp)
{
    m_kLookAtRecords.push_back(rkRecord);
    m_kLookAtTargets.push_back(pkTarget);
    m_kLookAtUps.push_back(pkUp);
}

// Reads world matrices of the target, the up object, the parent and the spatial itself, so these
// must be current when it runs. It returns 1 whether it turned the spatial or skipped the step.
int CLookAtModifier::UpdateTransform(float fTime)
{
    if (m_kLookAtRecords.empty())
        return 1;
    int iCount = 0;
    // Counts the leading records whose time has come, which needs ascending times. With times 0, 2
    // and 5, time 3 counts two and picks record 1; a time before the first record also picks
    // record 0.
    while (iCount < (int)m_kLookAtRecords.size() &&
           m_kLookAtRecords[(size_t)iCount].m_fTime <= fTime)
        ++iCount;
    m_iCurrentRecord = iCount > 0 ? iCount - 1 : 0;
    size_t uiRecord = (size_t)m_iCurrentRecord;
    const LookAtRecord& rkRecord = m_kLookAtRecords[uiRecord];

    int iAim = AxisIndex(rkRecord.m_fAimAxis);
    int iUp = AxisIndex(rkRecord.m_fUpAxis);
    int iSide = AxisIndex(rkRecord.m_fSideAxis);
    // Two layouts are supported: aim along z with up along y, or aim along y with up along z. Any
    // other pair leaves the matrices alone.
    bool bAimZ = iAim == 2 && iUp == 1;
    bool bAimY = iAim == 1 && iUp == 2;
    if (!bAimZ && !bAimY)
        return 1;
    if (iSide < 0 || iSide > 2)
        return 1;

    // A missing, empty or non-spatial target skips the step; a missing up
    // entry counts as none (the bound spatial), a non-spatial one skips too.
    CSpatial* pkSelf = KdDynamicCast<CSpatial>(m_pkObject);
    CSpatial* pkTarget = uiRecord < m_kLookAtTargets.size()
                             ? KdDynamicCast<CSpatial>(m_kLookAtTargets[uiRecord])
                             : nullptr;
    if (!pkSelf || !pkTarget)
        return 1;
    CObject* pkUpEntry = uiRecord < m_kLookAtUps.size() ? m_kLookAtUps[uiRecord] : nullptr;
    CSpatial* pkUp = pkUpEntry ? KdDynamicCast<CSpatial>(pkUpEntry) : pkSelf;
    if (!pkUp)
        return 1;

    Vector3 kD = Translation(pkTarget->m_kWorldMatrix) - Translation(pkSelf->m_kWorldMatrix);
    kD.Normalize();
    // Rows are the object's axes in world space. They are normalized so that its scale does not
    // affect the result. With no up entry this is the spatial's own axis, read before its matrix
    // is overwritten.
    Vector3 kUpAxis = Matrix3::NormalizeRows(pkUp->m_kWorldMatrix).GetRow(iUp);
    Vector3 kR = kUpAxis.Cross(kD);
    // The up axis is rarely perpendicular to the aim, so the cross product is shorter than 1 and
    // needs normalizing. The next product joins two perpendicular unit vectors and does not.
    kR.Normalize();
    Vector3 kV = kD.Cross(kR);
    // Keeps the axes right-handed when y aims. With aim (0,1,0) and up (0,0,1) the cross product
    // is (-1,0,0), and the flip gives (1,0,0). It comes after kV is computed, so the up row is
    // unaffected.
    if (bAimY)
        kR = -kR;

    // Side first, then up, then aim: with a side axis that repeats another,
    // the later rows win.
    Matrix3 kM = Matrix3::ZERO;
    kM.SetRow(iSide, kR);
    kM.SetRow(iUp, kV);
    kM.SetRow(iAim, kD);

    // Only the upper 3x3 part is replaced, so the position in row 3 stays. The new rows have unit
    // length, so scale held there is replaced too.
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            pkSelf->m_kWorldMatrix[i][j] = kM[i][j];
    }

    Matrix3 kLocal = kM;
    // World is local times parent, so the parent's rotation is taken off on the right. Normalizing
    // its rows first keeps its scale out of the local axes.
    if (CSpatial* pkParent = pkSelf->GetParent())
        kLocal = kM * Matrix3::NormalizeRows(pkParent->m_kWorldMatrix).Inverse();
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            pkSelf->m_kMatrix[i][j] = kLocal[i][j];
    }
    return 1;
}

bool CLookAtModifier::RelinkByName(CObject* pkRoot)
{
    for (std::vector<CObject*>* pkList : {&m_kLookAtTargets, &m_kLookAtUps})
    {
        for (CObject*& rpkEntry : *pkList)
        {
            // Null entries stay null, and unmatched ones become null in their slot, so the lists
            // stay aligned with the records. Without a root every entry is cleared.
            if (rpkEntry)
                rpkEntry = pkRoot ? pkRoot->FindObject(rpkEntry->GetName(), &CNode::ms_kType, true)
                                  : nullptr;
        }
    }
    return CModifier::RelinkByName(pkRoot);
}

bool CLookAtModifier::RelinkByCopyMap(CCopyMap& rkMap)
{
    for (std::vector<CObject*>* pkList : {&m_kLookAtTargets, &m_kLookAtUps})
    {
        for (CObject*& rpkEntry : *pkList)
        {
            // Replaces an entry by its copy, found through the object id.
            if (rpkEntry)
                rpkEntry = rkMap.Find(rpkEntry->GetObjectId());
        }
    }
    return CModifier::RelinkByCopyMap(rkMap);
}

void CLookAtModifier::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CModifier::Load(rkStream, pkLink);
    m_kLookAtMatrices.clear();
    m_kLookAtTargets.clear();
    m_kLookAtUps.clear();
    int iMatrices = rkStream.ReadInt();
    if (!rkStream.CheckCount(iMatrices, 64))
        return;
    m_kLookAtMatrices.resize((size_t)iMatrices);
    for (Matrix4& rkMatrix : m_kLookAtMatrices)
        rkStream.ReadFloats(rkMatrix.Data(), 16);
    // Targets are read before ups, and Link and Save must keep that order. A failure here leaves
    // the records unread.
    if (!rkStream.ReadLinkIdList(pkLink, m_kLookAtTargets) ||
        !rkStream.ReadLinkIdList(pkLink, m_kLookAtUps))
        return;
    int iRecords = rkStream.ReadInt();
    if (!rkStream.CheckCount(iRecords, 32))
        return;
    size_t uiStart = m_kLookAtRecords.size();
    m_kLookAtRecords.resize(uiStart + (size_t)iRecords);
    for (int i = 0; i < iRecords; ++i)
        rkStream.ReadFloats(reinterpret_cast<float*>(&m_kLookAtRecords[uiStart + (size_t)i]), 8);
}

void CLookAtModifier::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CModifier::Link(rkStream, pkLink);
    for (CObject*& rpkTarget : m_kLookAtTargets)
        rpkTarget = rkStream.LinkPlain(pkLink);
    for (CObject*& rpkUp : m_kLookAtUps)
        rpkUp = rkStream.LinkPlain(pkLink);
}

void CLookAtModifier::Save(CStream& rkStream)
{
    CModifier::Save(rkStream);
    rkStream.WriteInt((int32_t)m_kLookAtMatrices.size());
    for (const Matrix4& rkMatrix : m_kLookAtMatrices)
        rkStream.WriteFloats(rkMatrix.Data(), 16);
    rkStream.WriteLinkIdList(m_kLookAtTargets);
    rkStream.WriteLinkIdList(m_kLookAtUps);
    rkStream.WriteInt((int32_t)m_kLookAtRecords.size());
    for (const LookAtRecord& rkRecord : m_kLookAtRecords)
        rkStream.WriteFloats(reinterpret_cast<const float*>(&rkRecord), 8);
}

int CLookAtModifier::GetMemoryUsed() const
{
    return CModifier::GetMemoryUsed() + (int)(sizeof(CLookAtModifier) - sizeof(CModifier)) +
           (int)(m_kLookAtMatrices.size() * sizeof(Matrix4) +
                 (m_kLookAtTargets.size() + m_kLookAtUps.size()) * sizeof(CObject*) +
                 m_kLookAtRecords.size() * sizeof(LookAtRecord));
}

int CLookAtModifier::GetDiskUsed() const
{
    // The 16 bytes are four counts: matrices, targets, ups and records. A record takes 32 bytes.
    return CModifier::GetDiskUsed() + 16 + 64 * (int)m_kLookAtMatrices.size() +
           4 * (int)m_kLookAtTargets.size() + 4 * (int)m_kLookAtUps.size() +
           32 * (int)m_kLookAtRecords.size();
}
