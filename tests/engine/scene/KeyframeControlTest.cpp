/*
 * Checks how a keyframe control turns translation, rotation and scale keys into the local matrix
 * of the node it is bound to. The tests fill the key and time arrays, call UpdateTransform with a
 * time, and compare the matrix the node then holds. The return value tells whether a matrix was
 * written, 0 for yes and -1 for no, and the node's update count moves with it. Other tests cover
 * the time window, the inactive state, cancelling parts of the parent's transform, short key
 * arrays and the stream record.
 */
#include "engine/scene/KeyframeControl.h"

#include "SceneExtTestUtil.h"
#include "engine/core/EngineMath.h"
#include "engine/core/Node.h"
#include "engine/core/StreamRoundTrip.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SceneExtTest;

namespace
{
void ExpectMatrixNear(const Matrix4& rkActual, const Matrix4& rkExpected, float fTolerance = 1e-5f)
{
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(rkActual[i][j], rkExpected[i][j], fTolerance)
                << "row " << i << " col " << j;
    }
}

// Row vector layout: the scale is on the diagonal and the translation in the last row, so the
// translation isn't multiplied by the scale.
Matrix4 ScaleTranslate(float fScale, float fX, float fY, float fZ)
{
    return Matrix4(fScale, 0, 0, 0, 0, fScale, 0, 0, 0, 0, fScale, 0, fX, fY, fZ, 1);
}

