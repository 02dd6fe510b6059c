/*
 * Builds small meshes by hand and checks three things: the world normals and bound that
 * UpdateSubtree works out, the ownership of UVW maps through cloning, deep copying and clearing,
 * and the HTML tables that WriteHTML produces. The normal tests fill a mesh, update it, and only
 * then read the world buffers, since those hold results of the update.
 */
#include "engine/core/TriMesh.h"

#include "SceneTestUtil.h"
#include "engine/core/Node.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SceneTest;

namespace
{
// A mesh of the given vertices and triangles, each corner's normal index
// given separately.
void BuildMesh(CTriMesh& rkMesh, const std::vector<Vector3>& kVertices,
               const std::vector<int>& kCorners, const std::vector<int>& kNormalCorners,
               int iNormals)
{
    // A failed ASSERT leaves only this helper, and the calling test runs on. Each quantity is set
    // before the buffer it governs is written.
    ASSERT_TRUE(rkMesh.SetVertexQuantity((int)kVertices.size()));
    for (size_t i = 0; i < kVertices.size(); ++i)
        rkMesh.XYZBuffer()[(int)i] = kVertices[i];
    ASSERT_TRUE(rkMesh.SetNormalQuantity(iNormals));
    ASSERT_TRUE(rkMesh.SetTriangleQuantity((int)kCorners.size() / 3));
    for (size_t i = 0; i < kCorners.size(); ++i)
    {
        // Corner i of the flat list belongs to triangle i / 3, so corner 4 is the second corner of
        // triangle 1. Both lists are read with the same i, so kNormalCorners needs at least as
        // many entries as kCorners.
        rkMesh.XYZTriIndexBuffer()[(int)i] = kCorners[i];
        rkMesh.NormalTriIndexBuffer()[(int)i] = kNormalCorners[i];
    }
}
} // namespace

TEST(TriMeshNormals, SmoothNormalsAreAreaWeightedFaceSums)
{
    {
        CTriMesh kMesh;
        // The edges (1, 0, 0) and (0, 1, 0) have the cross product (0, 0, 1), so this winding
        // faces +z.
        BuildMesh(kMesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {0, 0, 0}, 1);
        kMesh.UpdateSubtree(0.0f, false);
        EXPECT_EQ(kMesh.WorldNormalBuffer()[0], Vector3::UNIT_Z);
    }
    {
        // A floor triangle of area 2 and a wall triangle of area 1 sharing
        // normal 0: the normal leans toward the floor's +z. Normal 1 gets no
        // face and stays zero.
        CTriMesh kMesh;
        BuildMesh(kMesh, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 2}},
                  {0, 1, 2, 3, 4, 5}, {0, 0, 0, 0, 0, 0}, 2);
        kMesh.UpdateSubtree(0.0f, false);
        // A cross product of two edges is twice the area long: the floor gives (0, 0, 4), the wall
        // (0, 1, 0) x (0, 0, 2) = (2, 0, 0). Their sum normalizes to about (0.447, 0, 0.894).
        Vector3 kExpected(2, 0, 4);
        kExpected.Normalize();
        EXPECT_NEAR(kMesh.WorldNormalBuffer()[0].x, kExpected.x, 1e-6f);
        EXPECT_NEAR(kMesh.WorldNormalBuffer()[0].z, kExpected.z, 1e-6f);
        EXPECT_GT(kMesh.WorldNormalBuffer()[0].z, kMesh.WorldNormalBuffer()[0].x);
        EXPECT_EQ(kMesh.WorldNormalBuffer()[1], Vector3::ZERO);
    }
    {
        // Four vertices and no triangles: update and bound work, no normals.
        CTriMesh kMesh;
        ASSERT_TRUE(kMesh.SetVertexQuantity(4));
        kMesh.XYZBuffer()[3] = Vector3(2, 0, 0);
        kMesh.UpdateSubtree(0.0f, false);
        // The centre is the midpoint of the extremes x = 0 and x = 2; an average of the four
        // vertices would give 0.5. This relies on the three unset vertices being zero.
        EXPECT_EQ(kMesh.m_kWorldBound.m_kCenter, Vector3(1, 0, 0));
    }
}

TEST(TriMeshNormals, CornersOutsideTheArraysAreSkipped)
{
    CTriMesh kMesh;
    // The second triangle names vertex 7 of 3 and normal 5 of 1, so the expected normal comes from
    // the first triangle alone.
    BuildMesh(kMesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 1, 7}, {0, 0, 0, 0, 0, 5}, 1);
    kMesh.UpdateSubtree(0.0f, false);
    EXPECT_EQ(kMesh.WorldNormalBuffer()[0], Vector3::UNIT_Z);
}

