/*
 * Drives a bound particle set: each update ages, moves and recolours the living particles and
 * emits new ones into free slots. Update records the previous and current time and hands the
 * mapped control time to Simulate, which calls Emit before it moves anything. Positions, sizes,
 * colours and lives are kept in the particles, while velocities and rates are kept here in arrays
 * with one element per particle slot. Those arrays must match the particle quantity, and Simulate
 * rebuilds them when they do not. Random values come from one source shared by all controls.
 */
#include "engine/scene/ParticleControl.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Matrix3.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Stream.h"
#include "engine/scene/Particles.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>

KD_IMPLEMENT_RTTI(CParticleControl, CControl)

namespace
{
// Shared by every control, so replacing them affects all emitters at once.
CParticleControl::RandomFunction s_pfnRandom = &std::rand;
CParticleControl::SeedFunction s_pfnSeed = &std::srand;

// One seventh: the movement step per time unit.
const float MOVE_STEP = 0.14285715f;
const float JITTER_PERIOD = 1024.0f;
} // namespace

// Each argument falls back on its own: a null generator or seed function selects the standard one.
void CParticleControl::SetRandomSource(RandomFunction pfnRandom, SeedFunction pfnSeed)
{
    s_pfnRandom = pfnRandom ? pfnRandom : &std::rand;
    s_pfnSeed = pfnSeed ? pfnSeed : &std::srand;
}

void CParticleControl::ResetRandomSource()
{
    SetRandomSource(nullptr, nullptr);
}

int CParticleControl::DrawRaw()
{
    int iValue = s_pfnRandom();
    // Folds negative values onto the non-negative range, -1 to 0 and INT_MIN to INT_MAX. Plain
    // negation would overflow for INT_MIN, and a negative value would break the modulus in the
    // callers.
    return iValue < 0 ? -(iValue + 1) : iValue;
}

// Picks one of 100 even steps starting at fA; fB itself is not reached. Draw(30, 150) gives 30 for
// a remainder of 0 and 148.8 for 99. The bounds may come in either order.
float CParticleControl::Draw(float fA, float fB)
{
    int iR = DrawRaw() % 100;
    return fA + (fB - fA) * (float)iR * 0.01f;
}

float CParticleControl::DrawSign()
{
    return (DrawRaw() & 1) ? -1.0f : 1.0f;
}

void CParticleControl::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CParticleControl>);
}

CParticleControl::CParticleControl()
    : m_fGravity(0.0f), m_kGravityDirection(0.0f, 0.0f, -1.0f), m_fWind(0.0f),
      m_kWindDirection(Vector3::ZERO), m_fEmitRate(1.0f), m_kEmitBoxMax(Vector3::ZERO),
      m_kEmitBoxMin(Vector3::ZERO), m_kSizeEnd(1.0f, 1.0f, 0.0f), m_kSizeStart(1.0f, 1.0f, 0.0f),
      m_kColorEnd(1.0f, 1.0f, 1.0f, 1.0f), m_kColorStart(0.0f, 0.0f, 0.0f, 1.0f),
      m_kVelocityMax(2.0f, 10.0f, 2.0f), m_kVelocityMin(-2.0f, 0.0f, -2.0f), m_fJitter(0.0f),
      m_fLifeMax(150.0f), m_fLifeMin(30.0f), m_fValueRateMax(0.0f), m_fValueRateMin(0.0f),
      m_fValueStart(0.0f), m_fParticleTime(0.0f), m_fPreviousTime(0.0f), m_fCurrentTime(0.0f),
      m_fEmitCarry(0.0f)
{
    // Building a control reseeds the shared generator, in whole seconds, for the other controls
    // too. The copy constructor does not reseed.
    s_pfnSeed((unsigned int)std::time(nullptr));
}

