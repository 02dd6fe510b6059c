/*
 * Tests the material classes: a standard material with twelve texture slots, a multi-material with
 * a resizable list, and a blend of two materials with a mask. Each owns its textures or
 * sub-materials through counted references, and one object may sit in several slots. The tests
 * follow these references through streaming, cloning, deep copying, searching and the HTML pages.
 * A clone keeps plain values but drops the references, while a deep copy duplicates the referenced
 * objects through a shared map. Some cases compare or edit saved bytes at computed offsets, so
 * they depend on the record layout.
 */
#include "engine/scene/BlendMaterial.h"
#include "engine/scene/MultiMaterial.h"
#include "engine/scene/NormalBumpTex.h"
#include "engine/scene/StandardMaterial.h"
#include "engine/scene/TextureMap.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/StreamRoundTrip.h"
#include "engine/scene/SceneTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Copies the bytes instead of casting the pointer, since a field in a record need not be aligned.
// The caller must make sure that four bytes are present at the offset.
int32_t IntAt(const std::vector<uint8_t>& kBytes, size_t uiOffset)
{
    int32_t i = 0;
    std::memcpy(&i, kBytes.data() + uiOffset, 4);
    return i;
}

float FloatAt(const std::vector<uint8_t>& kBytes, size_t uiOffset)
{
    float f = 0.0f;
    std::memcpy(&f, kBytes.data() + uiOffset, 4);
    return f;
}

// Bytes of the CMaterialBase part of an object's record.
size_t BasePartSize(const CMaterialBase& rkMaterial)
{
    // The qualified call runs the base class version even if the object's class overrides it, so
    // the result is the offset at which the derived part begins.
    return (size_t)rkMaterial.CMaterialBase::GetDiskUsed();
}
} // namespace

