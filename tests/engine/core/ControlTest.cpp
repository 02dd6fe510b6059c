/*
 * Checks the time and key handling that animation controls share, and the named data object. A
 * control first turns application time into a time inside its window, by clamping, wrapping or
 * cycling; a key search then finds the pair of keys around a time and the fraction between them.
 * The search keeps its position in a cache owned by the caller, so its result can depend on the
 * call before. Copies of both kinds of object take the values but not the links to other objects.
 */
#include "engine/core/Control.h"

#include "engine/core/TestClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ControlTest, DefaultsAndCopyConstructor)
{
    CTestControl kControl("c");
    EXPECT_EQ(kControl.m_eRepeatType, CControl::RT_CLAMP);
    EXPECT_EQ(kControl.m_pkObject, nullptr);
    EXPECT_EQ(kControl.m_fFrequency, 1.0f);
    EXPECT_EQ(kControl.m_fMinTime, 0.0f);
    EXPECT_EQ(kControl.m_fMaxTime, 0.0f);
    EXPECT_EQ(kControl.m_fPhase, 0.0f);
    EXPECT_TRUE(kControl.m_bActive);
    EXPECT_EQ(kControl.m_spkNext.Get(), nullptr);

    CTestObject kOwner("owner");
    CTestControl* pkSource = new CTestControl("src");
    pkSource->m_eRepeatType = CControl::RT_CYCLE;
    pkSource->m_fFrequency = 2.0f;
    pkSource->m_fMinTime = 1.0f;
    pkSource->m_fMaxTime = 3.0f;
    pkSource->m_fPhase = 0.5f;
    pkSource->m_bActive = false;
    pkSource->m_spkNext = new CTestControl("next");
    // The source now has both an owner and a next control, so the null pointers expected in the
    // copy show that neither link is taken over.
    kOwner.AttachControl(pkSource);

    CTestControl kCopy(*pkSource);
    EXPECT_EQ(kCopy.m_eRepeatType, CControl::RT_CYCLE);
    EXPECT_EQ(kCopy.m_fFrequency, 2.0f);
    EXPECT_EQ(kCopy.m_fMinTime, 1.0f);
    EXPECT_EQ(kCopy.m_fMaxTime, 3.0f);
    EXPECT_EQ(kCopy.m_fPhase, 0.5f);
    EXPECT_FALSE(kCopy.m_bActive);
    EXPECT_EQ(kCopy.m_pkObject, nullptr);
    EXPECT_EQ(kCopy.m_spkNext.Get(), nullptr);
    EXPECT_STREQ(kCopy.GetName(), "src");

    EXPECT_EQ(kControl.GetDiskUsed(), 24 + 12 + 1 + 29);
    EXPECT_GT(kControl.GetMemoryUsed(), CObject().GetMemoryUsed());
}

TEST(ControlTest, ControlTimeMapsIntoTheWindow)
{
    struct SCase
    {
        int iRepeat;
        float fFrequency, fPhase, fMin, fMax, fTime, fExpected;
    };
    // Time is first scaled and shifted, frequency * time + phase, and then mapped: 2 * 3 + 1 = 7
    // lies inside [0, 10], while 2 * 6 + 1 = 13 is clamped to 10. Wrapping sends the upper end to
    // the lower one, so 6 in [2, 4] gives 2. Cycling 4.5 lies 0.5 into period 1, which runs
    // backward, so the result is 4 - 0.5 = 3.5. An empty or inverted window in the repeating modes
    // gives the minimum.
    const SCase akCases[] = {
        // clamp: frequency 2, phase 1, window [0, 10]
        {CControl::RT_CLAMP, 2, 1, 0, 10, 3, 7},
        {CControl::RT_CLAMP, 2, 1, 0, 10, 6, 10},
        {CControl::RT_CLAMP, 2, 1, 0, 10, -1, 0},
        // inverted window: anything not below the minimum gives the maximum
        {CControl::RT_CLAMP, 1, 0, 5, 2, 7, 2},
        {CControl::RT_CLAMP, 1, 0, 5, 2, 4, 5},
        // wrap over [2, 4]
        {CControl::RT_WRAP, 1, 0, 2, 4, 5, 3},
        {CControl::RT_WRAP, 1, 0, 2, 4, 6, 2},
        {CControl::RT_WRAP, 1, 0, 2, 4, 1, 3},
        // cycle over [2, 4]: odd periods run backward
        {CControl::RT_CYCLE, 1, 0, 2, 4, 5, 3},
        {CControl::RT_CYCLE, 1, 0, 2, 4, 7, 3},
        {CControl::RT_CYCLE, 1, 0, 2, 4, 4.5f, 3.5f},
        {CControl::RT_CYCLE, 1, 0, 2, 4, 1.5f, 2.5f}, // period -1 is odd
        {7, 1, 0, 2, 4, 5, 3},                        // unknown repeat cycles
        // empty window in the repeating modes
        {CControl::RT_WRAP, 1, 0, 3, 3, 8, 3},
        {CControl::RT_CYCLE, 1, 0, 3, 3, -8, 3},
        {CControl::RT_CYCLE, 1, 0, 3, 1, 2, 3},
    };
    for (const SCase& rkCase : akCases)
    {
        CTestControl kControl;
        kControl.m_eRepeatType = rkCase.iRepeat;
        kControl.m_fFrequency = rkCase.fFrequency;
        kControl.m_fPhase = rkCase.fPhase;
        kControl.m_fMinTime = rkCase.fMin;
        kControl.m_fMaxTime = rkCase.fMax;
        EXPECT_FLOAT_EQ(kControl.GetControlTime(rkCase.fTime), rkCase.fExpected)
            << "repeat " << rkCase.iRepeat << " window [" << rkCase.fMin << ", " << rkCase.fMax
            << "] time " << rkCase.fTime;
    }

    // Periods far beyond the int range still map into the window.
    CTestControl kControl;
    kControl.m_eRepeatType = CControl::RT_CYCLE;
    kControl.m_fMinTime = 0.0f;
    kControl.m_fMaxTime = 1.0f;
    // Neighbouring floats near 1e20 are much further apart than the window is wide, so no exact
    // position can be expected, only that the result stays in range.
    float fFar = kControl.GetControlTime(1e20f);
    EXPECT_GE(fFar, 0.0f);
    EXPECT_LE(fFar, 1.0f);
}

