/*
 * Implements picking, selecting and drawing of vertex handles. The markers hold only vertex
 * indices; positions and selection flags live in the marker set, so markers that share a vertex
 * also share its state. Until a set is attached, hit tests find nothing and selecting or drawing
 * has no effect. Rectangle selection works from the saved flags, so the set's SaveSelection has to
 * run before a rubber band starts.
 */
#include "app/shell/Marker.h"

#include "app/shell/MarkerSet.h"
#include "engine/core/Rectangle.h"

#include <algorithm>

CMarker::CMarker(CGDIRenderer* ownRenderer) : m_pkOwnRenderer(ownRenderer) {}

CMarker::~CMarker() = default;

CGDIRenderer* CMarker::PenFor(CGDIRenderer* pen) const
{
    if (!m_pkOwnRenderer)
        return pen;
    // The own renderer borrows the device context of the pen passed in, so it draws on the surface
    // being painted now. With no pen it keeps the context it had.
    if (pen)
        m_pkOwnRenderer->m_pkDC = pen->m_pkDC;
    return m_pkOwnRenderer.get();
}

// ---------------------------------------------------------------------------
// CPointMarker

CPointMarker::CPointMarker(int vertex, COLORREF color, CGDIRenderer* ownRenderer)
    : CMarker(ownRenderer), m_iVertex(vertex), m_kColor(color)
{
}

CMarker* CPointMarker::HitTest(const Vector3& point, float zoom)
{
    if (!m_pkSet || !m_pkSet->HasVertex(m_iVertex))
        return nullptr;
    // The vertex is scaled to the canvas but the radius is not, so the target is equally large at
    // every zoom. At zoom 0.5 vertex (100, 50) lies at (50, 25), and a point at (53, 29) is
    // exactly 5 away and still hits.
    const Vector3 at = m_pkSet->GetPosition(m_iVertex) * zoom;
    return (point - at).Length() <= RADIUS ? this : nullptr;
}

void CPointMarker::Select(BOOL select)
{
    if (m_pkSet)
        m_pkSet->SetVertexSelected(m_iVertex, select != FALSE);
}

BOOL CPointMarker::IsSelected() const
{
    return m_pkSet && m_pkSet->IsVertexSelected(m_iVertex);
}

void CPointMarker::SelectByRect(CRectangle* rect)
{
    if (!m_pkSet || !rect || !m_pkSet->HasVertex(m_iVertex))
        return;
    const bool saved = m_pkSet->IsVertexSavedSelected(m_iVertex);
    const bool inside = rect->HitTest(m_pkSet->GetPosition(m_iVertex));
    // Computed from the saved flag, not the current one, so repeated calls while the band grows do
    // not flip the vertex back and forth.
    m_pkSet->SetVertexSelected(m_iVertex, inside ? !saved : saved);
}

void CPointMarker::Draw(CGDIRenderer* pen, float zoom)
{
    CGDIRenderer* use = PenFor(pen);
    if (!use || !m_pkSet || !m_pkSet->HasVertex(m_iVertex))
        return;
    // Without an own renderer this changes the brush of the shared pen, which keeps the colour
    // after the call.
    use->SetBrushColor(m_kColor);
    use->DrawDisc(m_pkSet->GetPosition(m_iVertex) * zoom, RADIUS);
}

// ---------------------------------------------------------------------------
// CEdgeMarker

CEdgeMarker::CEdgeMarker(const std::vector<std::pair<int, int>>& pairs, CGDIRenderer* ownRenderer)
    : CMarker(ownRenderer), m_kPairs(pairs)
{
    for (const auto& pair : m_kPairs)
    {
        m_kVertices.push_back(pair.first);
        m_kVertices.push_back(pair.second);
    }
    // Sorting first is required, as unique only drops equal neighbours: pairs (0, 1) and (1, 2)
    // give 0, 1, 1, 2 and end as 0, 1, 2.
    std::sort(m_kVertices.begin(), m_kVertices.end());
    m_kVertices.erase(std::unique(m_kVertices.begin(), m_kVertices.end()), m_kVertices.end());
}

CMarker* CEdgeMarker::HitTest(const Vector3& point, float zoom)
{
    if (!m_pkSet)
        return nullptr;
    for (const auto& pair : m_kPairs)
    {
        if (!m_pkSet->HasVertex(pair.first) || !m_pkSet->HasVertex(pair.second))
            continue;
        const Vector3 a = m_pkSet->GetPosition(pair.first) * zoom;
        const Vector3 b = m_pkSet->GetPosition(pair.second) * zoom;
        const Vector3 ab = b - a;
        const float length = ab.Length();
        // A side whose ends coincide has no direction, and the division below would fail on it.
        if (length == 0.0f)
            continue;
        const Vector3 dir = ab / length;
        const Vector3 ap = point - a;
        // The distance along the side to the foot of the perpendicular. For a side from (0, 0) to
        // (100, 0) and a point at (40, 2) it is 40, the remainder has length 2, and the side is
        // hit. Points beyond either end miss.
        const float t = dir.Dot(ap);
        if (t > 0.0f && t < length && (ap - dir * t).Length() < TOLERANCE)
            return this;
    }
    return nullptr;
}

void CEdgeMarker::Select(BOOL select)
{
    if (!m_pkSet)
        return;
    // Changes the shared vertex flags, so other markers on these vertices change with it.
    for (int i : m_kVertices)
        m_pkSet->SetVertexSelected(i, select != FALSE);
}

BOOL CEdgeMarker::IsSelected() const
{
    if (!m_pkSet)
        return FALSE;
    for (int i : m_kVertices)
    {
        // An index the set does not have reads as unselected, so it keeps the whole edge
        // unselected.
        if (!m_pkSet->IsVertexSelected(i))
            return FALSE;
    }
    return TRUE;
}

void CEdgeMarker::SelectByRect(CRectangle* rect)
{
    if (!m_pkSet || !rect)
        return;
    // The edge counts as inside only when all its vertices are, so this is settled before any flag
    // is written.
    bool allInside = true;
    for (int i : m_kVertices)
    {
        if (!m_pkSet->HasVertex(i) || !rect->HitTest(m_pkSet->GetPosition(i)))
        {
            allInside = false;
            break;
        }
    }
    for (int i : m_kVertices)
    {
        const bool saved = m_pkSet->IsVertexSavedSelected(i);
        // Each vertex toggles against its own saved flag: saved states 0 and 1 become 1 and 0. If
        // one vertex is outside, all go back to their saved state.
        m_pkSet->SetVertexSelected(i, allInside ? !saved : saved);
    }
}

void CEdgeMarker::Draw(CGDIRenderer* pen, float zoom)
{
    CGDIRenderer* use = PenFor(pen);
    if (!use || !m_pkSet)
        return;
    for (const auto& pair : m_kPairs)
    {
        if (!m_pkSet->HasVertex(pair.first) || !m_pkSet->HasVertex(pair.second))
            continue;
        use->DrawSegment(m_pkSet->GetPosition(pair.first) * zoom,
                         m_pkSet->GetPosition(pair.second) * zoom);
    }
}