// Copies the settings, clocks and emission carry but not the per-slot arrays; Simulate sizes those
// when it finds they do not fit.
CParticleControl::CParticleControl(const CParticleControl& rkSource)
    : CControl(rkSource), m_fGravity(rkSource.m_fGravity),
      m_kGravityDirection(rkSource.m_kGravityDirection), m_fWind(rkSource.m_fWind),
      m_kWindDirection(rkSource.m_kWindDirection), m_fEmitRate(rkSource.m_fEmitRate),
      m_kEmitBoxMax(rkSource.m_kEmitBoxMax), m_kEmitBoxMin(rkSource.m_kEmitBoxMin),
      m_kSizeEnd(rkSource.m_kSizeEnd), m_kSizeStart(rkSource.m_kSizeStart),
      m_kColorEnd(rkSource.m_kColorEnd), m_kColorStart(rkSource.m_kColorStart),
      m_kVelocityMax(rkSource.m_kVelocityMax), m_kVelocityMin(rkSource.m_kVelocityMin),
      m_fJitter(rkSource.m_fJitter), m_fLifeMax(rkSource.m_fLifeMax),
      m_fLifeMin(rkSource.m_fLifeMin), m_fValueRateMax(rkSource.m_fValueRateMax),
      m_fValueRateMin(rkSource.m_fValueRateMin), m_fValueStart(rkSource.m_fValueStart),
      m_fParticleTime(rkSource.m_fParticleTime), m_fPreviousTime(rkSource.m_fPreviousTime),
      m_fCurrentTime(rkSource.m_fCurrentTime), m_fEmitCarry(rkSource.m_fEmitCarry)
{
}

CParticleControl::~CParticleControl() = default;

CObject* CParticleControl::Clone() const
{
    return new CParticleControl(*this);
}

CObject* CParticleControl::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CControl::DeepCopy(rkMap);
}

void CParticleControl::SetGravityDirection(float fX, float fY, float fZ)
{
    m_kGravityDirection = Vector3(fX, fY, fZ);
}

void CParticleControl::SetWindDirection(float fX, float fY, float fZ)
{
    m_kWindDirection = Vector3(fX, fY, fZ);
}

// Sorts the corners per axis, so any two opposite corners will do: (1, 5, 0) and (3, 2, 0) give a
// maximum of (3, 5, 0) and a minimum of (1, 2, 0).
void CParticleControl::SetEmitBox(const Vector3& kA, const Vector3& kB)
{
    for (int i = 0; i < 3; ++i)
    {
        m_kEmitBoxMax[i] = kA[i] > kB[i] ? kA[i] : kB[i];
        m_kEmitBoxMin[i] = kA[i] > kB[i] ? kB[i] : kA[i];
    }
}

void CParticleControl::SetSizeRange(const Vector3& kEnd, const Vector3& kStart)
{
    m_kSizeEnd = kEnd;
    m_kSizeStart = kStart;
}

void CParticleControl::SetColorRange(const Vector4& kEnd, const Vector4& kStart)
{
    m_kColorEnd = kEnd;
    m_kColorStart = kStart;
}

// Stored unsorted. Draw accepts either order, and Emit sorts the two speeds itself.
void CParticleControl::SetVelocityRange(const Vector3& kMax, const Vector3& kMin)
{
    m_kVelocityMax = kMax;
    m_kVelocityMin = kMin;
}

CParticles* CParticleControl::GetParticles() const
{
    return KdDynamicCast<CParticles>(m_pkObject);
}

void CParticleControl::SetObject(CObject* pkObject)
{
    // The base call must come first, because GetParticles reads the bound object.
    CControl::SetObject(pkObject);
    if (CParticles* pkParticles = GetParticles())
        SetQuantity(pkParticles->m_iQuantity);
}

