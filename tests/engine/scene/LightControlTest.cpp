/*
 * Exercises a light control that blends keyed colours over time and writes the result into the
 * light it is attached to. A shared fixture builds a point light with a fade from red at time 0 to
 * blue at time 10. The tests call Update with a time, then read the light's colour and its update
 * count, which show whether a write or only a notification took place. Further cases cover missing
 * key times, a non-light owner, deep copies and streaming.
 */
#include "engine/scene/LightControl.h"

#include "engine/core/StreamRoundTrip.h"
#include "engine/scene/Camera.h"
#include "engine/scene/PointLight.h"

#include <gtest/gtest.h>

namespace
{
struct SLightFixture
{
    // The light is held by a smart pointer, while the control is a raw pointer that nothing here
    // deletes. Use it only while the fixture's light is alive.
    SmartPointer<CPointLight> m_spkLight = new CPointLight;
    CLightControl* m_pkControl = new CLightControl;
    SLightFixture()
    {
        m_pkControl->m_fMaxTime = 10.0f;
        // Times and values go in through separate calls and pair up by position, so both need the
        // same order.
        m_pkControl->AddKeyTime(0.0f);
        m_pkControl->AddKeyValue(Vector3(1, 0, 0));
        m_pkControl->AddKeyTime(10.0f);
        m_pkControl->AddKeyValue(Vector3(0, 0, 1));
        m_spkLight->AttachControl(m_pkControl);
    }
};
} // namespace

TEST(LightControlTest, InterpolatesTheColour)
{
    SLightFixture kFixture;
    EXPECT_FALSE(kFixture.m_pkControl->Update(5.0f));
    // Time 5 is halfway between the keys, so (1,0,0) and (0,0,1) mix to (0.5,0,0.5).
    EXPECT_EQ(kFixture.m_spkLight->m_kRGB, Vector3(0.5f, 0.0f, 0.5f));
    EXPECT_EQ(kFixture.m_spkLight->GetUpdateCount(), 1);

    // Inactive: nothing changes, the count stays.
    kFixture.m_pkControl->m_bActive = false;
    // If the control were active, time 10 would give pure blue.
    kFixture.m_pkControl->Update(10.0f);
    EXPECT_EQ(kFixture.m_spkLight->m_kRGB, Vector3(0.5f, 0.0f, 0.5f));
    EXPECT_EQ(kFixture.m_spkLight->GetUpdateCount(), 1);
}

TEST(LightControlTest, WithoutKeyTimesWritesNothingButCounts)
{
    SmartPointer<CPointLight> spkLight = new CPointLight;
    spkLight->m_kRGB = Vector3(0.1f, 0.2f, 0.3f);
    CLightControl* pkControl = new CLightControl;
    pkControl->AddKeyValue(Vector3(1, 1, 1));
    spkLight->AttachControl(pkControl);
    pkControl->Update(3.0f);
    EXPECT_EQ(spkLight->m_kRGB, Vector3(0.1f, 0.2f, 0.3f));
    // The count rises even though no colour was written.
    EXPECT_EQ(spkLight->GetUpdateCount(), 1);

    // A camera is no light, so here not even the count moves.
    SmartPointer<CCamera> spkCamera = new CCamera;
    CLightControl* pkStray = new CLightControl;
    spkCamera->AttachControl(pkStray);
    pkStray->Update(1.0f);
    EXPECT_EQ(spkCamera->GetUpdateCount(), 0);
}

TEST(LightControlTest, DeepCopyGoesWithTheLight)
{
    SLightFixture kFixture;
    CCopyMap kMap;
    SmartPointer<CPointLight> spkCopy =
        KdDynamicCast<CPointLight>(kFixture.m_spkLight->DeepCopy(kMap));
    ASSERT_TRUE(spkCopy);
    CLightControl* pkCopy = KdDynamicCast<CLightControl>(spkCopy->GetFirstControl());
    ASSERT_NE(pkCopy, nullptr);
    EXPECT_NE(pkCopy, kFixture.m_pkControl);
    EXPECT_EQ(pkCopy->m_pkObject, spkCopy.Get());
    pkCopy->Update(5.0f);
    EXPECT_EQ(spkCopy->m_kRGB, Vector3(0.5f, 0.0f, 0.5f));
    // The copy's update wrote only to the copied light; the original was never updated and keeps
    // its initial colour.
    EXPECT_EQ(kFixture.m_spkLight->m_kRGB, Vector3::ZERO);
}

TEST(LightControlTest, RoundTrip)
{
    SLightFixture kFixture;
    kFixture.m_pkControl->m_eRepeatType = CControl::RT_CYCLE;
    // The sum is 106 bytes for two keys, so changing the fixture's keys changes it too.
    EXPECT_EQ(kFixture.m_pkControl->GetDiskUsed(), 24 + 13 + 29 + 8 + 24 + 8);
    ExpectStreamRoundTrip(*kFixture.m_pkControl,
                          [](const CLightControl& a, const CLightControl& b)
                          {
                              EXPECT_EQ(b.m_kKeyValues, a.m_kKeyValues);
                              EXPECT_EQ(b.m_kKeyTimes, a.m_kKeyTimes);
                              EXPECT_EQ(b.m_eRepeatType, CControl::RT_CYCLE);
                              EXPECT_EQ(b.m_fMaxTime, 10.0f);
                          });
}
