/*
 * Checks how a CParticles sizes its slots, how it updates, and what survives copying and
 * streaming. The quantity drives the vertex, colour and life arrays together, while the life
 * values are run-time state that a copy or a loaded object starts afresh. The last test patches
 * saved bytes to show that a quantity out of range makes the whole load fail.
 */
#include "engine/scene/Particles.h"

#include "SceneExtTestUtil.h"
#include "engine/core/StreamRoundTrip.h"

#include <gtest/gtest.h>

using namespace SceneExtTest;

TEST(ParticlesTest, QuantityMakesFreeSlotsAndVertices)
{
    CParticles kParticles;
    EXPECT_FALSE(kParticles.SetParticleQuantity(0));
    // A refused call on a new object leaves the default quantity of 0.
    EXPECT_EQ(kParticles.GetQuantity(), 0);
    ASSERT_TRUE(kParticles.SetParticleQuantity(6));
    EXPECT_EQ(kParticles.m_iQuantity, 6);
    EXPECT_EQ(kParticles.GetVertexQuantity(), 6);
    EXPECT_EQ(kParticles.m_kColors.GetQuantity(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(kParticles.m_afLife[i], 0.0f);
    kParticles.m_afLife[2] = 5.0f;
    // Only the life values are reset here; the quantity stays at 6, as the last check shows.
    kParticles.ClearLives();
    EXPECT_EQ(kParticles.m_afLife[2], 0.0f);
    EXPECT_FALSE(kParticles.SetParticleQuantity(-3));
    EXPECT_EQ(kParticles.m_iQuantity, 6) << "a non-positive quantity changes nothing";
}

TEST(ParticlesTest, UpdateLeavesTheWorldVerticesToTheControl)
{
    CParticles kParticles;
    kParticles.SetParticleQuantity(2);
    kParticles.m_kMatrix = Translation(5, 0, 0);
    kParticles.WorldXYZBuffer()[1] = Vector3(1, 2, 3);
    kParticles.XYZBuffer()[1] = Vector3(9, 9, 9);
    // The world matrix follows the local one, but the world vertices are not derived from the
    // local ones. A transform of (9, 9, 9) by this matrix would give (14, 9, 9) in place of the
    // (1, 2, 3) set by hand.
    kParticles.UpdateSubtree(0.0f, false);
    EXPECT_EQ(kParticles.m_kWorldMatrix, Translation(5, 0, 0));
    EXPECT_EQ(kParticles.WorldXYZBuffer()[1], Vector3(1, 2, 3));
    EXPECT_TRUE(kParticles.m_bTransformed);
    EXPECT_TRUE(kParticles.m_bNormalsDone);
}

TEST(ParticlesTest, CopiesAndStreamsCarryTheQuantityWithFreshSlots)
{
    CParticles kParticles;
    kParticles.SetParticleQuantity(4);
    kParticles.m_iExtra = 77;
    kParticles.m_afLife[0] = 10.0f;
    kParticles.m_iActiveCount = 1;

    SmartPointer<CObject> spkCopy = kParticles.Clone();
    CParticles* pkCopy = KdDynamicCast<CParticles>(spkCopy.Get());
    ASSERT_NE(pkCopy, nullptr);
    EXPECT_EQ(pkCopy->m_iQuantity, 4);
    EXPECT_EQ(pkCopy->m_iExtra, 77);
    // The source had a life of 10 and one active slot; the clone keeps the quantity and the extra
    // value but starts with no live particle.
    EXPECT_EQ(pkCopy->m_afLife[0], 0.0f);
    EXPECT_EQ(pkCopy->m_iActiveCount, 0);

    ExpectStreamRoundTrip(kParticles,
                          [](const CParticles& a, const CParticles& b)
                          {
                              EXPECT_EQ(b.m_iQuantity, 4);
                              EXPECT_EQ(b.m_iExtra, 77);
                              EXPECT_EQ(b.GetVertexQuantity(), 4);
                              EXPECT_EQ(b.m_afLife.GetQuantity(), 4);
                              EXPECT_EQ(b.m_afLife[0], 0.0f);
                          });

    // An object whose quantity was not set must stream as well, with 0 slots and its extra value
    // intact.
    CParticles kEmpty;
    kEmpty.m_iExtra = -1;
    ExpectStreamRoundTrip(kEmpty,
                          [](const CParticles& a, const CParticles& b)
                          {
                              EXPECT_EQ(b.m_iQuantity, 0);
                              EXPECT_EQ(b.m_iExtra, -1);
                          });
}

TEST(ParticlesTest, RefusesAQuantityTheStreamCannotHold)
{
    CParticles kParticles;
    CStream kWriter;
    std::vector<uint8_t> kBytes;
    ASSERT_TRUE(kWriter.SaveToBuffer(&kParticles, kBytes));
    // The quantity is the last field but one.
    for (int32_t iQuantity : {0x7FFFFFFF, -2})
    {
        SCOPED_TRACE(iQuantity);
        std::vector<uint8_t> kBad = kBytes;
        // The last two fields take four bytes each, so the quantity starts eight bytes before the
        // end. The loop writes it low byte first: -2 becomes FE FF FF FF.
        size_t uiAt = kBad.size() - 8;
        for (int k = 0; k < 4; ++k)
            kBad[uiAt + (size_t)k] = (uint8_t)((uint32_t)iQuantity >> (8 * k));
        CStream kReader;
        EXPECT_EQ(kReader.LoadFromBuffer(kBad.data(), kBad.size()).Get(), nullptr);
        EXPECT_FALSE(kReader.IsOk());
    }
}
