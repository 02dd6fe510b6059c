/*
 * Checks how two texture classes are saved, copied and shown as HTML, and which class names the
 * factory can create. Saved bytes are compared with a fixed layout, and stream round trips must
 * bring back values and links. Clone is expected to keep plain values and leave links null, while
 * DeepCopy follows the links. A copy map passed to DeepCopy carries the sharing, so an object
 * reached twice is copied once.
 */
#include "engine/scene/NormalBumpTex.h"
#include "engine/scene/TextureMap.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/StreamRoundTrip.h"
#include "engine/scene/SceneTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(NormalBumpTexTest, NewTextureSavesFlagsScalesAndEmptyLinks)
{
    CNormalBumpTex kBump;
    std::vector<uint8_t> kBytes = SavedBytes(kBump);
    size_t uiBase = (size_t)kBump.CMaterialBase::GetDiskUsed();
    // The class adds 18 bytes after the base part: two one-byte flags at 0 and 1, two floats at 2
    // to 9, and two 32-bit links at 10 to 17. A new or widened saved field changes this size and
    // every offset below.
    ASSERT_EQ(kBytes.size(), uiBase + 18);
    EXPECT_EQ(kBytes[uiBase], 1);
    EXPECT_EQ(kBytes[uiBase + 1], 1);
    float afScale[2];
    int32_t aiLink[2];
    // Copied out with memcpy because an offset of uiBase + 2 need not be aligned for a float.
    std::memcpy(afScale, kBytes.data() + uiBase + 2, 8);
    std::memcpy(aiLink, kBytes.data() + uiBase + 10, 8);
    EXPECT_EQ(afScale[0], 1.0f);
    EXPECT_EQ(afScale[1], 1.0f);
    // A null link is saved as 0.
    EXPECT_EQ(aiLink[0], 0);
    EXPECT_EQ(aiLink[1], 0);
}

TEST(NormalBumpTexTest, RoundTripCloneAndDeepCopy)
{
    CNormalBumpTex kBump;
    kBump.m_abFlag[1] = false;
    kBump.m_afScale[0] = 2.5f;
    CTextureMap* pkFirst = new CTextureMap;
    pkFirst->SetName("normals");
    kBump.m_aspkSubTexture[0] = pkFirst;
    // Both slots hold the same texture, so the checks below can tell one shared object from two
    // equal ones.
    kBump.m_aspkSubTexture[1] = pkFirst;
    ExpectStreamRoundTrip(kBump,
                          [](const CNormalBumpTex& a, const CNormalBumpTex& b)
                          {
                              EXPECT_TRUE(b.m_abFlag[0]);
                              EXPECT_FALSE(b.m_abFlag[1]);
                              EXPECT_EQ(b.m_afScale[0], 2.5f);
                              ASSERT_NE(b.m_aspkSubTexture[0].Get(), nullptr);
                              EXPECT_STREQ(b.m_aspkSubTexture[0]->GetName(), "normals");
                              // Comparing addresses, not names, shows that loading rebuilt one
                              // texture with two links to it.
                              EXPECT_EQ(b.m_aspkSubTexture[0].Get(), b.m_aspkSubTexture[1].Get());
                          });
    SmartPointer<CObject> spkClone = kBump.Clone();
    CNormalBumpTex* pkClone = KdDynamicCast<CNormalBumpTex>(spkClone.Get());
    EXPECT_FALSE(pkClone->m_abFlag[1]);
    // Clone copied the flag but not the link, so a clone starts without sub-textures.
    EXPECT_EQ(pkClone->m_aspkSubTexture[0].Get(), nullptr);
    CCopyMap kMap;
    SmartPointer<CObject> spkCopy = kBump.DeepCopy(kMap);
    CNormalBumpTex* pkCopy = KdDynamicCast<CNormalBumpTex>(spkCopy.Get());
    ASSERT_NE(pkCopy->m_aspkSubTexture[0].Get(), nullptr);
    // The copy must have a texture of its own. Together with the next check this means one new
    // object for both slots, neither the original nor two copies.
    EXPECT_NE(pkCopy->m_aspkSubTexture[0].Get(), pkFirst);
    EXPECT_EQ(pkCopy->m_aspkSubTexture[0].Get(), pkCopy->m_aspkSubTexture[1].Get());
}

