#pragma once
// Abstract base of the flat shapes the tools draw and hit-test: a geometry
// with a fixed number of vertices.

#include "engine/core/Geometry.h"

class CShape : public CGeometry
{
    KD_DECLARE_RTTI
public:
    CShape() = default;
    CShape(const CShape& rkSource) : CGeometry(rkSource) {}

    CObject* Clone() const override { return nullptr; }
    void Draw(CRenderer* pkRenderer) override {}
    // A shape that is not in the copy map yet is copied as a geometry.
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    // The geometry record; a vertex count other than the shape's is refused.
    void Load(CStream& rkStream, CStreamLink* pkLink) override;

    // Own operations, after those of CGeometry.
    virtual bool HitTest(const Vector3& kPoint) = 0;
    virtual Vector3 GetCenter() = 0;
    virtual Vector3 GetWorldCenter() = 0;
    // The number of vertices the shape is made of.
    virtual int GetShapeVertexQuantity() const = 0;

    static void RegisterFactory();

protected:
    // Whether both vertex arrays hold the shape's vertices.
    bool HasShapeVertices() const;
};
