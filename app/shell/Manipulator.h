#pragma once
// The edited geometry of a control-point tool with its markers, and the
// edit that moves the selected vertices. Only the move mode is used.

#include "app/shell/MarkerSet.h"
#include "engine/core/Geometry.h"
#include "engine/core/Matrix4.h"
#include "engine/core/SmartPointer.h"

#include <vector>

class CGDIRenderer;

class CManipulator
{
public:
    static constexpr int MODE_MOVE = 1;

    explicit CManipulator(int mode = MODE_MOVE);
    virtual ~CManipulator();
    CManipulator(const CManipulator&) = delete;
    CManipulator& operator=(const CManipulator&) = delete;

    // Moves the listed vertices (all when no list is given) by the edit of
    // the mode from the previous to the current point (image pixels), then
    // refreshes the markers.
    virtual void Drag(const Vector3& previous, const Vector3& current,
                      const std::vector<int>* indices);
    // Marker position i becomes world vertex i of the geometry.
    virtual void UpdateMarkers();
    virtual void Draw(CGDIRenderer* normalPen, CGDIRenderer* selectedPen, CGDIRenderer* hoverPen,
                      float zoom);
    // The edit of the move mode; the base moves nothing.
    virtual void Move(const Vector3& previous, const Vector3& current,
                      const std::vector<int>* indices)
    {
    }
    // Transforms world positions of the listed vertices and stores them as
    // model positions; the base changes nothing.
    virtual void ApplyMatrix(const Matrix4& matrix, const std::vector<int>* indices) {}

    // The geometry is held while it is edited; none detaches.
    void SetGeometry(CGeometry* geometry);
    CGeometry* GetGeometry() const { return m_spkGeometry; }
    CMarkerSet& GetMarkerSet() { return m_kMarkers; }
    const CMarkerSet& GetMarkerSet() const { return m_kMarkers; }
    int GetMode() const { return m_iMode; }
    CMarker* GetHoverMarker() const { return m_pkHover; }
    void SetHoverMarker(CMarker* marker) { m_pkHover = marker; }

protected:
    SmartPointer<CGeometry> m_spkGeometry;
    CMarkerSet m_kMarkers;
    int m_iMode;
    CMarker* m_pkHover = nullptr;
};

class CQuadManipulator : public CManipulator
{
public:
    explicit CQuadManipulator(int mode = MODE_MOVE) : CManipulator(mode) {}

    // A translation by current - previous in world coordinates.
    void Move(const Vector3& previous, const Vector3& current,
              const std::vector<int>* indices) override;
    // World position times the matrix, then times the inverse of the
    // geometry's world matrix (the identity when that matrix is singular),
    // stored as the model position; then the world data are refreshed.
    void ApplyMatrix(const Matrix4& matrix, const std::vector<int>* indices) override;
    // The markers, then the marker under the pointer once more with the
    // hover pen when it is not selected.
    void Draw(CGDIRenderer* normalPen, CGDIRenderer* selectedPen, CGDIRenderer* hoverPen,
              float zoom) override;
};
