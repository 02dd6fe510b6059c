#include "engine/core/ClassFactory.h"

#include "engine/core/TestClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
std::vector<std::string> EngineNames()
{
    // Names the test program registers itself start with "CTest".
    std::vector<std::string> kNames;
    for (const std::string& rkName : ClassFactoryNames())
    {
        if (rkName.rfind("CTest", 0) != 0)
            kNames.push_back(rkName);
    }
    return kNames;
}
} // namespace

TEST(ClassFactoryTest, HoldsExactlyTheEngineRegistry)
{
    // The engine's whole registry: "CObject" and the 53 classes of the
    // start-up table, with whether each has a creator (abstract classes have
    // none).
    const std::vector<std::pair<std::string, bool>> kRegistered{
        {"CObject", false},
        {"CSpatial", false},
        {"CNode", true},
        {"CGeometry", false},
        {"CTriMesh", true},
        {"CTriMeshUVWMap", true},
        {"CShape", false},
        {"CRectangle", true},
        {"CCircle", true},
        {"CLine", true},
        {"CParticles", true},
        {"CLight", false},
        {"CPointLight", true},
        {"CRenderState", false},
        {"CMaterialBase", false},
        {"CMaterial", false},
        {"CStandardMaterial", true},
        {"CBlendMaterial", true},
        {"CMultiMaterial", true},
        {"CTexture", false},
        {"CTextureMap", true},
        {"CBlendTex", false},
        {"CMultiTex", false},
        {"CImage", true},
        {"CAnmImage", true},
        {"CSprite", true},
        {"CNormalBumpTex", true},
        {"CCamera", true},
        {"CCameraTarget", true},
        {"CControl", false},
        {"CSkinBoneControl", true},
        {"CBoneSkinControl", true},
        {"CKeyframeControl", true},
        {"CKeyframeClipControl", true},
        {"CMorphControl", true},
        {"CEditNormalControl", true},
        {"CEditNormalData", true},
        {"CConnectControl", true},
        {"CConnectData", true},
        {"CMeshSelControl", true},
        {"CLightControl", true},
        {"CCameraControl", true},
        {"CAnmImageControl", true},
        {"CLinkControl", true},
        {"CParticleControl", true},
        {"CModifier", false},
        {"CMathModifier", true},
        {"CLookAtModifier", true},
        {"CBooleanControl", true},
        {"CBillboardNode", true},
        {"CTriMeshUVWMapControl", true},
        {"CCustomData", false},
        {"CRawData", true},
        {"CAuthorInfo", true},
    };
    ASSERT_EQ(54u, kRegistered.size());
    EXPECT_EQ(40, std::count_if(kRegistered.begin(), kRegistered.end(),
                                [](const auto& rkEntry) { return rkEntry.second; }));
    std::vector<std::string> kExpected;
    for (const auto& rkEntry : kRegistered)
        kExpected.push_back(rkEntry.first);
    std::sort(kExpected.begin(), kExpected.end());
    EXPECT_EQ(EngineNames(), kExpected);
    for (const auto& rkEntry : kRegistered)
    {
        SCOPED_TRACE(rkEntry.first);
        EXPECT_TRUE(ClassFactoryContains(rkEntry.first.c_str()));
        EXPECT_EQ(ClassFactoryFind(rkEntry.first.c_str()) != nullptr, rkEntry.second);
    }
    for (const char* pcName : {"CRenderer", "CGDIRenderer", "CBoneMesh", "cobject", "", "CObjec"})
    {
        EXPECT_FALSE(ClassFactoryContains(pcName)) << pcName;
        EXPECT_EQ(ClassFactoryFind(pcName), nullptr);
    }
    EXPECT_FALSE(ClassFactoryContains(nullptr));
    EXPECT_NE(ClassFactoryFind("CTestControl"), nullptr);
}

TEST(ClassFactoryTest, RegisteringAgainKeepsOneEntry)
{
    size_t uiCount = ClassFactoryNames().size();
    ClassCreator pfnCreator = ClassFactoryFind("CTestData");
    ClassFactoryRegister("CTestData", &CreateFromStream<CTestData>);
    ClassFactoryRegister("CObject", nullptr);
    RegisterEngineClasses();
    EXPECT_EQ(ClassFactoryNames().size(), uiCount);
    EXPECT_EQ(ClassFactoryFind("CTestData"), pfnCreator);
    EXPECT_TRUE(ClassFactoryContains("CObject"));
}