// A quantity below 1 leaves the arrays as they are. Otherwise it is all or nothing: if one array
// fails to resize, all are cleared, so HasSlotArrays reports false and nothing indexes a
// half-sized set.
void CParticleControl::SetQuantity(int n)
{
    if (n <= 0)
        return;
    // Resize zeroes every element.
    bool bOk = m_akBaseVelocity.Resize(n) && m_akVelocity.Resize(n) && m_akSizeRate.Resize(n) &&
               m_akColorRate.Resize(n) && m_afValueRate.Resize(n) && m_afJitterTimer.Resize(n) &&
               m_afFallSpeed.Resize(n);
    if (!bOk)
    {
        m_akBaseVelocity.Clear();
        m_akVelocity.Clear();
        m_akSizeRate.Clear();
        m_akColorRate.Clear();
        m_afValueRate.Clear();
        m_afJitterTimer.Clear();
        m_afFallSpeed.Clear();
    }
}

bool CParticleControl::HasSlotArrays(int iQuantity) const
{
    return iQuantity > 0 && m_akBaseVelocity.GetQuantity() == iQuantity &&
           m_akVelocity.GetQuantity() == iQuantity && m_akSizeRate.GetQuantity() == iQuantity &&
           m_akColorRate.GetQuantity() == iQuantity && m_afValueRate.GetQuantity() == iQuantity &&
           m_afJitterTimer.GetQuantity() == iQuantity && m_afFallSpeed.GetQuantity() == iQuantity;
}

// Maps application time to control time. Before the start it returns -1, which Simulate takes as
// not running yet. Wrapping keeps the fraction of the range: with limits 0 and 10, a time of 23
// gives 2.3 ranges and so 3. Every other repeat type holds at the maximum.
float CParticleControl::GetParticleTime(float fTime) const
{
    float fT = fTime * m_fFrequency + m_fPhase;
    if (fT < m_fMinTime)
        return -1.0f;
    if (m_eRepeatType == RT_WRAP)
    {
        float fRange = m_fMaxTime - m_fMinTime;
        if (fRange <= 0.0f)
            return m_fMinTime;
        float fM = (fT - m_fMinTime) / fRange;
        return m_fMinTime + fRange * (fM - std::floor(fM));
    }
    // Cycling does not run backward here.
    return fT < m_fMaxTime ? fT : m_fMaxTime;
}

bool CParticleControl::Update(float fTime)
{
    if (!m_bActive)
        return false;
    // An inactive control leaves both clocks alone, so the first step after reactivation spans the
    // whole pause.
    m_fPreviousTime = m_fCurrentTime;
    m_fCurrentTime = fTime;
    // The mapped time only decides whether the control runs and may emit; the step length comes
    // from the two raw clocks.
    Simulate(GetParticleTime(fTime));
    return false;
}

int CParticleControl::UpdateTransform(float fTime)
{
    return -1;
}