TEST(TextureMapTest, PageWithoutImageHasTheChannelRowOnly)
{
    // WriteHTML gets this folder because a map with an image also puts an image file there.
    CTempFolder kDir;
    CTextureMap kMap;
    kMap.m_iUVWChannel = 7;
    CHtmlPage kPage;
    kMap.WriteHTML(kDir.Folder().c_str(), kPage);
    std::string kText = kPage.GetText();
    EXPECT_NE(kText.find("CTextureMap"), std::string::npos);
    EXPECT_NE(kText.find("m_iUVWChannel"), std::string::npos);
    EXPECT_EQ(kText.find("m_spkImage"), std::string::npos);
    EXPECT_EQ(CountOf(kText, "<A HREF"), 0u);

    SmartPointer<KD::CImage> spkImage = MakeSolidImage(2, 2, PF_BGR24, 0);
    kMap.m_spkImage = spkImage;
    // A fresh page is used so that text from the first one cannot satisfy the search.
    CHtmlPage kLinked;
    kMap.WriteHTML(kDir.Folder().c_str(), kLinked);
    EXPECT_NE(kLinked.GetText().find("m_spkImage"), std::string::npos);
    EXPECT_TRUE(FileExistsForTest(kDir / spkImage->GetHtmlFileName(false)));
}

TEST(TextureMapTest, CloneKeepsChannelAndDeepCopiesShareOneImageCopy)
{
    SmartPointer<KD::CImage> spkImage = MakeSolidImage(2, 3, PF_BGR24, 0x00FF00);
    SmartPointer<CTextureMap> spkA = new CTextureMap;
    SmartPointer<CTextureMap> spkB = new CTextureMap;
    spkA->m_iUVWChannel = 3;
    spkA->m_spkImage = spkImage;
    spkB->m_spkImage = spkImage;

    SmartPointer<CObject> spkClone = spkA->Clone();
    CTextureMap* pkClone = KdDynamicCast<CTextureMap>(spkClone.Get());
    EXPECT_EQ(pkClone->m_iUVWChannel, 3);
    EXPECT_EQ(pkClone->m_spkImage.Get(), nullptr);

    // Both DeepCopy calls get the same map. It is what lets the second call find the image copy
    // made by the first; the two textures have no other connection.
    CCopyMap kMap;
    SmartPointer<CObject> spkCopyA = spkA->DeepCopy(kMap);
    SmartPointer<CObject> spkCopyB = spkB->DeepCopy(kMap);
    CTextureMap* pkCopyA = KdDynamicCast<CTextureMap>(spkCopyA.Get());
    CTextureMap* pkCopyB = KdDynamicCast<CTextureMap>(spkCopyB.Get());
    ASSERT_NE(pkCopyA->m_spkImage.Get(), nullptr);
    EXPECT_NE(pkCopyA->m_spkImage.Get(), spkImage.Get());
    EXPECT_EQ(pkCopyA->m_spkImage.Get(), pkCopyB->m_spkImage.Get());
    // The image is 2 wide and 3 high, so swapped dimensions would show here or in the width check
    // of the round trip.
    EXPECT_EQ(pkCopyA->m_spkImage->m_kPixels.m_iHeight, 3);

    ExpectStreamRoundTrip(*spkA,
                          [](const CTextureMap& a, const CTextureMap& b)
                          {
                              EXPECT_EQ(b.m_iUVWChannel, 3);
                              ASSERT_NE(b.m_spkImage.Get(), nullptr);
                              EXPECT_EQ(b.m_spkImage->m_kPixels.m_iWidth, 2);
                          });
}

TEST(TextureTest, AbstractAndDeclaredOnlyClassesHaveNullCreators)
{
    for (const char* pcName : {"CMultiTex", "CBlendTex", "CTexture", "CMaterial", "CMaterialBase"})
    {
        // Both checks are needed: the name has to be registered, and its creator has to be null. A
        // null result alone would not show that the name is known.
        EXPECT_TRUE(ClassFactoryContains(pcName)) << pcName;
        EXPECT_EQ(ClassFactoryFind(pcName), nullptr) << pcName;
    }
    for (const char* pcName :
         {"CTextureMap", "CNormalBumpTex", "CStandardMaterial", "CMultiMaterial", "CBlendMaterial"})
        EXPECT_NE(ClassFactoryFind(pcName), nullptr) << pcName;
}
