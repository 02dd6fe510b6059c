/*
 * Checks how CParticleControl emits, ages, moves and frees the particles of a CParticles object as
 * time is passed to Update. The fixture replaces the control's random source by a fixed list of
 * draws, so that every life, place and velocity can be worked out by hand. Build attaches a
 * control to particles at (100, 0, 0); a test then sets parameters, calls Update at 0 to start the
 * clock, and reads slots after later calls. The source is shared by all controls, so it is
 * installed before a control is made and reset after each test.
 */
#include "engine/scene/ParticleControl.h"

#include "SceneExtTestUtil.h"
#include "engine/core/Node.h"
#include "engine/core/StreamRoundTrip.h"
#include "engine/scene/Particles.h"

#include <gtest/gtest.h>

#include <vector>

using namespace SceneExtTest;

namespace
{
// The draws the tests hand out, in turn; the last one repeats.
std::vector<int> s_kDraws;
// Goes on counting past the end of the list; TestRandom bounds only the index it reads with.
size_t s_uiNextDraw = 0;
int s_iSeeds = 0;

int TestRandom()
{
    if (s_kDraws.empty())
        return 0;
    // With the list {99} each call returns 99; an empty list gives 0 above.
    int iValue = s_kDraws[s_uiNextDraw < s_kDraws.size() ? s_uiNextDraw : s_kDraws.size() - 1];
    ++s_uiNextDraw;
    return iValue;
}

// The seed value is ignored, since the draws come from the list. Only the number of calls matters.
void TestSeed(unsigned int)
{
    ++s_iSeeds;
}

class ParticleControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_kDraws = {0};
        s_uiNextDraw = 0;
        s_iSeeds = 0;
        // Must precede Build, because constructing a control already calls the seed function.
        CParticleControl::SetRandomSource(&TestRandom, &TestSeed);
    }
    // Without this, controls in later tests would go on drawing from this file's list.
    void TearDown() override { CParticleControl::ResetRandomSource(); }

    // Particles of the given quantity at world translation (100, 0, 0) with
    // a bound control of default parameters and window [0, 1000].
    void Build(int iQuantity)
    {
        // A second call within a test replaces the earlier particles and gives the test a fresh
        // control.
        m_spkParticles = new CParticles;
        m_spkParticles->SetParticleQuantity(iQuantity);
        m_spkParticles->m_kWorldMatrix = Translation(100, 0, 0);
        m_pkControl = new CParticleControl;
        m_pkControl->m_fMaxTime = 1000.0f;
        ASSERT_TRUE(m_spkParticles->AttachControl(m_pkControl));
    }
    // Positions are kept in world space, so a particle at the emitter shows x = 100.
    Vector3 Position(int i) { return m_spkParticles->WorldXYZBuffer()[i]; }

    SmartPointer<CParticles> m_spkParticles;
    // Not owned here: it is attached to m_spkParticles and must not be used after they are gone.
    CParticleControl* m_pkControl = nullptr;
};

void ExpectNear(const Vector3& rkActual, const Vector3& rkExpected)
{
    EXPECT_NEAR(rkActual.x, rkExpected.x, 1e-4f);
    EXPECT_NEAR(rkActual.y, rkExpected.y, 1e-4f);
    EXPECT_NEAR(rkActual.z, rkExpected.z, 1e-4f);
}
} // namespace

