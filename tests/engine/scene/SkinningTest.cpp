/*
 * Tests two controls that move a mesh's vertices by bone matrices: CBoneSkinControl stores vertex
 * and weight pairs per bone, CSkinBoneControl stores influences per vertex. Both write to the
 * mesh's world vertices and mark it as transformed. Bones are plain node pointers, so streaming,
 * copying and relinking each have to point them at the right nodes again. World matrices must be
 * current before a control runs, and for CBoneSkinControl the vertex tables must be built after
 * the weights are added.
 */
#include "engine/scene/BoneSkinControl.h"
#include "engine/scene/SkinBoneControl.h"

#include "engine/core/Node.h"
#include "engine/core/Renderer.h"
#include "engine/core/StreamRoundTrip.h"
#include "engine/core/TriMesh.h"
#include "engine/scene/SceneExtTestUtil.h"
#include "engine/scene/SceneTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Stands for a renderer that skins by itself; the two controls react to it differently, as the
// tests below show.
class CSkinningRenderer : public CRenderer
{
public:
    bool DoesSkinning() const override { return true; }
};

// Vectors are rows here, so a translation sits in the last row of the matrix.
Matrix4 Translate(float fX, float fY, float fZ)
{
    Matrix4 kM = Matrix4::IDENTITY;
    kM[3][0] = fX;
    kM[3][1] = fY;
    kM[3][2] = fZ;
    return kM;
}

// A scene of one mesh and named bone nodes under one root; the mesh's local
// (and world) matrix is a translation by (1, 0, 0).
struct SSkinScene
{
    // Vertex i starts at (i, 1, 2). The root owns the mesh and the bones, so the raw pointers stay
    // valid only while spkRoot holds the tree. The bones are siblings of the mesh and not its
    // children, so the mesh's shift by 1 does not reach them.
    explicit SSkinScene(int iVertices, int iBones)
    {
        spkRoot = new CNode;
        spkRoot->SetName("root");
        pkMesh = new CTriMesh;
        pkMesh->SetName("mesh");
        EXPECT_TRUE(pkMesh->SetVertexQuantity(iVertices));
        for (int i = 0; i < iVertices; ++i)
            pkMesh->XYZBuffer()[i] = Vector3((float)i, 1.0f, 2.0f);
        pkMesh->m_kMatrix = Translate(1.0f, 0.0f, 0.0f);
        spkRoot->AttachChild(pkMesh);
        for (int b = 0; b < iBones; ++b)
        {
            CNode* pkBone = new CNode;
            pkBone->SetName(("bone" + std::to_string(b)).c_str());
            spkRoot->AttachChild(pkBone);
            apkBone.push_back(pkBone);
        }
    }
    // World matrices of the whole scene, without running the update pass.
    void UpdateWorld() { spkRoot->UpdateWorldData(0.0f); }

    SmartPointer<CNode> spkRoot;
    CTriMesh* pkMesh;
    std::vector<CNode*> apkBone;
};

// The tolerance absorbs rounding from the matrix inverse and the division by w; results that are
// exact in float are compared with EXPECT_EQ instead.
void ExpectNear(const Vector3& kA, const Vector3& kB)
{
    EXPECT_NEAR(kA.x, kB.x, 1e-5f);
    EXPECT_NEAR(kA.y, kB.y, 1e-5f);
    EXPECT_NEAR(kA.z, kB.z, 1e-5f);
}
} // namespace

TEST(BoneSkinControlTest, OneFullBoneReplacesTheGeometrysOwnTransform)
{
    SSkinScene kScene(3, 1);
    // The three null parts leave an identity matrix, on which a doubled x and a shift of 3 in y
    // are then set.
    kScene.apkBone[0]->m_kMatrix = Matrix4::Compose(nullptr, nullptr, nullptr);
    kScene.apkBone[0]->m_kMatrix[0][0] = 2.0f;
    kScene.apkBone[0]->m_kMatrix[3][1] = 3.0f;
    CBoneSkinControl* pkSkin = new CBoneSkinControl;
    ASSERT_TRUE(kScene.pkMesh->AttachControl(pkSkin));
    for (int v = 0; v < 3; ++v)
        pkSkin->AddBoneWeight(kScene.apkBone[0], v, 1.0f, Matrix4::IDENTITY);
    pkSkin->BuildVertexTables();
    // Groups are indexed by the number of influences, so group 0 exists though it is empty, and
    // group 1 lists the three vertices with one bone each.
    ASSERT_EQ(pkSkin->GetGroups().size(), 2u);
    EXPECT_EQ(pkSkin->GetGroups()[1], (std::vector<int>{0, 1, 2}));

    kScene.spkRoot->UpdateSubtree(0.0f, false);
    // Vertex 2 is (2, 1, 2): x doubles to 4 and y becomes 1 + 3 = 4. The mesh's own shift would
    // have made x 5, so a full weight leaves no share for it.
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ(kScene.pkMesh->WorldXYZBuffer()[v], Vector3(2.0f * v, 4.0f, 2.0f)) << v;
    EXPECT_TRUE(kScene.pkMesh->m_bTransformed);
}

