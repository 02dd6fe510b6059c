/*
 * Checks a link control that ties the object it is attached to to a target which changes over
 * time. Its keys are parallel arrays of times, targets and matrices, and a lookup by time picks
 * one index for all of them. The tests first read keys directly, then rebind targets by name or
 * through the map that a deep copy fills, and finally run a world update on the relinked copy. The
 * last test reads a saved record by hand, once intact and once with a false count.
 */
#include "engine/scene/LinkControl.h"

#include "engine/core/Node.h"
#include "engine/core/SceneTestUtil.h"
#include "engine/core/Stream.h"

#include <gtest/gtest.h>

using namespace SceneTest;

TEST(LinkControlKeys, EarlierKeyHoldsBetweenKeys)
{
    CNode kA, kB;
    CLinkControl kLink;
    // A link without keys answers with no target and the identity matrix.
    EXPECT_EQ(kLink.GetObjectAt(0.0f), nullptr);
    EXPECT_EQ(kLink.GetMatrixAt(0.0f), Matrix4::IDENTITY);

    kLink.AddKey(0.0f, &kA, Translation(1, 0, 0));
    kLink.AddKey(10.0f, &kB, Translation(2, 0, 0));
    // The range covers every case time from -5 to 50, so the results depend on the keys alone.
    kLink.m_fMinTime = -100.0f;
    kLink.m_fMaxTime = 100.0f;
    // A key holds from its own time until the next one: 9.99 still gives kA, 10 gives kB. Time -5
    // lies before the first key and uses that key. The times also jump back, from 50 to 3, so a
    // lookup must not depend on the one before it.
    struct SCase
    {
        float fTime;
        CObject* pkTarget;
        float fOffsetX;
    } akCases[] = {{-5.0f, &kA, 1}, {0.0f, &kA, 1},  {5.0f, &kA, 1}, {9.99f, &kA, 1},
                   {10.0f, &kB, 2}, {50.0f, &kB, 2}, {3.0f, &kA, 1}, {10.5f, &kB, 2}};
    for (const SCase& rkCase : akCases)
    {
        EXPECT_EQ(kLink.GetObjectAt(rkCase.fTime), rkCase.pkTarget) << rkCase.fTime;
        // The x offset of a translation sits in row 3, column 0.
        EXPECT_EQ(kLink.GetMatrixAt(rkCase.fTime)[3][0], rkCase.fOffsetX) << rkCase.fTime;
    }
    // This link is attached to no object, which Update answers with false and UpdateTransform with
    // -1.
    EXPECT_FALSE(kLink.Update(1.0f));
    EXPECT_EQ(kLink.UpdateTransform(1.0f), -1);
}

TEST(LinkControlKeys, ArraysOfDifferentLengthsNeverIndexPastTheirEnd)
{
    CNode kA;
    CLinkControl kLink;
    // The arrays are filled directly, because AddKey would keep them the same length.
    kLink.m_kLinkMatrices.push_back(Translation(3, 0, 0));
    EXPECT_EQ(kLink.GetMatrixAt(0.0f), Matrix4::IDENTITY); // matrices but no times
    kLink.m_kLinkTimes = {0.0f, 1.0f, 2.0f};
    kLink.m_kLinkObjects = {&kA};
    kLink.m_fMaxTime = 10.0f;
    EXPECT_EQ(kLink.GetObjectAt(0.5f), &kA);
    // Time 5 selects key 2, but the target and matrix lists hold one entry each, so the lookup
    // falls back to null and identity. Time 0.5 selects key 0, which does have a target.
    EXPECT_EQ(kLink.GetObjectAt(5.0f), nullptr);
    EXPECT_EQ(kLink.GetMatrixAt(5.0f), Matrix4::IDENTITY);
}

TEST(LinkControlRelink, ByNameRefusesTargetsInsideTheBoundObject)
{
    SmartPointer<CNode> spkRoot = new CNode;
    CNode* pkHolder = new CNode;
    pkHolder->SetName("holder");
    CNode* pkInner = new CNode;
    pkInner->SetName("inner");
    CNode* pkOther = new CNode;
    pkOther->SetName("other");
    spkRoot->AttachChild(pkHolder);
    pkHolder->AttachChild(pkInner);
    spkRoot->AttachChild(pkOther);

    // Stale targets with the names to look for.
    CNode kStaleHolder, kStaleInner, kStaleOther;
    kStaleHolder.SetName("holder");
    kStaleInner.SetName("inner");
    kStaleOther.SetName("other");
    CLinkControl* pkLink = new CLinkControl;
    pkLink->AddKey(0.0f, &kStaleHolder, Matrix4::IDENTITY);
    pkLink->AddKey(1.0f, nullptr, Matrix4::IDENTITY);
    pkLink->AddKey(2.0f, &kStaleInner, Matrix4::IDENTITY);
    pkLink->AddKey(3.0f, &kStaleOther, Matrix4::IDENTITY);
    // Attaching to the holder makes the holder and the inner node forbidden targets, since an
    // object cannot follow itself or its own child.
    ASSERT_TRUE(pkHolder->AttachControl(pkLink));

    // The call succeeds even though two of the names are refused.
    EXPECT_TRUE(pkLink->RelinkByName(spkRoot));
    // Refused entries become null instead of being removed, so each target keeps the index of its
    // time and matrix.
    EXPECT_EQ(pkLink->m_kLinkObjects, (std::vector<CObject*>{nullptr, nullptr, nullptr, pkOther}));
}