TEST_F(ParticleControlTest, EmitsByTheTimePassedFromTheEmittersPosition)
{
    Build(10);
    EXPECT_EQ(s_iSeeds, 1) << "each construction seeds the generator";
    EXPECT_EQ(m_pkControl->GetQuantity(), 10);

    // Time, living particles after it.
    struct SStep
    {
        float fTime;
        int iActive;
    } akSteps[] = {{0.0f, 0}, {5.0f, 5}, {6.0f, 6}};
    for (const SStep& rkStep : akSteps)
    {
        SCOPED_TRACE(rkStep.fTime);
        EXPECT_FALSE(m_pkControl->Update(rkStep.fTime));
        EXPECT_EQ(m_spkParticles->m_iActiveCount, rkStep.iActive);
    }
    EXPECT_EQ(m_spkParticles->GetUpdateCount(), 2) << "the update at 0 passes no time";

    // Every draw at 0 gives the lower end: life 30, direction and speed of
    // the lower velocity corner (-2, 0, -2), so velocity (-2, 0, -2).
    EXPECT_EQ(m_spkParticles->m_afLife[0], 24.0f);
    EXPECT_EQ(m_spkParticles->m_afLife[5], 29.0f);
    EXPECT_EQ(m_spkParticles->m_afLife[6], 0.0f);
    // Velocities are per 7 units of time. Slot 0 has moved for 6 units, so -2 * 6 / 7 = -12 / 7 in
    // x and z.
    const float fSeventh = 0.14285715f;
    ExpectNear(Position(5), Vector3(100 - 2 * fSeventh, 0, -2 * fSeventh));
    ExpectNear(Position(0), Vector3(100 - 12 * fSeventh, 0, -12 * fSeventh));
    // A dead slot lies at the world origin with size zero, not at the emitter.
    EXPECT_EQ(Position(7), Vector3::ZERO);
    EXPECT_EQ(m_spkParticles->m_akSize[0], Vector3(1, 1, 0));
    EXPECT_EQ(m_spkParticles->m_akSize[7], Vector3::ZERO);
    // Colour runs from (0, 0, 0, 1) to (1, 1, 1, 1) over the life of 30.
    EXPECT_NEAR(m_spkParticles->m_kColors[0].x, 6.0f / 30.0f, 1e-6f);
    EXPECT_EQ(m_spkParticles->m_kColors[0].w, 1.0f);
}

TEST_F(ParticleControlTest, DrawsSpanTheirRangesWithoutReachingTheTop)
{
    // A draw of 99 stands for 0.99 of a range, the highest value a draw can give.
    s_kDraws = {99};
    Build(1);
    // The corners are sorted component by component, so the caller may mix larger and smaller
    // values in either argument.
    m_pkControl->SetEmitBox(Vector3(1, 2, 3), Vector3(-1, 4, 3));
    EXPECT_EQ(m_pkControl->m_kEmitBoxMax, Vector3(1, 4, 3));
    EXPECT_EQ(m_pkControl->m_kEmitBoxMin, Vector3(-1, 2, 3));
    // With no velocity the particle stays where it was emitted, so its position shows the draw
    // from the box.
    m_pkControl->SetVelocityRange(Vector3::ZERO, Vector3::ZERO);
    m_pkControl->Update(0.0f);
    m_pkControl->Update(1.0f);
    // In x the box runs from -1 to 1, so -1 + 2 * 0.99 = 0.98; in y 2 + 2 * 0.99 = 3.98; z has no
    // extent and stays 3.
    ExpectNear(Position(0), Vector3(100 + 0.98f, 3.98f, 3.0f));
    // The life is drawn from 30 to 150, giving 148.8, less the 1 unit of the emitting step.
    EXPECT_NEAR(m_spkParticles->m_afLife[0], 30.0f + 120.0f * 0.99f - 1.0f, 1e-4f);
}

TEST_F(ParticleControlTest, TheCarryCollectsFractionsOfParticles)
{
    Build(10);
    // Each unit of time adds half a particle. The half is carried over, so one appears at every
    // second step instead of none at all.
    m_pkControl->m_fEmitRate = 0.5f;
    std::vector<int> kActive;
    for (int i = 0; i <= 6; ++i)
    {
        m_pkControl->Update((float)i);
        kActive.push_back(m_spkParticles->m_iActiveCount);
    }
    EXPECT_EQ(kActive, (std::vector<int>{0, 0, 1, 1, 2, 2, 3}));
}

