/*
 * Drives a control that copies blocks of key values into a map's UVW buffer. Each key time owns
 * one block as long as the map's UVW count, and Update picks the block by time without blending.
 * The tests cover block choice, value lists that are too short, an empty map, the cases where
 * Update returns false, and saving and loading.
 */
#include "engine/scene/TriMeshUVWMapControl.h"

#include "SceneExtTestUtil.h"
#include "engine/core/StreamRoundTrip.h"
#include "engine/core/TriMeshUVWMap.h"

#include <gtest/gtest.h>

using namespace SceneExtTest;

namespace
{
// A map of three UVWs and a control with keys at 0 and 10 holding six values.
struct SUVWFixture
{
    SmartPointer<CTriMeshUVWMap> m_spkMap = new CTriMeshUVWMap;
    CTriMeshUVWMapControl* m_pkControl = new CTriMeshUVWMapControl;
    SUVWFixture()
    {
        m_spkMap->SetUVWQuantity(3);
        m_pkControl->m_fMaxTime = 10.0f;
        m_pkControl->AddKeyTime(0.0f);
        m_pkControl->AddKeyTime(10.0f);
        // Two keys times three UVWs make six values. Each x equals its index, so key 0 owns 0, 1,
        // 2 and key 1 owns 3, 4, 5, and a copied x tells where it came from.
        for (int i = 0; i < 6; ++i)
            m_pkControl->AddKeyValue(Vector3((float)i, 0.0f, 0.0f));
        m_spkMap->AttachControl(m_pkControl);
    }
    float U(int j) { return m_spkMap->UVWBuffer()[j].x; }
};
} // namespace

TEST(TriMeshUVWMapControlTest, CopiesTheBlockOfTheKeyAtOrBeforeTheTime)
{
    SUVWFixture kFixture;
    EXPECT_TRUE(kFixture.m_pkControl->Update(5.0f));
    // Time 5 lies halfway between the keys and still gives block 0. Blending would give 1.5 here.
    EXPECT_EQ(kFixture.U(0), 0.0f);
    EXPECT_EQ(kFixture.U(2), 2.0f);
    EXPECT_TRUE(kFixture.m_pkControl->Update(10.0f));
    EXPECT_EQ(kFixture.U(0), 3.0f);
    EXPECT_EQ(kFixture.U(1), 4.0f);
    EXPECT_EQ(kFixture.U(2), 5.0f);
    EXPECT_EQ(kFixture.m_spkMap->GetUpdateCount(), 2);
}

TEST(TriMeshUVWMapControlTest, KeyDataWithoutAFullBlockWriteNothing)
{
    SUVWFixture kFixture;
    kFixture.m_pkControl->m_kKeyValues.resize(5); // the second block lacks one value
    // 7 is not among the key values, so it survives only if nothing is copied.
    kFixture.m_spkMap->UVWBuffer()[0] = Vector3(7, 7, 7);
    // Key 1 needs indexes 3 to 5, but five values end at index 4. The two values present are not
    // copied either, and Update still returns true.
    EXPECT_TRUE(kFixture.m_pkControl->Update(10.0f));
    EXPECT_EQ(kFixture.U(0), 7.0f);
    // The count is 1 after this one call although no value was copied.
    EXPECT_EQ(kFixture.m_spkMap->GetUpdateCount(), 1);

    // An empty map gets nothing either.
    SmartPointer<CTriMeshUVWMap> spkEmpty = new CTriMeshUVWMap;
    CTriMeshUVWMapControl* pkControl = new CTriMeshUVWMapControl;
    pkControl->AddKeyTime(0.0f);
    pkControl->AddKeyValue(Vector3(1, 1, 1));
    spkEmpty->AttachControl(pkControl);
    EXPECT_TRUE(pkControl->Update(0.0f));
    EXPECT_EQ(spkEmpty->UVWBuffer().GetQuantity(), 0);

    // Inactive or unbound: false.
    kFixture.m_pkControl->m_bActive = false;
    EXPECT_FALSE(kFixture.m_pkControl->Update(0.0f));
    // This control was never attached to a map, so it has no target.
    CTriMeshUVWMapControl kUnbound;
    EXPECT_FALSE(kUnbound.Update(0.0f));
}

TEST(TriMeshUVWMapControlTest, RoundTrip)
{
    SUVWFixture kFixture;
    ExpectStreamRoundTrip(*kFixture.m_pkControl,
                          [](const CTriMeshUVWMapControl& a, const CTriMeshUVWMapControl& b)
                          {
                              EXPECT_EQ(b.m_kKeyValues, a.m_kKeyValues);
                              EXPECT_EQ(b.m_kKeyTimes, a.m_kKeyTimes);
                              EXPECT_EQ(b.m_fMaxTime, 10.0f);
                          });
}