// Fills at most n free slots, lowest index first, where free means a life of 0 or less. It quietly
// emits nothing when the arrays do not fit the particles.
void CParticleControl::Emit(int n)
{
    CParticles* pkParticles = GetParticles();
    if (n <= 0 || !pkParticles)
        return;
    int iQuantity = pkParticles->m_iQuantity;
    if (!HasSlotArrays(iQuantity) || pkParticles->m_afLife.GetQuantity() != iQuantity ||
        pkParticles->WorldXYZBuffer().GetQuantity() < iQuantity)
        return;
    // A clamped control stops emitting at its end time; particles already alive still move and age
    // in Simulate.
    if (m_eRepeatType == RT_CLAMP && m_fParticleTime >= m_fMaxTime)
        return;

    // The box is in the emitter's frame without its scale.
    const Matrix4& rkWorld = pkParticles->m_kWorldMatrix;
    Matrix3 kR = Matrix3::NormalizeRows(rkWorld);
    // Vectors are rows here, so the translation sits in row 3 and the rotation multiplies from the
    // right.
    Vector3 kT(rkWorld[3][0], rkWorld[3][1], rkWorld[3][2]);
    // Direction and speed are drawn separately. The speed lies between the lengths of the two
    // velocity bounds: the defaults (2, 10, 2) and (-2, 0, -2) give about 10.39 and 2.83.
    float fSpeedA = m_kVelocityMax.Length();
    float fSpeedB = m_kVelocityMin.Length();
    float fSpeedLow = fSpeedA < fSpeedB ? fSpeedA : fSpeedB;
    float fSpeedHigh = fSpeedA < fSpeedB ? fSpeedB : fSpeedA;

    for (int i = 0; i < iQuantity && n > 0; ++i)
    {
        if (pkParticles->m_afLife[i] > 0.0f)
            continue;
        Vector3 kBox;
        // The draws run in a fixed order: box, life, direction, speed, value rate. Reordering them
        // changes the result for a given random sequence.
        for (int k = 0; k < 3; ++k)
            kBox[k] = Draw(m_kEmitBoxMin[k], m_kEmitBoxMax[k]);
        pkParticles->WorldXYZBuffer()[i] = kBox * kR + kT;

        float fLife = Draw(m_fLifeMin, m_fLifeMax);
        pkParticles->m_afLife[i] = fLife;

        Vector3 kDirection;
        for (int k = 0; k < 3; ++k)
            kDirection[k] = Draw(m_kVelocityMin[k], m_kVelocityMax[k]);
        kDirection.Normalize();
        kDirection = kDirection * kR;
        float fSpeed = Draw(fSpeedLow, fSpeedHigh);
        m_akBaseVelocity[i] = kDirection * fSpeed;

        pkParticles->m_akSize[i] = m_kSizeStart;
        // A rate per time unit that brings the size to its end value just as the life runs out:
        // from 1 to 0 over a life of 50 is -0.02. The colour rate works the same way.
        m_akSizeRate[i] = (m_kSizeEnd - m_kSizeStart) / fLife;

        m_afValueRate[i] = Draw(m_fValueRateMin, m_fValueRateMax);
        pkParticles->m_afParticleValue[i] = m_fValueStart;

        pkParticles->m_kColors[i] = m_kColorStart;
        m_akColorRate[i] = (m_kColorEnd - m_kColorStart) / fLife;

        m_afFallSpeed[i] = m_fGravity;
        // A zero timer makes Simulate choose a velocity on the next step, replacing the one left
        // by the slot's former particle.
        m_afJitterTimer[i] = 0.0f;
        --n;
    }
}

