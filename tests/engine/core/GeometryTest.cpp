/*
 * Checks what updates, array setters, size counts, pages and streams do with a CTriMesh or
 * CRectangle. The tests write model arrays directly and then call UpdateSubtree, which derives
 * world vertices, normals and bounds from them, so world values are meaningful only after that
 * call. The size and stream tests set up arrays first and then compare byte counts or a reloaded
 * copy. Materials are held by pointer, so sharing and copying are told apart by comparing
 * addresses.
 */
#include "engine/core/Geometry.h"
#include "engine/core/HtmlPage.h"

#include "SceneTestUtil.h"
#include "engine/core/Node.h"
#include "engine/core/Rectangle.h"
#include "engine/core/TriMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace SceneTest;

TEST(GeometryUpdate, WorldVerticesFollowTheTransformsAfterAnUpdate)
{
    SmartPointer<CNode> spkNode = new CNode;
    spkNode->m_kMatrix = Translation(5, 5, 0);
    CTriMesh* pkMesh = new CTriMesh;
    ASSERT_TRUE(pkMesh->SetVertexQuantity(4));
    const Vector3 akModel[4] = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
    for (int i = 0; i < 4; ++i)
        pkMesh->XYZBuffer()[i] = akModel[i];
    spkNode->AttachChild(pkMesh);
    spkNode->UpdateSubtree(0.0f, true);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pkMesh->WorldXYZBuffer()[i], akModel[i] + Vector3(5, 5, 0)) << i;
    // The square's middle (5, 5, 0) moves by the translation to (10, 10, 0), and a corner lies
    // sqrt(5 x 5 + 5 x 5), about 7.07, away from it.
    EXPECT_EQ(spkNode->m_kWorldBound.m_kCenter, Vector3(10, 10, 0));
    EXPECT_FLOAT_EQ(spkNode->m_kWorldBound.m_fRadius, std::sqrt(50.0f));

    // A model change is seen only after the next update.
    pkMesh->XYZBuffer()[0] = Vector3(-5, -5, 0);
    // The world array still holds the old corner, (0, 0, 0) + (5, 5, 0); after the update below it
    // becomes (-5, -5, 0) + (5, 5, 0).
    EXPECT_EQ(pkMesh->WorldXYZBuffer()[0], Vector3(5, 5, 0));
    spkNode->UpdateSubtree(0.0f, true);
    EXPECT_EQ(pkMesh->WorldXYZBuffer()[0], Vector3(0, 0, 0));
}

TEST(GeometryUpdate, NormalsAreRecomputedOnlyWhenAsked)
{
    for (bool bOnUpdate : {true, false})
    {
        CTriMesh kMesh;
        ASSERT_TRUE(kMesh.SetVertexQuantity(3));
        // Vertex 0 is not written and is taken to be at the origin, so the edges are (1, 0, 0) and
        // (0, 1, 0) and their cross product is the unit Z expected below.
        kMesh.XYZBuffer()[1] = Vector3(1, 0, 0);
        kMesh.XYZBuffer()[2] = Vector3(0, 1, 0);
        ASSERT_TRUE(kMesh.SetNormalQuantity(1));
        ASSERT_TRUE(kMesh.SetTriangleQuantity(1));
        // Corner c uses vertex c, while all three corners share normal 0, the only one there is.
        for (int c = 0; c < 3; ++c)
        {
            kMesh.XYZTriIndexBuffer()[c] = c;
            kMesh.NormalTriIndexBuffer()[c] = 0;
        }
        kMesh.m_bNormalsOnUpdate = bOnUpdate;
        kMesh.UpdateSubtree(0.0f, false);
        EXPECT_EQ(kMesh.WorldNormalBuffer()[0], bOnUpdate ? Vector3::UNIT_Z : Vector3::ZERO);
        // Set in both runs, so this flag does not tell whether the normals were recomputed: with
        // m_bNormalsOnUpdate off they are still zero here.
        EXPECT_TRUE(kMesh.m_bNormalsDone);
    }
}

TEST(GeometryArrays, QuantitySettersRefuseNonPositiveCounts)
{
    CRectangle kShape;
    EXPECT_FALSE(kShape.SetNormalQuantity(0));
    EXPECT_FALSE(kShape.SetColorQuantity(-1));
    EXPECT_FALSE(kShape.SetIndexMapQuantity(0));
    EXPECT_TRUE(kShape.AllocateXYZMtl());
    EXPECT_EQ(kShape.XYZMtl().GetQuantity(), 4);
    // A refused count is not a no-op: the call returns false and still drops the vertices, which
    // leaves AllocateXYZMtl below nothing to size its array by.
    EXPECT_FALSE(kShape.SetVertexQuantity(0));
    EXPECT_EQ(kShape.GetVertexQuantity(), 0);
    EXPECT_EQ(kShape.WorldXYZBuffer().GetQuantity(), 0);
    EXPECT_FALSE(kShape.AllocateXYZMtl());
    EXPECT_FALSE(kShape.RelinkByName(nullptr));
}

