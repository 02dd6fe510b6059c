#include "engine/core/ClassFactory.h"

#include "engine/core/TestClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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

TEST(ClassFactoryTest, HoldsTheEngineClassesRegisteredSoFar)
{
    // One name per line, in the registry's order, so that each piece adds its own lines.
    const std::vector<std::string> kAbstract{
        "CObject",
        "CSpatial",
        "CGeometry",
        "CShape",
        "CRenderState",
        "CMaterialBase",
        "CMaterial",
        "CTexture",
        "CBlendTex",
        "CMultiTex",
        "CControl",
        "CModifier",
        "CCustomData",
    };
    const std::vector<std::string> kConcrete{
        "CNode",
        "CTriMesh",
        "CTriMeshUVWMap",
        "CRectangle",
        "CCircle",
        "CLine",
        "CStandardMaterial",
        "CBlendMaterial",
        "CMultiMaterial",
        "CTextureMap",
        "CImage",
        "CAnmImage",
        "CSprite",
        "CNormalBumpTex",
        "CSkinBoneControl",
        "CBoneSkinControl",
        "CMorphControl",
        "CEditNormalControl",
        "CEditNormalData",
        "CConnectControl",
        "CConnectData",
        "CMeshSelControl",
        "CAnmImageControl",
        "CLinkControl",
        "CBillboardNode",
    };
    std::vector<std::string> kExpected = kAbstract;
    kExpected.insert(kExpected.end(), kConcrete.begin(), kConcrete.end());
    std::sort(kExpected.begin(), kExpected.end());
    EXPECT_EQ(EngineNames(), kExpected);
    for (const std::string& rkName : kAbstract)
    {
        SCOPED_TRACE(rkName);
        EXPECT_TRUE(ClassFactoryContains(rkName.c_str()));
        EXPECT_EQ(ClassFactoryFind(rkName.c_str()), nullptr) << "abstract: null creator";
    }
    for (const std::string& rkName : kConcrete)
    {
        SCOPED_TRACE(rkName);
        EXPECT_NE(ClassFactoryFind(rkName.c_str()), nullptr);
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
