#pragma once
// The four matrix and quaternion routines the engine takes from the platform
// math library, over record types of our own. Matrices are row-major and act
// on row vectors (v' = v x M), translation in the fourth row; quaternions are
// stored (x, y, z, w). All arithmetic is single precision except the inverse.

struct D3DXVECTOR3
{
    float x;
    float y;
    float z;
};

struct D3DXQUATERNION
{
    float x;
    float y;
    float z;
    float w;
};

struct D3DXMATRIX
{
    float m[4][4];
};

// out = a x b. out may be a or b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pA, const D3DXMATRIX* pB);

// General 4x4 inverse. When the determinant is exactly zero (or not finite)
// the matrix has no inverse: the result is NULL and pOut is left untouched.
// pDeterminant, when given, receives the determinant in either case.
// pOut may be pM.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, float* pDeterminant, const D3DXMATRIX* pM);

// (x, y, z, 1) x M, divided by the resulting w. A resulting w of zero is not
// guarded: the point lies at infinity and the components come out infinite or
// NaN. pOut may be pV.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM);

// Spherical interpolation from q1 (t = 0) to q2 (t = 1) along the shorter arc:
// when the dot product is negative q2 is taken negated. Nearly parallel
// quaternions are interpolated linearly. The result is not renormalised.
// pOut may be either input.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                    const D3DXQUATERNION* pQ2, float t);
