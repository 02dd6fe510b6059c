// Start-up for the engine test program: the class registry is filled
// explicitly, as the program does at start.

#include "engine/core/TestClasses.h"

#include <gtest/gtest.h>

KD_IMPLEMENT_RTTI(CTestObject, CObject)
KD_IMPLEMENT_RTTI(CTestControl, CControl)
KD_IMPLEMENT_RTTI(CTestModifier, CModifier)
KD_IMPLEMENT_RTTI(CTestData, CCustomData)

std::vector<std::string>& TestLog()
{
    // Built on the first call, so it can be used regardless of the order in which static objects
    // are initialised. Callers share this one vector by reference.
    static std::vector<std::string> s_kLog;
    return s_kLog;
}

int& TestLiveCount()
{
    static int s_iCount = 0;
    return s_iCount;
}

void RegisterTestClasses()
{
    ClassFactoryRegister("CTestObject", &CreateFromStream<CTestObject>);
    ClassFactoryRegister("CTestControl", &CreateFromStream<CTestControl>);
    ClassFactoryRegister("CTestModifier", &CreateFromStream<CTestModifier>);
    ClassFactoryRegister("CTestData", &CreateFromStream<CTestData>);
}

namespace
{
// Added to googletest by the initialiser below, before main starts. Googletest owns the object and
// calls SetUp once before the tests of a run, so they find the registry filled.
class CEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterEngineClasses();
        RegisterTestClasses();
    }
};

::testing::Environment* const g_pkEngineEnvironment =
    ::testing::AddGlobalTestEnvironment(new CEngineEnvironment);
} // namespace
