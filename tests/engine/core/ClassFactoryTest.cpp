/*
 * Checks the registry that maps class names to creator functions. The tests read the registry as
 * the test program's start-up left it, so they depend on the engine and test classes having been
 * registered before the first test runs. A name can be present without a creator, which is why
 * presence and lookup are checked separately.
 */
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
        // rfind with start position 0 can match only at the beginning, so this is a prefix test.
        if (rkName.rfind("CTest", 0) != 0)
            kNames.push_back(rkName);
    }
    return kNames;
}
} // namespace

TEST(ClassFactoryTest, HoldsTheEngineClassesRegisteredSoFar)
{
    // Name and whether it has a creator (abstract classes have none).
    const std::vector<std::pair<std::string, bool>> kRegistered{
        {"CBillboardNode", true}, {"CCircle", true},       {"CControl", false},
        {"CCustomData", false},   {"CGeometry", false},    {"CImage", true},
        {"CLine", true},          {"CLinkControl", true},  {"CMaterialBase", false},
        {"CModifier", false},     {"CNode", true},         {"CObject", false},
        {"CRectangle", true},     {"CRenderState", false}, {"CShape", false},
        {"CSpatial", false},      {"CTriMesh", true},      {"CTriMeshUVWMap", true}};
    std::vector<std::string> kExpected;
    for (const auto& rkEntry : kRegistered)
        kExpected.push_back(rkEntry.first);
    // The vectors are compared element by element, so the order counts too: a new engine class
    // must be added to the table at its alphabetical place.
    EXPECT_EQ(EngineNames(), kExpected);
    for (const auto& rkEntry : kRegistered)
    {
        SCOPED_TRACE(rkEntry.first);
        EXPECT_TRUE(ClassFactoryContains(rkEntry.first.c_str()));
        EXPECT_EQ(ClassFactoryFind(rkEntry.first.c_str()) != nullptr, rkEntry.second);
    }
    // Lookup is by the whole name and by case: "cobject" and the prefix "CObjec" do not find
    // CObject.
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
    // Registers a name with a creator, one without, and then the whole engine set again. Neither
    // the number of names nor the creator found may change.
    ClassFactoryRegister("CTestData", &CreateFromStream<CTestData>);
    ClassFactoryRegister("CObject", nullptr);
    RegisterEngineClasses();
    EXPECT_EQ(ClassFactoryNames().size(), uiCount);
    EXPECT_EQ(ClassFactoryFind("CTestData"), pfnCreator);
    EXPECT_TRUE(ClassFactoryContains("CObject"));
}