TEST(BoneSkinControlTest, PartialAndOverfullWeightsBlendMatrices)
{
    SSkinScene kScene(3, 2);
    kScene.apkBone[0]->m_kMatrix = Translate(0.0f, 4.0f, 0.0f);
    kScene.apkBone[1]->m_kMatrix = Translate(0.0f, 0.0f, 8.0f);
    // The update further down starts at the mesh and does not visit the bones, so their world
    // matrices have to be ready beforehand.
    kScene.UpdateWorld();
    CBoneSkinControl* pkSkin = new CBoneSkinControl;
    ASSERT_TRUE(kScene.pkMesh->AttachControl(pkSkin));
    // Vertex 0: one weight of 0.25, the rest goes to the geometry's matrix.
    pkSkin->AddBoneWeight(kScene.apkBone[0], 0, 0.25f, Matrix4::IDENTITY);
    // Vertex 1: two weights of 0.75; the divide by w averages the bones.
    pkSkin->AddBoneWeight(kScene.apkBone[0], 1, 0.75f, Matrix4::IDENTITY);
    pkSkin->AddBoneWeight(kScene.apkBone[1], 1, 0.75f, Matrix4::IDENTITY);
    // Vertex 2: only a weight of 0, so no influence.
    pkSkin->AddBoneWeight(kScene.apkBone[1], 2, 0.0f, Matrix4::IDENTITY);
    pkSkin->BuildVertexTables();
    ASSERT_EQ(pkSkin->GetGroups().size(), 3u);
    EXPECT_EQ(pkSkin->GetGroups()[0], (std::vector<int>{2}));
    EXPECT_EQ(pkSkin->GetGroups()[1], (std::vector<int>{0}));
    // The group number counts bones and ignores the size of the weights: vertex 1 has two
    // influences, though they add up to 1.5.
    EXPECT_EQ(pkSkin->GetGroups()[2], (std::vector<int>{1}));

    kScene.pkMesh->XYZBuffer()[0] = Vector3(1.0f, 1.0f, 1.0f);
    kScene.pkMesh->XYZBuffer()[1] = Vector3(2.0f, 2.0f, 2.0f);
    kScene.pkMesh->XYZBuffer()[2] = Vector3(5.0f, 5.0f, 5.0f);
    kScene.pkMesh->UpdateSubtree(0.0f, false);
    const Vector3Array& rkX = kScene.pkMesh->WorldXYZBuffer();
    // The bone gives (1, 5, 1) and the mesh's matrix (2, 1, 1). In x that is 0.25 + 1.5 = 1.75, in
    // y 1.25 + 0.75 = 2.
    EXPECT_EQ(rkX[0], Vector3(1.75f, 2.0f, 1.0f)); // 0.25 x bone + 0.75 x own
    // The bones give (2, 6, 2) and (2, 2, 10). Each times 0.75 they sum to (3, 6, 9) with w = 1.5,
    // and dividing by w yields (2, 4, 6).
    ExpectNear(rkX[1], Vector3(2.0f, 4.0f, 6.0f));
    EXPECT_EQ(rkX[2], Vector3(6.0f, 5.0f, 5.0f)) << "group 0 takes the geometry's matrix";

    // The zero pair is kept: saved and shown on the page.
    CHtmlPage kPage;
    pkSkin->WriteHTML("", kPage);
    std::string kText = kPage.GetText();
    EXPECT_NE(kText.find("CBoneSkinControl"), std::string::npos);
    EXPECT_EQ(CountOf(kText, "SkinID"), 4u);
    EXPECT_EQ(CountOf(kText, "SkinWeight"), 4u);
    // One count of 4 bytes, then 72 per bone (link 4, offset matrix 64, pair count 4) and 8 per
    // pair (vertex and weight). The pair with weight 0 is the fourth one counted.
    EXPECT_EQ(pkSkin->GetDiskUsed() - pkSkin->CControl::GetDiskUsed(), 4 + 72 * 2 + 8 * 4);
}

