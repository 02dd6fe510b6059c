/*
 * Steps a damped spring and writes the result straight into world matrices. UpdateTransform picks
 * the record for the time and hands its index to SpringStep, which moves the point, limits its
 * turn about the pivot and leaves an acceleration for the next step. A record and its three
 * objects share one index across four parallel vectors. Each full step ends by pushing the
 * matrices it started from into the histories, and a first history whose times are all 0 makes the
 * next step start afresh.
 */
#include "engine/scene/MathModifier.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/EngineMath.h"
#include "engine/core/Node.h"
#include "engine/core/Spatial.h"
#include "engine/core/Stream.h"

#include <strings.h>

KD_IMPLEMENT_RTTI(CMathModifier, CModifier)

namespace
{
static_assert(sizeof(CMathModifier::SpringRecord) == 32, "a record is 8 floats");

// MIN_TURN is in radians. REST_LIMIT bounds both the lag distance and each velocity component.
const float MIN_TURN = 0.000001f;
const float REST_LIMIT = 0.001f;

// Vectors are rows here, so the translation is in row 3.
Vector3 Translation(const Matrix4& rkM)
{
    return Vector3(rkM[3][0], rkM[3][1], rkM[3][2]);
}

// Loaded lists can be shorter than the record list, so the index is checked before use. A null
// result also covers entries that are not spatials.
CSpatial* EntryAt(const std::vector<CObject*>& rkList, size_t uiIndex)
{
    return uiIndex < rkList.size() ? KdDynamicCast<CSpatial>(rkList[uiIndex]) : nullptr;
}

// Starts at the parent, so the spatial's own name does not count. The comparison ignores case.
bool HasLowerTorsoAncestor(const CSpatial* pkSpatial)
{
    for (const CSpatial* pk = pkSpatial->GetParent(); pk; pk = pk->GetParent())
    {
        if (pk->GetName() && strcasecmp(pk->GetName(), "LowerTorso") == 0)
            return true;
    }
    return false;
}
} // namespace

void CMathModifier::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CMathModifier>);
}

CMathModifier::CMathModifier()
    : m_iMathMode(MM_SPRING), m_kSpringVelocity(Vector3::ZERO), m_kSpringPoint(Vector3::ZERO),
      m_kSpringAccel(Vector3::ZERO), m_fLastTime(0.0f), m_iCurrentRecord(0)
{
    m_eRepeatType = RT_CLAMP;
}

// The object lists are copied as plain pointers: the copy refers to the source's objects until one
// of the relink methods replaces them.
CMathModifier::CMathModifier(const CMathModifier& rkSource)
    : CModifier(rkSource), m_iMathMode(rkSource.m_iMathMode),
      m_kSpringVelocity(rkSource.m_kSpringVelocity), m_kSpringPoint(rkSource.m_kSpringPoint),
      m_kSpringAccel(rkSource.m_kSpringAccel), m_fLastTime(rkSource.m_fLastTime),
      m_iCurrentRecord(rkSource.m_iCurrentRecord), m_kMathObjects1(rkSource.m_kMathObjects1),
      m_kMathObjects2(rkSource.m_kMathObjects2), m_kMathObjects3(rkSource.m_kMathObjects3),
      m_kSpringRecords(rkSource.m_kSpringRecords)
{
    for (int i = 0; i < HISTORY_LENGTH; ++i)
    {
        m_akHistory1[i] = rkSource.m_akHistory1[i];
        m_akHistory2[i] = rkSource.m_akHistory2[i];
        m_akHistory3[i] = rkSource.m_akHistory3[i];
    }
}

CMathModifier::~CMathModifier() = default;

CObject* CMathModifier::Clone() const
{
    return new CMathModifier(*this);
}

// An object already copied in this pass is taken from the map, so several references to it end up
// sharing one copy.
CObject* CMathModifier::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CModifier::DeepCopy(rkMap);
}

bool CMathModifier::Update(float fTime)
{
    return true;
}

// m_kSpringAccel is left as it is, because the cleared history makes the next step fresh and that
// step zeroes it.
void CMathModifier::Reset()
{
    for (int i = 0; i < HISTORY_LENGTH; ++i)
    {
        m_akHistory1[i] = HistoryEntry();
        m_akHistory2[i] = HistoryEntry();
        m_akHistory3[i] = HistoryEntry();
    }
    m_kSpringVelocity = Vector3::ZERO;
    m_kSpringPoint = Vector3::ZERO;
    m_fLastTime = 0.0f;
}

