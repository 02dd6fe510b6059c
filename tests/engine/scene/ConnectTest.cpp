/*
 * Checks that two meshes can be joined along a seam through one shared data object, and that a
 * control holding a bit selection leaves its mesh alone. A control on each mesh refers to the same
 * data, which keeps both mesh pointers, the paired vertex and normal indices and a time stamp per
 * mesh. Updating the root reaches both controls, and the seam is averaged once both stamps carry
 * the time of that update. The later tests copy, clone, save and reload the small scene to see
 * which pointers follow the copy and which stay with the source.
 */
#include "engine/scene/ConnectControl.h"
#include "engine/scene/ConnectData.h"
#include "engine/scene/MeshSelControl.h"

#include "engine/core/StreamRoundTrip.h"
#include "engine/scene/MeshTestUtil.h"
#include "engine/scene/SceneTestUtil.h"

#include <gtest/gtest.h>

namespace
{
// Mesh A lies in the xy plane (normals +z); mesh B stands up along x (normals
// -y, or +z when bUpright is false and it is flipped to face -z). A's vertex
// 1 at (1, 0, 0) is paired with B's vertex 0 at (1.2, 0, 0).
struct SConnectedScene
{
    explicit SConnectedScene(bool bCancelling = false)
    {
        spkRoot = new CNode;
        pkA = MakeTestMesh("meshA", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {0, 1, 2}, 3);
        // The winding decides the normal. Cancelling: edges (0, 1, 0) and (0.8, 0, 0) give a cross
        // product along -z, exactly against A's +z. Otherwise edges (0.8, 0, 0) and (0, 0, 1) give
        // -y, at a right angle to A.
        if (bCancelling)
            pkB = MakeTestMesh("meshB", {{1.2f, 0, 0}, {1.2f, 1, 0}, {2, 0, 0}}, {0, 1, 2},
                               {0, 1, 2}, 3);
        else
            pkB = MakeTestMesh("meshB", {{1.2f, 0, 0}, {2, 0, 0}, {1.2f, 0, 1}}, {0, 1, 2},
                               {0, 1, 2}, 3);
        spkRoot->AttachChild(pkA);
        spkRoot->AttachChild(pkB);
        pkData = new CConnectData;
        pkData->m_apkMesh[0] = pkA;
        pkData->m_apkMesh[1] = pkB;
        // Vertices are paired by position in the two lists: entry i of side 0 belongs to entry i
        // of side 1. The normal lists run parallel to them, one inner list of normal indices per
        // pair.
        pkData->m_akVertex[0] = {1};
        pkData->m_akVertex[1] = {0};
        pkData->m_akNormalLists[0] = {{1}};
        pkData->m_akNormalLists[1] = {{0}};
        // Both controls get the same data object; with one each, neither would ever see the stamp
        // of the other mesh.
        for (CTriMesh* pkMesh : {pkA, pkB})
        {
            CConnectControl* pkControl = new CConnectControl;
            pkControl->m_spkData = pkData;
            EXPECT_TRUE(pkMesh->AttachControl(pkControl));
        }
    }
    // This is the only owning pointer in the struct. The raw pointers below rely on the scene
    // under it, and pkData on the controls that hold it.
    SmartPointer<CNode> spkRoot;
    CTriMesh* pkA;
    CTriMesh* pkB;
    CConnectData* pkData;
};

CConnectData* DataOf(CTriMesh* pkMesh)
{
    // Looks at the first control only, so the connect control must be the first one on the mesh.
    CConnectControl* pkControl = KdDynamicCast<CConnectControl>(pkMesh->GetFirstControl());
    return pkControl ? pkControl->m_spkData.Get() : nullptr;
}

CTriMesh* MeshNamed(CObject* pkRoot, const char* pcName)
{
    return KdDynamicCast<CTriMesh>(pkRoot->FindObject(pcName, &CTriMesh::ms_kType, true));
}
} // namespace