TEST(BoneSkinControlTest, TransformedVerticesAreTakenBackOutOfWorldSpace)
{
    SSkinScene kScene(1, 1);
    kScene.apkBone[0]->m_kMatrix = Translate(0.0f, 7.0f, 0.0f);
    kScene.UpdateWorld();
    CBoneSkinControl* pkSkin = new CBoneSkinControl;
    ASSERT_TRUE(kScene.pkMesh->AttachControl(pkSkin));
    pkSkin->AddBoneWeight(kScene.apkBone[0], 0, 1.0f, Matrix4::IDENTITY);
    pkSkin->BuildVertexTables();
    // The vertex (0, 1, 2) already in world space: (1, 1, 2).
    kScene.pkMesh->WorldXYZBuffer()[0] = Vector3(1.0f, 1.0f, 2.0f);
    // This flag tells the control that the vertices are already in world space. It first undoes
    // the mesh's matrix, (1, 1, 2) back to (0, 1, 2), and then applies the bone's shift of 7 to
    // reach (0, 8, 2). Without that step x would stay 1.
    kScene.pkMesh->m_bTransformed = true;
    ASSERT_TRUE(pkSkin->Update(0.0f));
    ExpectNear(kScene.pkMesh->WorldXYZBuffer()[0], Vector3(0.0f, 8.0f, 2.0f));

    CSkinningRenderer kRenderer;
    Vector3 kBefore = kScene.pkMesh->WorldXYZBuffer()[0];
    // The control leaves the work to a renderer that skins itself: it returns false and does not
    // touch the vertices.
    EXPECT_FALSE(pkSkin->UpdateForRenderer(&kRenderer, 0.0f));
    EXPECT_EQ(kScene.pkMesh->WorldXYZBuffer()[0], kBefore);
    // An inactive control reports that it did nothing.
    pkSkin->m_bActive = false;
    EXPECT_FALSE(pkSkin->Update(0.0f));
}

