/*
 * Checks that CMorphControl adds weighted offsets to a mesh's world vertices, with the weight
 * taken from a list of key times. SMorphFixture attaches a control to a mesh of two vertices; the
 * tests update it through the scene, directly or for a renderer, then read the world vertices and
 * the mesh's update count. The last test sends the offsets and keys through a stream and a clone.
 */
#include "engine/scene/MorphControl.h"

#include "engine/core/Renderer.h"
#include "engine/core/StreamRoundTrip.h"
#include "engine/core/TriMesh.h"
#include "engine/scene/SceneTestUtil.h"

#include <gtest/gtest.h>

namespace
{
// Stands for a renderer that morphs by itself, for which the control must leave the vertices
// alone.
class CMorphingRenderer : public CRenderer
{
public:
    bool DoesMorphing() const override { return true; }
};

// A mesh of two vertices with a morph control of two keys, 0 -> 0 and 10 -> 1.
struct SMorphFixture
{
    SMorphFixture()
    {
        spkMesh = new CTriMesh;
        EXPECT_TRUE(spkMesh->SetVertexQuantity(2));
        spkMesh->XYZBuffer()[0] = Vector3(1.0f, 2.0f, 3.0f);
        spkMesh->XYZBuffer()[1] = Vector3(-1.0f, 0.0f, 0.0f);
        pkMorph = new CMorphControl;
        // The window is wider than the keys, so that times before 0 and after 10 reach the key
        // lookup and are not cut off by the window.
        pkMorph->m_fMinTime = -100.0f;
        pkMorph->m_fMaxTime = 100.0f;
        pkMorph->SetVertexQuantity(2);
        pkMorph->GetOffsets()[0] = Vector3(2.0f, 0.0f, 0.0f);
        pkMorph->GetOffsets()[1] = Vector3(0.0f, 4.0f, -2.0f);
        pkMorph->m_kKeyTimes = {0.0f, 10.0f};
        pkMorph->m_kWeights = {0.0f, 1.0f};
        EXPECT_TRUE(spkMesh->AttachControl(pkMorph));
    }
    SmartPointer<CTriMesh> spkMesh;
    // Attached to the mesh, so valid only while spkMesh lives.
    CMorphControl* pkMorph;
};
} // namespace

TEST(MorphControlTest, WeightIsInterpolatedBetweenKeys)
{
    const struct
    {
        float fTime;
        float fWeight;
    } akCases[] = {{-5.0f, 0.0f}, {0.0f, 0.0f}, {5.0f, 0.5f}, {10.0f, 1.0f}, {20.0f, 1.0f}};
    for (const auto& rkCase : akCases)
    {
        SCOPED_TRACE(rkCase.fTime);
        SMorphFixture kFixture;
        kFixture.spkMesh->UpdateSubtree(rkCase.fTime, false);
        const Vector3Array& rkX = kFixture.spkMesh->WorldXYZBuffer();
        EXPECT_EQ(rkX[0], Vector3(1.0f + 2.0f * rkCase.fWeight, 2.0f, 3.0f));
        EXPECT_EQ(rkX[1], Vector3(-1.0f, 4.0f * rkCase.fWeight, -2.0f * rkCase.fWeight));
        // A weight of 0 changes no vertex, so the mesh is not marked as updated.
        EXPECT_EQ(kFixture.spkMesh->GetUpdateCount(), rkCase.fWeight == 0.0f ? 0 : 1);
    }
}

TEST(MorphControlTest, TransformedVerticesTakeOffsetsThroughTheWorldMatrix)
{
    SMorphFixture kFixture;
    CTriMesh& rkMesh = *kFixture.spkMesh;
    // Starting from zero, the result shows the contribution of the offset alone.
    rkMesh.WorldXYZBuffer()[0] = Vector3(0.0f, 0.0f, 0.0f);
    rkMesh.WorldXYZBuffer()[1] = Vector3(0.0f, 0.0f, 0.0f);
    kFixture.pkMorph->GetOffsets()[0] = Vector3(1.0f, 0.0f, 0.0f);
    rkMesh.m_kWorldMatrix = Matrix4::IDENTITY;
    rkMesh.m_kWorldMatrix[3][0] = 5.0f;
    rkMesh.m_bTransformed = true;
    ASSERT_TRUE(kFixture.pkMorph->Update(10.0f));
    // The offset is taken through the matrix as a point, so the translation counts as well: 1 + 5
    // = 6.
    EXPECT_EQ(rkMesh.WorldXYZBuffer()[0], Vector3(6.0f, 0.0f, 0.0f));
}

