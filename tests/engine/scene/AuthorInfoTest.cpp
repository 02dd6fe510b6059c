/*
 * Checks that an author info block keeps its texts through streaming, cloning, deep copying and
 * attachment to another object. Texts sit in numbered slots, 0 to 4 here, and a slot left unset or
 * given an empty text reads as null after loading. The first test streams the block directly, the
 * last one reaches it through an owner's custom data chain.
 */
#include "engine/scene/AuthorInfo.h"

#include "SceneExtTestUtil.h"
#include "engine/core/StreamRoundTrip.h"
#include "engine/core/TestClasses.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace SceneExtTest;

TEST(AuthorInfoTest, SavesAbsentTextsAsLengthZeroAndLoadsBackExactlyThePresentOnes)
{
    CAuthorInfo kInfo;
    kInfo.SetName("credits", 7);
    kInfo.SetInfo(1, "Ada");
    // The two texts add 3 and 12 to the expected size below, their lengths without a terminating
    // zero.
    kInfo.SetInfo(3, "Plennix team");
    kInfo.SetInfo(4, ""); // an empty text saves as length 0

    // CCustomData part: 24 + 11 ("CAuthorInfo") + 16 + 7 ("credits").
    EXPECT_EQ(kInfo.GetDiskUsed(), 24 + 11 + 16 + 7 + 20 + 3 + 12);
    ExpectStreamRoundTrip(kInfo,
                          [](const CAuthorInfo& a, const CAuthorInfo& b)
                          {
                              EXPECT_EQ(b.GetInfo(0), nullptr);
                              EXPECT_STREQ(b.GetInfo(1), "Ada");
                              EXPECT_EQ(b.GetInfo(2), nullptr);
                              EXPECT_STREQ(b.GetInfo(3), "Plennix team");
                              EXPECT_EQ(b.GetInfo(4), nullptr)
                                  << "an empty text comes back as none";
                              EXPECT_STREQ(b.GetDataName(), "credits");
                              EXPECT_EQ(b.m_iValueA, 7);
                          });
}

TEST(AuthorInfoTest, CopiesOwnTheirTextsAndDeepCopiesAreMadeOncePerMap)
{
    CAuthorInfo kInfo;
    kInfo.SetInfo(0, "first");
    SmartPointer<CObject> spkCopy = kInfo.Clone();
    CAuthorInfo* pkCopy = KdDynamicCast<CAuthorInfo>(spkCopy.Get());
    ASSERT_NE(pkCopy, nullptr);
    EXPECT_NE(pkCopy->GetInfo(0), kInfo.GetInfo(0));
    // Overwriting the source after the clone shows that the clone holds its own characters and not
    // a view of the source's buffer.
    kInfo.SetInfo(0, "changed");
    EXPECT_STREQ(pkCopy->GetInfo(0), "first");

    EXPECT_TRUE(kInfo.IsDerived(&CCustomData::ms_kType));
    EXPECT_FALSE(kInfo.IsDerived(&CControl::ms_kType));

    // Both calls need the same map: it remembers the copy made first, and the second call hands
    // that one back.
    CCopyMap kMap;
    SmartPointer<CObject> spkFirst = kInfo.DeepCopy(kMap);
    SmartPointer<CObject> spkSecond = kInfo.DeepCopy(kMap);
    EXPECT_EQ(spkFirst.Get(), spkSecond.Get());
}

TEST(AuthorInfoTest, TravelsOnAnObjectsCustomDataChain)
{
    SmartPointer<CTestObject> spkOwner = new CTestObject;
    CAuthorInfo* pkInfo = new CAuthorInfo;
    pkInfo->SetInfo(2, "two");
    ASSERT_TRUE(spkOwner->AttachCustomData(pkInfo));

    SmartPointer<CTestObject> spkLoaded = RoundTrip<CTestObject>(spkOwner);
    ASSERT_TRUE(spkLoaded);
    CAuthorInfo* pkLoaded = KdDynamicCast<CAuthorInfo>(spkLoaded->GetFirstCustomData());
    ASSERT_NE(pkLoaded, nullptr);
    EXPECT_STREQ(pkLoaded->GetInfo(2), "two");
}
