#pragma once
// Emitter and simulator of a CParticles: each update advances the particles
// by the time passed, frees dead ones, emits new ones into free slots at a
// rate from a box in the emitter's frame with random life, speed, direction
// and value, and moves the living ones by their velocity, a constant drift
// and an accelerating fall while size and colour run from start to end.

#include "engine/core/Control.h"
#include "engine/core/GeometryArray.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

class CParticles;

class CParticleControl : public CControl
{
    KD_DECLARE_RTTI
public:
    // The generator behind every draw: rand and srand of the runtime library
    // unless a test installs its own. Shared by all controls.
    using RandomFunction = int (*)();
    using SeedFunction = void (*)(unsigned int);
    static void SetRandomSource(RandomFunction pfnRandom, SeedFunction pfnSeed);
    // Back to rand and srand.
    static void ResetRandomSource();

    CParticleControl();
    CParticleControl(const CParticleControl& rkSource);
    ~CParticleControl() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    // False always; does nothing when inactive.
    bool Update(float fTime) override;
    int UpdateTransform(float fTime) override;
    // Stores the object and sizes the per-slot arrays to it when it is a
    // CParticles; any other object is kept but never simulated.
    void SetObject(CObject* pkObject) override;

    // Own operations, after those of CControl.
    virtual void SetQuantity(int n);
    virtual void Simulate(float fParticleTime);
    virtual float GetParticleTime(float fTime) const;

    static void RegisterFactory();

    void SetGravityDirection(float fX, float fY, float fZ);
    void SetWindDirection(float fX, float fY, float fZ);
    // Stores the componentwise maximum and minimum of the two corners.
    void SetEmitBox(const Vector3& kA, const Vector3& kB);
    void SetSizeRange(const Vector3& kEnd, const Vector3& kStart);
    void SetColorRange(const Vector4& kEnd, const Vector4& kStart);
    void SetVelocityRange(const Vector3& kMax, const Vector3& kMin);

    // Fills up to n free slots (none at the end of a clamped window).
    void Emit(int n);

    int GetQuantity() const { return m_afValueRate.GetQuantity(); }

    Vector3Array m_akBaseVelocity;
    Vector3Array m_akVelocity;
    Vector3Array m_akSizeRate;
    TGeometryArray<float> m_afValueRate;
    TGeometryArray<float> m_afJitterTimer;
    TGeometryArray<Vector4> m_akColorRate;
    float m_fGravity;
    Vector3 m_kGravityDirection;
    TGeometryArray<float> m_afFallSpeed;
    float m_fWind;
    Vector3 m_kWindDirection;
    float m_fEmitRate;
    Vector3 m_kEmitBoxMax;
    Vector3 m_kEmitBoxMin;
    Vector3 m_kSizeEnd;
    Vector3 m_kSizeStart;
    Vector4 m_kColorEnd;
    Vector4 m_kColorStart;
    Vector3 m_kVelocityMax;
    Vector3 m_kVelocityMin;
    float m_fJitter;
    float m_fLifeMax;
    float m_fLifeMin;
    float m_fValueRateMax;
    float m_fValueRateMin;
    float m_fValueStart;
    float m_fParticleTime;
    float m_fPreviousTime;
    float m_fCurrentTime;
    float m_fEmitCarry;

private:
    CParticles* GetParticles() const;
    bool HasSlotArrays(int iQuantity) const;
    // A value between a and b: a + (b - a) x r x 0.01 with r = draw mod 100.
    static float Draw(float fA, float fB);
    // -1 for an odd draw, +1 for an even one.
    static float DrawSign();
    static int DrawRaw();
};