void CMathModifier::PushHistory(const HistoryEntry& rkEntry1, const HistoryEntry& rkEntry2,
                                const HistoryEntry& rkEntry3)
{
    // Runs from the oldest slot down so that each entry is moved on before it is overwritten. Slot
    // 0 is the newest and the entry in the last slot drops out.
    for (int i = HISTORY_LENGTH - 1; i > 0; --i)
    {
        m_akHistory1[i] = m_akHistory1[i - 1];
        m_akHistory2[i] = m_akHistory2[i - 1];
        m_akHistory3[i] = m_akHistory3[i - 1];
    }
    m_akHistory1[0] = rkEntry1;
    m_akHistory2[0] = rkEntry2;
    m_akHistory3[0] = rkEntry3;
}

bool CMathModifier::AddRecord(const SpringRecord& rkRecord, CObject* pkPivot, CObject* pkObject2,
                              CObject* pkObject3)
{
    // Refused before anything is appended, so the four vectors stay the same length.
    if (rkRecord.m_fMass == 0.0f)
        return false;
    m_kSpringRecords.push_back(rkRecord);
    m_kMathObjects1.push_back(pkPivot);
    m_kMathObjects2.push_back(pkObject2);
    m_kMathObjects3.push_back(pkObject3);
    return true;
}

// Long gaps give a light mass and short gaps a heavy one. Elapsed 33.3333 gives g = 2 and a scale
// of 4; 80 gives about 0.83; 100 gives 0.667 + 0.4, about 1.07. The elapsed time must not be 0,
// which SpringStep ensures through MIN_STEP.
float CMathModifier::MassScale(float fElapsed)
{
    float fG = 66.6666f / fElapsed;
    if (fG > 1.0f)
        return fG * fG;
    if (fG >= 0.7f)
        return fG;
    return fG + 0.4f;
}

int CMathModifier::UpdateTransform(float fTime)
{
    if (m_kSpringRecords.empty())
        return 1;
    int iCount = 0;
    // Counts the leading records that have started, so records must be in ascending time. With
    // times 0, 100 and 200, time 150 counts two and picks index 1. A time before the first record
    // picks index 0.
    while (iCount < (int)m_kSpringRecords.size() &&
           m_kSpringRecords[(size_t)iCount].m_fTime <= fTime)
        ++iCount;
    m_iCurrentRecord = iCount > 0 ? iCount - 1 : 0;
    if (m_iMathMode == MM_SPRING)
        SpringStep(fTime, (size_t)m_iCurrentRecord);
    return 1;
}

