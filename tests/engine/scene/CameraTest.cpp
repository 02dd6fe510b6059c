/*
 * Checks how a camera derives its world position and how it handles the target it refers to.
 * UpdateSubtree composes the matrices and carries m_kLocation through the result into
 * m_kWorldLocation, so that field is read after an update. The target is a reference beside the
 * child tree: it is streamed, searched and registered along with the camera, shared by Clone and
 * copied by DeepCopy. The last test covers the target class by itself.
 */
#include "engine/scene/Camera.h"

#include "SceneExtTestUtil.h"
#include "engine/core/Node.h"
#include "engine/core/StreamRoundTrip.h"
#include "engine/scene/CameraTarget.h"

#include <gtest/gtest.h>

using namespace SceneExtTest;

TEST(CameraTest, WorldLocationFollowsTheWorldMatrix)
{
    // A default camera at a translated root.
    SmartPointer<CCamera> spkCamera = new CCamera;
    spkCamera->m_kMatrix = Translation(1.0f, 2.0f, 3.0f);
    spkCamera->UpdateSubtree(0.0f, true);
    EXPECT_EQ(spkCamera->m_kWorldLocation, Vector3(1.0f, 2.0f, 3.0f));

    // A turned frame carries the local position along.
    SmartPointer<CCamera> spkTurned = new CCamera;
    spkTurned->m_kLocation = Vector3(0.0f, 0.0f, 5.0f);
    // The third group of four arguments is what the z axis maps to, so (0, 0, 5) becomes 5 * (1,
    // 0, 0), the location expected below.
    spkTurned->m_kMatrix = Matrix4(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1);
    spkTurned->UpdateSubtree(0.0f, true);
    EXPECT_EQ(spkTurned->m_kWorldLocation, Vector3(5.0f, 0.0f, 0.0f));

    // Under a parent node the composed world matrix counts.
    SmartPointer<CNode> spkRoot = new CNode;
    spkRoot->m_kMatrix = Translation(10.0f, 0.0f, 0.0f);
    CCamera* pkChild = new CCamera;
    pkChild->m_kLocation = Vector3(0.0f, 1.0f, 0.0f);
    spkRoot->AttachChild(pkChild);
    spkRoot->UpdateSubtree(0.0f, true);
    EXPECT_EQ(pkChild->m_kWorldLocation, Vector3(10.0f, 1.0f, 0.0f));
}

TEST(CameraTest, RoundTripKeepsParametersVectorsFlagsAndTarget)
{
    SmartPointer<CCamera> spkCamera = new CCamera;
    spkCamera->SetName("cam");
    // Each index gets a different value, 1.5, 2.0, 2.5 and so on, so swapped parameters would show
    // after loading.
    for (int i = 0; i < CCamera::PARAM_COUNT; ++i)
        spkCamera->m_afCameraParams[i] = 0.5f * (float)(i + 3);
    spkCamera->m_kLocation = Vector3(1, 2, 3);
    spkCamera->m_kUp = Vector3(0, 0, 1);
    spkCamera->m_kDirection = Vector3(1, 0, 0);
    // One flag is changed and the other keeps its default of true, so mixing them up would show.
    spkCamera->m_bCameraFlag1 = false;
    CCameraTarget* pkTarget = new CCameraTarget;
    pkTarget->SetName("aim");
    pkTarget->m_kMatrix = Translation(4, 5, 6);
    ASSERT_TRUE(spkCamera->SetTarget(pkTarget));
    EXPECT_FALSE(spkCamera->SetTarget(spkCamera.Get())) << "its own target is refused";
    // A node that holds the camera would close a cycle of references.
    SmartPointer<CNode> spkAbove = new CNode;
    // The node in between makes spkAbove a grandparent, so the test for a cycle has to climb past
    // the direct parent.
    CNode* pkMiddle = new CNode;
    spkAbove->AttachChild(pkMiddle);
    SmartPointer<CCamera> spkHeld = new CCamera;
    pkMiddle->AttachChild(spkHeld);
    EXPECT_FALSE(spkHeld->SetTarget(spkAbove));
    EXPECT_EQ(spkHeld->GetTarget(), nullptr);
    EXPECT_TRUE(spkHeld->SetTarget(new CCameraTarget));
    // The refused call on spkCamera must leave the earlier target in place.
    EXPECT_EQ(spkCamera->GetTarget(), pkTarget);

    // 7 and 3 are the lengths of the class name and of "cam"; the target is streamed too but is
    // not part of this size.
    EXPECT_EQ(spkCamera->GetDiskUsed(), 24 + 7 + 3 + 69 + 70);
    ExpectStreamRoundTrip(*spkCamera,
                          [](const CCamera& a, const CCamera& b)
                          {
                              for (int i = 0; i < CCamera::PARAM_COUNT; ++i)
                                  EXPECT_EQ(b.m_afCameraParams[i], a.m_afCameraParams[i]) << i;
                              EXPECT_EQ(b.m_kLocation, a.m_kLocation);
                              EXPECT_EQ(b.m_kUp, a.m_kUp);
                              EXPECT_EQ(b.m_kDirection, a.m_kDirection);
                              EXPECT_FALSE(b.m_bCameraFlag1);
                              EXPECT_TRUE(b.m_bCameraFlag2);
                              CCameraTarget* pkLoadedTarget =
                                  KdDynamicCast<CCameraTarget>(b.GetTarget());
                              ASSERT_NE(pkLoadedTarget, nullptr);
                              EXPECT_STREQ(pkLoadedTarget->GetName(), "aim");
                              EXPECT_EQ(pkLoadedTarget->m_kMatrix, Translation(4, 5, 6));
                          });

    // A camera without a target saves link id 0 and loads without one.
    SmartPointer<CCamera> spkAlone = new CCamera;
    SmartPointer<CCamera> spkLoaded = RoundTrip<CCamera>(spkAlone);
    ASSERT_TRUE(spkLoaded);
    EXPECT_EQ(spkLoaded->GetTarget(), nullptr);
    // Neither this parameter nor the direction was set on spkAlone, so the values are the defaults
    // of a new camera.
    EXPECT_EQ(spkLoaded->m_afCameraParams[1], 2.0f);
    EXPECT_EQ(spkLoaded->m_kDirection, Vector3(0, 0, -1));
}

