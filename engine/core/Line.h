#pragma once
// A segment between two end points.

#include "engine/core/Shape.h"

class CLine : public CShape
{
    KD_DECLARE_RTTI
public:
    // How close to the segment a point counts as on the line.
    static constexpr float HIT_DISTANCE = 5.0f;

    CLine();
    CLine(const CLine& rkSource) : CShape(rkSource) {}

    CObject* Clone() const override;
    void Draw(CRenderer* pkRenderer) override;
    // Within 5.0 of the segment between the world end points, the ends
    // themselves excluded.
    bool HitTest(const Vector3& kPoint) override;
    Vector3 GetCenter() override;
    Vector3 GetWorldCenter() override;
    int GetShapeVertexQuantity() const override { return 2; }

    static void RegisterFactory();
};