void CMathModifier::SpringStep(float fTime, size_t uiRecord)
{
    CSpatial* pkSelf = KdDynamicCast<CSpatial>(m_pkObject);
    const SpringRecord& rkRecord = m_kSpringRecords[uiRecord];
    // A mass of 0 would make the acceleration infinite: such a record is
    // refused and the spring does not step.
    if (!pkSelf || rkRecord.m_fMass == 0.0f)
        return;

    float fElapsed = fTime - m_fLastTime;
    // A return to time 0 after earlier steps is a restart. The elapsed time was taken before the
    // reset, so with a positive last time it is negative and the next test ends this call.
    if (fTime == 0.0f && m_akHistory1[0].m_fTime != 0.0f)
        Reset();
    if (fElapsed < MIN_STEP)
    {
        // The last time moves on even without a step, so the gap is measured between calls: calls
        // 10 units apart do not add up to a step.
        m_fLastTime = fTime;
        return;
    }
    if (!HasLowerTorsoAncestor(pkSelf))
        return;

    // A time of 0 marks an unused slot; only the first history is consulted.
    bool bFresh = true;
    for (const HistoryEntry& rkEntry : m_akHistory1)
    {
        if (rkEntry.m_fTime != 0.0f)
            bFresh = false;
    }
    // Missing or non-spatial entries record the identity; a missing pivot
    // skips the turn.
    CSpatial* pkPivot = EntryAt(m_kMathObjects1, uiRecord);
    CSpatial* pkObject2 = EntryAt(m_kMathObjects2, uiRecord);
    CSpatial* pkObject3 = EntryAt(m_kMathObjects3, uiRecord);
    // Taken before the pivot is turned below, so the history holds the incoming matrices and the
    // turn starts from the incoming rotation.
    HistoryEntry kNew1{fTime, pkPivot ? pkPivot->m_kWorldMatrix : Matrix4::IDENTITY};
    HistoryEntry kNew2{fTime, pkObject2 ? pkObject2->m_kWorldMatrix : Matrix4::IDENTITY};
    HistoryEntry kNew3{fTime, pkObject3 ? pkObject3->m_kWorldMatrix : Matrix4::IDENTITY};

    float fMass = rkRecord.m_fMass * MassScale(fElapsed);
    Vector3 kP = Translation(pkSelf->m_kWorldMatrix);

    if (bFresh)
    {
        // The first step only places the point on the spatial. No matrix is changed until a later
        // step has a lag to work with.
        m_kSpringVelocity = Vector3::ZERO;
        m_kSpringAccel = Vector3::ZERO;
        m_kSpringPoint = kP;
    }
    else
    {
        // Uses the acceleration left by the previous step. Neither this nor the move below is
        // multiplied by the elapsed time, which acts only through the mass scale.
        m_kSpringVelocity += m_kSpringAccel;

        bool bAtRest = false;
        Vector3 kD = m_kSpringPoint - kP;
        float fDistance = kD.Length();
        if (fDistance > rkRecord.m_fMaxDistance)
        {
            // Shortens the lag but keeps its direction: a lag of 20 with a limit of 10 is scaled
            // by 0.5.
            kD = kD * (rkRecord.m_fMaxDistance / fDistance);
            m_kSpringPoint = kP + kD;
        }
        else if (fDistance < REST_LIMIT && Math::FAbs(m_kSpringVelocity.x) <= REST_LIMIT &&
                 Math::FAbs(m_kSpringVelocity.y) <= REST_LIMIT &&
                 Math::FAbs(m_kSpringVelocity.z) <= REST_LIMIT)
        {
            // Snapping tiny movements to zero stops the point from jittering. At rest the turn is
            // skipped, so both world matrices stay as they came in.
            m_kSpringVelocity = Vector3::ZERO;
            kD = Vector3::ZERO;
            m_kSpringPoint = kP;
            bAtRest = true;
        }

        // Comes after the distance limit, so that limit applies to the lag before this step's
        // movement.
        m_kSpringPoint += m_kSpringVelocity;

        bool bTurned = false;
        Matrix3 kQ;
        if (pkPivot && !bAtRest)
        {
            Vector3 kV = Translation(pkPivot->m_kWorldMatrix);
            Vector3 kW = kP - kV;
            Vector3 kU = m_kSpringPoint - kV;
            float fR = kU.Length();
            Vector3 kUnitW = kW;
            Vector3 kUnitU = kU;
            // A direction of length 0 has no angle to turn through.
            float fTheta = 0.0f;
            if (kUnitW.Normalize() > 0.0f && kUnitU.Normalize() > 0.0f)
                fTheta = Math::ACos(kUnitW.Dot(kUnitU));
            if (fTheta > MIN_TURN)
            {
                // The record's limit is in degrees while the angle is in radians. The smaller of
                // the two is used, so a small turn passes unchanged.
                fTheta = Math::Min(fTheta, rkRecord.m_fMaxAngle * (float)MathD::DEGREE_AS_WRITTEN);
                Vector3 kN = kW.Cross(kU);
                kN.Normalize();
                // Rotation by theta about n, right-handed, for row vectors.
                float fC = Math::Cos(fTheta);
                float fS = Math::Sin(fTheta);
                float fK = 1.0f - fC;
                kQ = Matrix3(kN.x * kN.x * fK + fC, kN.x * kN.y * fK + kN.z * fS,
                             kN.x * kN.z * fK - kN.y * fS, kN.x * kN.y * fK - kN.z * fS,
                             kN.y * kN.y * fK + fC, kN.y * kN.z * fK + kN.x * fS,
                             kN.x * kN.z * fK + kN.y * fS, kN.y * kN.z * fK - kN.x * fS,
                             kN.z * kN.z * fK + fC);
                // Rebuilds the point from the direction to the spatial, turned by the limited
                // angle, at the point's own distance from the pivot. With 20 degrees between the
                // directions and a limit of 5, the point lands 5 degrees from the spatial's
                // direction. The lag has to be taken again because the point moved.
                m_kSpringPoint = kV + (kUnitW * fR) * kQ;
                kD = m_kSpringPoint - kP;
                bTurned = true;
            }
        }

        // Stored for the next step. Gravity is outside the division, so mass does not affect it.
        // With no velocity, a lag of (2, 0, 0), stiffness 3 and scaled mass 6, the spring adds -1
        // along x.
        m_kSpringAccel =
            Vector3(0.0f, -rkRecord.m_fGravity, 0.0f) +
            (m_kSpringVelocity * -rkRecord.m_fDamping - kD * rkRecord.m_fStiffness) / fMass;

        if (bTurned)
        {
            // Normalizing the rows takes the scale out before the turn, so the pivot's world
            // rotation is written back with unit scale. Its translation row is left alone.
            Matrix3 kRotation = Matrix3::NormalizeRows(kNew1.m_kWorld) * kQ;
            for (int i = 0; i < 3; ++i)
            {
                for (int j = 0; j < 3; ++j)
                    pkPivot->m_kWorldMatrix[i][j] = kRotation[i][j];
            }
            pkSelf->m_kWorldMatrix[3][0] = m_kSpringPoint.x;
            pkSelf->m_kWorldMatrix[3][1] = m_kSpringPoint.y;
            pkSelf->m_kWorldMatrix[3][2] = m_kSpringPoint.z;
        }
    }

    m_fLastTime = fTime;
    PushHistory(kNew1, kNew2, kNew3);
}