// Rotation about z by the angle, row vectors: x turns toward y.
Matrix4 TurnZ(float fAngle)
{
    // Row 0 is the image of the x axis, (cos, sin, 0). A quarter turn gives (0, 1, 0), the same
    // rows as the Matrix3 used for the rotation keys below.
    float fC = std::cos(fAngle);
    float fS = std::sin(fAngle);
    return Matrix4(fC, fS, 0, 0, -fS, fC, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

// A keyframe control bound to a fresh node; the node holds it.
struct SBound
{
    // The control is handed to the node in the constructor, so the raw pointer is good for as long
    // as this struct holds the node.
    SmartPointer<CNode> m_spkNode = new CNode;
    CKeyframeControl* m_pkControl = new CKeyframeControl;
    SBound() { m_spkNode->AttachControl(m_pkControl); }
    // Returns a reference to the node's local matrix, so tests can also preset it before an
    // update.
    Matrix4& L() { return m_spkNode->m_kMatrix; }
};
} // namespace

TEST(KeyframeControlTest, OneTranslationKeyHoldsAtEveryTime)
{
    SBound kBound;
    kBound.m_pkControl->m_kTranslationKeys.push_back(Vector3(1, 2, 3));
    kBound.m_pkControl->m_kTranslationTimes.push_back(0.0f);
    for (float fTime : {-5.0f, 0.0f, 3.0f, 100.0f})
    {
        SCOPED_TRACE(fTime);
        // Cleared before each pass, so a matrix left from the previous time can't make the check
        // succeed.
        kBound.L() = Matrix4::ZERO;
        EXPECT_EQ(kBound.m_pkControl->UpdateTransform(fTime), 0);
        EXPECT_EQ(kBound.L(), Translation(1, 2, 3));
    }
    // Four times, four writes: each successful update counts once, even when the matrix comes out
    // the same.
    EXPECT_EQ(kBound.m_spkNode->GetUpdateCount(), 4);
}

TEST(KeyframeControlTest, SharedTimesInterpolateEveryChannel)
{
    SBound kBound;
    CKeyframeControl& rkControl = *kBound.m_pkControl;
    rkControl.m_fMaxTime = 10.0f;
    // Neither channel has times of its own here, so translation and scale both read these shared
    // ones.
    rkControl.m_kKeyTimes = {0.0f, 10.0f};
    rkControl.m_kTranslationKeys = {Vector3(0, 0, 0), Vector3(10, 0, 0)};
    rkControl.m_kScaleKeys = {Vector3(1, 1, 1), Vector3(3, 3, 3)};

    // At 5 the fraction is 0.5: x = 5 and scale 1 + 0.5 * 2 = 2. At 2.5 it is 0.25, giving 2.5 and
    // 1.5. 20 and -1 are clamped to the window's ends, 10 and 0. The times jump back and forth on
    // purpose, so a key position remembered from an earlier call must not spoil a later one.
    struct SCase
    {
        float fTime;
        Matrix4 kExpected;
    } akCases[] = {
        {5.0f, ScaleTranslate(2, 5, 0, 0)},
        {20.0f, ScaleTranslate(3, 10, 0, 0)},
        {2.5f, ScaleTranslate(1.5f, 2.5f, 0, 0)},
        {-1.0f, ScaleTranslate(1, 0, 0, 0)},
    };
    for (const SCase& rkCase : akCases)
    {
        SCOPED_TRACE(rkCase.fTime);
        EXPECT_EQ(rkControl.UpdateTransform(rkCase.fTime), 0);
        ExpectMatrixNear(kBound.L(), rkCase.kExpected);
    }

    // Through the world update of the node.
    kBound.m_spkNode->UpdateSubtree(5.0f, false);
    // The node has no parent, so its world matrix equals the local one.
    ExpectMatrixNear(kBound.m_spkNode->m_kWorldMatrix, ScaleTranslate(2, 5, 0, 0));
}

TEST(KeyframeControlTest, RotationKeysSlerpAndTheDefaultWindowHoldsAtZero)
{
    SBound kBound;
    CKeyframeControl& rkControl = *kBound.m_pkControl;
    // cos(45 degrees), the w part of a quaternion for a 90 degree turn. It is compared without its
    // sign, as q and -q are the same rotation.
    float fHalf = std::sqrt(0.5f);
    rkControl.m_kRotationKeys = {
        Quaternion::IDENTITY, Quaternion::FromRotationMatrix(Matrix3(0, 1, 0, -1, 0, 0, 0, 0, 1))};
    ASSERT_NEAR(std::fabs(rkControl.m_kRotationKeys[1].w), fHalf, 1e-6f);
    rkControl.m_kRotationTimes = {0.0f, 1.0f};

    // Window [0, 0]: every time evaluates at control time 0.
    rkControl.UpdateTransform(0.5f);
    ExpectMatrixNear(kBound.L(), Matrix4::IDENTITY);

    // With the window open up to 1, time 0.5 is halfway along the quarter turn: 45 degrees, or PI
    // / 4.
    rkControl.m_fMaxTime = 1.0f;
    rkControl.UpdateTransform(0.5f);
    ExpectMatrixNear(kBound.L(), TurnZ(Math::PI / 4.0f));
    rkControl.UpdateTransform(1.0f);
    ExpectMatrixNear(kBound.L(), TurnZ(Math::PI / 2.0f));
}

TEST(KeyframeControlTest, InactiveWritesTheDefaultOnlyWhenAsked)
{
    SBound kBound;
    CKeyframeControl& rkControl = *kBound.m_pkControl;
    // The key is there to show that an inactive control ignores it: no result below contains (1,
    // 0, 0).
    rkControl.m_kTranslationKeys = {Vector3(1, 0, 0)};
    rkControl.m_kTranslationTimes = {0.0f};
    rkControl.m_bActive = false;
    rkControl.m_kDefaultMatrix = Translation(0, 0, 9);

    kBound.L() = Translation(5, 5, 5);
    EXPECT_EQ(rkControl.UpdateTransform(0.0f), -1);
    EXPECT_EQ(kBound.L(), Translation(5, 5, 5));
    EXPECT_EQ(kBound.m_spkNode->GetUpdateCount(), 0);

    rkControl.m_bUseDefaultMatrix = true;
    // The default matrix counts as a write, so the result changes from -1 to 0 and the update
    // count goes up.
    EXPECT_EQ(rkControl.UpdateTransform(0.0f), 0);
    EXPECT_EQ(kBound.L(), Translation(0, 0, 9));
    EXPECT_EQ(kBound.m_spkNode->GetUpdateCount(), 1);

    // No keys at all, active: identity rotation, unit scale, no translation.
    SBound kEmpty;
    // Preset to something other than identity, so the identity found afterwards must have been
    // written.
    kEmpty.L() = Translation(3, 3, 3);
    EXPECT_EQ(kEmpty.m_pkControl->UpdateTransform(1.0f), 0);
    EXPECT_EQ(kEmpty.L(), Matrix4::IDENTITY);

    // Not bound to a spatial: nothing to write.
    CKeyframeControl kUnbound;
    EXPECT_EQ(kUnbound.UpdateTransform(0.0f), -1);
}

TEST(KeyframeControlTest, InheritFlagsCancelTheParentsComponents)
{
    SmartPointer<CNode> spkParent = new CNode;
    CKeyframeControl* pkParentKeys = new CKeyframeControl;
    pkParentKeys->m_kTranslationKeys = {Vector3(5, 7, 0)};
    pkParentKeys->m_kTranslationTimes = {0.0f};
    pkParentKeys->m_kScaleKeys = {Vector3(2, 2, 2)};
    pkParentKeys->m_kScaleTimes = {0.0f};
    spkParent->AttachControl(pkParentKeys);
    CNode* pkChild = new CNode;
    spkParent->AttachChild(pkChild);
    CKeyframeControl* pkChildKeys = new CKeyframeControl;
    pkChildKeys->m_kTranslationKeys = {Vector3(1, 1, 1)};
    pkChildKeys->m_kTranslationTimes = {0.0f};
    pkChild->AttachControl(pkChildKeys);

    // The flags take the parent's keys, translation (5, 7, 0) and scale 2, out of the child's own
    // (1, 1, 1). X alone gives 1 - 5 = -4, and y gives 1 - 7 = -6. With scale x as well, the
    // parent's 5 is first halved by the inverse scale and then taken off: 1 - 5 / 2 = -1.5.
    // Subtracting first and halving after would give -2, so the order of the two matrices matters.
    struct SCase
    {
        int iFlags;
        Matrix4 kExpected;
    } akCases[] = {
        {0, Translation(1, 1, 1)},
        {CKeyframeControl::IF_TRANSLATE_X, Translation(-4, 1, 1)},
        {CKeyframeControl::IF_TRANSLATE_X | CKeyframeControl::IF_TRANSLATE_Y,
         Translation(-4, -6, 1)},
        // Scale cancelled on x: the child's row 0 is divided by 2, and the
        // cancelled translation is taken through the same inverse.
        {CKeyframeControl::IF_TRANSLATE_X | CKeyframeControl::IF_SCALE_X,
         Matrix4(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1.5f, 1, 1, 1)},
    };
    for (const SCase& rkCase : akCases)
    {
        SCOPED_TRACE(rkCase.iFlags);
        pkChildKeys->m_iInheritFlags = rkCase.iFlags;
        EXPECT_EQ(pkChildKeys->UpdateTransform(0.0f), 0);
        ExpectMatrixNear(pkChild->m_kMatrix, rkCase.kExpected);
    }

    // A parent without a keyframe control cancels nothing.
    SmartPointer<CNode> spkPlain = new CNode;
    CNode* pkOrphan = new CNode;
    spkPlain->AttachChild(pkOrphan);
    CKeyframeControl* pkOrphanKeys = new CKeyframeControl;
    // 511 is 0x1FF, the nine lowest bits set. Even so the result is identity, because the parent
    // has no keys to cancel and the child none to apply.
    pkOrphanKeys->m_iInheritFlags = 511;
    pkOrphan->AttachControl(pkOrphanKeys);
    pkOrphanKeys->UpdateTransform(0.0f);
    EXPECT_EQ(pkOrphan->m_kMatrix, Matrix4::IDENTITY);
}

TEST(KeyframeControlTest, KeyArraysShorterThanTheirTimesAreReadAtTheirLastKey)
{
    SBound kBound;
    CKeyframeControl& rkControl = *kBound.m_pkControl;
    rkControl.m_fMaxTime = 30.0f;
    rkControl.m_kKeyTimes = {0.0f, 10.0f, 20.0f, 30.0f};
    rkControl.m_kTranslationKeys = {Vector3(0, 0, 0), Vector3(4, 0, 0)};
    rkControl.m_kRotationKeys = {Quaternion::IDENTITY};
    // Time 25 lies between the time entries 2 and 3, but there are only two translation keys. Both
    // indices fall back to the last key, (4, 0, 0), and nothing beyond the array is read.
    rkControl.UpdateTransform(25.0f);
    EXPECT_EQ(kBound.L(), Translation(4, 0, 0));
    // Between the keys that do exist interpolation works as usual: halfway from 0 to 4 is 2. The
    // single rotation key serves all four times.
    rkControl.UpdateTransform(5.0f);
    EXPECT_EQ(kBound.L(), Translation(2, 0, 0));
}

TEST(KeyframeControlTest, RoundTripKeepsKeysTimesFlagsAndDefault)
{
    CKeyframeControl kControl;
    kControl.m_bUseDefaultMatrix = true;
    kControl.m_kDefaultMatrix = Translation(1, 2, 3);
    // The arrays differ in length or content, so two of them swapped in the stream would be
    // noticed.
    kControl.m_kRotationKeys = {Quaternion(1, 0, 0, 0), Quaternion(0, 1, 0, 0)};
    kControl.m_kTranslationKeys = {Vector3(1, 2, 3)};
    kControl.m_kScaleKeys = {Vector3(2, 2, 2), Vector3(3, 3, 3), Vector3(4, 4, 4)};
    kControl.m_kKeyTimes = {0.0f};
    kControl.m_kRotationTimes = {0.0f, 1.0f};
    kControl.m_kTranslationTimes = {2.0f};
    kControl.m_kScaleTimes = {0.0f, 1.0f, 2.0f};
    kControl.m_iInheritFlags = 0x1FF;
    // Set to a value other than 0, so that the 0 found after loading shows the cache was left out
    // of the record.
    kControl.m_aiKeyCache[2] = 1;
    // The last terms follow the arrays: two quaternions of 16 bytes make 32, one vector 12, three
    // vectors 36, and the time arrays hold 1 + 2 + 1 + 3 = 7 floats.
    EXPECT_EQ(kControl.GetDiskUsed(), 24 + 16 + 29 + 97 + 32 + 12 + 36 + 4 * 7);
    ExpectStreamRoundTrip(kControl,
                          [](const CKeyframeControl& a, const CKeyframeControl& b)
                          {
                              EXPECT_TRUE(b.m_bUseDefaultMatrix);
                              EXPECT_EQ(b.m_kDefaultMatrix, a.m_kDefaultMatrix);
                              EXPECT_EQ(b.m_kRotationKeys, a.m_kRotationKeys);
                              EXPECT_EQ(b.m_kTranslationKeys, a.m_kTranslationKeys);
                              EXPECT_EQ(b.m_kScaleKeys, a.m_kScaleKeys);
                              EXPECT_EQ(b.m_kKeyTimes, a.m_kKeyTimes);
                              EXPECT_EQ(b.m_kRotationTimes, a.m_kRotationTimes);
                              EXPECT_EQ(b.m_kTranslationTimes, a.m_kTranslationTimes);
                              EXPECT_EQ(b.m_kScaleTimes, a.m_kScaleTimes);
                              EXPECT_EQ(b.m_iInheritFlags, 0x1FF);
                              EXPECT_EQ(b.m_aiKeyCache[2], 0) << "caches are not saved";
                          });

    // A key count the stream cannot hold is refused.
    CBytes kBytes;
    kBytes.Header(1).ObjectPart("CKeyframeControl", 1).ControlPart().Identity().Byte(0);
    // 0x10000000 is 268435456 keys, over 3 GB even at 12 bytes each, and no key bytes follow. The
    // load has to stop at the count, with a null object and a false flag.
    kBytes.Int(0x10000000);
    // Starts as true, so the false checked below must have been set by the load.
    bool bOk = true;
    EXPECT_EQ(LoadBytes(kBytes, &bOk).Get(), nullptr);
    EXPECT_FALSE(bOk);
}
