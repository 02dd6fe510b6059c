#pragma once
// A geometry whose world vertices are particle positions, with per-particle
// size, remaining life, a free scalar and colour. Its particle control moves
// the world vertices itself; nothing in the engine draws particles.

#include "engine/core/Geometry.h"
#include "engine/core/GeometryArray.h"
#include "engine/core/Vector4.h"

using Vector4Array = TGeometryArray<Vector4>;
using FloatArray = TGeometryArray<float>;

class CParticles : public CGeometry
{
    KD_DECLARE_RTTI
public:
    CParticles();
    CParticles(const CParticles& rkSource);
    ~CParticles() override;

    CObject* Clone() const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    bool Update(float fTime) override;
    void Draw(CRenderer* pkRenderer) override;
    void UpdateNormals() override;

    static void RegisterFactory();

    // n slots, all free. False, doing nothing, for n of 0 or less; false too
    // when the arrays cannot be had (the particles are then left with none).
    bool SetParticleQuantity(int n);
    void ClearLives();

    int GetQuantity() const { return m_iQuantity; }

    int m_iQuantity;
    int m_iActiveCount;
    int m_iExtra;
    Vector3Array m_akSize;
    FloatArray m_afLife;
    FloatArray m_afParticleValue;
    Vector4Array m_kColors;
};