TEST_F(ParticleControlTest, TimeRunningBackwardFreesEverySlot)
{
    Build(10);
    m_pkControl->Update(0.0f);
    m_pkControl->Update(5.0f);
    m_pkControl->Update(8.0f);
    ASSERT_EQ(m_spkParticles->m_iActiveCount, 8);
    int iUpdates = m_spkParticles->GetUpdateCount();

    // Three units back from 8. The call only ends the lives; the particles are not marked as
    // updated until time runs forward again.
    m_pkControl->Update(5.0f);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(m_spkParticles->m_afLife[i], 0.0f);
    EXPECT_EQ(m_spkParticles->GetUpdateCount(), iUpdates);

    // The next step emits into the free slots the last count allows and
    // marks the others dead.
    m_pkControl->Update(7.0f);
    // Two units have passed since the step back, so two particles are emitted, counted from time 5
    // and not from 8.
    EXPECT_EQ(m_spkParticles->m_iActiveCount, 2);
    EXPECT_GT(m_spkParticles->m_afLife[1], 0.0f);
    EXPECT_EQ(m_spkParticles->m_afLife[2], 0.0f);
    EXPECT_EQ(Position(7), Vector3::ZERO);
}

TEST_F(ParticleControlTest, GravityAcceleratesTheFall)
{
    Build(1);
    m_pkControl->SetVelocityRange(Vector3::ZERO, Vector3::ZERO);
    m_pkControl->m_fGravity = 1.0f;
    m_pkControl->Update(0.0f);
    // Seven units would emit seven particles, but there is only one slot, so emission stops there.
    m_pkControl->Update(7.0f); // s = 1: falls by the emitted fall speed 1
    ExpectNear(Position(0), Vector3(100, 0, -1));
    // The speed grows by 0.25 after the move. The next step therefore falls by 1.25, from -1 to
    // -2.25, and leaves 1.5.
    EXPECT_NEAR(m_pkControl->m_afFallSpeed[0], 1.25f, 1e-6f);
    m_pkControl->Update(14.0f);
    ExpectNear(Position(0), Vector3(100, 0, -2.25f));
    EXPECT_NEAR(m_pkControl->m_afFallSpeed[0], 1.5f, 1e-6f);
}

TEST_F(ParticleControlTest, TheWindowStopsEmissionOrEverything)
{
    // Clamped at the end of the window: no new particles, old ones move on.
    Build(10);
    m_pkControl->m_fMaxTime = 10.0f;
    m_pkControl->Update(0.0f);
    m_pkControl->Update(5.0f);
    ASSERT_EQ(m_spkParticles->m_iActiveCount, 5);
    Vector3 kBefore = Position(0);
    // Time 12 is clamped to 10. Five units of particle time still pass, but reaching the end stops
    // emission.
    m_pkControl->Update(12.0f);
    EXPECT_EQ(m_pkControl->m_fParticleTime, 10.0f);
    EXPECT_EQ(m_spkParticles->m_iActiveCount, 5);
    EXPECT_NE(Position(0), kBefore);
    EXPECT_EQ(m_spkParticles->m_afLife[5], 0.0f);

    // Before the window: nothing moves, nothing is emitted.
    Build(10);
    m_pkControl->m_fMinTime = 4.0f;
    int iUpdates = m_spkParticles->GetUpdateCount();
    m_pkControl->Update(3.0f);
    // The value -1 marks a time before the window.
    EXPECT_EQ(m_pkControl->m_fParticleTime, -1.0f);
    EXPECT_EQ(m_spkParticles->m_iActiveCount, 0);
    EXPECT_EQ(m_spkParticles->GetUpdateCount(), iUpdates);

    // Inactive: not even the times move.
    m_pkControl->m_bActive = false;
    m_pkControl->Update(50.0f);
    // The inactive control returns before it stores the time, so the 3 of the previous call
    // remains.
    EXPECT_EQ(m_pkControl->m_fCurrentTime, 3.0f);
}

