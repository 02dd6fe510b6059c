/*
 * Checks that selected normals of several meshes are welded into one unit vector where their
 * corners lie close together. One shared data object lists each mesh with a bit per normal and
 * holds the weld distance; a control on every mesh refers to it. The weld runs through the data's
 * Update, which holds back until the normals of all listed meshes are done. Further tests cover
 * the distance limit, indices out of range, and how the mesh pointers behave on copying, saving
 * and cloning.
 */
#include "engine/scene/EditNormalControl.h"
#include "engine/scene/EditNormalData.h"

#include "engine/core/StreamRoundTrip.h"
#include "engine/scene/MeshTestUtil.h"
#include "engine/scene/SceneTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Mesh A: two triangles in the xy plane (normals +z) sharing vertex 1 at
// (1, 0, 0); normal 1 (first triangle) is selected, normal 3 (second
// triangle, same vertex) is not. Mesh B stands along x (normal -y) with its
// vertex 0 at (fGap, 0, 0), normal 0 selected.
struct SWeldScene
{
    // The distance between the two seam corners is fGap - 1, since A's vertex sits at x = 1: a gap
    // of 1.25 puts them 0.25 apart.
    explicit SWeldScene(float fGap, float fWeld)
    {
        spkRoot = new CNode;
        // Corners 1 and 3 both use vertex 1, but each corner has its own normal index. That gives
        // normals 1 and 3 the same position while they can be selected apart.
        pkA = MakeTestMesh("meshA", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                           {0, 1, 2, 1, 3, 2}, {0, 1, 2, 3, 4, 5}, 6);
        pkB =
            MakeTestMesh("meshB", {{fGap, 0, 0}, {2, 0, 0}, {fGap, 0, 1}}, {0, 1, 2}, {0, 1, 2}, 3);
        spkRoot->AttachChild(pkA);
        spkRoot->AttachChild(pkB);
        pkData = new CEditNormalData;
        pkData->m_fWeldDistance = fWeld;
        // One bit per normal, not per vertex: A has four vertices but six normals.
        BitArray kSelA(6), kSelB(3);
        kSelA.SetBit(1, true);
        kSelB.SetBit(0, true);
        // The order matters to the tests below, which expect A in entry 0 and B in entry 1.
        pkData->AddEntry(pkA, kSelA);
        pkData->AddEntry(pkB, kSelB);
        for (CTriMesh* pkMesh : {pkA, pkB})
        {
            CEditNormalControl* pkControl = new CEditNormalControl;
            pkControl->m_spkData = pkData;
            EXPECT_TRUE(pkMesh->AttachControl(pkControl));
        }
    }
    SmartPointer<CNode> spkRoot;
    CTriMesh* pkA;
    CTriMesh* pkB;
    CEditNormalData* pkData;
};

CEditNormalData* DataOf(CTriMesh* pkMesh)
{
    CEditNormalControl* pkControl = KdDynamicCast<CEditNormalControl>(pkMesh->GetFirstControl());
    return pkControl ? pkControl->m_spkData.Get() : nullptr;
}

CTriMesh* MeshNamed(CObject* pkRoot, const char* pcName)
{
    return KdDynamicCast<CTriMesh>(pkRoot->FindObject(pcName, &CTriMesh::ms_kType, true));
}
} // namespace