TEST(BoneSkinControlTest, StreamCopyAndRelinksRepointTheBones)
{
    SSkinScene kScene(2, 2);
    CBoneSkinControl* pkSkin = new CBoneSkinControl;
    ASSERT_TRUE(kScene.pkMesh->AttachControl(pkSkin));
    pkSkin->AddBoneWeight(kScene.apkBone[0], 0, 0.5f, Translate(1.0f, 2.0f, 3.0f));
    // A bone has one offset for all its pairs and the first call sets it: the identity passed here
    // does not replace the (1, 2, 3) given above, as the check on the loaded record shows.
    pkSkin->AddBoneWeight(kScene.apkBone[0], 1, 0.25f, Matrix4::IDENTITY);
    pkSkin->AddBoneWeight(kScene.apkBone[1], 1, 0.75f, Matrix4::IDENTITY);
    pkSkin->BuildVertexTables();
    ExpectDiskUsedMatchesSave(*pkSkin);

    // Save and load the scene: the loaded control's bones are the loaded nodes.
    SmartPointer<CObject> spkLoaded = SaveAndLoad(kScene.spkRoot);
    ASSERT_NE(spkLoaded.Get(), nullptr);
    CBoneSkinControl* pkLoaded = KdDynamicCast<CBoneSkinControl>(
        spkLoaded->FindObject(nullptr, &CBoneSkinControl::ms_kType, false));
    ASSERT_NE(pkLoaded, nullptr);
    ASSERT_EQ(pkLoaded->GetBones().size(), 2u);
    for (const auto& rkEntry : pkLoaded->GetBones())
    {
        const CBoneSkinControl::SBoneRecord& rkRecord = *rkEntry.second;
        ASSERT_NE(rkRecord.m_pkBone, nullptr);
        // Finding the same pointer by name under the loaded root proves that the bone belongs to
        // the loaded tree and not to the source scene.
        EXPECT_EQ(spkLoaded->FindObject(rkRecord.m_pkBone->GetName(), &CNode::ms_kType, true),
                  rkRecord.m_pkBone);
        if (std::string(rkRecord.m_pkBone->GetName()) == "bone0")
        {
            ASSERT_EQ(rkRecord.m_kPairs.size(), 2u);
            EXPECT_EQ(rkRecord.m_kOffset, Translate(1.0f, 2.0f, 3.0f));
            EXPECT_EQ(rkRecord.m_kPairs[1], (std::pair<int, float>(1, 0.25f)));
        }
    }
    EXPECT_EQ(pkLoaded->GetVertexTable().size(), 2u) << "tables rebuilt by Link";
    // Vertex 0 has one bone and vertex 1 has two, so the groups run from 0 to 2.
    EXPECT_EQ(pkLoaded->GetGroups().size(), 3u);

    // A deep copy relinked by its copy map skins with the copied bones.
    CCopyMap kMap;
    SmartPointer<CObject> spkCopy = kScene.spkRoot->DeepCopy(kMap);
    // The relink must follow the deep copy, which fills the map; it is what moves the bone
    // pointers from the source nodes to the copied ones.
    ASSERT_TRUE(spkCopy->RelinkByCopyMap(kMap));
    CBoneSkinControl* pkCopied = KdDynamicCast<CBoneSkinControl>(
        spkCopy->FindObject(nullptr, &CBoneSkinControl::ms_kType, false));
    ASSERT_NE(pkCopied, nullptr);
    ASSERT_EQ(pkCopied->GetBones().size(), 2u);
    for (const auto& rkEntry : pkCopied->GetBones())
    {
        // Each bone is compared with both source nodes, because the order of the records in the
        // map is not part of the contract.
        EXPECT_NE(rkEntry.second->m_pkBone, kScene.apkBone[0]);
        EXPECT_NE(rkEntry.second->m_pkBone, kScene.apkBone[1]);
        EXPECT_EQ(spkCopy->FindObject(rkEntry.second->m_pkBone->GetName(), &CNode::ms_kType, true),
                  rkEntry.second->m_pkBone);
    }
    EXPECT_EQ(pkCopied->GetVertexTable().size(), 2u);

    // By name: a root holding only bone1 keeps that bone's record alone.
    SmartPointer<CNode> spkOther = new CNode;
    CNode* pkNewBone = new CNode;
    pkNewBone->SetName("bone1");
    spkOther->AttachChild(pkNewBone);
    EXPECT_FALSE(pkSkin->RelinkByName(nullptr));
    EXPECT_EQ(pkSkin->GetBones().size(), 2u) << "nothing changes without a root";
    // There is no node called bone0 under this root, so its record is removed and the pairs it
    // held go with it.
    pkSkin->RelinkByName(spkOther);
    ASSERT_EQ(pkSkin->GetBones().size(), 1u);
    EXPECT_EQ(pkSkin->GetBones().begin()->second->m_pkBone, pkNewBone);

    SmartPointer<CObject> spkClone = pkSkin->Clone();
    CBoneSkinControl* pkClone = KdDynamicCast<CBoneSkinControl>(spkClone.Get());
    ASSERT_EQ(pkClone->GetBones().size(), 1u);
    // The clone gets a record of its own but points to the same bone node, since cloning a control
    // does not copy the nodes it refers to.
    EXPECT_NE(pkClone->GetBones().begin()->second.get(), pkSkin->GetBones().begin()->second.get());
    EXPECT_EQ(pkClone->GetBones().begin()->second->m_pkBone, pkNewBone);
}

