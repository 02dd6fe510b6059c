/*
 * Moves vertices of the attached geometry by a drag and keeps the marker positions equal to its
 * world vertices. Drag passes both points to Move, which turns their difference into a translation
 * for ApplyMatrix; that writes model positions and refreshes the world data. UpdateMarkers then
 * copies the world data, so it has to run last or the markers would trail one step behind.
 * SetGeometry comes first: without a geometry the edit and the copy do nothing.
 */
#include "app/shell/Manipulator.h"

#include "engine/core/GDIRenderer.h"
#include "platform/d3dx/D3DXMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The magnitude a determinant must exceed for the matrix to be inverted
// (2 to the power -23).
constexpr float kSingularDeterminant = 1.1920929e-7f;

Matrix4 InverseOrIdentity(const Matrix4& m)
{
    D3DXMATRIX in;
    // The byte copy relies on Matrix4 holding its floats in the same layout as D3DXMATRIX.
    std::memcpy(&in, m.Data(), sizeof(in));
    D3DXMATRIX out;
    float determinant = 0.0f;
    // Written as "not greater" so that a NaN determinant also gives the identity.
    if (!D3DXMatrixInverse(&out, &determinant, &in) ||
        !(std::fabs(determinant) > kSingularDeterminant))
        return Matrix4::IDENTITY;
    Matrix4 result;
    std::memcpy(result.Data(), &out, sizeof(out));
    return result;
}
} // namespace

CManipulator::CManipulator(int mode) : m_iMode(mode) {}

CManipulator::~CManipulator() = default;

void CManipulator::SetGeometry(CGeometry* geometry)
{
    m_spkGeometry = geometry;
    m_pkHover = nullptr;
    // Also clears both selection states, even for an equal count; the positions stay at the origin
    // until UpdateMarkers runs.
    m_kMarkers.SetVertexCount(geometry ? geometry->GetVertexQuantity() : 0);
}

void CManipulator::Drag(const Vector3& previous, const Vector3& current,
                        const std::vector<int>* indices)
{
    if (m_iMode == MODE_MOVE)
        Move(previous, current, indices);
    UpdateMarkers();
}

void CManipulator::UpdateMarkers()
{
    if (!m_spkGeometry)
        return;
    const Vector3Array& world = m_spkGeometry->WorldXYZBuffer();
    const int n = std::min(world.GetQuantity(), m_kMarkers.GetVertexCount());
    for (int i = 0; i < n; i++)
        m_kMarkers.SetPosition(i, world[i]);
}

void CManipulator::Draw(CGDIRenderer* normalPen, CGDIRenderer* selectedPen, CGDIRenderer* hoverPen,
                        float zoom)
{
    m_kMarkers.Draw(normalPen, selectedPen, zoom);
}

void CQuadManipulator::Move(const Vector3& previous, const Vector3& current,
                            const std::vector<int>* indices)
{
    const Vector3 delta = current - previous;
    ApplyMatrix(Matrix4::Compose(nullptr, &delta, nullptr), indices);
}

void CQuadManipulator::ApplyMatrix(const Matrix4& matrix, const std::vector<int>* indices)
{
    if (!m_spkGeometry)
        return;
    Vector3Array& model = m_spkGeometry->XYZBuffer();
    const Vector3Array& world = m_spkGeometry->WorldXYZBuffer();
    const int n = std::min(model.GetQuantity(), world.GetQuantity());
    const Matrix4 inverse = InverseOrIdentity(m_spkGeometry->m_kWorldMatrix);
    auto MoveVertex = [&](int i)
    {
        if (i < 0 || i >= n)
            return;
        Vector3 point;
        // Works from the world position, so the drag distance counts in world units: under a world
        // scale of 2, a vertex at 10 dragged by 4 reaches 14 and is stored as 7. The world data
        // stay unchanged during the loop, so an index listed twice still moves once.
        Vector3TransformCoord(point, world[i], matrix);
        Vector3TransformCoord(point, point, inverse);
        model[i] = point;
    };
    if (indices)
    {
        for (int i : *indices)
            MoveVertex(i);
    }
    else
    {
        for (int i = 0; i < n; i++)
            MoveVertex(i);
    }
    // The next drag step starts from these refreshed positions, which is how successive moves add
    // up.
    m_spkGeometry->UpdateSubtree(0.0f, true);
}

void CQuadManipulator::Draw(CGDIRenderer* normalPen, CGDIRenderer* selectedPen,
                            CGDIRenderer* hoverPen, float zoom)
{
    m_kMarkers.Draw(normalPen, selectedPen, zoom);
    // Drawn last so that the hover pen lies on top; a selected marker keeps its selected look.
    if (m_pkHover && !m_pkHover->IsSelected())
        m_pkHover->Draw(hoverPen, zoom);
}
