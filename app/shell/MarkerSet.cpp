/*
 * Holds vertex positions, current flags and saved flags in three parallel arrays, and owns the
 * markers that work on them. Hit tests run through the marker list forwards, while drawing and
 * rectangle selection run backwards, so a marker near the front wins the hit and is painted on
 * top. A rubber band calls SaveSelection once, then SelectByRect for each new rectangle.
 */
#include "app/shell/MarkerSet.h"

#include <algorithm>

CMarkerSet::~CMarkerSet() = default;

void CMarkerSet::SetVertexCount(int count)
{
    // A negative count is taken as zero. All three arrays get the same length, which lets
    // HasVertex guard each of them.
    const size_t n = (size_t)std::max(count, 0);
    m_kPositions.assign(n, Vector3());
    m_kSelected.assign(n, 0);
    m_kSaved.assign(n, 0);
}

void CMarkerSet::SetPosition(int i, const Vector3& position)
{
    if (HasVertex(i))
        m_kPositions[(size_t)i] = position;
}

void CMarkerSet::SetVertexSelected(int i, bool selected)
{
    if (HasVertex(i))
        m_kSelected[(size_t)i] = selected ? 1 : 0;
}

CMarker* CMarkerSet::AddMarker(std::unique_ptr<CMarker> marker)
{
    if (!marker)
        return nullptr;
    marker->SetMarkerSet(this);
    auto it = m_kMarkers.begin();
    // Stops at an equal priority, so a new marker goes before older equals: with priorities 0, 1,
    // 1 a new 1 lands at index 1 and is asked before the other two.
    while (it != m_kMarkers.end() && (*it)->GetPriority() < marker->GetPriority())
        ++it;
    // Taken before the move empties the pointer; the set keeps ownership.
    CMarker* added = marker.get();
    m_kMarkers.insert(it, std::move(marker));
    return added;
}

CMarker* CMarkerSet::HitTest(const Vector3& point, float zoom) const
{
    for (const auto& marker : m_kMarkers)
    {
        if (CMarker* hit = marker->HitTest(point, zoom))
            return hit;
    }
    return nullptr;
}

void CMarkerSet::ClearSelection()
{
    std::fill(m_kSelected.begin(), m_kSelected.end(), 0);
}

void CMarkerSet::SaveSelection()
{
    m_kSaved = m_kSelected;
}

bool CMarkerSet::AnySelected() const
{
    for (unsigned char uc : m_kSelected)
    {
        if (uc)
            return true;
    }
    return false;
}

std::vector<int> CMarkerSet::GetSelectedIndices() const
{
    std::vector<int> indices;
    for (size_t i = 0; i < m_kSelected.size(); i++)
    {
        if (m_kSelected[i])
            indices.push_back((int)i);
    }
    return indices;
}

void CMarkerSet::SelectByRect(CRectangle* rect)
{
    // Testing before the decrement lets the unsigned index reach 0 without wrapping; an empty list
    // runs no step.
    for (size_t i = m_kMarkers.size(); i-- > 0;)
        m_kMarkers[i]->SelectByRect(rect);
}

void CMarkerSet::Draw(CGDIRenderer* normalPen, CGDIRenderer* selectedPen, float zoom)
{
    for (size_t i = m_kMarkers.size(); i-- > 0;)
    {
        CMarker* marker = m_kMarkers[i].get();
        marker->Draw(marker->IsSelected() ? selectedPen : normalPen, zoom);
    }
}
