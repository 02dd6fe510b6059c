/*
 * Draws world-space geometry as GDI lines and ellipses. A drawing method checks its inputs,
 * creates a CSelection that holds the pen, and the brush for filled shapes, until the method
 * returns, and then hands x and y to the device context through ToDevice; z is ignored. Shapes and
 * meshes are read from their world buffers, so these must be up to date before the call.
 */
#include "engine/core/GDIRenderer.h"

#include "engine/core/Circle.h"
#include "engine/core/Line.h"
#include "engine/core/Rectangle.h"
#include "engine/core/TriMesh.h"
#include "platform/gdi/DC.h"

KD_IMPLEMENT_RTTI(CGDIRenderer, CRenderer)

namespace
{
// A world coordinate as a device coordinate: truncated toward zero, held to
// the int range.
int ToDevice(float f)
{
    // The negated test also catches NaN, which becomes 0. 2147483520 is the largest float below
    // 2^31, so the casts further down cannot overflow.
    if (!(f > -2147483520.0f))
        return f != f ? 0 : -2147483647 - 1;
    if (f >= 2147483520.0f)
        return 2147483647;
    return (int)f;
}

// Selects the renderer's pen (and brush) for one operation and puts the
// previous ones back when it ends.
class CSelection
{
public:
    CSelection(CDC* pkDC, CPen* pkPen, CBrush* pkBrush) : m_pkDC(pkDC)
    {
        m_pkOldPen = m_pkDC->SelectObject(pkPen);
        // Without a brush m_pkOldBrush stays null, and the destructor leaves the brush selection
        // alone.
        if (pkBrush)
            m_pkOldBrush = m_pkDC->SelectObject(pkBrush);
    }
    ~CSelection()
    {
        if (m_pkOldBrush)
            m_pkDC->SelectObject(m_pkOldBrush);
        if (m_pkOldPen)
            m_pkDC->SelectObject(m_pkOldPen);
    }
    // A copy would put the previous pen and brush back a second time.
    CSelection(const CSelection&) = delete;
    CSelection& operator=(const CSelection&) = delete;

private:
    CDC* m_pkDC;
    CPen* m_pkOldPen = nullptr;
    CBrush* m_pkOldBrush = nullptr;
};
} // namespace

// COLORREF keeps blue in the highest of its three colour bytes, so 0xff0000 is blue, not red.
CGDIRenderer::CGDIRenderer(CDC* pkDC)
    : CRenderer(pkDC), m_kPen(PS_SOLID, 2, 0xff0000), m_kBrush(0xffffff)
{
}

CGDIRenderer::~CGDIRenderer()
{
    m_kBrush.DeleteObject();
    m_kPen.DeleteObject();
}

void CGDIRenderer::SetPen(const int& riStyle, const int& riWidth, const COLORREF& rkColor)
{
    // GDI objects must not be deleted while selected. CSelection deselects the pen at the end of
    // each drawing call, so it can be replaced between calls.
    m_kPen.DeleteObject();
    m_kPen.CreatePen(riStyle, riWidth, rkColor);
}

void CGDIRenderer::SetBrushColor(COLORREF kColor)
{
    m_kBrush.DeleteObject();
    m_kBrush.CreateSolidBrush(kColor);
}

void CGDIRenderer::Segment(const Vector3& kFrom, const Vector3& kTo)
{
    m_pkDC->MoveTo(ToDevice(kFrom.x), ToDevice(kFrom.y));
    m_pkDC->LineTo(ToDevice(kTo.x), ToDevice(kTo.y));
}

void CGDIRenderer::Ellipse(float fX, float fY, float fRadius)
{
    // The box corners are truncated separately: centre x 10 with radius 2.5 gives 7.5 and 12.5, so
    // the box runs from 7 to 12.
    m_pkDC->Ellipse(ToDevice(fX - fRadius), ToDevice(fY - fRadius), ToDevice(fX + fRadius),
                    ToDevice(fY + fRadius));
}

