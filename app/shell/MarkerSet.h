#pragma once
// The markers of one edited geometry with the per-vertex selection: n
// positions (image pixels), n selection flags and n saved flags for the
// rubber band. Markers are kept in ascending order of priority, so point
// markers are asked first.

#include "app/shell/Marker.h"
#include "engine/core/Vector3.h"

#include <memory>
#include <vector>

class CRectangle;

class CMarkerSet
{
public:
    CMarkerSet() = default;
    virtual ~CMarkerSet();
    CMarkerSet(const CMarkerSet&) = delete;
    CMarkerSet& operator=(const CMarkerSet&) = delete;

    // n vertices at the origin, none selected. The markers stay.
    void SetVertexCount(int count);
    int GetVertexCount() const { return (int)m_kPositions.size(); }
    bool HasVertex(int i) const { return i >= 0 && i < GetVertexCount(); }
    const Vector3& GetPosition(int i) const { return m_kPositions[(size_t)i]; }
    void SetPosition(int i, const Vector3& position);

    bool IsVertexSelected(int i) const { return HasVertex(i) && m_kSelected[(size_t)i] != 0; }
    void SetVertexSelected(int i, bool selected);
    bool IsVertexSavedSelected(int i) const { return HasVertex(i) && m_kSaved[(size_t)i] != 0; }

    // Goes before the first marker whose priority is not below its own.
    CMarker* AddMarker(std::unique_ptr<CMarker> marker);
    int GetMarkerCount() const { return (int)m_kMarkers.size(); }
    CMarker* GetMarker(int i) const { return m_kMarkers[(size_t)i].get(); }

    // The first marker hit by a zoomed-canvas point, in list order.
    CMarker* HitTest(const Vector3& point, float zoom) const;
    void ClearSelection();
    void SaveSelection();
    bool AnySelected() const;
    // The selected vertices, ascending.
    std::vector<int> GetSelectedIndices() const;
    // Every marker from the last to the first, so that point markers decide
    // last for their own vertices.
    void SelectByRect(CRectangle* rect);

    // Markers from the last to the first, each with the selected pen when
    // selected and the normal pen otherwise.
    virtual void Draw(CGDIRenderer* normalPen, CGDIRenderer* selectedPen, float zoom);

private:
    std::vector<Vector3> m_kPositions;
    std::vector<unsigned char> m_kSelected;
    std::vector<unsigned char> m_kSaved;
    std::vector<std::unique_ptr<CMarker>> m_kMarkers;
};