TEST(TriMeshUVW, MapsAreOwnedCopiedAndSharedSafely)
{
    SmartPointer<CTriMeshUVWMap> spkMap = new CTriMeshUVWMap;
    ASSERT_TRUE(spkMap->SetUVWQuantity(2));
    spkMap->UVWBuffer()[1] = Vector3(0.5f, 0.25f, 0);
    {
        CTriMesh kMesh;
        kMesh.AddUVWMap(spkMap);
        // One reference is spkMap, the other the mesh, which shares the map instead of copying it.
        EXPECT_EQ(spkMap->GetRefCount(), 2);

        // Clone makes copies of its own.
        SmartPointer<CObject> spkClone = kMesh.Clone();
        CTriMesh* pkClone = KdDynamicCast<CTriMesh>(spkClone.Get());
        ASSERT_TRUE(pkClone && pkClone->GetUVWMap(0));
        EXPECT_NE(pkClone->GetUVWMap(0), spkMap.Get());
        EXPECT_EQ(pkClone->GetUVWMap(0)->UVWBuffer()[1], Vector3(0.5f, 0.25f, 0));

        // Two meshes reaching one map: a deep copy shares one map copy.
        SmartPointer<CNode> spkNode = new CNode;
        CTriMesh* pkFirst = new CTriMesh;
        CTriMesh* pkSecond = new CTriMesh;
        pkFirst->AddUVWMap(spkMap);
        pkSecond->AddUVWMap(spkMap);
        spkNode->AttachChild(pkFirst);
        spkNode->AttachChild(pkSecond);
        CCopyMap kCopies;
        SmartPointer<CObject> spkCopy = spkNode->DeepCopy(kCopies);
        CNode* pkNodeCopy = KdDynamicCast<CNode>(spkCopy.Get());
        CTriMesh* pkFirstCopy = KdDynamicCast<CTriMesh>(pkNodeCopy->GetChild(0).Get());
        CTriMesh* pkSecondCopy = KdDynamicCast<CTriMesh>(pkNodeCopy->GetChild(1).Get());
        ASSERT_TRUE(pkFirstCopy && pkSecondCopy);
        EXPECT_EQ(pkFirstCopy->GetUVWMap(0), pkSecondCopy->GetUVWMap(0));
        // The copy map is searched by the original's object id and yields its copy.
        EXPECT_EQ(pkFirstCopy->GetUVWMap(0), kCopies.Find(spkMap->GetObjectId()));
        EXPECT_NE(pkFirstCopy->GetUVWMap(0), spkMap.Get());

        // Clear leaves no maps.
        kMesh.Clear();
        EXPECT_EQ(kMesh.GetUVWMapQuantity(), 0);
        EXPECT_EQ(kMesh.GetTriangleQuantity(), 0);
    }
    // Every mesh that held it is gone: the map is held only here.
    EXPECT_EQ(spkMap->GetRefCount(), 1);
}

TEST(TriMeshPages, TableRowsOfTheMeshAndItsMaps)
{
    CTriMesh kMesh;
    ASSERT_TRUE(kMesh.SetVertexQuantity(3));
    ASSERT_TRUE(kMesh.SetTriangleQuantity(1));
    // Sets all 32 bits; the page prints the flag as unsigned, hence 4294967295 below.
    kMesh.SmoothFlag()[0] = -1;
    kMesh.m_kAttributeRanges.push_back({4, 0, 1});
    CTriMeshUVWMap* pkMap = new CTriMeshUVWMap;
    kMesh.AddUVWMap(pkMap);

    CTempFolder kFolder;
    CHtmlPage kPage;
    // The mesh's tables go into kPage, while the map gets a page of its own in the folder, which
    // is why that one is read from disk below.
    kMesh.WriteHTML(kFolder.Folder().c_str(), kPage);
    std::string kText = kPage.GetText();
    auto Has = [&](const std::string& k) { return kText.find(k) != std::string::npos; };
    EXPECT_TRUE(Has("<TH>GetTriangleQuantity()</TH>\n<TD>1</TD>"));
    EXPECT_TRUE(Has("<TABLE BORDER=\"2\"><CAPTION>SmoothFlag()\n<TR>\n<TH>0</TH>\n"
                    "<TD>4294967295</TD>\n</TR>\n</CAPTION></TABLE>"));
    std::string kName = pkMap->GetHtmlFileName(false);
    EXPECT_TRUE(Has("<TR>\n<TH>m_apkUVWMap[0]</TH>\n<TD>\n" + HtmlLink(kName, kName) +
                    "<BR>\n</TD>\n</TR>"));
    EXPECT_TRUE(Has("<TR>\n<TH>m_iID</TH>\n<TD>4</TD>\n<TH>m_iFaceStart</TH>\n<TD>0</TD>\n"
                    "<TH>m_iFaceCount</TH>\n<TD>1</TD>\n</TR>"));
    // Captions in order, base classes first.
    size_t uiXYZ = kText.find("<CAPTION>XYZBuffer()");
    size_t uiTri = kText.find("<CAPTION>XYZTriIndexBuffer()");
    size_t uiRanges = kText.find("<CAPTION>m_kAttributeRanges");
    EXPECT_LT(uiXYZ, uiTri);
    EXPECT_LT(uiTri, uiRanges);
    std::string kMapPage = CTempFolder::Read(kFolder.Folder() + kName);
    EXPECT_NE(kMapPage.find("<H1>CTriMeshUVWMap</H1>"), std::string::npos);
    EXPECT_NE(kMapPage.find("<CAPTION>UVWTriIndexBuffer()"), std::string::npos);
}