bool CMathModifier::RelinkByName(CObject* pkRoot)
{
    for (std::vector<CObject*>* pkList : {&m_kMathObjects1, &m_kMathObjects2, &m_kMathObjects3})
    {
        for (CObject*& rpkEntry : *pkList)
        {
            // The old entry supplies the name to look for, so it must still be alive here. Only
            // nodes under the new root are asked for; a null root clears the entry.
            if (rpkEntry)
                rpkEntry = pkRoot ? pkRoot->FindObject(rpkEntry->GetName(), &CNode::ms_kType, true)
                                  : nullptr;
        }
    }
    return CModifier::RelinkByName(pkRoot);
}

bool CMathModifier::RelinkByCopyMap(CCopyMap& rkMap)
{
    for (std::vector<CObject*>* pkList : {&m_kMathObjects1, &m_kMathObjects2, &m_kMathObjects3})
    {
        for (CObject*& rpkEntry : *pkList)
        {
            // The old object's id finds its copy; if the map gives null, the entry becomes null.
            if (rpkEntry)
                rpkEntry = rkMap.Find(rpkEntry->GetObjectId());
        }
    }
    return CModifier::RelinkByCopyMap(rkMap);
}

void CMathModifier::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CModifier::Load(rkStream, pkLink);
    m_kMathObjects1.clear();
    m_kMathObjects2.clear();
    m_kMathObjects3.clear();
    // Link resolves the entries in this same order of lists, so the three must not be swapped in
    // one place only.
    if (!rkStream.ReadLinkIdList(pkLink, m_kMathObjects1) ||
        !rkStream.ReadLinkIdList(pkLink, m_kMathObjects2) ||
        !rkStream.ReadLinkIdList(pkLink, m_kMathObjects3))
        return;
    int iRecords = rkStream.ReadInt();
    // The count must pass the check at 32 bytes a record before it sizes the vector.
    if (!rkStream.CheckCount(iRecords, 32))
        return;
    size_t uiStart = m_kSpringRecords.size();
    m_kSpringRecords.resize(uiStart + (size_t)iRecords);
    // Reads straight over the struct as eight floats, which relies on the size assertion above and
    // on the field order matching Save.
    for (int i = 0; i < iRecords; ++i)
        rkStream.ReadFloats(reinterpret_cast<float*>(&m_kSpringRecords[uiStart + (size_t)i]), 8);
}

void CMathModifier::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CModifier::Link(rkStream, pkLink);
    for (std::vector<CObject*>* pkList : {&m_kMathObjects1, &m_kMathObjects2, &m_kMathObjects3})
    {
        for (CObject*& rpkEntry : *pkList)
            rpkEntry = rkStream.LinkPlain(pkLink);
    }
}

void CMathModifier::Save(CStream& rkStream)
{
    CModifier::Save(rkStream);
    rkStream.WriteLinkIdList(m_kMathObjects1);
    rkStream.WriteLinkIdList(m_kMathObjects2);
    rkStream.WriteLinkIdList(m_kMathObjects3);
    rkStream.WriteInt((int32_t)m_kSpringRecords.size());
    for (const SpringRecord& rkRecord : m_kSpringRecords)
        rkStream.WriteFloats(reinterpret_cast<const float*>(&rkRecord), 8);
}

int CMathModifier::GetMemoryUsed() const
{
    // The size difference counts this class's own fields without counting the base twice.
    return CModifier::GetMemoryUsed() + (int)(sizeof(CMathModifier) - sizeof(CModifier)) +
           (int)((m_kMathObjects1.size() + m_kMathObjects2.size() + m_kMathObjects3.size()) *
                     sizeof(CObject*) +
                 m_kSpringRecords.size() * sizeof(SpringRecord));
}

int CMathModifier::GetDiskUsed() const
{
    // Three objects in all and one record add 16 + 12 + 32 = 60 bytes to the base.
    return CModifier::GetDiskUsed() + 16 +
           4 * (int)(m_kMathObjects1.size() + m_kMathObjects2.size() + m_kMathObjects3.size()) +
           32 * (int)m_kSpringRecords.size();
}
