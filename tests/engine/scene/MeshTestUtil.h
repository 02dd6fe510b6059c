/*
 * Builds small triangle meshes from plain lists and compares vectors within a tolerance, so that a
 * test can state its geometry in a few lines.
 */
#pragma once
// Triangle meshes for the mesh-connection and normal tests: one normal
// index per corner list given, vertices given in model space.

#include "engine/core/Node.h"
#include "engine/core/TriMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The corner count must be a multiple of 3, and kNormalCorners needs as many entries as
// kPositionCorners: 6 corners make 2 triangles. The normals are only allotted, not filled. The
// caller must take ownership of the returned mesh.
inline CTriMesh* MakeTestMesh(const char* pcName, const std::vector<Vector3>& kVertices,
                              const std::vector<int>& kPositionCorners,
                              const std::vector<int>& kNormalCorners, int iNormals)
{
    CTriMesh* pkMesh = new CTriMesh;
    pkMesh->SetName(pcName);
    EXPECT_TRUE(pkMesh->SetVertexQuantity((int)kVertices.size()));
    for (size_t i = 0; i < kVertices.size(); ++i)
        pkMesh->XYZBuffer()[(int)i] = kVertices[i];
    EXPECT_TRUE(pkMesh->SetNormalQuantity(iNormals));
    EXPECT_TRUE(pkMesh->SetTriangleQuantity((int)kPositionCorners.size() / 3));
    for (size_t c = 0; c < kPositionCorners.size(); ++c)
    {
        pkMesh->XYZTriIndexBuffer()[(int)c] = kPositionCorners[c];
        pkMesh->NormalTriIndexBuffer()[(int)c] = kNormalCorners[c];
    }
    return pkMesh;
}

inline void ExpectVectorNear(const Vector3& kA, const Vector3& kB, float fTolerance = 1e-5f)
{
    EXPECT_NEAR(kA.x, kB.x, fTolerance);
    EXPECT_NEAR(kA.y, kB.y, fTolerance);
    EXPECT_NEAR(kA.z, kB.z, fTolerance);
}

// Takes a copy because Normalize works in place; the caller's vector keeps its length.
inline Vector3 Normalised(Vector3 kV)
{
    kV.Normalize();
    return kV;
}