TEST(CameraTest, SearchesRelinksAndRegistersItsTarget)
{
    SmartPointer<CCamera> spkCamera = new CCamera;
    CCameraTarget* pkTarget = new CCameraTarget;
    pkTarget->SetName("aim");
    spkCamera->SetTarget(pkTarget);

    EXPECT_EQ(spkCamera->FindObject("aim", nullptr, false), pkTarget);
    // With neither a name nor a type to match, the search stops at the camera, where it starts.
    EXPECT_EQ(spkCamera->FindObject(nullptr, nullptr, false), spkCamera.Get());
    std::vector<CObject*> kAll;
    spkCamera->FindAllObjects(kAll, nullptr, &CSpatial::ms_kType, true);
    EXPECT_EQ(kAll, (std::vector<CObject*>{spkCamera.Get(), pkTarget}));

    // A target registered before: the camera registers, the answer is false.
    CStream kStream;
    // Registering the target first puts it at index 0; the camera then follows at index 1, and the
    // count of 2 shows the target was not added again.
    EXPECT_TRUE(pkTarget->Register(kStream));
    EXPECT_FALSE(spkCamera->Register(kStream));
    EXPECT_EQ(kStream.GetObjectList().size(), 2u);
    EXPECT_EQ(kStream.GetObjectList()[1], spkCamera.Get());
}

TEST(CameraTest, CopiesShareTheTargetDeepCopiesCopyItOncePerMap)
{
    SmartPointer<CNode> spkRoot = new CNode;
    CCamera* pkCamera = new CCamera;
    CCameraTarget* pkTarget = new CCameraTarget;
    pkCamera->SetTarget(pkTarget);
    spkRoot->AttachChild(pkCamera);
    // The target can now be reached in two ways, through the camera and as child 1, so a deep copy
    // that ignored the map would make two of it.
    spkRoot->AttachChild(pkTarget);

    SmartPointer<CObject> spkClone = pkCamera->Clone();
    EXPECT_EQ(KdDynamicCast<CCamera>(spkClone.Get())->GetTarget(), pkTarget);

    CCopyMap kMap;
    SmartPointer<CNode> spkCopy = KdDynamicCast<CNode>(spkRoot->DeepCopy(kMap));
    ASSERT_TRUE(spkCopy);
    CCamera* pkCameraCopy = KdDynamicCast<CCamera>(spkCopy->GetChild(0).Get());
    CCameraTarget* pkTargetCopy = KdDynamicCast<CCameraTarget>(spkCopy->GetChild(1).Get());
    ASSERT_NE(pkCameraCopy, nullptr);
    ASSERT_NE(pkTargetCopy, nullptr);
    EXPECT_NE(pkTargetCopy, pkTarget);
    EXPECT_EQ(pkCameraCopy->GetTarget(), pkTargetCopy) << "one copy of the target per map";
}

TEST(CameraTargetTest, IsAPlainSpatialInStreamsAndCopies)
{
    CCameraTarget kTarget;
    kTarget.m_kMatrix = Translation(1, 1, 1);
    kTarget.m_bOn = false;
    // Compared with the camera's sum, the name term is missing because this target has none; 13 is
    // the length of the class name.
    EXPECT_EQ(kTarget.GetDiskUsed(), 24 + 13 + 69);
    ExpectStreamRoundTrip(kTarget,
                          [](const CCameraTarget& a, const CCameraTarget& b)
                          {
                              EXPECT_EQ(b.m_kMatrix, a.m_kMatrix);
                              EXPECT_FALSE(b.m_bOn);
                          });
    CCopyMap kMap;
    SmartPointer<CObject> spkFirst = kTarget.DeepCopy(kMap);
    EXPECT_EQ(kTarget.DeepCopy(kMap), spkFirst.Get());
}
