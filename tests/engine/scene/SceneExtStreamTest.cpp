// Streams of scenes that hold every scene-extension class: hostile bytes are
// refused or give a scene that updates, copies and saves without harm.

#include "SceneExtTestUtil.h"
#include "engine/core/HtmlPage.h"
#include "engine/core/Node.h"
#include "engine/core/TriMeshUVWMap.h"
#include "engine/scene/AuthorInfo.h"
#include "engine/scene/BooleanControl.h"
#include "engine/scene/Camera.h"
#include "engine/scene/CameraControl.h"
#include "engine/scene/CameraTarget.h"
#include "engine/scene/KeyframeClipControl.h"
#include "engine/scene/LightControl.h"
#include "engine/scene/LookAtModifier.h"
#include "engine/scene/MathModifier.h"
#include "engine/scene/ParticleControl.h"
#include "engine/scene/Particles.h"
#include "engine/scene/PointLight.h"
#include "engine/scene/RawData.h"
#include "engine/scene/TriMeshUVWMapControl.h"
#include "support/ByteWriter.h"

#include <gtest/gtest.h>

using namespace SceneExtTest;

namespace
{
// A constant draw in place of a random one makes the emitter behave the same on each run, so a
// failure can be repeated.
int FixedDraw()
{
    return 37;
}

// A "LowerTorso" root holding one object of every class, with keys, records
// and lists filled.
SmartPointer<CNode> FullScene()
{
    // The order of the AttachChild calls matters: camera 0, light 1, animated node 2, target 3,
    // particles 4, map holder 5. The round-trip test fetches the particles by index 4.
    SmartPointer<CNode> spkRoot = new CNode;
    spkRoot->SetName("LowerTorso");

    CCamera* pkCamera = new CCamera;
    CCameraTarget* pkTarget = new CCameraTarget;
    pkTarget->m_kMatrix = Translation(0, 0, 10);
    // The target is linked here and attached to the root further down, so the stream holds one
    // object reached by two paths and loading has to join them again.
    pkCamera->SetTarget(pkTarget);
    CCameraControl* pkCameraControl = new CCameraControl;
    pkCameraControl->AddKeyTime(0.0f);
    pkCameraControl->AddKeyValue(Vector3(1, 0, 0));
    pkCamera->AttachControl(pkCameraControl);
    spkRoot->AttachChild(pkCamera);

    CPointLight* pkLight = new CPointLight;
    CLightControl* pkLightControl = new CLightControl;
    pkLightControl->m_fMaxTime = 5.0f;
    pkLightControl->AddKeyTime(0.0f);
    pkLightControl->AddKeyTime(5.0f);
    pkLightControl->AddKeyValue(Vector3(1, 0, 0));
    pkLightControl->AddKeyValue(Vector3(0, 1, 0));
    pkLight->AttachControl(pkLightControl);
    CAuthorInfo* pkInfo = new CAuthorInfo;
    pkInfo->SetInfo(1, "who");
    pkLight->AttachCustomData(pkInfo);
    CRawData* pkRaw = new CRawData;
    const uint8_t aucBytes[4] = {1, 2, 3, 4};
    pkRaw->SetData(aucBytes, 4);
    pkLight->AttachCustomData(pkRaw);
    spkRoot->AttachChild(pkLight);

    CNode* pkAnimated = new CNode;
    CKeyframeClipControl* pkClips = new CKeyframeClipControl;
    pkClips->m_fMaxTime = 100.0f;
    pkClips->m_kKeyTimes = {0.0f, 50.0f};
    pkClips->m_kTranslationKeys = {Vector3(0, 0, 0), Vector3(5, 0, 0)};
    pkClips->m_kScaleKeys = {Vector3(1, 1, 1), Vector3(2, 2, 2)};
    pkClips->m_kRotationKeys = {Quaternion::IDENTITY, Quaternion(0, 0, 0, 1)};
    pkClips->m_iInheritFlags = 3;
    CKeyframeClipControl::KeyframeClip kIdle;
    kIdle.m_iKind = CKeyframeClipControl::CK_IDLE;
    kIdle.m_fEnd = 10.0f;
    CKeyframeClipControl::KeyframeClip kWalk;
    kWalk.m_fStart = 20.0f;
    kWalk.m_fEnd = 30.0f;
    pkClips->m_kClips = {kIdle, kWalk};
    pkClips->m_kInstances = {{1.0f, 1, 2}};
    CBooleanControl* pkBoolean = new CBooleanControl;
    pkBoolean->AddKey(false, 1.0f);
    pkBoolean->AddKey(true, 2.0f);
    // Only the head of the chain is attached to the node; the boolean control is reached through
    // the next link, which puts chained controls into the stream too.
    pkClips->m_spkNext = pkBoolean;
    pkAnimated->AttachControl(pkClips);

    CLookAtModifier* pkLookAt = new CLookAtModifier;
    CLookAtModifier::LookAtRecord kRecord;
    // The record points at a node in another branch of the scene, so saving and copying have to
    // carry links that are not parent to child.
    pkLookAt->AddRecord(kRecord, pkTarget, nullptr);
    pkLookAt->m_kLookAtMatrices = {Matrix4::IDENTITY};
    CMathModifier* pkMath = new CMathModifier;
    CMathModifier::SpringRecord kSpring;
    kSpring.m_fGravity = 1.0f;
    kSpring.m_fMaxDistance = 5.0f;
    kSpring.m_fStiffness = 0.5f;
    kSpring.m_fDamping = 0.1f;
    kSpring.m_fMaxAngle = 20.0f;
    pkMath->AddRecord(kSpring, pkCamera, pkLight, nullptr);
    // The same chaining for modifiers: the math modifier hangs behind the look-at modifier.
    pkLookAt->m_spkNext = pkMath;
    pkAnimated->AttachModifier(pkLookAt);
    spkRoot->AttachChild(pkAnimated);
    spkRoot->AttachChild(pkTarget);

    CParticles* pkParticles = new CParticles;
    pkParticles->SetParticleQuantity(6);
    CParticleControl* pkEmitter = new CParticleControl;
    pkEmitter->m_fMaxTime = 1000.0f;
    pkEmitter->m_fJitter = 8.0f;
    pkEmitter->m_fGravity = 1.0f;
    pkParticles->AttachControl(pkEmitter);
    spkRoot->AttachChild(pkParticles);

    CTriMeshUVWMap* pkMap = new CTriMeshUVWMap;
    pkMap->SetUVWQuantity(2);
    CTriMeshUVWMapControl* pkUVW = new CTriMeshUVWMapControl;
    // One key time with two values, matching the two coordinates set on the map above.
    pkUVW->AddKeyTime(0.0f);
    pkUVW->AddKeyValue(Vector3(1, 1, 0));
    pkUVW->AddKeyValue(Vector3(0, 1, 0));
    pkMap->AttachControl(pkUVW);
    // A camera's target is the one owning link that reaches a map from a node.
    CCamera* pkMapHolder = new CCamera;
    pkMapHolder->SetTarget(pkMap);
    spkRoot->AttachChild(pkMapHolder);
    return spkRoot;
}

// Runs a scene through the operations that follow its links: update, deep copy, relinking, page
// and save. It asserts nothing itself; a broken link or index would show as a crash or a sanitizer
// report.
void Exercise(CSpatial* pkScene)
{
    // The times go forward and then back, from 45 to 12, so controls that remember their last key
    // or clip must also cope with a time that decreases.
    for (float fTime : {0.0f, 20.0f, 45.0f, 12.0f, 70.0f})
        pkScene->UpdateSubtree(fTime, true);
    CCopyMap kMap;
    SmartPointer<CObject> spkCopy = pkScene->DeepCopy(kMap);
    // DeepCopy fills the map from originals to copies, so relinking has to come after it; until
    // then links inside the copy may still lead to the source scene.
    if (spkCopy)
        spkCopy->RelinkByCopyMap(kMap);
    pkScene->RelinkByName(pkScene);
    CHtmlPage kPage;
    // The folder is one that should not exist, which exercises the page code without leaving files
    // behind.
    pkScene->WriteHTML("/nonexistent-folder-for-pages/", kPage);
    CStream kStream;
    std::vector<uint8_t> kAgain;
    kStream.SaveToBuffer(pkScene, kAgain);
}
} // namespace

