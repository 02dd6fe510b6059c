#pragma once
// Abstract drawing target of the scene graph: each drawable class calls the
// operation that matches it.

#include "engine/core/Object.h"

class CDC;
class CTriMesh;
class CRectangle;
class CCircle;
class CLine;
class CSpatial;

class CRenderer : public CObject
{
    KD_DECLARE_RTTI
public:
    explicit CRenderer(CDC* pkDC = nullptr) : m_pkDC(pkDC) {}

    CObject* Clone() const override { return nullptr; }

    // Own operations, after the eighteen of CObject.
    virtual bool DoesMorphing() const { return false; }
    virtual bool DoesSkinning() const { return false; }
    virtual void DrawLineList(CTriMesh* pkMesh) {}
    virtual void DrawRectangle(CRectangle* pkRectangle) {}
    virtual void DrawCircle(CCircle* pkCircle) {}
    virtual void DrawLine(CLine* pkLine) {}
    virtual void DrawTriMesh(CTriMesh* pkMesh) {}
    // Draws the spatial unless it is culled; nothing for none.
    virtual void DrawScene(CSpatial* pkSpatial);

    // The target device context, not owned; the owner may change it at any time.
    CDC* m_pkDC;
};