TEST(MorphControlTest, NoKeysInactiveAndMorphingRenderers)
{
    SMorphFixture kFixture;
    CMorphControl& rkMorph = *kFixture.pkMorph;
    Vector3 kBefore = kFixture.spkMesh->WorldXYZBuffer()[0];

    CMorphingRenderer kMorphing;
    EXPECT_FALSE(rkMorph.UpdateForRenderer(&kMorphing, 10.0f));
    EXPECT_EQ(kFixture.spkMesh->WorldXYZBuffer()[0], kBefore);
    CRenderer kPlain;
    EXPECT_TRUE(rkMorph.UpdateForRenderer(&kPlain, 10.0f));
    EXPECT_NE(kFixture.spkMesh->WorldXYZBuffer()[0], kBefore);

    rkMorph.m_bActive = false;
    EXPECT_FALSE(rkMorph.Update(10.0f));
    EXPECT_FALSE(rkMorph.UpdateForRenderer(&kPlain, 10.0f));
    rkMorph.m_bActive = true;

    int iCount = kFixture.spkMesh->GetUpdateCount();
    rkMorph.m_kKeyTimes.clear();
    rkMorph.m_kWeights.clear();
    // Without keys the call still succeeds, but the mesh must not be marked as updated.
    EXPECT_TRUE(rkMorph.Update(10.0f));
    EXPECT_EQ(kFixture.spkMesh->GetUpdateCount(), iCount);

    // More offsets than vertices, and fewer weights than key times: bounded.
    rkMorph.SetVertexQuantity(50);
    rkMorph.m_kKeyTimes = {0.0f, 10.0f, 20.0f};
    rkMorph.m_kWeights = {1.0f};
    // Time 15 lies between the second and third key, which have no weights, and there are 50
    // offsets for 2 vertices. Both lists must be bounded by the shorter side.
    EXPECT_TRUE(rkMorph.Update(15.0f));
    CMorphControl kLoose;
    kLoose.m_kKeyTimes = {0.0f};
    kLoose.m_kWeights = {1.0f};
    EXPECT_FALSE(kLoose.Update(0.0f)) << "no controlled object";
}

TEST(MorphControlTest, RecordAndCloneKeepOffsetsAndKeys)
{
    SMorphFixture kFixture;
    CMorphControl& rkMorph = *kFixture.pkMorph;
    // The base class size is taken away, so that only the control's own part of the record is
    // checked.
    EXPECT_EQ(rkMorph.GetDiskUsed() - rkMorph.CControl::GetDiskUsed(), 12 + 24 + 16);
    // Shared by the stream and the clone, so both are held to the same result. The cast is needed
    // because GetOffsets is not const.
    auto kCompare = [](const CMorphControl& a, const CMorphControl& b)
    {
        ASSERT_EQ(b.GetVertexQuantity(), 2);
        EXPECT_EQ(const_cast<CMorphControl&>(b).GetOffsets()[1], Vector3(0.0f, 4.0f, -2.0f));
        EXPECT_EQ(b.m_kKeyTimes, a.m_kKeyTimes);
        EXPECT_EQ(b.m_kWeights, a.m_kWeights);
    };
    ExpectStreamRoundTrip(rkMorph, kCompare);
    SmartPointer<CObject> spkClone = rkMorph.Clone();
    kCompare(rkMorph, *KdDynamicCast<CMorphControl>(spkClone.Get()));
    // A control with no vertices and no keys must survive the stream too.
    CMorphControl kEmpty;
    ExpectStreamRoundTrip(kEmpty, [](const CMorphControl& a, const CMorphControl& b)
                          { EXPECT_EQ(b.GetVertexQuantity(), 0); });
}