TEST(SceneExtStream, AFullSceneRoundTripsAndRuns)
{
    // The random source is static and shared by all emitters, so it is set before the scene runs
    // and reset at the end to keep other tests unaffected.
    CParticleControl::SetRandomSource(&FixedDraw, nullptr);
    SmartPointer<CNode> spkRoot = FullScene();
    const std::vector<uint8_t> kBytes = Save(spkRoot);
    ASSERT_FALSE(kBytes.empty());
    SmartPointer<CNode> spkLoaded = KdDynamicCast<CNode>(Load(kBytes).Get());
    ASSERT_TRUE(spkLoaded);
    // Equal sizes show that no object or list entry was lost or doubled by loading; the bytes
    // themselves are not compared.
    EXPECT_EQ(Save(spkLoaded).size(), kBytes.size());

    Exercise(spkRoot);
    Exercise(spkLoaded);
    CParticles* pkParticles = KdDynamicCast<CParticles>(spkLoaded->GetChild(4).Get());
    ASSERT_NE(pkParticles, nullptr);
    // The emitter has to find its particles again after loading; a count of 0 would mean that the
    // updates had no effect on them.
    EXPECT_GT(pkParticles->GetUpdateCount(), 0);
    CParticleControl::ResetRandomSource();
}

TEST(SceneExtStream, CorruptedBytesAreRefusedOrGiveAUsableScene)
{
    CParticleControl::SetRandomSource(&FixedDraw, nullptr);
    const std::vector<uint8_t> kBytes = Save(FullScene());
    ASSERT_FALSE(kBytes.empty());

    // A fixed pseudo-random sequence of single-byte changes past the header.
    TestBytes::CCorrupter kCorrupter(2718u, {0x00, 0x01, 0x7F, 0x80, 0xFF, 0x40});
    int iLoaded = 0;
    for (int i = 0; i < 800; ++i)
    {
        std::vector<uint8_t> kBroken = kCorrupter.Broken(kBytes, CStream::HEADER_SIZE, i);
        SmartPointer<CObject> spkLoaded = Load(kBroken);
        CSpatial* pkSpatial = KdDynamicCast<CSpatial>(spkLoaded.Get());
        // Covers both a refused load, which gives null, and a root that is no longer a spatial
        // object; neither can be exercised.
        if (!pkSpatial)
            continue;
        ++iLoaded;
        Exercise(pkSpatial);
    }
    // If every change were refused, Exercise would never run and the loop would prove nothing
    // about scenes that load damaged.
    EXPECT_GT(iLoaded, 0);
    CParticleControl::ResetRandomSource();
}
