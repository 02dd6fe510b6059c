#include "engine/scene/KeyframeClipControl.h"

#include "SceneExtTestUtil.h"
#include "engine/core/Node.h"
#include "engine/core/StreamRoundTrip.h"

#include <gtest/gtest.h>

using namespace SceneExtTest;

namespace
{
CKeyframeClipControl::KeyframeClip Clip(int iKind, float fStart, float fEnd)
{
    CKeyframeClipControl::KeyframeClip kClip;
    kClip.m_iKind = iKind;
    kClip.m_fStart = fStart;
    kClip.m_fEnd = fEnd;
    return kClip;
}

// Idle clip 0..10, walk clip 20..30, one instance of walk at 5 playing twice;
// window [0, 100]. The translation follows the control time: x = time.
CKeyframeClipControl* WalkControl()
{
    CKeyframeClipControl* pkControl = new CKeyframeClipControl;
    pkControl->m_fMaxTime = 100.0f;
    pkControl->m_kClips = {Clip(CKeyframeClipControl::CK_IDLE, 0, 10),
                           Clip(CKeyframeClipControl::CK_LOOP, 20, 30)};
    pkControl->m_kInstances = {{5.0f, 1, 2}};
    pkControl->m_kKeyTimes = {0.0f, 100.0f};
    pkControl->m_kTranslationKeys = {Vector3(0, 0, 0), Vector3(100, 0, 0)};
    return pkControl;
}
} // namespace

TEST(KeyframeClipControlTest, InstancesAndTheIdleClipMapTheTime)
{
    SmartPointer<CNode> spkNode = new CNode;
    CKeyframeClipControl* pkControl = WalkControl();
    spkNode->AttachControl(pkControl);
    struct SCase
    {
        float fTime;
        float fControlTime;
    } akCases[] = {
        {0.0f, 0.0f},   // before the instance: idle
        {12.0f, 27.0f}, // first repeat
        {20.0f, 25.0f}, // second repeat
        {26.0f, 1.0f},  // both repeats done: idle again
        {30.0f, 5.0f},
    };
    for (const SCase& rkCase : akCases)
    {
        SCOPED_TRACE(rkCase.fTime);
        EXPECT_FLOAT_EQ(pkControl->MapTime(pkControl->ScaleTime(rkCase.fTime)),
                        rkCase.fControlTime);
        EXPECT_EQ(pkControl->UpdateTransform(rkCase.fTime), 0);
        EXPECT_NEAR(spkNode->m_kMatrix[3][0], rkCase.fControlTime, 1e-4f);
    }

    // Frequency and phase: the mapped time still lands on the same key time.
    pkControl->m_fFrequency = 2.0f;
    pkControl->m_fPhase = 1.0f;
    float fMapped = pkControl->MapTime(pkControl->ScaleTime(6.0f));
    EXPECT_FLOAT_EQ(fMapped, 22.0f); // scaled 13, instance at 11, 2 into walk
    pkControl->UpdateTransform(6.0f);
    EXPECT_NEAR(spkNode->m_kMatrix[3][0], 22.0f, 1e-4f);
}

TEST(KeyframeClipControlTest, ClipTimesOfHoldEmptyLongAndInvalidClips)
{
    CKeyframeClipControl kControl;
    kControl.m_fMinTime = -7.0f;
    kControl.m_kClips = {
        Clip(CKeyframeClipControl::CK_HOLD, 3, 9), Clip(CKeyframeClipControl::CK_LOOP, 4, 4),
        Clip(CKeyframeClipControl::CK_LOOP, 6, 2), Clip(CKeyframeClipControl::CK_LOOP, 0, 0.5f)};
    struct SCase
    {
        float fTime;
        int iClip;
        float fExpected;
    } akCases[] = {
        {5.0f, 0, 3.0f},                      // hold: its start
        {100.0f, 1, 4.0f},                    // length 0 holds at its start
        {100.0f, 2, 6.0f},                    // negative length holds at its start
        {1.0e7f, 3, 0.0f},                    // far beyond: a remainder, at once
        {1.25f, 3, 0.25f}, {-1.0f, 3, -1.0f}, // negative time lies below the clip
        {1.0f, 9, -7.0f},                     // no such clip: the window's start
        {1.0f, -1, -7.0f},
    };
    for (const SCase& rkCase : akCases)
    {
        SCOPED_TRACE(testing::Message() << rkCase.fTime << " in clip " << rkCase.iClip);
        EXPECT_FLOAT_EQ(kControl.GetClipTime(rkCase.fTime, rkCase.iClip), rkCase.fExpected);
    }
    EXPECT_EQ(kControl.FindClipOfKind(CKeyframeClipControl::CK_LOOP), 1);
    EXPECT_EQ(kControl.FindClipOfKind(CKeyframeClipControl::CK_IDLE), -1);

    // No instance and no idle clip: the window's start.
    EXPECT_EQ(kControl.MapTime(50.0f), -7.0f);
}

