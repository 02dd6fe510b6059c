// Registers the scene tests' stand-in classes for the test program.
#include "engine/core/SceneTestUtil.h"

KD_IMPLEMENT_RTTI(CTestRenderState, CRenderState)
KD_IMPLEMENT_RTTI(CTestTransformControl, CControl)
KD_IMPLEMENT_RTTI(CTestMaterialBase, CMaterialBase)

namespace
{
// GoogleTest owns an added environment and deletes it, so nothing here frees it.
class CSceneTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterEngineClasses();
        ClassFactoryRegister("CTestRenderState", &CreateFromStream<CTestRenderState>);
        ClassFactoryRegister("CTestTransformControl", &CreateFromStream<CTestTransformControl>);
        ClassFactoryRegister("CTestMaterialBase", &CreateFromStream<CTestMaterialBase>);
    }
};

::testing::Environment* const g_pkSceneTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new CSceneTestEnvironment);
} // namespace
