// Every scene-extension class whose structure can stand alone in a stream:
// GetDiskUsed is what Save writes and save, load, link gives it back.

#include "engine/scene/AnmImage.h"
#include "engine/scene/BoneSkinControl.h"
#include "engine/scene/ConnectControl.h"
#include "engine/scene/ConnectData.h"
#include "engine/scene/EditNormalControl.h"
#include "engine/scene/EditNormalData.h"
#include "engine/scene/MorphControl.h"
#include "engine/scene/MultiMaterial.h"
#include "engine/scene/SkinBoneControl.h"
#include "engine/scene/StandardMaterial.h"

#include "engine/core/StreamRoundTrip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

// Each part builds one object without the meshes or nodes it would normally point to, because a
// link to an object outside the stream could not be restored. Values that differ from the defaults
// are chosen so that a lost field shows up.
TEST(SceneRecordTest, ControlsAndDataWithoutMeshesOrBonesRoundTrip)
{
    CBoneSkinControl kBoneSkin;
    kBoneSkin.m_fFrequency = 2.0f;
    ExpectStreamRoundTrip(kBoneSkin,
                          [](const CBoneSkinControl& a, const CBoneSkinControl& b)
                          {
                              EXPECT_EQ(b.m_fFrequency, 2.0f);
                              EXPECT_TRUE(b.GetBones().empty());
                          });

    CSkinBoneControl kSkinBone;
    Matrix4 kOffset = Matrix4::IDENTITY;
    kOffset[3][2] = 4.0f;
    // The bone is null, so the vertex index 3, the weight and the offset are the only content to
    // compare. The moved offset would differ from an identity matrix left by a loader that skipped
    // it.
    kSkinBone.AddInfluence(3, nullptr, 0.5f, kOffset);
    ExpectStreamRoundTrip(kSkinBone,
                          [&](const CSkinBoneControl& a, const CSkinBoneControl& b)
                          {
                              ASSERT_EQ(b.GetInfluences().count(3), 1u);
                              EXPECT_EQ(b.GetInfluences().at(3)[0].m_fWeight, 0.5f);
                              EXPECT_EQ(b.GetInfluences().at(3)[0].m_kOffset, kOffset);
                          });

    CConnectControl kConnect;
    kConnect.m_spkData = new CConnectData;
    kConnect.m_spkData->m_akVertex[0] = {4, 5};
    kConnect.m_spkData->m_akVertex[1] = {6, 7};
    // An empty list beside a filled one checks that each inner list is stored with its own length
    // and that an empty one is not dropped.
    kConnect.m_spkData->m_akNormalLists[1] = {{}, {1, 2, 3}};
    ExpectStreamRoundTrip(kConnect,
                          [](const CConnectControl& a, const CConnectControl& b)
                          {
                              ASSERT_NE(b.m_spkData.Get(), nullptr);
                              EXPECT_EQ(b.m_spkData->m_akVertex[1], (std::vector<int>{6, 7}));
                              EXPECT_EQ(b.m_spkData->m_akNormalLists[1],
                                        a.m_spkData->m_akNormalLists[1]);
                              // After loading, the stamp reads -1.
                              EXPECT_EQ(b.m_spkData->m_afStamp[0], -1.0f);
                          });

    CEditNormalControl kEdit;
    kEdit.m_spkData = new CEditNormalData;
    // Forty bits need more than one 32-bit word and do not fill the second, so the exact bit count
    // has to be stored; a count rounded up to whole words would give 64.
    kEdit.m_spkData->AddEntry(nullptr, BitArray(40));
    kEdit.m_spkData->m_fWeldDistance = 0.5f;
    ExpectStreamRoundTrip(kEdit,
                          [](const CEditNormalControl& a, const CEditNormalControl& b)
                          {
                              ASSERT_NE(b.m_spkData.Get(), nullptr);
                              ASSERT_EQ(b.m_spkData->m_kEntries.size(), 1u);
                              EXPECT_EQ(b.m_spkData->m_kEntries[0].m_kSelection.GetBitCount(), 40);
                              EXPECT_EQ(b.m_spkData->m_fWeldDistance, 0.5f);
                          });
}

TEST(SceneRecordTest, CutOffAndOversizedRecordsAreRefused)
{
    // Each record, cut short or with a count raised far beyond its bytes,
    // loads as nothing and never reads past the buffer.
    CConnectData kConnect;
    // Each object below with lists gets at least one entry, so that its record contains counts and
    // data that a cut or an oversized number can hit.
    kConnect.m_akNormalLists[0] = {{1, 2}};
    CEditNormalData kEdit;
    kEdit.AddEntry(nullptr, BitArray(8));
    CSkinBoneControl kSkin;
    kSkin.AddInfluence(0, nullptr, 1.0f, Matrix4::IDENTITY);
    CMorphControl kMorph;
    kMorph.SetVertexQuantity(2);
    kMorph.m_kKeyTimes = {0.0f, 1.0f};
    kMorph.m_kWeights = {0.0f, 1.0f};
    CMultiMaterial kMulti;
    kMulti.SetSubMaterialQuantity(2);
    CStandardMaterial kStandard;
    CAnmImage kAnm;
    CBoneSkinControl kBoneSkin;
    for (CObject* pkObject : std::initializer_list<CObject*>{
             &kConnect, &kEdit, &kSkin, &kMorph, &kMulti, &kStandard, &kAnm, &kBoneSkin})
    {
        SCOPED_TRACE(pkObject->GetType()->GetName());
        CStream kWriter;
        std::vector<uint8_t> kBytes;
        ASSERT_TRUE(kWriter.SaveToBuffer(pkObject, kBytes));
        // Cuts go from one byte short down in steps of three and stop while the header is still
        // whole, so a refusal comes from the record and not from a broken header. As three and
        // four share no factor, the cuts fall at different places within the 4-byte fields.
        for (size_t uiCut = kBytes.size() - 1; uiCut > CStream::HEADER_SIZE; uiCut -= 3)
        {
            CStream kReader;
            EXPECT_EQ(kReader.LoadFromBuffer(kBytes.data(), uiCut).Get(), nullptr) << uiCut;
        }
        // Every 4-byte field in turn set to a huge count.
        for (size_t uiAt = CStream::HEADER_SIZE; uiAt + 4 <= kBytes.size(); ++uiAt)
        {
            std::vector<uint8_t> kBad = kBytes;
            // Times four this is 0xFFFFFFFC, which reads as -4 in a signed 32-bit product. A
            // bounds check that multiplied the count in an int would therefore let it pass.
            const int32_t iHuge = 0x3FFFFFFF;
            // The offset moves on by one byte each time, so the value also lands across two
            // neighbouring fields; memcpy permits such unaligned positions.
            std::memcpy(kBad.data() + uiAt, &iHuge, 4);
            CStream kReader;
            // The result is ignored on purpose: where the bytes belong to a float, for instance,
            // the record may still load. The loop passes when no load crashes or tries a huge
            // allocation.
            kReader.LoadFromBuffer(kBad.data(), kBad.size());
        }
    }
}