TEST(LinkControlRelink, ThroughACopyMapFollowsCopiedTargetsOnly)
{
    SmartPointer<CNode> spkRoot = new CNode;
    CNode* pkHolder = new CNode;
    CNode* pkTarget = new CNode;
    spkRoot->AttachChild(pkHolder);
    spkRoot->AttachChild(pkTarget);
    // This node is not below the root, so the deep copy does not reach it and the map has no copy
    // of it.
    SmartPointer<CNode> spkOutside = new CNode;
    CLinkControl* pkLink = new CLinkControl;
    pkLink->AddKey(0.0f, pkTarget, Translation(0, 0, 1));
    pkLink->AddKey(1.0f, spkOutside, Matrix4::IDENTITY);
    pkHolder->AttachControl(pkLink);

    CCopyMap kMap;
    SmartPointer<CObject> spkCopy = spkRoot->DeepCopy(kMap);
    // Relinking is a second pass after DeepCopy, because it needs the map that the copy has
    // filled.
    ASSERT_TRUE(spkCopy->RelinkByCopyMap(kMap));
    CNode* pkRootCopy = KdDynamicCast<CNode>(spkCopy.Get());
    CSpatial* pkHolderCopy = pkRootCopy->GetChild(0);
    CLinkControl* pkLinkCopy = KdDynamicCast<CLinkControl>(pkHolderCopy->GetFirstControl());
    ASSERT_TRUE(pkLinkCopy);
    EXPECT_NE(pkLinkCopy, pkLink);
    EXPECT_EQ(pkLinkCopy->m_pkObject, pkHolderCopy);
    EXPECT_EQ(pkLinkCopy->m_kLinkObjects,
              (std::vector<CObject*>{pkRootCopy->GetChild(1).Get(), nullptr}));
    EXPECT_EQ(pkLinkCopy->m_kLinkMatrices[0], Translation(0, 0, 1));
    // The original keeps its targets.
    EXPECT_EQ(pkLink->m_kLinkObjects[1], spkOutside.Get());

    // Relinked copy drives the world update of the copied structure.
    pkRootCopy->GetChild(1)->m_kMatrix = Translation(7, 0, 0);
    pkRootCopy->UpdateSubtree(0.0f, true);
    // The target's world offset (7,0,0) combined with the link's own (0,0,1) gives (7,0,1). The
    // holder is child 0 and precedes its target, so the link needs the target's new position
    // within the same update.
    EXPECT_EQ(pkHolderCopy->m_kWorldMatrix, Translation(7, 0, 1));
}

TEST(LinkControlStream, RecordSizeAndMalformedCounts)
{
    CLinkControl kLink;
    kLink.AddKey(0.0f, nullptr, Matrix4::IDENTITY);
    kLink.AddKey(2.0f, nullptr, Translation(1, 1, 1));
    // Each key adds 72 bytes: 64 for the matrix, 4 for the time and 4 for the target's id.
    EXPECT_EQ(kLink.GetDiskUsed(), CLinkControl().GetDiskUsed() + 2 * (64 + 4 + 4));
    std::vector<uint8_t> kRecord = SaveRecord(&kLink);

    // The record read back by hand; then the same record with a matrix count
    // that the bytes left cannot hold.
    auto Read = [](std::vector<uint8_t> kBytes, CLinkControl& rkInto)
    {
        CStream kStream;
        kStream.ResetForRead(kBytes.data(), kBytes.size());
        char* pcType = nullptr;
        kStream.ReadString(pcType);
        delete[] pcType;
        rkInto.Load(kStream, kStream.CreateLink(&rkInto));
        return kStream.IsOk() && kStream.GetRemaining() == 0;
    };
    CLinkControl kLoaded;
    ASSERT_TRUE(Read(kRecord, kLoaded));
    EXPECT_EQ(kLoaded.m_kLinkTimes, kLink.m_kLinkTimes);
    EXPECT_EQ(kLoaded.m_kLinkObjects.size(), 2u);
    EXPECT_EQ(kLoaded.m_kLinkMatrices[1], Translation(1, 1, 1));

    // Behind the start of the matrix count lie 4 + 128 + 4 + 8 + 4 + 8 = 156 bytes, so the count
    // begins 156 bytes before the end.
    size_t uiMatrixCount = kRecord.size() - (4 + 2 * 64 + 4 + 2 * 4 + 4 + 2 * 4);
    // Setting the top byte of the little-endian count turns 2 into 0x10000002. Times 64 this would
    // wrap to 128 in 32 bits, exactly the size of the two real matrices, so the size check has to
    // use wider arithmetic or a division.
    kRecord[uiMatrixCount + 3] = 0x10;
    CLinkControl kRefused;
    EXPECT_FALSE(Read(kRecord, kRefused));
}
