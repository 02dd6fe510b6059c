/*
 * Checks a control that switches the m_bOn flag of its node when an update passes a key time. The
 * control keeps its place in the key list in m_iNextKey, so the result of an update depends on the
 * times of earlier updates as well as on the current one. Further tests follow keys and place
 * through cloning and streaming, and check that relinking gets past this control to the next in
 * the chain.
 */
#include "engine/scene/BooleanControl.h"

#include "SceneExtTestUtil.h"
#include "engine/core/Node.h"
#include "engine/core/StreamRoundTrip.h"
#include "engine/scene/LinkControl.h"

#include <gtest/gtest.h>

using namespace SceneExtTest;

namespace
{
CBooleanControl* OffOnOff()
{
    CBooleanControl* pkControl = new CBooleanControl;
    pkControl->AddKey(false, 1.0f);
    pkControl->AddKey(true, 3.0f);
    pkControl->AddKey(false, 5.0f);
    return pkControl;
}
} // namespace

TEST(BooleanControlTest, WritesOnlyWhenTheTimePassesAKey)
{
    SmartPointer<CNode> spkNode = new CNode;
    CBooleanControl* pkControl = OffOnOff();
    spkNode->AttachControl(pkControl);

    // Time, flag before the update, flag after it.
    struct SStep
    {
        float fTime;
        bool bBefore;
        bool bAfter;
    } akSteps[] = {
        {0.0f, true, true},   // no key passed: unchanged
        {2.0f, true, false},  // off at 1
        {4.0f, false, true},  // on at 3
        {6.0f, true, false},  // off at 5
        {2.0f, false, false}, // back in time: nothing written
        {4.0f, false, true},  // on at 3 again
    };
    for (const SStep& rkStep : akSteps)
    {
        SCOPED_TRACE(rkStep.fTime);
        // The flag is set by hand before each step, so a key that fires shows as a change and a
        // step that passes no key shows the value put in here.
        spkNode->m_bOn = rkStep.bBefore;
        // Inactive makes no difference: the world update calls it regardless.
        pkControl->m_bActive = rkStep.fTime != 4.0f;
        EXPECT_EQ(pkControl->UpdateTransform(rkStep.fTime), -1);
        EXPECT_EQ(spkNode->m_bOn, rkStep.bAfter);
    }

    // Through the world update of the spatial.
    spkNode->m_bOn = true;
    // The loop ended at time 4 with the key at 3 already passed, so going to 6 passes the off key
    // at 5 and clears the flag.
    spkNode->UpdateSubtree(6.0f, false);
    EXPECT_FALSE(spkNode->m_bOn);
}

TEST(BooleanControlTest, CopyCarriesKeysAndNextKeyStreamCarriesKeysOnly)
{
    CBooleanControl kControl;
    kControl.AddKey(true, 1.0f);
    kControl.AddKey(false, 2.0f);
    // AddKey takes a bool, so the byte is set directly; 5 must survive the stream without being
    // reduced to 1.
    kControl.m_kBoolKeys[0].m_ucValue = 5;
    // 1.5 lies past the key at 1 and before the key at 2, so the next key is index 1.
    kControl.UpdateTransform(1.5f);
    ASSERT_EQ(kControl.m_iNextKey, 1);

    SmartPointer<CObject> spkCopy = kControl.Clone();
    CBooleanControl* pkCopy = KdDynamicCast<CBooleanControl>(spkCopy.Get());
    ASSERT_NE(pkCopy, nullptr);
    EXPECT_EQ(pkCopy->m_iNextKey, 1);
    EXPECT_EQ(pkCopy->m_kBoolKeys.size(), 2u);

    EXPECT_EQ(kControl.GetDiskUsed(), 24 + 15 + 29 + 4 + 16);
    ExpectStreamRoundTrip(kControl,
                          [](const CBooleanControl& a, const CBooleanControl& b)
                          {
                              ASSERT_EQ(b.m_kBoolKeys.size(), 2u);
                              EXPECT_EQ(b.m_kBoolKeys[0].m_ucValue, 5);
                              EXPECT_EQ(b.m_kBoolKeys[0].m_fTime, 1.0f);
                              EXPECT_EQ(b.m_kBoolKeys[1].m_ucValue, 0);
                              EXPECT_EQ(b.m_kBoolKeys[1].m_fTime, 2.0f);
                              EXPECT_EQ(b.m_iNextKey, 0);
                          });
}

TEST(BooleanControlTest, RelinkingReachesTheControlsBehindIt)
{
    SmartPointer<CNode> spkRoot = new CNode;
    CNode* pkTarget = new CNode;
    pkTarget->SetName("target");
    CNode* pkHolder = new CNode;
    // The target becomes child 0 and the holder child 1, and the copy is read back by these
    // indices.
    spkRoot->AttachChild(pkTarget);
    spkRoot->AttachChild(pkHolder);

    CBooleanControl* pkBoolean = OffOnOff();
    CLinkControl* pkLink = new CLinkControl;
    pkLink->AddKey(0.0f, pkTarget, Matrix4::IDENTITY);
    pkBoolean->m_spkNext = pkLink;
    pkHolder->AttachControl(pkBoolean);

    CCopyMap kMap;
    SmartPointer<CNode> spkCopy = KdDynamicCast<CNode>(spkRoot->DeepCopy(kMap));
    ASSERT_TRUE(spkCopy);
    // The map filled by DeepCopy pairs originals with copies, so relinking has to be given the
    // same one.
    EXPECT_TRUE(spkCopy->RelinkByCopyMap(kMap));
    CNode* pkHolderCopy = KdDynamicCast<CNode>(spkCopy->GetChild(1).Get());
    ASSERT_NE(pkHolderCopy, nullptr);
    CLinkControl* pkLinkCopy =
        KdDynamicCast<CLinkControl>(pkHolderCopy->GetFirstControl()->m_spkNext.Get());
    ASSERT_NE(pkLinkCopy, nullptr);
    EXPECT_EQ(pkLinkCopy->m_kLinkObjects[0], spkCopy->GetChild(0).Get())
        << "the link behind the boolean control points at the copied target";
}