TEST(StandardMaterialTest, NewMaterialSavesDefaultsAndTwelveEmptySlots)
{
    CStandardMaterial kMaterial;
    std::vector<uint8_t> kBytes = SavedBytes(kMaterial);
    size_t uiBase = BasePartSize(kMaterial);
    // The derived part holds 22 floats (88 bytes), the slot count (4) and twelve texture ids (48),
    // 140 bytes in all. If this size is wrong the test stops, because the offsets below would read
    // the wrong fields.
    ASSERT_EQ(kBytes.size(), uiBase + 140);
    const float afExpected[22] = {0.2f, 0.2f, 0.2f, 0.8f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f,
                                  0.0f, 0.5f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(FloatAt(kBytes, uiBase + 4 * i), afExpected[i]) << "float " << i;
    // The count follows the 22 floats, at 22 * 4 = 88, and the ids start right behind it at 92. An
    // id of 0 marks an empty slot.
    EXPECT_EQ(IntAt(kBytes, uiBase + 88), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(IntAt(kBytes, uiBase + 92 + 4 * i), 0) << "slot " << i;
}

TEST(StandardMaterialTest, RoundTripKeepsParametersAndTextures)
{
    CStandardMaterial kMaterial;
    kMaterial.SetName("stone");
    kMaterial.m_bTwoSided = true;
    kMaterial.m_kFilter = Vector3(0.1f, 0.2f, 0.3f);
    kMaterial.m_fSoftThresh = 0.75f;
    // The same map goes into the diffuse and the displacement slot, so the stream has to restore
    // one shared object rather than two equal ones.
    CTextureMap* pkMap = new CTextureMap;
    pkMap->m_iUVWChannel = 2;
    pkMap->m_spkImage = MakeSolidImage(3, 2, PF_BGR24, 0x102030);
    kMaterial.m_aspkTexture[CStandardMaterial::TT_Diffuse] = pkMap;
    // A different texture class in this slot shows that each loaded object gets its own type back.
    kMaterial.m_aspkTexture[CStandardMaterial::TT_Bump] = new CNormalBumpTex;
    kMaterial.m_aspkTexture[CStandardMaterial::TT_Displacement] = pkMap;

    ExpectStreamRoundTrip(
        kMaterial,
        [](const CStandardMaterial& a, const CStandardMaterial& b)
        {
            EXPECT_TRUE(b.m_bTwoSided);
            EXPECT_EQ(a.m_kFilter, b.m_kFilter);
            EXPECT_EQ(a.m_fSoftThresh, b.m_fSoftThresh);
            EXPECT_EQ(b.m_iTextureCount, 12);
            for (int i = 0; i < 12; ++i)
            {
                SCOPED_TRACE(i);
                // Empty slots have to stay empty and filled ones filled. The check must stop the
                // comparison on failure, as the next lines use both pointers.
                ASSERT_EQ(a.m_aspkTexture[i] == nullptr, b.m_aspkTexture[i] == nullptr);
                if (a.m_aspkTexture[i])
                {
                    EXPECT_EQ(a.m_aspkTexture[i]->GetType(), b.m_aspkTexture[i]->GetType());
                }
            }
            const CTextureMap* pkLoaded =
                KdDynamicCast<CTextureMap>(b.m_aspkTexture[CStandardMaterial::TT_Diffuse].Get());
            ASSERT_NE(pkLoaded, nullptr);
            EXPECT_EQ(pkLoaded->m_iUVWChannel, 2);
            // The image hangs below the texture, so finding it proves that links are followed
            // beyond the material's own slots.
            ASSERT_NE(pkLoaded->m_spkImage.Get(), nullptr);
            EXPECT_EQ(pkLoaded->m_spkImage->m_kPixels.m_iWidth, 3);
            EXPECT_EQ(b.m_aspkTexture[CStandardMaterial::TT_Displacement].Get(), pkLoaded)
                << "one texture in two slots stays one object";
        });
}

TEST(StandardMaterialTest, RecordWithFourteenTextureIdsFillsTwelveSlots)
{
    CStandardMaterial kMaterial;
    for (int i = 0; i < 12; ++i)
    {
        CTextureMap* pkMap = new CTextureMap;
        // The channel number marks each map with its slot, so that a shifted or swapped slot is
        // noticed after loading.
        pkMap->m_iUVWChannel = i;
        kMaterial.m_aspkTexture[i] = pkMap;
    }
    CStream kWriter;
    std::vector<uint8_t> kBytes;
    ASSERT_TRUE(kWriter.SaveToBuffer(&kMaterial, kBytes));
    // The material is the first record: raise its count to 14 and append two
    // more ids (those of slots 0 and 1) after its twelve.
    size_t uiEnd = CStream::HEADER_SIZE + (size_t)kMaterial.GetDiskUsed();
    // The count and the twelve ids take 4 + 12 * 4 = 52 bytes at the end of the record. The check
    // on the next line confirms that the offset really hits the count.
    size_t uiCount = uiEnd - 52;
    ASSERT_EQ(IntAt(kBytes, uiCount), 12);
    int32_t iFourteen = 14;
    std::memcpy(kBytes.data() + uiCount, &iFourteen, 4);
    // Both ids belong to textures already in the buffer, so they refer to existing objects.
    int32_t aiExtra[2] = {CStream::GetLinkId(kMaterial.m_aspkTexture[0]),
                          CStream::GetLinkId(kMaterial.m_aspkTexture[1])};
    // The eight new bytes push the following records back. The loader therefore has to read both
    // extra ids, even without a slot for them, or it would start the next record too early.
    kBytes.insert(kBytes.begin() + (long)uiEnd, (const uint8_t*)aiExtra,
                  (const uint8_t*)aiExtra + 8);

    CStream kReader;
    SmartPointer<CObject> spkLoaded = kReader.LoadFromBuffer(kBytes.data(), kBytes.size());
    CStandardMaterial* pkLoaded = KdDynamicCast<CStandardMaterial>(spkLoaded.Get());
    ASSERT_NE(pkLoaded, nullptr);
    EXPECT_EQ(pkLoaded->m_iTextureCount, 12);
    for (int i = 0; i < 12; ++i)
    {
        CTextureMap* pkMap = KdDynamicCast<CTextureMap>(pkLoaded->m_aspkTexture[i].Get());
        ASSERT_NE(pkMap, nullptr) << i;
        EXPECT_EQ(pkMap->m_iUVWChannel, i);
        EXPECT_EQ(pkMap->GetRefCount(), 1) << "the extra ids took no reference";
    }
    // The loaded material reports the size for twelve slots again, not for the fourteen ids in the
    // edited record.
    EXPECT_EQ(pkLoaded->GetDiskUsed(), kMaterial.GetDiskUsed());
}

TEST(StandardMaterialTest, CloneDropsTexturesAndDeepCopySharesCopies)
{
    CStandardMaterial kMaterial;
    kMaterial.m_fOpacity = 0.25f;
    CTextureMap* pkShared = new CTextureMap;
    // One texture in slots 0 and 5, to see whether a deep copy makes one new texture or two.
    kMaterial.m_aspkTexture[0] = pkShared;
    kMaterial.m_aspkTexture[5] = pkShared;

    SmartPointer<CObject> spkClone = kMaterial.Clone();
    CStandardMaterial* pkClone = KdDynamicCast<CStandardMaterial>(spkClone.Get());
    ASSERT_NE(pkClone, nullptr);
    EXPECT_EQ(pkClone->m_fOpacity, 0.25f);
    // The opacity came along, but the clone refers to none of the original's textures.
    for (const auto& rspkTexture : pkClone->m_aspkTexture)
        EXPECT_EQ(rspkTexture.Get(), nullptr);

    CCopyMap kMap;
    SmartPointer<CObject> spkCopy = kMaterial.DeepCopy(kMap);
    CStandardMaterial* pkCopy = KdDynamicCast<CStandardMaterial>(spkCopy.Get());
    ASSERT_NE(pkCopy, nullptr);
    ASSERT_NE(pkCopy->m_aspkTexture[0].Get(), nullptr);
    EXPECT_NE(pkCopy->m_aspkTexture[0].Get(), pkShared);
    // The map returns the copy made for slot 0 when slot 5 is reached, so the sharing survives.
    EXPECT_EQ(pkCopy->m_aspkTexture[0].Get(), pkCopy->m_aspkTexture[5].Get());
    EXPECT_EQ(kMaterial.DeepCopy(kMap), pkCopy) << "the map's copy is reused";
    // A search by type starting at the material also reaches the objects in its texture slots.
    EXPECT_EQ(kMaterial.FindObject(nullptr, &CTextureMap::ms_kType, false), pkShared);
}

TEST(StandardMaterialTest, PageListsEveryParameterAndLinksTheTexturePages)
{
    CTempFolder kDir;
    CStandardMaterial kMaterial;
    CTextureMap* pkMap = new CTextureMap;
    kMaterial.m_aspkTexture[CStandardMaterial::TT_Reflection] = pkMap;
    CHtmlPage kPage;
    // Fills the page for the material and also writes a page of its own for the texture into the
    // folder, which is why a temporary folder is needed.
    kMaterial.WriteHTML(kDir.Folder().c_str(), kPage);
    std::string kText = kPage.GetText();
    for (const char* pcLabel : {"CMaterialBase", "CStandardMaterial", "m_kAmbient", "m_fSoftThresh",
                                "m_aspkTexture", "TT_Ambient", "TT_Displacement"})
        EXPECT_NE(kText.find(pcLabel), std::string::npos) << pcLabel;
    std::string kFile = pkMap->GetHtmlFileName(false);
    // Only one of the twelve slots is set, so there is exactly one link, and it names the
    // texture's file.
    EXPECT_EQ(CountOf(kText, "<A HREF"), 1u);
    EXPECT_NE(kText.find(kFile), std::string::npos);
    EXPECT_NE(kText.find("TT_Reflection</TH>"), std::string::npos);
    EXPECT_TRUE(FileExistsForTest(kDir / kFile));
}

TEST(MaterialBaseTest, PageShowsTheTwoSidedFlag)
{
    for (bool bTwoSided : {true, false})
    {
        CTextureMap kTexture; // a concrete material base without further objects
        kTexture.m_bTwoSided = bTwoSided;
        CHtmlPage kPage;
        // The qualified call writes just the base part of the page. No further objects are
        // involved, so an empty folder name is enough.
        kTexture.CMaterialBase::WriteHTML("", kPage);
        std::string kText = kPage.GetText();
        EXPECT_NE(kText.find("m_bTwoSided"), std::string::npos);
        EXPECT_NE(kText.find(bTwoSided ? "true" : "false"), std::string::npos);
    }
}

TEST(MultiMaterialTest, QuantityReleasesEverySubMaterialAndIndexIsChecked)
{
    CMultiMaterial kMulti;
    SmartPointer<CStandardMaterial> aspkSub[5];
    kMulti.SetSubMaterialQuantity(5);
    for (int i = 0; i < 5; ++i)
    {
        aspkSub[i] = new CStandardMaterial;
        EXPECT_TRUE(kMulti.SetSubMaterial(i, aspkSub[i]));
        // One reference is held by the local array and one by the multi-material.
        EXPECT_EQ(aspkSub[i]->GetRefCount(), 2);
    }
    // Valid indices run from 0 to 4. Both the first one past the end and a negative one are
    // refused.
    EXPECT_FALSE(kMulti.SetSubMaterial(5, aspkSub[0]));
    EXPECT_FALSE(kMulti.SetSubMaterial(-1, aspkSub[0]));
    // Setting a quantity starts afresh instead of cutting the list: going from 5 to 3 also empties
    // slots 0 to 2.
    EXPECT_TRUE(kMulti.SetSubMaterialQuantity(3));
    ASSERT_EQ(kMulti.GetSubMaterialQuantity(), 3);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(aspkSub[i]->GetRefCount(), 1) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(kMulti.GetSubMaterial(i), nullptr);
}

TEST(MultiMaterialTest, PageLinksOnlySetSlotsAndRoundTripKeepsEmptySlots)
{
    CTempFolder kDir;
    CMultiMaterial kMulti;
    kMulti.SetSubMaterialQuantity(3);
    CStandardMaterial* pkSub = new CStandardMaterial;
    pkSub->m_fShininess = 0.125f;
    // Only the middle slot is set, so that an empty one lies on either side of it.
    kMulti.SetSubMaterial(1, pkSub);

    CHtmlPage kPage;
    kMulti.WriteHTML(kDir.Folder().c_str(), kPage);
    std::string kText = kPage.GetText();
    size_t uiRow = kText.find("m_kSubMaterials");
    ASSERT_NE(uiRow, std::string::npos);
    // The search starts at the sub-material row, so that links further up the page would not be
    // counted.
    EXPECT_EQ(CountOf(kText.substr(uiRow), "<A HREF"), 1u);
    EXPECT_TRUE(FileExistsForTest(kDir / pkSub->GetHtmlFileName(false)));

    ExpectStreamRoundTrip(kMulti,
                          [](const CMultiMaterial& a, const CMultiMaterial& b)
                          {
                              ASSERT_EQ(b.GetSubMaterialQuantity(), 3);
                              // Empty slots are stored too. If they were skipped, the sub-material
                              // would move from index 1 to index 0.
                              EXPECT_EQ(b.GetSubMaterial(0), nullptr);
                              EXPECT_EQ(b.GetSubMaterial(2), nullptr);
                              const CStandardMaterial* pkLoaded =
                                  KdDynamicCast<CStandardMaterial>(b.GetSubMaterial(1));
                              ASSERT_NE(pkLoaded, nullptr);
                              EXPECT_EQ(pkLoaded->m_fShininess, 0.125f);
                          });

    CCopyMap kMap;
    SmartPointer<CObject> spkCopy = kMulti.DeepCopy(kMap);
    CMultiMaterial* pkCopy = KdDynamicCast<CMultiMaterial>(spkCopy.Get());
    ASSERT_NE(pkCopy, nullptr);
    ASSERT_EQ(pkCopy->GetSubMaterialQuantity(), 3);
    // The map is searched by the id of the original object and gives the copy that was made of it.
    EXPECT_EQ(pkCopy->GetSubMaterial(1), kMap.Find(pkSub->GetObjectId()));
    EXPECT_NE(pkCopy->GetSubMaterial(1), pkSub);
    SmartPointer<CObject> spkClone = kMulti.Clone();
    // The clone does not even keep the number of slots, so it has to be sized before sub-materials
    // can be set.
    EXPECT_EQ(KdDynamicCast<CMultiMaterial>(spkClone.Get())->GetSubMaterialQuantity(), 0);
}

TEST(BlendMaterialTest, SettersWalksCopiesAndRecord)
{
    CBlendMaterial kBlend;
    kBlend.m_fBlend = 0.4f;
    CStandardMaterial* pkFirst = new CStandardMaterial;
    pkFirst->SetName("first");
    CStandardMaterial* pkSecond = new CStandardMaterial;
    pkSecond->SetName("second");
    CTextureMap* pkMask = new CTextureMap;
    pkMask->SetName("mask");
    kBlend.SetBlendMaterial(0, pkFirst);
    // Index 5 is not refused but ends up in slot 1, unlike the multi-material, which rejects an
    // index out of range.
    kBlend.SetBlendMaterial(5, pkSecond);
    kBlend.SetBlendMask(pkMask);
    EXPECT_EQ(kBlend.m_aspkMtl[0].Get(), pkFirst);
    EXPECT_EQ(kBlend.m_aspkMtl[1].Get(), pkSecond);

    std::vector<CObject*> kAll;
    kBlend.FindAllObjects(kAll, nullptr, &CMaterialBase::ms_kType, true);
    // The four hits are the blend itself, then the mask, then the two materials in slot order.
    // Textures are found as well, because they derive from the material base and the search
    // includes derived types.
    ASSERT_EQ(kAll.size(), 4u);
    EXPECT_EQ(kAll[1], pkMask);
    EXPECT_EQ(kAll[2], pkFirst);
    EXPECT_EQ(kAll[3], pkSecond);

    ExpectStreamRoundTrip(kBlend,
                          [](const CBlendMaterial& a, const CBlendMaterial& b)
                          {
                              EXPECT_EQ(b.m_fBlend, 0.4f);
                              // Each pointer is checked before its name is read, since a lost link
                              // would otherwise be dereferenced as null.
                              ASSERT_NE(b.m_spkMask.Get(), nullptr);
                              EXPECT_STREQ(b.m_spkMask->GetName(), "mask");
                              ASSERT_NE(b.m_aspkMtl[0].Get(), nullptr);
                              EXPECT_STREQ(b.m_aspkMtl[0]->GetName(), "first");
                              ASSERT_NE(b.m_aspkMtl[1].Get(), nullptr);
                              EXPECT_STREQ(b.m_aspkMtl[1]->GetName(), "second");
                          });

    SmartPointer<CObject> spkClone = kBlend.Clone();
    CBlendMaterial* pkClone = KdDynamicCast<CBlendMaterial>(spkClone.Get());
    EXPECT_EQ(pkClone->m_fBlend, 0.4f);
    // The blend factor is kept in the clone, while the mask and both materials are left out.
    EXPECT_EQ(pkClone->m_spkMask.Get(), nullptr);
    EXPECT_EQ(pkClone->m_aspkMtl[0].Get(), nullptr);

    CCopyMap kMap;
    SmartPointer<CObject> spkCopy = kBlend.DeepCopy(kMap);
    CBlendMaterial* pkCopy = KdDynamicCast<CBlendMaterial>(spkCopy.Get());
    ASSERT_NE(pkCopy, nullptr);
    EXPECT_EQ(pkCopy->m_spkMask.Get(), kMap.Find(pkMask->GetObjectId()));
    EXPECT_EQ(pkCopy->m_aspkMtl[1].Get(), kMap.Find(pkSecond->GetObjectId()));
    // Two nulls would also compare equal in the line above, so the copy has to be shown to exist.
    EXPECT_NE(pkCopy->m_aspkMtl[1].Get(), nullptr);

    CHtmlPage kPage;
    CBlendMaterial kBare;
    // Nothing is attached to this blend, so no mask row is written and no folder is needed for
    // further pages.
    kBare.WriteHTML("", kPage);
    EXPECT_EQ(kPage.GetText().find("m_spkMask"), std::string::npos) << "rows only when set";
}
