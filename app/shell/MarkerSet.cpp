#include "app/shell/MarkerSet.h"

#include <algorithm>

CMarkerSet::~CMarkerSet() = default;

void CMarkerSet::SetVertexCount(int iCount)
{
    const size_t n = (size_t)std::max(iCount, 0);
    m_kPositions.assign(n, Vector3());
    m_kSelected.assign(n, 0);
    m_kSaved.assign(n, 0);
}

void CMarkerSet::SetPosition(int i, const Vector3& kPosition)
{
    if (HasVertex(i))
        m_kPositions[(size_t)i] = kPosition;
}

void CMarkerSet::SetVertexSelected(int i, bool bSelected)
{
    if (HasVertex(i))
        m_kSelected[(size_t)i] = bSelected ? 1 : 0;
}

CMarker* CMarkerSet::AddMarker(std::unique_ptr<CMarker> pkMarker)
{
    if (!pkMarker)
        return nullptr;
    pkMarker->SetMarkerSet(this);
    auto it = m_kMarkers.begin();
    while (it != m_kMarkers.end() && (*it)->GetPriority() < pkMarker->GetPriority())
        ++it;
    CMarker* pkAdded = pkMarker.get();
    m_kMarkers.insert(it, std::move(pkMarker));
    return pkAdded;
}

CMarker* CMarkerSet::HitTest(const Vector3& kPoint, float fZoom) const
{
    for (const auto& pkMarker : m_kMarkers)
    {
        if (CMarker* pkHit = pkMarker->HitTest(kPoint, fZoom))
            return pkHit;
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
    std::vector<int> kIndices;
    for (size_t i = 0; i < m_kSelected.size(); i++)
    {
        if (m_kSelected[i])
            kIndices.push_back((int)i);
    }
    return kIndices;
}

void CMarkerSet::SelectByRect(CRectangle* pkRect)
{
    for (size_t i = m_kMarkers.size(); i-- > 0;)
        m_kMarkers[i]->SelectByRect(pkRect);
}

void CMarkerSet::Draw(CGDIRenderer* pkNormalPen, CGDIRenderer* pkSelectedPen, float fZoom)
{
    for (size_t i = m_kMarkers.size(); i-- > 0;)
    {
        CMarker* pkMarker = m_kMarkers[i].get();
        pkMarker->Draw(pkMarker->IsSelected() ? pkSelectedPen : pkNormalPen, fZoom);
    }
}