TEST_F(ParticleControlTest, ParticleTimeOfTheRepeatTypes)
{
    CParticleControl kControl;
    kControl.m_fMinTime = 2.0f;
    kControl.m_fMaxTime = 6.0f;
    struct SCase
    {
        int iRepeat;
        float fTime;
        // The window from 2 to 6 is 4 long, so wrapping takes 7 to 3. RT_CYCLE does not run back
        // here: 7 gives the end, 6, as clamping would. Times before the window give -1 in both
        // types tried.
        float fExpected;
    } akCases[] = {
        {CControl::RT_CLAMP, 1.0f, -1.0f}, {CControl::RT_CLAMP, 3.0f, 3.0f},
        {CControl::RT_CLAMP, 9.0f, 6.0f},  {CControl::RT_WRAP, 7.0f, 3.0f},
        {CControl::RT_WRAP, 1.0f, -1.0f},  {CControl::RT_CYCLE, 7.0f, 6.0f},
    };
    for (const SCase& rkCase : akCases)
    {
        SCOPED_TRACE(testing::Message() << rkCase.iRepeat << " at " << rkCase.fTime);
        kControl.m_eRepeatType = rkCase.iRepeat;
        EXPECT_EQ(kControl.GetParticleTime(rkCase.fTime), rkCase.fExpected);
    }
    kControl.m_eRepeatType = CControl::RT_WRAP;
    // The window has no length, so the wrap must not divide by it.
    kControl.m_fMaxTime = 2.0f;
    EXPECT_EQ(kControl.GetParticleTime(9.0f), 2.0f) << "empty wrap window: its start";
}

TEST_F(ParticleControlTest, JitterDrawsAreBoundedBelowOne)
{
    // The draw of 3 serves as both size and sign: 3 mod 4 = 3, and an odd value means minus.
    s_kDraws = {3};
    Build(1);
    m_pkControl->SetVelocityRange(Vector3::ZERO, Vector3::ZERO);
    m_pkControl->m_fJitter = 4.0f;
    m_pkControl->Update(0.0f);
    m_pkControl->Update(7.0f);
    // m = 3 mod 4 and odd signs: every component -3 / 1024.
    ExpectNear(m_pkControl->m_akVelocity[0], Vector3(-3.0f / 1024, -3.0f / 1024, -3.0f / 1024));
    // The timer keeps the time of the last jitter.
    EXPECT_EQ(m_pkControl->m_afJitterTimer[0], 7.0f);

    // A jitter below 1 has no whole modulus: the jitter is 0, nothing divides.
    m_pkControl->m_fJitter = 0.5f;
    m_pkControl->m_afJitterTimer[0] = 0.0f;
    m_pkControl->Update(14.0f);
    // The velocity was -3 / 1024 before, so zero shows that the step worked the jitter out anew
    // and did not just keep the old value.
    ExpectNear(m_pkControl->m_akVelocity[0], Vector3::ZERO);
}

TEST_F(ParticleControlTest, BindingChecksTheClassAndFollowsTheQuantity)
{
    SmartPointer<CNode> spkNode = new CNode;
    CParticleControl* pkStray = new CParticleControl;
    // Attaching to a node that is not a CParticles succeeds, but the control gets no slots and its
    // updates touch nothing.
    ASSERT_TRUE(spkNode->AttachControl(pkStray));
    EXPECT_EQ(pkStray->GetQuantity(), 0);
    pkStray->Update(0.0f);
    pkStray->Update(5.0f);
    EXPECT_EQ(spkNode->GetUpdateCount(), 0);

    // The particles grow after binding: the control's arrays follow.
    Build(2);
    m_pkControl->Update(0.0f);
    // The control was bound when there were 2 slots. Arrays left at that size could not hold the
    // 15 particles of the next update.
    m_spkParticles->SetParticleQuantity(20);
    m_spkParticles->m_kWorldMatrix = Translation(100, 0, 0);
    m_pkControl->Update(15.0f);
    EXPECT_EQ(m_pkControl->GetQuantity(), 20);
    EXPECT_EQ(m_spkParticles->m_iActiveCount, 15);
}

