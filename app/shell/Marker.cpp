#include "app/shell/Marker.h"

#include "app/shell/MarkerSet.h"
#include "engine/core/Rectangle.h"

#include <algorithm>

CMarker::CMarker(CGDIRenderer* pkOwnRenderer) : m_pkOwnRenderer(pkOwnRenderer) {}

CMarker::~CMarker() = default;

CGDIRenderer* CMarker::PenFor(CGDIRenderer* pkPen) const
{
    if (!m_pkOwnRenderer)
        return pkPen;
    if (pkPen)
        m_pkOwnRenderer->m_pkDC = pkPen->m_pkDC;
    return m_pkOwnRenderer.get();
}

// ---------------------------------------------------------------------------
// CPointMarker

CPointMarker::CPointMarker(int iVertex, COLORREF kColor, CGDIRenderer* pkOwnRenderer)
    : CMarker(pkOwnRenderer), m_iVertex(iVertex), m_kColor(kColor)
{
}

CMarker* CPointMarker::HitTest(const Vector3& kPoint, float fZoom)
{
    if (!m_pkSet || !m_pkSet->HasVertex(m_iVertex))
        return nullptr;
    const Vector3 kAt = m_pkSet->GetPosition(m_iVertex) * fZoom;
    return (kPoint - kAt).Length() <= RADIUS ? this : nullptr;
}

void CPointMarker::Select(BOOL bSelect)
{
    if (m_pkSet)
        m_pkSet->SetVertexSelected(m_iVertex, bSelect != FALSE);
}

BOOL CPointMarker::IsSelected() const
{
    return m_pkSet && m_pkSet->IsVertexSelected(m_iVertex);
}

void CPointMarker::SelectByRect(CRectangle* pkRect)
{
    if (!m_pkSet || !pkRect || !m_pkSet->HasVertex(m_iVertex))
        return;
    const bool bSaved = m_pkSet->IsVertexSavedSelected(m_iVertex);
    const bool bInside = pkRect->HitTest(m_pkSet->GetPosition(m_iVertex));
    m_pkSet->SetVertexSelected(m_iVertex, bInside ? !bSaved : bSaved);
}

void CPointMarker::Draw(CGDIRenderer* pkPen, float fZoom)
{
    CGDIRenderer* pkUse = PenFor(pkPen);
    if (!pkUse || !m_pkSet || !m_pkSet->HasVertex(m_iVertex))
        return;
    pkUse->SetBrushColor(m_kColor);
    pkUse->DrawDisc(m_pkSet->GetPosition(m_iVertex) * fZoom, RADIUS);
}

// ---------------------------------------------------------------------------
// CEdgeMarker

CEdgeMarker::CEdgeMarker(const std::vector<std::pair<int, int>>& kPairs,
                         CGDIRenderer* pkOwnRenderer)
    : CMarker(pkOwnRenderer), m_kPairs(kPairs)
{
    for (const auto& rkPair : m_kPairs)
    {
        m_kVertices.push_back(rkPair.first);
        m_kVertices.push_back(rkPair.second);
    }
    std::sort(m_kVertices.begin(), m_kVertices.end());
    m_kVertices.erase(std::unique(m_kVertices.begin(), m_kVertices.end()), m_kVertices.end());
}

CMarker* CEdgeMarker::HitTest(const Vector3& kPoint, float fZoom)
{
    if (!m_pkSet)
        return nullptr;
    for (const auto& rkPair : m_kPairs)
    {
        if (!m_pkSet->HasVertex(rkPair.first) || !m_pkSet->HasVertex(rkPair.second))
            continue;
        const Vector3 kA = m_pkSet->GetPosition(rkPair.first) * fZoom;
        const Vector3 kB = m_pkSet->GetPosition(rkPair.second) * fZoom;
        const Vector3 kAB = kB - kA;
        const float fLength = kAB.Length();
        if (fLength == 0.0f)
            continue;
        const Vector3 kDir = kAB / fLength;
        const Vector3 kAP = kPoint - kA;
        const float fT = kDir.Dot(kAP);
        if (fT > 0.0f && fT < fLength && (kAP - kDir * fT).Length() < TOLERANCE)
            return this;
    }
    return nullptr;
}

void CEdgeMarker::Select(BOOL bSelect)
{
    if (!m_pkSet)
        return;
    for (int i : m_kVertices)
        m_pkSet->SetVertexSelected(i, bSelect != FALSE);
}

BOOL CEdgeMarker::IsSelected() const
{
    if (!m_pkSet)
        return FALSE;
    for (int i : m_kVertices)
    {
        if (!m_pkSet->IsVertexSelected(i))
            return FALSE;
    }
    return TRUE;
}

void CEdgeMarker::SelectByRect(CRectangle* pkRect)
{
    if (!m_pkSet || !pkRect)
        return;
    bool bAllInside = true;
    for (int i : m_kVertices)
    {
        if (!m_pkSet->HasVertex(i) || !pkRect->HitTest(m_pkSet->GetPosition(i)))
        {
            bAllInside = false;
            break;
        }
    }
    for (int i : m_kVertices)
    {
        const bool bSaved = m_pkSet->IsVertexSavedSelected(i);
        m_pkSet->SetVertexSelected(i, bAllInside ? !bSaved : bSaved);
    }
}

void CEdgeMarker::Draw(CGDIRenderer* pkPen, float fZoom)
{
    CGDIRenderer* pkUse = PenFor(pkPen);
    if (!pkUse || !m_pkSet)
        return;
    for (const auto& rkPair : m_kPairs)
    {
        if (!m_pkSet->HasVertex(rkPair.first) || !m_pkSet->HasVertex(rkPair.second))
            continue;
        pkUse->DrawSegment(m_pkSet->GetPosition(rkPair.first) * fZoom,
                           m_pkSet->GetPosition(rkPair.second) * fZoom);
    }
}
