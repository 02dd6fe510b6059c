#pragma once
// A centre (vertex 0) and a radius. The radius in effect, which hit testing
// and drawing use, is copied from the radius at each update. Neither radius
// is saved.

#include "engine/core/Shape.h"

class CCircle : public CShape
{
    KD_DECLARE_RTTI
public:
    // Both radii start at 0.
    CCircle();
    CCircle(const CCircle& rkSource);

    CObject* Clone() const override;
    int GetMemoryUsed() const override;
    bool Update(float fTime) override;
    void Draw(CRenderer* pkRenderer) override;
    // The distance from the point to world vertex 0 is at most the radius in
    // effect (in three dimensions).
    bool HitTest(const Vector3& kPoint) override;
    Vector3 GetCenter() override;
    Vector3 GetWorldCenter() override;
    int GetShapeVertexQuantity() const override { return 1; }

    static void RegisterFactory();

    void SetRadius(float fRadius) { m_fRadius = fRadius; }
    float GetRadius() const { return m_fRadius; }
    float GetRadiusInEffect() const { return m_fRadiusInEffect; }

private:
    float m_fRadius;
    float m_fRadiusInEffect;
};