TEST_F(ParticleControlTest, StreamWritesTheBoundQuantityAndTheParameters)
{
    Build(8);
    m_pkControl->m_fGravity = 2.0f;
    m_pkControl->SetGravityDirection(0, -1, 0);
    m_pkControl->m_fWind = 0.5f;
    m_pkControl->SetWindDirection(1, 0, 0);
    m_pkControl->m_fEmitRate = 3.0f;
    // The two ends of each range differ here and below, so a stream that swapped them would fail
    // the comparison.
    m_pkControl->SetEmitBox(Vector3(1, 1, 1), Vector3(-1, -1, -1));
    m_pkControl->SetSizeRange(Vector3(2, 2, 2), Vector3(0.5f, 0.5f, 0.5f));
    m_pkControl->SetColorRange(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 1));
    m_pkControl->SetVelocityRange(Vector3(1, 2, 3), Vector3(-1, -2, -3));
    m_pkControl->m_fJitter = 16.0f;
    m_pkControl->m_fLifeMin = 10.0f;
    m_pkControl->m_fLifeMax = 20.0f;
    m_pkControl->m_fValueRateMin = -1.0f;
    m_pkControl->m_fValueRateMax = 1.0f;
    m_pkControl->m_fValueStart = 0.25f;

    EXPECT_EQ(m_pkControl->GetDiskUsed(), 24 + 16 + 29 + 168);
    ExpectStreamRoundTrip(*m_pkControl,
                          [](const CParticleControl& a, const CParticleControl& b)
                          {
                              EXPECT_EQ(b.GetQuantity(), 8)
                                  << "sized for 8 slots before it is bound";
                              EXPECT_EQ(b.m_fGravity, a.m_fGravity);
                              EXPECT_EQ(b.m_kGravityDirection, a.m_kGravityDirection);
                              EXPECT_EQ(b.m_fWind, a.m_fWind);
                              EXPECT_EQ(b.m_kWindDirection, a.m_kWindDirection);
                              EXPECT_EQ(b.m_fEmitRate, a.m_fEmitRate);
                              EXPECT_EQ(b.m_kEmitBoxMax, a.m_kEmitBoxMax);
                              EXPECT_EQ(b.m_kEmitBoxMin, a.m_kEmitBoxMin);
                              EXPECT_EQ(b.m_kSizeEnd, a.m_kSizeEnd);
                              EXPECT_EQ(b.m_kSizeStart, a.m_kSizeStart);
                              EXPECT_EQ(b.m_kColorEnd, a.m_kColorEnd);
                              EXPECT_EQ(b.m_kColorStart, a.m_kColorStart);
                              EXPECT_EQ(b.m_kVelocityMax, a.m_kVelocityMax);
                              EXPECT_EQ(b.m_kVelocityMin, a.m_kVelocityMin);
                              EXPECT_EQ(b.m_fLifeMax, 20.0f);
                              EXPECT_EQ(b.m_fLifeMin, 10.0f);
                              EXPECT_EQ(b.m_fValueRateMax, 1.0f);
                              EXPECT_EQ(b.m_fValueRateMin, -1.0f);
                              EXPECT_EQ(b.m_fValueStart, 0.25f);
                              EXPECT_EQ(b.m_fJitter, 16.0f);
                          });

    // The whole emitter: particles and control come back bound.
    SmartPointer<CParticles> spkLoaded = RoundTrip<CParticles>(m_spkParticles);
    ASSERT_TRUE(spkLoaded);
    CParticleControl* pkLoaded = KdDynamicCast<CParticleControl>(spkLoaded->GetFirstControl());
    ASSERT_NE(pkLoaded, nullptr);
    EXPECT_EQ(pkLoaded->m_pkObject, spkLoaded.Get());
    pkLoaded->Update(0.0f);
    pkLoaded->Update(2.0f);
    // Two units at the rate of 3 that came through the stream give 6, within the 8 slots.
    EXPECT_EQ(spkLoaded->m_iActiveCount, 6);

    // An unbound control writes quantity 0; a hostile quantity is refused.
    CParticleControl kUnbound;
    ExpectStreamRoundTrip(kUnbound, [](const CParticleControl& a, const CParticleControl& b)
                          { EXPECT_EQ(b.GetQuantity(), 0); });
    CBytes kBytes;
    // The quantity is a positive integer of over a thousand million, so a check for negative
    // values alone would let it through.
    kBytes.Header(1).ObjectPart("CParticleControl", 1).ControlPart().Int(0x40000000);
    // The quantity and 41 floats are 42 values of 4 bytes, the 168 in the size above. The record
    // is thus complete, and the load must fail on the quantity, not on missing data.
    for (int i = 0; i < 41; ++i)
        kBytes.Float(0.0f);
    // Starts as true, so that the false below must come from the loader.
    bool bOk = true;
    EXPECT_EQ(LoadBytes(kBytes, &bOk).Get(), nullptr);
    EXPECT_FALSE(bOk);
}