TEST(ConnectDataTest, BothMeshesUpdatedTogetherAreJoinedAtTheSeam)
{
    SConnectedScene kScene;
    // The update time doubles as the stamp, so one pass over the root leaves 2.5 on both sides and
    // the join can run.
    kScene.spkRoot->UpdateSubtree(2.5f, false);
    // Halfway between the paired vertices: (1 + 1.2) / 2 = 1.1.
    const Vector3 kMid(1.1f, 0.0f, 0.0f);
    ExpectVectorNear(kScene.pkA->WorldXYZBuffer()[1], kMid);
    // Compared exactly, not within a tolerance: a seam whose sides differ by a rounding step could
    // still show a gap.
    EXPECT_EQ(kScene.pkA->WorldXYZBuffer()[1], kScene.pkB->WorldXYZBuffer()[0]);
    // The sum of A's (0, 0, 1) and B's (0, -1, 0), scaled back to unit length.
    const Vector3 kSeam = Normalised(Vector3(0.0f, -1.0f, 1.0f));
    ExpectVectorNear(kScene.pkA->WorldNormalBuffer()[1], kSeam);
    EXPECT_EQ(kScene.pkA->WorldNormalBuffer()[1], kScene.pkB->WorldNormalBuffer()[0]);
    EXPECT_EQ(kScene.pkA->WorldNormalBuffer()[0], Vector3(0.0f, 0.0f, 1.0f)) << "off the seam";
    EXPECT_EQ(kScene.pkData->m_afStamp[0], 2.5f);
    EXPECT_EQ(kScene.pkData->m_afStamp[1], 2.5f);
}

