/*
 * Checks a control that writes m_kKeyedVector of the camera it is attached to: the forward vector
 * (0, 0, 1) without keys, otherwise a value interpolated between keys. Times and values are two
 * separate lists paired by index, so they can differ in length, and both updating and streaming
 * are tested that way.
 */
#include "engine/scene/CameraControl.h"

#include "SceneExtTestUtil.h"
#include "engine/core/StreamRoundTrip.h"
#include "engine/scene/Camera.h"
#include "engine/scene/PointLight.h"

#include <gtest/gtest.h>

using namespace SceneExtTest;

TEST(CameraControlTest, WithoutKeysSetsTheForwardVectorAndCountsTheUpdate)
{
    SmartPointer<CCamera> spkCamera = new CCamera;
    CCameraControl* pkControl = new CCameraControl;
    ASSERT_TRUE(spkCamera->AttachControl(pkControl));
    for (int i = 1; i <= 2; ++i)
    {
        // This is a value the control would not produce, so a skipped write would show in either
        // pass.
        spkCamera->m_kKeyedVector = Vector3(9, 9, 9);
        EXPECT_FALSE(pkControl->Update((float)i));
        EXPECT_EQ(spkCamera->m_kKeyedVector, Vector3(0, 0, 1));
        EXPECT_EQ(spkCamera->GetUpdateCount(), i);
    }
}

TEST(CameraControlTest, InterpolatesKeysAndIgnoresOtherObjects)
{
    SmartPointer<CCamera> spkCamera = new CCamera;
    CCameraControl* pkControl = new CCameraControl;
    pkControl->m_fMaxTime = 4.0f;
    pkControl->AddKeyTime(0.0f);
    pkControl->AddKeyValue(Vector3(0, 0, 0));
    pkControl->AddKeyTime(4.0f);
    pkControl->AddKeyValue(Vector3(4, 8, -4));
    spkCamera->AttachControl(pkControl);
    // Time 1 is a quarter of the way from 0 to 4, and a quarter of (4, 8, -4) is (1, 2, -1).
    spkCamera->Update(1.0f);
    EXPECT_EQ(spkCamera->m_kKeyedVector, Vector3(1, 2, -1));
    spkCamera->Update(9.0f);
    EXPECT_EQ(spkCamera->m_kKeyedVector, Vector3(4, 8, -4));

    // Bound to a light: nothing happens.
    SmartPointer<CPointLight> spkLight = new CPointLight;
    CCameraControl* pkStray = new CCameraControl;
    spkLight->AttachControl(pkStray);
    EXPECT_FALSE(pkStray->Update(1.0f));
    EXPECT_EQ(spkLight->GetUpdateCount(), 0);

    // More times than values: the missing key is not read.
    pkControl->AddKeyTime(8.0f);
    pkControl->m_fMaxTime = 8.0f;
    spkCamera->m_kKeyedVector = Vector3(5, 5, 5);
    // Time 6 falls between the times 4 and 8, but index 2 has no value, so nothing is written.
    spkCamera->Update(6.0f);
    EXPECT_EQ(spkCamera->m_kKeyedVector, Vector3(5, 5, 5));
}

TEST(CameraControlTest, RoundTripAndDiskSize)
{
    CCameraControl kControl;
    kControl.AddKeyTime(0.5f);
    kControl.AddKeyValue(Vector3(1, 2, 3));
    kControl.AddKeyValue(Vector3(4, 5, 6));
    // 14 is the length of the class name; the last two terms are two vectors of 12 bytes and one
    // time of 4.
    EXPECT_EQ(kControl.GetDiskUsed(), 24 + 14 + 29 + 8 + 24 + 4);
    ExpectStreamRoundTrip(kControl,
                          [](const CCameraControl& a, const CCameraControl& b)
                          {
                              EXPECT_EQ(b.m_kKeyValues, a.m_kKeyValues);
                              EXPECT_EQ(b.m_kKeyTimes, a.m_kKeyTimes);
                          });
}