void CGDIRenderer::DrawRectangle(CRectangle* pkRectangle)
{
    if (!m_pkDC || !pkRectangle)
        return;
    const Vector3Array& rkV = pkRectangle->WorldXYZBuffer();
    if (rkV.GetQuantity() < 4)
        return;
    CSelection kSelection(m_pkDC, &m_kPen, nullptr);
    // The modulo closes the outline: at i = 3 the segment runs from corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i)
        Segment(rkV[i], rkV[(i + 1) % 4]);
}

void CGDIRenderer::DrawLine(CLine* pkLine)
{
    if (!m_pkDC || !pkLine)
        return;
    const Vector3Array& rkV = pkLine->WorldXYZBuffer();
    if (rkV.GetQuantity() < 2)
        return;
    CSelection kSelection(m_pkDC, &m_kPen, nullptr);
    Segment(rkV[0], rkV[1]);
}

void CGDIRenderer::DrawCircle(CCircle* pkCircle)
{
    if (!m_pkDC || !pkCircle)
        return;
    const Vector3Array& rkV = pkCircle->WorldXYZBuffer();
    if (rkV.GetQuantity() < 1)
        return;
    CSelection kSelection(m_pkDC, &m_kPen, &m_kBrush);
    // Vertex 0 serves as the centre; the radius comes from the circle itself, not from the buffer.
    Ellipse(rkV[0].x, rkV[0].y, pkCircle->GetRadiusInEffect());
}

void CGDIRenderer::DrawLineList(CTriMesh* pkMesh)
{
    if (!m_pkDC || !pkMesh)
        return;
    const Vector3Array& rkV = pkMesh->WorldXYZBuffer();
    CSelection kSelection(m_pkDC, &m_kPen, nullptr);
    // Here the triangle count is the number of segments, and segment k joins vertices 2k and 2k +
    // 1. The second test stops at the end of the buffer: with 5 vertices only k = 0 and 1 are
    // drawn.
    for (int k = 0; k < pkMesh->GetTriangleQuantity() && 2 * k + 1 < rkV.GetQuantity(); ++k)
        Segment(rkV[2 * k], rkV[2 * k + 1]);
}

void CGDIRenderer::DrawWireframe(const Vector3* akVertex, int iVertexCount, int iTriangleCount,
                                 const int* aiIndex)
{
    if (!m_pkDC || !akVertex || !aiIndex)
        return;
    CSelection kSelection(m_pkDC, &m_kPen, nullptr);
    for (int t = 0; t < iTriangleCount; ++t)
    {
        const int* ai = aiIndex + 3 * t;
        bool bValid = true;
        for (int c = 0; c < 3; ++c)
            bValid = bValid && ai[c] >= 0 && ai[c] < iVertexCount;
        if (!bValid)
            continue;
        Segment(akVertex[ai[0]], akVertex[ai[1]]);
        Segment(akVertex[ai[1]], akVertex[ai[2]]);
        Segment(akVertex[ai[2]], akVertex[ai[0]]);
    }
}

void CGDIRenderer::DrawDisc(const Vector3& kPoint, float fRadius)
{
    if (!m_pkDC)
        return;
    CSelection kSelection(m_pkDC, &m_kPen, &m_kBrush);
    Ellipse(kPoint.x, kPoint.y, fRadius);
}

void CGDIRenderer::DrawSegment(const Vector3& kFrom, const Vector3& kTo)
{
    if (!m_pkDC)
        return;
    CSelection kSelection(m_pkDC, &m_kPen, nullptr);
    // Segment is bypassed because it only truncates: 10.6 becomes 11 here but 10 there.
    m_pkDC->MoveTo(ToDevice(kFrom.x + 0.5f), ToDevice(kFrom.y + 0.5f));
    m_pkDC->LineTo(ToDevice(kTo.x + 0.5f), ToDevice(kTo.y + 0.5f));
}

int CGDIRenderer::DrawText(const char* pcText, int iCount, RECT* pkRect, UINT uiFormat)
{
    if (!m_pkDC)
        return 0;
    CSelection kSelection(m_pkDC, &m_kPen, nullptr);
    return m_pkDC->DrawText(pcText, iCount, pkRect, uiFormat);
}