TEST(GeometryArrays, DiskSizeFollowsWhichArraysArePresent)
{
    CTriMesh kMesh;
    int iBase = kMesh.GetDiskUsed();
    struct SStep
    {
        const char* pcWhat;
        std::function<void(CTriMesh&)> fnChange;
        // The order matters, because material ids are sized by the vertices: 4 ids of 4 bytes give
        // 16. Vertices, normals and colours take 12 bytes an entry, as do index map entries per
        // unit of length (5 x 12 = 60).
        int iAdded;
    } akSteps[] = {
        {"vertices", [](CTriMesh& r) { r.SetVertexQuantity(4); }, 48},
        {"material ids", [](CTriMesh& r) { r.AllocateXYZMtl(); }, 16},
        {"normals", [](CTriMesh& r) { r.SetNormalQuantity(2); }, 24},
        {"colours", [](CTriMesh& r) { r.SetColorQuantity(3); }, 36},
        {"index maps", [](CTriMesh& r) { r.SetIndexMapQuantity(5); }, 60},
        {"triangles", [](CTriMesh& r) { r.SetTriangleQuantity(2); }, 4 * 24 + 2 * 8},
    };
    // The sum runs on through the steps: 48, 64, 88, 124, 184 and 296 bytes above the base. One
    // wrong size therefore fails the later steps too.
    int iExpected = iBase;
    for (SStep& rkStep : akSteps)
    {
        rkStep.fnChange(kMesh);
        iExpected += rkStep.iAdded;
        EXPECT_EQ(kMesh.GetDiskUsed(), iExpected) << rkStep.pcWhat;
        SaveRecord(&kMesh);
    }
}

TEST(GeometryMaterial, MaterialIsSearchedCopiedAndWrittenWithTheGeometry)
{
    SmartPointer<CRectangle> spkShape = new CRectangle;
    SmartPointer<CTestMaterialBase> spkMaterial = new CTestMaterialBase;
    spkMaterial->SetName("mat");
    spkMaterial->m_bTwoSided = true;
    spkShape->SetMaterial(spkMaterial);
    EXPECT_EQ(spkShape->FindObject("mat", nullptr, false), spkMaterial.Get());

    CCopyMap kMap;
    SmartPointer<CObject> spkCopy = spkShape->DeepCopy(kMap);
    CRectangle* pkShapeCopy = KdDynamicCast<CRectangle>(spkCopy.Get());
    ASSERT_TRUE(pkShapeCopy);
    ASSERT_TRUE(pkShapeCopy->GetMaterial());
    // The deep copy makes a material of its own instead of sharing the source's, yet carries its
    // values over.
    EXPECT_NE(pkShapeCopy->GetMaterial(), spkMaterial.Get());
    EXPECT_TRUE(pkShapeCopy->GetMaterial()->m_bTwoSided);

    CTempFolder kFolder;
    CHtmlPage kPage;
    spkShape->WriteHTML(kFolder.Folder().c_str(), kPage);
    std::string kText = kPage.GetText();
    std::string kName = spkMaterial->GetHtmlFileName(false);
    EXPECT_NE(
        kText.find("<TH>m_spkMaterialBase</TH>\n<TD>\n" + HtmlLink(kName, kName) + "<BR>\n</TD>\n"),
        std::string::npos);
    std::string kMaterialPage = CTempFolder::Read(kFolder.Folder() + kName);
    // The heading names the base class although the object is a CTestMaterialBase.
    EXPECT_NE(kMaterialPage.find("<H1>CMaterialBase</H1>"), std::string::npos);
    EXPECT_NE(kMaterialPage.find("<TH>m_bTwoSided</TH>\n<TD>true</TD>"), std::string::npos);
}

TEST(GeometryMaterial, MaterialAndIndexMapsComeBackFromAStream)
{
    SmartPointer<CNode> spkNode = new CNode;
    SmartPointer<CTestMaterialBase> spkMaterial = new CTestMaterialBase;
    spkMaterial->m_bTwoSided = true;
    for (int i = 0; i < 2; ++i)
    {
        // Corner 3 takes its x from the third argument and its y from the second, which gives the
        // (3, 2, 0) expected after loading.
        CRectangle* pkShape = new CRectangle(1, 2, 3, 4);
        pkShape->SetMaterial(spkMaterial);
        spkNode->AttachChild(pkShape);
    }
    CRectangle* pkFirst = KdDynamicCast<CRectangle>(spkNode->GetChild(0).Get());
    ASSERT_TRUE(pkFirst->SetIndexMapQuantity(2));
    pkFirst->IndexMap(1)[1] = 42;
    pkFirst->IndexMap(2).Clear(); // a missing map saves its flag only
    pkFirst->m_bStoredFlag = true;
    SaveRecord(pkFirst);

    SmartPointer<CNode> spkLoaded = RoundTrip<CNode>(spkNode);
    ASSERT_TRUE(spkLoaded);
    CRectangle* pkA = KdDynamicCast<CRectangle>(spkLoaded->GetChild(0).Get());
    CRectangle* pkB = KdDynamicCast<CRectangle>(spkLoaded->GetChild(1).Get());
    ASSERT_TRUE(pkA && pkB);
    ASSERT_TRUE(pkA->GetMaterial());
    // Equal addresses show that the stream restores one shared material, not one for each shape.
    EXPECT_EQ(pkA->GetMaterial(), pkB->GetMaterial());
    EXPECT_TRUE(pkA->GetMaterial()->m_bTwoSided);
    EXPECT_EQ(pkA->GetIndexMapLength(), 2);
    EXPECT_EQ(pkA->IndexMap(1)[1], 42);
    EXPECT_EQ(pkA->IndexMap(2).GetQuantity(), 0);
    EXPECT_TRUE(pkA->m_bStoredFlag);
    EXPECT_EQ(pkA->XYZBuffer()[3], Vector3(3, 2, 0));
    EXPECT_EQ(pkA->GetDiskUsed(), pkFirst->GetDiskUsed());
}
