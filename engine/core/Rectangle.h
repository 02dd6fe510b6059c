#pragma once
// Four corners: 0 (left, top), 1 (left, bottom), 2 (right, bottom),
// 3 (right, top), all with z = 0.

#include "engine/core/Shape.h"

class CRectangle : public CShape
{
    KD_DECLARE_RTTI
public:
    CRectangle();
    CRectangle(float fLeft, float fTop, float fRight, float fBottom);
    CRectangle(const CRectangle& rkSource) : CShape(rkSource) {}

    CObject* Clone() const override;
    void Draw(CRenderer* pkRenderer) override;
    // Strictly inside the outline of the four world corners: the four edge
    // cross products all above 0 or all below 0.
    bool HitTest(const Vector3& kPoint) override;
    Vector3 GetCenter() override;
    Vector3 GetWorldCenter() override;
    int GetShapeVertexQuantity() const override { return 4; }

    static void RegisterFactory();

    void Set(float fLeft, float fTop, float fRight, float fBottom);
};