TEST(SkinBoneControlTest, InfluencesSumPerVertexAndUnlistedVerticesGoToZero)
{
    SSkinScene kScene(4, 1);
    // The bone's world equals the geometry's: vertices keep their world place.
    kScene.apkBone[0]->m_kMatrix = Translate(1.0f, 0.0f, 0.0f);
    kScene.UpdateWorld();
    CSkinBoneControl* pkSkin = new CSkinBoneControl;
    ASSERT_TRUE(kScene.pkMesh->AttachControl(pkSkin));
    pkSkin->AddInfluence(0, kScene.apkBone[0], 1.0f, Matrix4::IDENTITY);
    pkSkin->AddInfluence(1, kScene.apkBone[0], 1.0f, Matrix4::IDENTITY);
    // The mesh has vertices 0 to 3, so an index of 99 must be skipped; using it would write past
    // the end of the vertex buffer.
    pkSkin->AddInfluence(99, kScene.apkBone[0], 1.0f, Matrix4::IDENTITY); // beyond the mesh

    CSkinningRenderer kRenderer; // not asked: skins anyway
    for (int v = 0; v < 4; ++v)
        kScene.pkMesh->WorldXYZBuffer()[v] = kScene.pkMesh->XYZBuffer()[v];
    // With the flag off, the world buffer is taken to hold local positions, which the loop above
    // has just copied into it.
    kScene.pkMesh->m_bTransformed = false;
    ASSERT_TRUE(pkSkin->UpdateForRenderer(&kRenderer, 0.0f));
    const Vector3Array& rkX = kScene.pkMesh->WorldXYZBuffer();
    ExpectNear(rkX[0], Vector3(1.0f, 1.0f, 2.0f));
    ExpectNear(rkX[1], Vector3(2.0f, 1.0f, 2.0f));
    // Vertices 2 and 3 have no influence, so their sum stays zero. Unlike the other control, this
    // one does not fall back on the mesh's matrix.
    EXPECT_EQ(rkX[2], Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(rkX[3], Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(kScene.pkMesh->m_bTransformed);

    // Two half influences on bones apart by (0, 10, 0) meet in the middle.
    kScene.apkBone[0]->m_kMatrix = Translate(1.0f, 10.0f, 0.0f);
    // The bone's local matrix has changed, and the mesh update below does not reach the bone, so
    // the world matrices are refreshed here.
    kScene.UpdateWorld();
    pkSkin->ClearInfluences();
    pkSkin->AddInfluence(0, kScene.apkBone[0], 0.5f, Matrix4::IDENTITY);
    // The offset applies before the bone's matrix. Vertex (0, 1, 2) goes to (1, 11, 2) by the
    // first influence and to (1, 1, 2) by the second; half of each gives (1, 6, 2).
    pkSkin->AddInfluence(0, kScene.apkBone[0], 0.5f, Translate(0.0f, -10.0f, 0.0f));
    kScene.pkMesh->UpdateSubtree(0.0f, false);
    // The reference still names the mesh's world buffer, so it reads the new result.
    ExpectNear(rkX[0], Vector3(1.0f, 6.0f, 2.0f));
}

TEST(SkinBoneControlTest, StreamAndCloneKeepInfluences)
{
    SSkinScene kScene(3, 2);
    CSkinBoneControl* pkSkin = new CSkinBoneControl;
    ASSERT_TRUE(kScene.pkMesh->AttachControl(pkSkin));
    // Added out of vertex order: the record and the links follow map order.
    pkSkin->AddInfluence(2, kScene.apkBone[1], 0.5f, Translate(0.0f, 1.0f, 0.0f));
    pkSkin->AddInfluence(0, kScene.apkBone[0], 0.25f, Matrix4::IDENTITY);
    pkSkin->AddInfluence(2, kScene.apkBone[0], 0.5f, Matrix4::IDENTITY);
    ExpectDiskUsedMatchesSave(*pkSkin);
    // A count of 4 bytes, 8 per listed vertex (index and influence count) for vertices 0 and 2,
    // and 72 per influence (bone link, weight and a matrix of 64).
    EXPECT_EQ(pkSkin->GetDiskUsed() - pkSkin->CControl::GetDiskUsed(), 4 + 8 * 2 + 72 * 3);

    SmartPointer<CObject> spkLoaded = SaveAndLoad(kScene.spkRoot);
    ASSERT_NE(spkLoaded.Get(), nullptr);
    CSkinBoneControl* pkLoaded = KdDynamicCast<CSkinBoneControl>(
        spkLoaded->FindObject(nullptr, &CSkinBoneControl::ms_kType, false));
    ASSERT_NE(pkLoaded, nullptr);
    const auto& rkMap = pkLoaded->GetInfluences();
    ASSERT_EQ(rkMap.size(), 2u);
    ASSERT_EQ(rkMap.at(2).size(), 2u);
    // Vertices are sorted by the map, but the influences of one vertex keep the order in which
    // they were added: bone1 before bone0.
    EXPECT_STREQ(rkMap.at(2)[0].m_pkBone->GetName(), "bone1");
    EXPECT_EQ(rkMap.at(2)[0].m_kOffset, Translate(0.0f, 1.0f, 0.0f));
    EXPECT_STREQ(rkMap.at(2)[1].m_pkBone->GetName(), "bone0");
    EXPECT_STREQ(rkMap.at(0)[0].m_pkBone->GetName(), "bone0");
    EXPECT_EQ(rkMap.at(0)[0].m_fWeight, 0.25f);

    SmartPointer<CObject> spkClone = pkSkin->Clone();
    CSkinBoneControl* pkClone = KdDynamicCast<CSkinBoneControl>(spkClone.Get());
    ASSERT_EQ(pkClone->GetInfluences().size(), 2u);
    // A clone on its own keeps pointing to the original bones; moving them to other nodes is the
    // task of a relink.
    EXPECT_EQ(pkClone->GetInfluences().at(2)[1].m_pkBone, kScene.apkBone[0]);
    EXPECT_FALSE(pkSkin->RelinkByName(nullptr));
}

TEST(BoneSkinControlTest, ABoneLinkMustNameANode)
{
    // Root node 1 with the skin control 2 and the datum 3; the control's one
    // bone is link id iBone.
    auto Scene = [](int iBone)
    {
        SceneExtTest::CBytes kBytes;
        kBytes.Header(3);
        // The node: control 2, datum 3, no children.
        kBytes.Str("CNode").Int(1).Int(0).Int(2).Int(0).Int(3);
        kBytes.SpatialPart().Int(1).Byte(0).Byte(0).Int(0);
        // The control, bound to the node, with one bone of one pair.
        kBytes.ObjectPart("CBoneSkinControl", 2);
        // The same fields as ControlPart, except that the link to the bound object is 1, the root
        // node.
        kBytes.Int(0).Float(0.0f).Float(0.0f).Float(0.0f).Float(1.0f).Byte(1).Int(1).Int(0);
        // One bone: its link id, an identity offset, and one pair that gives vertex 0 the weight
        // 1.
        kBytes.Int(1).Int(iBone).Identity().Int(1).Int(0).Float(1.0f);
        kBytes.ObjectPart("CRawData", 3).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0);
        return kBytes;
    };
    bool bOk = false;
    SmartPointer<CObject> spkLoaded = SceneExtTest::LoadBytes(Scene(1), &bOk);
    ASSERT_TRUE(bOk);
    ASSERT_NE(spkLoaded.Get(), nullptr);
    CBoneSkinControl* pkSkin = KdDynamicCast<CBoneSkinControl>(spkLoaded->GetFirstControl());
    ASSERT_NE(pkSkin, nullptr);
    ASSERT_EQ(pkSkin->GetBones().size(), 1u);
    // Link 1 is the root node itself, which is a valid bone because only the class of the linked
    // object matters.
    EXPECT_EQ(pkSkin->GetBones().begin()->second->m_pkBone, spkLoaded.Get());

    // Object 3 exists in the stream but is not a node. Keeping it as a bone would mean using a
    // datum through a node pointer, so the whole load is refused.
    EXPECT_EQ(SceneExtTest::LoadBytes(Scene(3), &bOk).Get(), nullptr) << "a datum as a bone";
    EXPECT_FALSE(bOk);
}

TEST(BoneSkinControlTest, RelinkByNameLooksUnnamedBonesUpWithNoName)
{
    // As the link control and the math modifier do: a search with no name
    // finds the first node, here the root itself.
    SSkinScene kScene(2, 2);
    // Without a name, the bone cannot be told apart from other nodes, and the lookup by name no
    // longer leads back to it.
    kScene.apkBone[0]->SetName(nullptr);
    CBoneSkinControl* pkSkin = new CBoneSkinControl;
    ASSERT_TRUE(kScene.pkMesh->AttachControl(pkSkin));
    pkSkin->AddBoneWeight(kScene.apkBone[0], 0, 0.5f, Translate(1.0f, 2.0f, 3.0f));
    pkSkin->AddBoneWeight(kScene.apkBone[1], 1, 1.0f, Matrix4::IDENTITY);
    EXPECT_TRUE(pkSkin->RelinkByName(kScene.spkRoot));
    ASSERT_EQ(pkSkin->GetBones().size(), 2u);
    std::vector<CNode*> kBones;
    for (const auto& rkEntry : pkSkin->GetBones())
        kBones.push_back(rkEntry.second->m_pkBone);
    // The unnamed bone now resolves to the root, while bone1 is found by its name. The pointers
    // are gathered and searched because the order of the records is not fixed.
    EXPECT_NE(std::find(kBones.begin(), kBones.end(), kScene.spkRoot.Get()), kBones.end());
    EXPECT_NE(std::find(kBones.begin(), kBones.end(), kScene.apkBone[1]), kBones.end());
}
