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

Matrix4 InverseOrIdentity(const Matrix4& kM)
{
    D3DXMATRIX kIn;
    std::memcpy(&kIn, kM.Data(), sizeof(kIn));
    D3DXMATRIX kOut;
    float fDeterminant = 0.0f;
    if (!D3DXMatrixInverse(&kOut, &fDeterminant, &kIn) ||
        !(std::fabs(fDeterminant) > kSingularDeterminant))
        return Matrix4::IDENTITY;
    Matrix4 kResult;
    std::memcpy(kResult.Data(), &kOut, sizeof(kOut));
    return kResult;
}
} // namespace

CManipulator::CManipulator(int iMode) : m_iMode(iMode) {}

CManipulator::~CManipulator() = default;

void CManipulator::SetGeometry(CGeometry* pkGeometry)
{
    m_spkGeometry = pkGeometry;
    m_pkHover = nullptr;
    m_kMarkers.SetVertexCount(pkGeometry ? pkGeometry->GetVertexQuantity() : 0);
}

void CManipulator::Drag(const Vector3& kPrevious, const Vector3& kCurrent,
                        const std::vector<int>* pkIndices)
{
    if (m_iMode == MODE_MOVE)
        Move(kPrevious, kCurrent, pkIndices);
    UpdateMarkers();
}

void CManipulator::UpdateMarkers()
{
    if (!m_spkGeometry)
        return;
    const Vector3Array& rkWorld = m_spkGeometry->WorldXYZBuffer();
    const int n = std::min(rkWorld.GetQuantity(), m_kMarkers.GetVertexCount());
    for (int i = 0; i < n; i++)
        m_kMarkers.SetPosition(i, rkWorld[i]);
}

void CManipulator::Draw(CGDIRenderer* pkNormalPen, CGDIRenderer* pkSelectedPen,
                        CGDIRenderer* pkHoverPen, float fZoom)
{
    m_kMarkers.Draw(pkNormalPen, pkSelectedPen, fZoom);
}

void CQuadManipulator::Move(const Vector3& kPrevious, const Vector3& kCurrent,
                            const std::vector<int>* pkIndices)
{
    const Vector3 kDelta = kCurrent - kPrevious;
    ApplyMatrix(Matrix4::Compose(nullptr, &kDelta, nullptr), pkIndices);
}

void CQuadManipulator::ApplyMatrix(const Matrix4& kMatrix, const std::vector<int>* pkIndices)
{
    if (!m_spkGeometry)
        return;
    Vector3Array& rkModel = m_spkGeometry->XYZBuffer();
    const Vector3Array& rkWorld = m_spkGeometry->WorldXYZBuffer();
    const int n = std::min(rkModel.GetQuantity(), rkWorld.GetQuantity());
    const Matrix4 kInverse = InverseOrIdentity(m_spkGeometry->m_kWorldMatrix);
    auto MoveVertex = [&](int i)
    {
        if (i < 0 || i >= n)
            return;
        Vector3 kPoint;
        Vector3TransformCoord(kPoint, rkWorld[i], kMatrix);
        Vector3TransformCoord(kPoint, kPoint, kInverse);
        rkModel[i] = kPoint;
    };
    if (pkIndices)
    {
        for (int i : *pkIndices)
            MoveVertex(i);
    }
    else
    {
        for (int i = 0; i < n; i++)
            MoveVertex(i);
    }
    m_spkGeometry->UpdateSubtree(0.0f, true);
}

void CQuadManipulator::Draw(CGDIRenderer* pkNormalPen, CGDIRenderer* pkSelectedPen,
                            CGDIRenderer* pkHoverPen, float fZoom)
{
    m_kMarkers.Draw(pkNormalPen, pkSelectedPen, fZoom);
    if (m_pkHover && !m_pkHover->IsSelected())
        m_pkHover->Draw(pkHoverPen, fZoom);
}