TEST(ConnectDataTest, OneMeshAloneIsNotJoined)
{
    SConnectedScene kScene;
    kScene.spkRoot->UpdateSubtree(2.5f, false);
    // Updating A alone writes 3.0 to its own stamp and clears B's to -1. Without that clearing B's
    // 2.5 would linger, and a second update of A at time 2.5 would match it and join against old
    // data.
    kScene.pkA->UpdateSubtree(3.0f, false);
    EXPECT_EQ(kScene.pkData->m_afStamp[0], 3.0f);
    EXPECT_EQ(kScene.pkData->m_afStamp[1], -1.0f) << "the transform pass reset it";
    // The first update had moved this vertex to 1.1, so a value of 1 shows that the world vertices
    // were computed afresh and not joined again.
    EXPECT_EQ(kScene.pkA->WorldXYZBuffer()[1], Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(kScene.pkData->Update(3.0f));
}

TEST(ConnectDataTest, CancellingSeamNormalsBecomeZero)
{
    SConnectedScene kScene(true);
    kScene.spkRoot->UpdateSubtree(1.0f, false);
    // (0, 0, 1) + (0, 0, -1) has length 0 and no direction to scale to, so the result must be the
    // zero vector, not a division by zero.
    EXPECT_EQ(kScene.pkA->WorldNormalBuffer()[1], Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(kScene.pkB->WorldNormalBuffer()[0], Vector3(0.0f, 0.0f, 0.0f));
}

TEST(ConnectDataTest, JoinStaysInsideTheArrays)
{
    SConnectedScene kScene;
    // Only the first pair, 1 with 0, is usable. Index 50 is beyond A's three vertices, and -1 is
    // both negative and without a partner, as side 1 lists two entries.
    kScene.pkData->m_akVertex[0] = {1, 50, -1};
    kScene.pkData->m_akVertex[1] = {0, 0};
    kScene.pkData->m_akNormalLists[0] = {{1, 99}};
    // With no list on side 1 the normals of the pair have no counterpart, so A's normal 1 stays
    // (0, 0, 1) while the positions are still joined.
    kScene.pkData->m_akNormalLists[1] = {};
    kScene.spkRoot->UpdateSubtree(1.0f, false);
    ExpectVectorNear(kScene.pkA->WorldXYZBuffer()[1], Vector3(1.1f, 0.0f, 0.0f));
    EXPECT_EQ(kScene.pkA->WorldNormalBuffer()[1], Vector3(0.0f, 0.0f, 1.0f));
    kScene.pkData->m_apkMesh[1] = nullptr;
    // Equal stamps satisfy the time check, which leaves the null mesh as the reason for the false
    // result.
    kScene.pkData->m_afStamp[0] = kScene.pkData->m_afStamp[1] = 4.0f;
    EXPECT_FALSE(kScene.pkData->Update(4.0f));
}

TEST(ConnectDataTest, DeepCopyOfTheSceneIsRelinkedToTheCopiedMeshes)
{
    SConnectedScene kScene;
    CCopyMap kMap;
    SmartPointer<CObject> spkCopy = kScene.spkRoot->DeepCopy(kMap);
    ASSERT_NE(spkCopy.Get(), nullptr);
    // Copying and relinking are two steps: the map filled by the copy is needed to turn the mesh
    // pointers in the copied data from source meshes into copied ones.
    ASSERT_TRUE(spkCopy->RelinkByCopyMap(kMap));
    CTriMesh* pkCopyA = MeshNamed(spkCopy, "meshA");
    CTriMesh* pkCopyB = MeshNamed(spkCopy, "meshB");
    ASSERT_NE(pkCopyA, nullptr);
    ASSERT_NE(pkCopyA, kScene.pkA);
    CConnectData* pkCopyData = DataOf(pkCopyA);
    ASSERT_NE(pkCopyData, nullptr);
    EXPECT_NE(pkCopyData, kScene.pkData);
    EXPECT_EQ(pkCopyData, DataOf(pkCopyB)) << "the copied controls share one copied data";
    EXPECT_EQ(pkCopyData->m_apkMesh[0], pkCopyA);
    EXPECT_EQ(pkCopyData->m_apkMesh[1], pkCopyB);
    EXPECT_EQ(kScene.pkData->m_apkMesh[0], kScene.pkA) << "the source is untouched";

    static_cast<CSpatial*>(spkCopy.Get())->UpdateSubtree(2.0f, false);
    EXPECT_EQ(pkCopyA->WorldXYZBuffer()[1], pkCopyB->WorldXYZBuffer()[0]);

    // A copy of one mesh alone keeps no mesh on the other side.
    CCopyMap kSingleMap;
    // Only A is in this map. The pointer to B has no copy to go to and becomes null, so the lone
    // copy can't write into the source's mesh B.
    SmartPointer<CObject> spkSingle = kScene.pkA->DeepCopy(kSingleMap);
    ASSERT_TRUE(spkSingle->RelinkByCopyMap(kSingleMap));
    CConnectData* pkSingleData = DataOf(KdDynamicCast<CTriMesh>(spkSingle.Get()));
    ASSERT_NE(pkSingleData, nullptr);
    EXPECT_EQ(pkSingleData->m_apkMesh[0], spkSingle.Get());
    EXPECT_EQ(pkSingleData->m_apkMesh[1], nullptr);

    // By name: the meshes found under another root.
    pkCopyData->m_apkMesh[0] = kScene.pkA;
    pkCopyData->m_apkMesh[1] = kScene.pkB;
    // Both pointers were just set back to the source meshes, so they can only end at the copies if
    // the names are looked up under spkCopy.
    spkCopy->RelinkByName(spkCopy);
    EXPECT_EQ(pkCopyData->m_apkMesh[0], pkCopyA);
    EXPECT_EQ(pkCopyData->m_apkMesh[1], pkCopyB);
}

TEST(ConnectDataTest, SceneRoundTripAndRecordSizes)
{
    SConnectedScene kScene;
    kScene.pkData->m_akNormalLists[0] = {{1, 2}};
    ExpectDiskUsedMatchesSave(*kScene.pkData);
    ExpectDiskUsedMatchesSave(*kScene.pkA->GetFirstControl());
    // 52 bytes beyond the base part. Side 0 lists two normal indices and takes 4 + 8, side 1 lists
    // one and takes 4 + 4.
    EXPECT_EQ(kScene.pkData->GetDiskUsed() - kScene.pkData->CObject::GetDiskUsed(),
              20 + 4 * 2 + (4 + 8) + 4 + (4 + 4));

    SmartPointer<CObject> spkLoaded = SaveAndLoad(kScene.spkRoot);
    ASSERT_NE(spkLoaded.Get(), nullptr);
    CTriMesh* pkA = MeshNamed(spkLoaded, "meshA");
    CTriMesh* pkB = MeshNamed(spkLoaded, "meshB");
    ASSERT_NE(pkA, nullptr);
    CConnectData* pkData = DataOf(pkA);
    ASSERT_NE(pkData, nullptr);
    EXPECT_EQ(pkData, DataOf(pkB));
    EXPECT_EQ(pkData->m_apkMesh[0], pkA);
    EXPECT_EQ(pkData->m_apkMesh[1], pkB);
    EXPECT_EQ(pkData->m_akNormalLists[0], (std::vector<std::vector<int>>{{1, 2}}));
    EXPECT_EQ(pkData->m_akVertex[1], std::vector<int>{0});

    SmartPointer<CObject> spkClone = kScene.pkData->Clone();
    CConnectData* pkClone = KdDynamicCast<CConnectData>(spkClone.Get());
    // Unlike a deep copy with relinking, a plain clone keeps pointing at the source's meshes, and
    // its stamps start at -1.
    EXPECT_EQ(pkClone->m_apkMesh[1], kScene.pkB);
    EXPECT_EQ(pkClone->m_afStamp[0], -1.0f);
    EXPECT_EQ(pkClone->m_akNormalLists[0], kScene.pkData->m_akNormalLists[0]);
    SmartPointer<CObject> spkControlClone = kScene.pkA->GetFirstControl()->Clone();
    EXPECT_EQ(KdDynamicCast<CConnectControl>(spkControlClone.Get())->m_spkData.Get(),
              kScene.pkData);
}

TEST(MeshSelControlTest, DoesNothingAndKeepsItsSelection)
{
    SmartPointer<CTriMesh> spkMesh =
        MakeTestMesh("mesh", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {0, 1, 2}, 3);
    CMeshSelControl* pkSel = new CMeshSelControl;
    pkSel->m_kSelection = BitArray(70);
    // The bits sit at the word edges: 0 and 31 are the ends of the first 32-bit word, 32 opens the
    // second and 69 is bit 5 of the third.
    for (int i : {0, 31, 32, 69})
        pkSel->m_kSelection.SetBit(i, true);
    ASSERT_TRUE(spkMesh->AttachControl(pkSel));
    EXPECT_FALSE(pkSel->Update(1.0f));
    EXPECT_FALSE(pkSel->UpdateForRenderer(nullptr, 1.0f));
    EXPECT_EQ(pkSel->UpdateTransform(1.0f), -1);
    EXPECT_EQ(spkMesh->GetUpdateCount(), 0);
    // 70 bits need three words of 4 bytes, as two would hold only 64.
    EXPECT_EQ(pkSel->GetDiskUsed() - pkSel->CControl::GetDiskUsed(), 12 + 3 * 4);

    auto kSameBits = [](const CMeshSelControl& a, const CMeshSelControl& b)
    {
        ASSERT_EQ(b.m_kSelection.GetBitCount(), 70);
        // Asserted before the loop, so that a wrong count ends the check before a word outside the
        // array is read.
        ASSERT_EQ(b.m_kSelection.GetWordCount(), 3);
        for (int w = 0; w < 3; ++w)
            EXPECT_EQ(b.m_kSelection.GetWords()[w], a.m_kSelection.GetWords()[w]);
    };
    // A control bound to no mesh is used for the stream, so that just the selection is under test.
    CMeshSelControl kLoose;
    kLoose.m_kSelection = pkSel->m_kSelection;
    ExpectStreamRoundTrip(kLoose, kSameBits);
    SmartPointer<CObject> spkClone = pkSel->Clone();
    kSameBits(*pkSel, *KdDynamicCast<CMeshSelControl>(spkClone.Get()));
}