void CParticleControl::Simulate(float fParticleTime)
{
    m_fParticleTime = fParticleTime;
    CParticles* pkParticles = GetParticles();
    if (!pkParticles || m_fCurrentTime == m_fPreviousTime)
        return;
    // Time running backward cannot be simulated, so the particles' lives are cleared and emission
    // starts afresh on a later step.
    if (m_fCurrentTime < m_fPreviousTime)
    {
        pkParticles->ClearLives();
        return;
    }
    if (fParticleTime < 0.0f)
        return;

    // The particles' quantity may have changed since the control was bound
    // or loaded: the per-slot arrays follow it.
    int iQuantity = pkParticles->m_iQuantity;
    if (iQuantity <= 0 || pkParticles->m_afLife.GetQuantity() != iQuantity ||
        pkParticles->WorldXYZBuffer().GetQuantity() < iQuantity)
        return;
    if (!HasSlotArrays(iQuantity))
    {
        SetQuantity(iQuantity);
        if (!HasSlotArrays(iQuantity))
            return;
    }

    float fDt = m_fCurrentTime - m_fPreviousTime;
    // The fraction is carried over so that slow rates still emit. At rate 1 with steps of 0.4 the
    // sums are 0.4, 0.8 and 1.2, and the third step emits one and carries 0.2.
    float fEmit = fDt * m_fEmitRate + m_fEmitCarry;
    float fWhole = std::trunc(fEmit);
    m_fEmitCarry = fEmit - fWhole;
    int iFree = iQuantity - pkParticles->m_iActiveCount;
    // Compared as floats first: the emission may exceed any int.
    int iEmit = !(fWhole > 0.0f) ? 0 : (fWhole >= (float)iFree ? iFree : (int)fWhole);
    // New particles are emitted before the loop, so they age and move by the full step at once,
    // and one whose life is no longer than the step expires in it.
    Emit(iEmit);

    // Movement and the particle value use this scaled step, while life, size and colour use the
    // raw one. A time step of 7 gives a scaled step of about 1.
    float fS = fDt * MOVE_STEP;
    Vector3 kDrift = m_kWindDirection * (fS * m_fWind);
    // The jitter draw needs a positive whole modulus; below 1 there is none
    // and the jitter is 0.
    int iJitterMod = 0;
    if (m_fJitter >= 1.0f)
        iJitterMod = m_fJitter < (float)INT_MAX ? (int)m_fJitter : INT_MAX;

    Vector3Array& rkPosition = pkParticles->WorldXYZBuffer();
    // Counted anew in the loop; the next step derives its free slots from this number.
    pkParticles->m_iActiveCount = 0;
    for (int i = 0; i < iQuantity; ++i)
    {
        float& rfLife = pkParticles->m_afLife[i];
        rfLife = rfLife - fDt;
        // Slots that were already free come through here too, and resetting the life to 0 keeps it
        // from sinking further below zero.
        if (rfLife <= 0.0f)
        {
            rkPosition[i] = Vector3::ZERO;
            pkParticles->m_akSize[i] = Vector3::ZERO;
            pkParticles->m_kColors[i] = Vector4::ZERO;
            rfLife = 0.0f;
            continue;
        }
        pkParticles->m_akSize[i] = pkParticles->m_akSize[i] + m_akSizeRate[i] * fDt;
        pkParticles->m_afParticleValue[i] =
            pkParticles->m_afParticleValue[i] + fS * m_afValueRate[i];

        // The fall uses the speed from before the increase. With gravity 4 and a scaled step of 1,
        // successive steps fall by 4, 5 and 6 along the gravity direction.
        Vector3 kFall = m_kGravityDirection * (fS * m_afFallSpeed[i]);
        m_afFallSpeed[i] = m_afFallSpeed[i] + m_fGravity * 0.25f * fS;

        if (m_fJitter > 0.0f)
        {
            // One magnitude is drawn and given a random sign per axis, so all three offsets are
            // equally large. A jitter of 512 draws 0 to 511, at most about 0.5 per axis. The exact
            // comparison works because the timer is set to 0 and not computed.
            if (m_afJitterTimer[i] == 0.0f)
            {
                float fM = iJitterMod > 0 ? (float)(DrawRaw() % iJitterMod) : 0.0f;
                float fSignX = DrawSign();
                float fSignY = DrawSign();
                float fSignZ = DrawSign();
                m_akVelocity[i] =
                    m_akBaseVelocity[i] + Vector3(fM * fSignX, fM * fSignY, fM * fSignZ) / 1024.0f;
            }
            m_afJitterTimer[i] = m_afJitterTimer[i] + fDt;
            // Going back to 0 makes the next step draw a new offset from the base velocity, so
            // offsets do not add up over time.
            if (m_afJitterTimer[i] >= JITTER_PERIOD)
                m_afJitterTimer[i] = 0.0f;
        }
        else
        {
            m_akVelocity[i] = m_akBaseVelocity[i];
        }

        rkPosition[i] = rkPosition[i] + m_akVelocity[i] * fS + kDrift + kFall;
        pkParticles->m_kColors[i] = pkParticles->m_kColors[i] + m_akColorRate[i] * fDt;
        ++pkParticles->m_iActiveCount;
    }
    // Reached only after a completed step; the early returns leave the count unchanged.
    pkParticles->IncrementUpdateCount();
}

