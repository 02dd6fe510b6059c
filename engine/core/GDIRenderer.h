#pragma once
// The one concrete renderer: outlines, circles and discs drawn with GDI into
// a device context, with a pen and a brush of its own. Every operation
// selects its pen (and brush where it fills) and restores the previous ones;
// without a device context nothing is drawn.

#include "engine/core/Renderer.h"
#include "engine/core/Vector3.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/Pen.h"

class CGDIRenderer : public CRenderer
{
    KD_DECLARE_RTTI
public:
    // A solid blue pen 2 pixels wide and a solid white brush.
    explicit CGDIRenderer(CDC* pkDC = nullptr);
    ~CGDIRenderer() override;

    void DrawLineList(CTriMesh* pkMesh) override;
    void DrawRectangle(CRectangle* pkRectangle) override;
    void DrawCircle(CCircle* pkCircle) override;
    void DrawLine(CLine* pkLine) override;

    // Own operations, after those of CRenderer.
    // The three edges of each of iTriangleCount index triples over the
    // vertices; a triangle with an index outside [0, iVertexCount) is skipped.
    virtual void DrawWireframe(const Vector3* akVertex, int iVertexCount, int iTriangleCount,
                               const int* aiIndex);
    virtual void DrawDisc(const Vector3& kPoint, float fRadius);
    // Rounds each end by adding 0.5 before truncating.
    virtual void DrawSegment(const Vector3& kFrom, const Vector3& kTo);
    virtual int DrawText(const char* pcText, int iCount, RECT* pkRect, UINT uiFormat);

    void SetPen(const int& riStyle, const int& riWidth, const COLORREF& rkColor);
    void SetBrushColor(COLORREF kColor);
    const CPen& GetPen() const { return m_kPen; }
    const CBrush& GetBrush() const { return m_kBrush; }

private:
    // One segment, each end truncated toward zero.
    void Segment(const Vector3& kFrom, const Vector3& kTo);
    void Ellipse(float fX, float fY, float fRadius);

    CPen m_kPen;
    CBrush m_kBrush;
};