TEST(KeyframeClipControlTest, InstancesNamingNoClipAreIgnored)
{
    SmartPointer<CNode> spkNode = new CNode;
    CKeyframeClipControl* pkControl = WalkControl();
    spkNode->AttachControl(pkControl);
    pkControl->m_kInstances.push_back({8.0f, 17, 1});
    pkControl->m_kInstances.push_back({9.0f, -3, 1});
    // The walk instance still plays; the bad ones change nothing.
    EXPECT_FLOAT_EQ(pkControl->MapTime(12.0f), 27.0f);
    EXPECT_EQ(pkControl->UpdateTransform(12.0f), 0);

    // A lone bad instance leaves the idle clip in play.
    pkControl->m_kInstances = {{0.0f, 5, 1}};
    EXPECT_FLOAT_EQ(pkControl->MapTime(3.0f), 3.0f);

    // An instance of a zero-length clip gives the clip's start.
    pkControl->m_kClips.push_back(Clip(CKeyframeClipControl::CK_LOOP, 40, 40));
    pkControl->m_kInstances = {{0.0f, 2, 3}};
    EXPECT_FLOAT_EQ(pkControl->MapTime(3.0f), 40.0f);
}

TEST(KeyframeClipControlTest, FrequencyZeroEvaluatesAtThePhase)
{
    SmartPointer<CNode> spkNode = new CNode;
    CKeyframeClipControl* pkControl = WalkControl();
    pkControl->m_fFrequency = 0.0f;
    pkControl->m_fPhase = 26.0f;
    spkNode->AttachControl(pkControl);
    EXPECT_EQ(pkControl->UpdateTransform(50.0f), 0);
    // Scaled time 26 for every time: the instance started at 26 is 0 into walk,
    // and the keyframe part clamps its control time 26 into the window.
    EXPECT_NEAR(spkNode->m_kMatrix[3][0], 26.0f, 1e-4f);
}

TEST(KeyframeClipControlTest, CopiesAreClampedAndRoundTripsKeepClips)
{
    CKeyframeClipControl kControl;
    kControl.m_kClips = {Clip(CKeyframeClipControl::CK_IDLE, 0, 10)};
    for (int i = 0; i < 32; ++i)
        kControl.m_kClips[0].m_aucCarried[i] = (uint8_t)(i * 7);
    kControl.m_kClips[0].m_iCarried = 1234;
    kControl.m_kInstances = {{1.5f, 0, 4000000000u}, {2.5f, -1, 1}};
    kControl.m_kTranslationKeys = {Vector3(1, 1, 1)};
    kControl.m_eRepeatType = CControl::RT_WRAP;

    SmartPointer<CObject> spkCopy = kControl.Clone();
    CKeyframeClipControl* pkCopy = KdDynamicCast<CKeyframeClipControl>(spkCopy.Get());
    ASSERT_NE(pkCopy, nullptr);
    EXPECT_EQ(pkCopy->m_eRepeatType, CControl::RT_CLAMP);
    EXPECT_EQ(pkCopy->m_kClips.size(), 1u);

    EXPECT_EQ(kControl.GetDiskUsed(), 24 + 20 + 29 + 97 + 12 + 8 + 48 + 24);
    ExpectStreamRoundTrip(
        kControl,
        [](const CKeyframeClipControl& a, const CKeyframeClipControl& b)
        {
            ASSERT_EQ(b.m_kClips.size(), 1u);
            EXPECT_EQ(std::memcmp(b.m_kClips[0].m_aucCarried, a.m_kClips[0].m_aucCarried, 32), 0);
            EXPECT_EQ(b.m_kClips[0].m_iCarried, 1234);
            EXPECT_EQ(b.m_kClips[0].m_iKind, CKeyframeClipControl::CK_IDLE);
            EXPECT_EQ(b.m_kClips[0].m_fEnd, 10.0f);
            ASSERT_EQ(b.m_kInstances.size(), 2u);
            EXPECT_EQ(b.m_kInstances[0].m_uiRepeatCount, 4000000000u);
            EXPECT_EQ(b.m_kInstances[1].m_iClip, -1);
            EXPECT_EQ(b.m_kInstances[1].m_fStart, 2.5f);
            EXPECT_EQ(b.m_kTranslationKeys, a.m_kTranslationKeys);
            EXPECT_EQ(b.m_eRepeatType, CControl::RT_WRAP) << "the stream keeps what was saved";
        });
}