void CParticleControl::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CControl::Load(rkStream, pkLink);
    int iQuantity = rkStream.ReadInt();
    // The slots belong to particles whose vertices (12 bytes a slot) lie in
    // the same stream: a quantity the whole stream cannot hold is refused.
    if (!rkStream.IsOk() || iQuantity < 0 || (size_t)iQuantity > rkStream.GetSize() / 12)
    {
        rkStream.SetError();
        return;
    }
    // Gives zeroed slot arrays; their contents are not in the stream, nor are the clocks and the
    // emission carry.
    SetQuantity(iQuantity);
    m_fGravity = rkStream.ReadFloat();
    // Reads three floats starting at x, which relies on x, y and z lying next to each other. The
    // field order must stay the same as in Save.
    rkStream.ReadFloats(&m_kGravityDirection.x, 3);
    m_fWind = rkStream.ReadFloat();
    rkStream.ReadFloats(&m_kWindDirection.x, 3);
    m_fEmitRate = rkStream.ReadFloat();
    rkStream.ReadFloats(&m_kEmitBoxMax.x, 3);
    rkStream.ReadFloats(&m_kEmitBoxMin.x, 3);
    rkStream.ReadFloats(&m_kSizeEnd.x, 3);
    rkStream.ReadFloats(&m_kSizeStart.x, 3);
    rkStream.ReadFloats(&m_kColorEnd.x, 4);
    rkStream.ReadFloats(&m_kColorStart.x, 4);
    rkStream.ReadFloats(&m_kVelocityMax.x, 3);
    rkStream.ReadFloats(&m_kVelocityMin.x, 3);
    m_fLifeMax = rkStream.ReadFloat();
    m_fLifeMin = rkStream.ReadFloat();
    m_fValueRateMax = rkStream.ReadFloat();
    m_fValueRateMin = rkStream.ReadFloat();
    m_fValueStart = rkStream.ReadFloat();
    m_fJitter = rkStream.ReadFloat();
}

void CParticleControl::Save(CStream& rkStream)
{
    CControl::Save(rkStream);
    CParticles* pkParticles = GetParticles();
    // The quantity is taken from the bound particles, not from the arrays here, and is 0 without
    // any.
    rkStream.WriteInt(pkParticles ? pkParticles->m_iQuantity : 0);
    rkStream.WriteFloat(m_fGravity);
    rkStream.WriteFloats(&m_kGravityDirection.x, 3);
    rkStream.WriteFloat(m_fWind);
    rkStream.WriteFloats(&m_kWindDirection.x, 3);
    rkStream.WriteFloat(m_fEmitRate);
    rkStream.WriteFloats(&m_kEmitBoxMax.x, 3);
    rkStream.WriteFloats(&m_kEmitBoxMin.x, 3);
    rkStream.WriteFloats(&m_kSizeEnd.x, 3);
    rkStream.WriteFloats(&m_kSizeStart.x, 3);
    rkStream.WriteFloats(&m_kColorEnd.x, 4);
    rkStream.WriteFloats(&m_kColorStart.x, 4);
    rkStream.WriteFloats(&m_kVelocityMax.x, 3);
    rkStream.WriteFloats(&m_kVelocityMin.x, 3);
    rkStream.WriteFloat(m_fLifeMax);
    rkStream.WriteFloat(m_fLifeMin);
    rkStream.WriteFloat(m_fValueRateMax);
    rkStream.WriteFloat(m_fValueRateMin);
    rkStream.WriteFloat(m_fValueStart);
    rkStream.WriteFloat(m_fJitter);
}

// The size difference counts only the members added by this class, since the base has counted its
// own; the array contents are added on top.
int CParticleControl::GetMemoryUsed() const
{
    return CControl::GetMemoryUsed() + (int)(sizeof(CParticleControl) - sizeof(CControl)) +
           m_akBaseVelocity.GetBytes() + m_akVelocity.GetBytes() + m_akSizeRate.GetBytes() +
           m_akColorRate.GetBytes() + m_afValueRate.GetBytes() + m_afJitterTimer.GetBytes() +
           m_afFallSpeed.GetBytes();
}

int CParticleControl::GetDiskUsed() const
{
    // One 4-byte quantity and 41 floats of 4 bytes, 4 + 164. A field added to Save must be added
    // here as well.
    return CControl::GetDiskUsed() + 168;
}
