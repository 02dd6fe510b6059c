/*
 * Compares and composes 4x4 transforms directly and leaves the product, the inverse and the point
 * transform to D3DX. Those three copy their operands into platform types, let the library fill a
 * separate result, and write kOut last. That order is what allows kOut to be one of the inputs.
 */
#include "engine/core/Matrix4.h"

#include "engine/core/Matrix3.h"
#include "platform/d3dx/D3DXMath.h"

#include <cstring>

namespace
{

D3DXMATRIX ToPlatform(const Matrix4& kM)
{
    D3DXMATRIX kOut;
    std::memcpy(&kOut, kM.Data(), sizeof(kOut));
    return kOut;
}

void FromPlatform(Matrix4& kOut, const D3DXMATRIX& kM)
{
    std::memcpy(kOut.Data(), &kM, sizeof(kM));
}

} // namespace

// The helpers above copy raw bytes, so both types must have the same size.
static_assert(sizeof(D3DXMATRIX) == sizeof(Matrix4));

bool Matrix4::operator==(const Matrix4& kM) const
{
    for (int i = 0; i < 16; i++)
        if (m_af[i] != kM.m_af[i])
            return false;
    return true;
}

Matrix4 Matrix4::Compose(const Matrix3* pkRotate, const Vector3* pkTranslate,
                         const Vector3* pkScale)
{
    const Matrix3& kRotate = pkRotate ? *pkRotate : Matrix3::IDENTITY;
    const Vector3& kTranslate = pkTranslate ? *pkTranslate : Vector3::ZERO;
    const Vector3& kScale = pkScale ? *pkScale : Vector3::ONE;

    Matrix4 kResult;
    // Scaling the rows makes scale act before rotation, and translation last. Scale (2, 1, 1), no
    // rotation and translation (5, 0, 0) send (1, 0, 0) to (7, 0, 0).
    for (int i = 0; i < 3; i++)
    {
        const double dScale = kScale[i];
        for (int j = 0; j < 3; j++)
            kResult[i][j] = (float)(kRotate[i][j] * dScale);
        kResult[i][3] = 0.0f;
    }
    kResult[3][0] = kTranslate.x;
    kResult[3][1] = kTranslate.y;
    kResult[3][2] = kTranslate.z;
    kResult[3][3] = 1.0f;
    return kResult;
}

Matrix4& Matrix4Multiply(Matrix4& kOut, const Matrix4& kA, const Matrix4& kB)
{
    const D3DXMATRIX kPA = ToPlatform(kA);
    const D3DXMATRIX kPB = ToPlatform(kB);
    D3DXMATRIX kResult;
    D3DXMatrixMultiply(&kResult, &kPA, &kPB);
    FromPlatform(kOut, kResult);
    return kOut;
}

Matrix4& Matrix4Inverse(Matrix4& kOut, const Matrix4& kM)
{
    const D3DXMATRIX kPM = ToPlatform(kM);
    D3DXMATRIX kResult;
    // A null return means no inverse was produced, so kResult must not be copied.
    if (D3DXMatrixInverse(&kResult, nullptr, &kPM))
        FromPlatform(kOut, kResult);
    return kOut;
}

Vector3& Vector3TransformCoord(Vector3& kOut, const Vector3& kV, const Matrix4& kM)
{
    const D3DXMATRIX kPM = ToPlatform(kM);
    const D3DXVECTOR3 kPV = {kV.x, kV.y, kV.z};
    D3DXVECTOR3 kResult;
    D3DXVec3TransformCoord(&kResult, &kPV, &kPM);
    kOut = Vector3(kResult.x, kResult.y, kResult.z);
    return kOut;
}