TEST(ControlTest, FindKeyWalksFromTheCache)
{
    const float afKeys[] = {0.0f, 1.0f, 2.0f, 4.0f};
    struct SStep
    {
        float fX;
        int iIndex0, iIndex1;
        float fFraction;
        int iCache;
    };
    // One sequence: the cache carries from step to step.
    const SStep akSteps[] =
        {
            {3.0f, 2, 3, 0.5f, 2},  {0.5f, 0, 1, 0.5f, 1},  {1.0f, 1, 1, 0.0f, 1},
            {9.0f, 3, 3, 0.0f, 3},  {-1.0f, 0, 0, 0.0f, 0}, {2.0f, 2, 3, 0.0f, 2},
            {1.0f, 0, 1, 1.0f, 1}, // reached from above: the upper key, fraction 1
            {3.5f, 2, 3, 0.75f, 2},
        };
    // The search walks from the cached key. Walking up, it stops at the lower key of the pair and
    // caches that; walking down, it caches the upper key. So time 2 reached from below gives keys
    // 2 and 3 with fraction 0, while time 1 reached from above gives keys 0 and 1 with fraction 1.
    // The rows therefore cannot be reordered or run alone.
    int iCache = 0;
    for (const SStep& rkStep : akSteps)
    {
        SCOPED_TRACE(rkStep.fX);
        // The outputs start at values that are not valid results, so one left unwritten is
        // noticed.
        float fFraction = -1.0f;
        int iIndex0 = -1, iIndex1 = -1;
        CControl::FindKey(rkStep.fX, afKeys, 4, iCache, fFraction, iIndex0, iIndex1);
        EXPECT_EQ(iIndex0, rkStep.iIndex0);
        EXPECT_EQ(iIndex1, rkStep.iIndex1);
        EXPECT_FLOAT_EQ(fFraction, rkStep.fFraction);
        EXPECT_EQ(iCache, rkStep.iCache);
    }

    const float afOne[] = {5.0f};
    // With a single key there is no pair to interpolate. Comparisons with NaN are false, and the
    // search must still end on key 0.
    for (float fX : {-3.0f, 5.0f, 8.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        int iOneCache = 0, iIndex0 = -1, iIndex1 = -1;
        float fFraction = -1.0f;
        CControl::FindKey(fX, afOne, 1, iOneCache, fFraction, iIndex0, iIndex1);
        EXPECT_EQ(iIndex0, 0);
        EXPECT_EQ(iIndex1, 0);
        EXPECT_EQ(fFraction, 0.0f);
    }

    // A stale cache beyond the array is brought back inside it.
    int iStale = 40, iIndex0 = -1, iIndex1 = -1;
    float fFraction = -1.0f;
    CControl::FindKey(1.5f, afKeys, 4, iStale, fFraction, iIndex0, iIndex1);
    EXPECT_EQ(iIndex0, 1);
    EXPECT_EQ(iIndex1, 2);
    EXPECT_FLOAT_EQ(fFraction, 0.5f);
}

TEST(CustomDataTest, NameValuesAndCopy)
{
    CTestData kData("obj");
    EXPECT_EQ(kData.GetDataName(), nullptr);
    EXPECT_EQ(kData.m_iValueA, 0);
    EXPECT_EQ(kData.m_iValueB, 0);
    // The 9 and the 3 are the lengths of "CTestData" and "obj". Setting the data name "author"
    // adds its 6 characters further down.
    EXPECT_EQ(kData.GetDiskUsed(), 24 + 9 + 3 + 16);

    kData.SetName("author", 7);
    kData.SetValueB(-3);
    EXPECT_STREQ(kData.GetDataName(), "author");
    EXPECT_STREQ(kData.GetName(), "obj"); // the object name is separate
    EXPECT_EQ(kData.m_iValueA, 7);
    EXPECT_EQ(kData.GetDiskUsed(), 24 + 9 + 3 + 16 + 6);
    int iMemory = kData.GetMemoryUsed();
    kData.SetName(nullptr, 7);
    // In memory the name also has its terminator, so dropping "author" frees 6 + 1 = 7 bytes.
    EXPECT_EQ(kData.GetMemoryUsed(), iMemory - 7);
    kData.SetName("author", 7);

    kData.m_spkNext = new CTestData("next");
    CTestData kCopy(kData);
    EXPECT_STREQ(kCopy.GetDataName(), "author");
    // The copy must hold its own string, since a shared pointer would tie its name to the life of
    // the source.
    EXPECT_NE(kCopy.GetDataName(), kData.GetDataName());
    EXPECT_EQ(kCopy.m_iValueA, 7);
    EXPECT_EQ(kCopy.m_iValueB, -3);
    EXPECT_EQ(kCopy.m_spkNext.Get(), nullptr);
}