TEST(EditNormalDataTest, SeamNormalsOfBothMeshesBecomeOneUnitVector)
{
    // The corners coincide, so their distance 0 is under even this small limit.
    SWeldScene kScene(1.0f, 0.001f);
    kScene.spkRoot->UpdateSubtree(0.0f, false);
    const Vector3 kSeam = Normalised(Vector3(0.0f, -1.0f, 1.0f));
    ExpectVectorNear(kScene.pkA->WorldNormalBuffer()[1], kSeam);
    ExpectVectorNear(kScene.pkB->WorldNormalBuffer()[0], kSeam);
    // Normals whose bits are clear stay as computed, even at the seam vertex.
    EXPECT_EQ(kScene.pkA->WorldNormalBuffer()[3], Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(kScene.pkB->WorldNormalBuffer()[1], Vector3(0.0f, -1.0f, 0.0f));
}

TEST(EditNormalDataTest, CornersAtTheWeldDistanceOrFartherKeepTheirOwnNormals)
{
    // Distances of 0.5 and 0.9 against a limit of 0.5. The first is the edge case: the test is
    // strict, so a corner exactly at the limit isn't welded. Both 1.5 and 0.5 are exact in binary,
    // so no rounding blurs it.
    for (float fGap : {1.5f, 1.9f})
    {
        SCOPED_TRACE(fGap);
        SWeldScene kScene(fGap, 0.5f);
        kScene.spkRoot->UpdateSubtree(0.0f, false);
        EXPECT_EQ(kScene.pkA->WorldNormalBuffer()[1], Vector3(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(kScene.pkB->WorldNormalBuffer()[0], Vector3(0.0f, -1.0f, 0.0f));
    }
    // The counterpart inside the limit: 0.25 is less than 0.5, so this pair is welded.
    SWeldScene kNear(1.25f, 0.5f);
    kNear.spkRoot->UpdateSubtree(0.0f, false);
    ExpectVectorNear(kNear.pkA->WorldNormalBuffer()[1], Normalised(Vector3(0.0f, -1.0f, 1.0f)));
}

TEST(EditNormalDataTest, WeldWaitsForEveryMeshsNormals)
{
    SWeldScene kScene(1.0f, 0.001f);
    kScene.spkRoot->UpdateSubtree(0.0f, false);
    // Length 5 can't come out of a weld, which yields unit vectors, so any write to this normal
    // would show.
    kScene.pkA->WorldNormalBuffer()[1] = Vector3(0.0f, 0.0f, 5.0f);
    kScene.pkB->m_bNormalsDone = false;
    int iCount = kScene.pkA->GetUpdateCount();
    // One mesh with its flag cleared holds back the whole weld: the call returns false, writes
    // nothing and leaves A's update count as it was.
    EXPECT_FALSE(kScene.pkData->Update(0.0f));
    EXPECT_EQ(kScene.pkA->WorldNormalBuffer()[1], Vector3(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(kScene.pkA->GetUpdateCount(), iCount);

    // A selection longer than the mesh's normals and a corner index beyond
    // its arrays are passed over.
    kScene.pkB->m_bNormalsDone = true;
    // B has three normals, so bit 150 names none of them.
    BitArray kWide(200);
    kWide.SetBit(150, true);
    kScene.pkData->AddEntry(kScene.pkB, kWide);
    // A has six normals, so a corner that refers to number 77 must be skipped before the buffer is
    // read. Update still returns true for the rest.
    kScene.pkA->NormalTriIndexBuffer()[5] = 77;
    EXPECT_TRUE(kScene.pkData->Update(0.0f));
}

TEST(EditNormalDataTest, DeepCopyIsRelinkedToTheCopiedMeshes)
{
    SWeldScene kScene(1.0f, 0.001f);
    CCopyMap kMap;
    SmartPointer<CObject> spkCopy = kScene.spkRoot->DeepCopy(kMap);
    // Until this step the copied entries may still name source meshes; the map made by the copy
    // tells which mesh replaces which.
    ASSERT_TRUE(spkCopy->RelinkByCopyMap(kMap));
    CTriMesh* pkCopyA = MeshNamed(spkCopy, "meshA");
    CTriMesh* pkCopyB = MeshNamed(spkCopy, "meshB");
    CEditNormalData* pkCopyData = DataOf(pkCopyA);
    ASSERT_NE(pkCopyData, nullptr);
    EXPECT_NE(pkCopyData, kScene.pkData);
    EXPECT_EQ(pkCopyData, DataOf(pkCopyB));
    ASSERT_EQ(pkCopyData->m_kEntries.size(), 2u);
    EXPECT_EQ(pkCopyData->m_kEntries[0].m_pkMesh, pkCopyA);
    EXPECT_EQ(pkCopyData->m_kEntries[1].m_pkMesh, pkCopyB);
    EXPECT_TRUE(pkCopyData->m_kEntries[0].m_kSelection.GetBit(1));
    EXPECT_EQ(kScene.pkData->m_kEntries[0].m_pkMesh, kScene.pkA);

    // Updating the copy welds the copies and leaves the source meshes alone.
    kScene.spkRoot->UpdateSubtree(0.0f, false);
    // A marker no weld could produce. If the copied data still pointed at the source, updating the
    // copy would overwrite it.
    kScene.pkA->WorldNormalBuffer()[1] = Vector3(9.0f, 9.0f, 9.0f);
    static_cast<CSpatial*>(spkCopy.Get())->UpdateSubtree(0.0f, false);
    ExpectVectorNear(pkCopyA->WorldNormalBuffer()[1], Normalised(Vector3(0.0f, -1.0f, 1.0f)));
    EXPECT_EQ(kScene.pkA->WorldNormalBuffer()[1], Vector3(9.0f, 9.0f, 9.0f));

    // Only entry 0 is turned back to the source mesh; the lookup by name under spkCopy has to
    // bring it to the copy again.
    pkCopyData->m_kEntries[0].m_pkMesh = kScene.pkA;
    spkCopy->RelinkByName(spkCopy);
    EXPECT_EQ(pkCopyData->m_kEntries[0].m_pkMesh, pkCopyA);
}

TEST(EditNormalDataTest, SceneRoundTripAndRecordSizes)
{
    SWeldScene kScene(1.0f, 0.25f);
    kScene.pkData->m_bFlag = true;
    ExpectDiskUsedMatchesSave(*kScene.pkData);
    ExpectDiskUsedMatchesSave(*kScene.pkA->GetFirstControl());
    // 49 bytes beyond the base part. Selections of 6 and 3 bits both fit in one 32-bit word, so
    // the two entries cost the same 20 bytes.
    EXPECT_EQ(kScene.pkData->GetDiskUsed() - kScene.pkData->CObject::GetDiskUsed(),
              4 + (4 + 16) + (4 + 16) + 5);

    SmartPointer<CObject> spkLoaded = SaveAndLoad(kScene.spkRoot);
    ASSERT_NE(spkLoaded.Get(), nullptr);
    CTriMesh* pkA = MeshNamed(spkLoaded, "meshA");
    CTriMesh* pkB = MeshNamed(spkLoaded, "meshB");
    CEditNormalData* pkData = DataOf(pkA);
    ASSERT_NE(pkData, nullptr);
    EXPECT_EQ(pkData, DataOf(pkB));
    ASSERT_EQ(pkData->m_kEntries.size(), 2u);
    // Compared with the loaded meshes, not those of kScene, so the links were rebuilt inside the
    // loaded tree.
    EXPECT_EQ(pkData->m_kEntries[0].m_pkMesh, pkA);
    EXPECT_EQ(pkData->m_kEntries[1].m_pkMesh, pkB);
    EXPECT_EQ(pkData->m_kEntries[0].m_kSelection.GetBitCount(), 6);
    EXPECT_TRUE(pkData->m_kEntries[0].m_kSelection.GetBit(1));
    EXPECT_TRUE(pkData->m_bFlag);
    // 0.25 is exact in binary and is stored as it is, so plain equality holds.
    EXPECT_EQ(pkData->m_fWeldDistance, 0.25f);

    // The data registers its meshes: saving from the data alone writes them.
    CStream kWriter;
    std::vector<uint8_t> kBytes;
    ASSERT_TRUE(kWriter.SaveToBuffer(kScene.pkData, kBytes));
    const std::vector<CObject*>& rkSaved = kWriter.GetObjectList();
    EXPECT_NE(std::find(rkSaved.begin(), rkSaved.end(), kScene.pkA), rkSaved.end());
    EXPECT_NE(std::find(rkSaved.begin(), rkSaved.end(), kScene.pkB), rkSaved.end());

    SmartPointer<CObject> spkClone = kScene.pkData->Clone();
    CEditNormalData* pkClone = KdDynamicCast<CEditNormalData>(spkClone.Get());
    // A clone isn't relinked, so its entries still name the source's meshes.
    EXPECT_EQ(pkClone->m_kEntries[1].m_pkMesh, kScene.pkB);
    EXPECT_EQ(pkClone->m_fWeldDistance, 0.25f);
}
