#include "engine/core/ClassFactory.h"

#include "engine/core/BillboardNode.h"
#include "engine/core/Circle.h"
#include "engine/core/Control.h"
#include "engine/core/CustomData.h"
#include "engine/core/Geometry.h"
#include "engine/core/Image.h"
#include "engine/core/Line.h"
#include "engine/core/Modifier.h"
#include "engine/core/Node.h"
#include "engine/core/Rectangle.h"
#include "engine/core/RenderState.h"
#include "engine/core/TriMesh.h"
#include "engine/scene/AnmImage.h"
#include "engine/scene/AnmImageControl.h"
#include "engine/scene/AuthorInfo.h"
#include "engine/scene/BlendMaterial.h"
#include "engine/scene/BlendTex.h"
#include "engine/scene/BoneSkinControl.h"
#include "engine/scene/BooleanControl.h"
#include "engine/scene/Camera.h"
#include "engine/scene/CameraControl.h"
#include "engine/scene/CameraTarget.h"
#include "engine/scene/ConnectControl.h"
#include "engine/scene/ConnectData.h"
#include "engine/scene/EditNormalControl.h"
#include "engine/scene/EditNormalData.h"
#include "engine/scene/KeyframeClipControl.h"
#include "engine/scene/KeyframeControl.h"
#include "engine/scene/Light.h"
#include "engine/scene/LightControl.h"
#include "engine/scene/LinkControl.h"
#include "engine/scene/LookAtModifier.h"
#include "engine/scene/Material.h"
#include "engine/scene/MaterialBase.h"
#include "engine/scene/MathModifier.h"
#include "engine/scene/MeshSelControl.h"
#include "engine/scene/MorphControl.h"
#include "engine/scene/MultiMaterial.h"
#include "engine/scene/MultiTex.h"
#include "engine/scene/NormalBumpTex.h"
#include "engine/scene/ParticleControl.h"
#include "engine/scene/Particles.h"
#include "engine/scene/PointLight.h"
#include "engine/scene/RawData.h"
#include "engine/scene/SkinBoneControl.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/StandardMaterial.h"
#include "engine/scene/Texture.h"
#include "engine/scene/TextureMap.h"
#include "engine/scene/TriMeshUVWMapControl.h"

#include <map>

namespace
{
// Built by the first registration, destroyed at exit.
std::map<std::string, ClassCreator>& Factory()
{
    static std::map<std::string, ClassCreator> s_kFactory;
    return s_kFactory;
}
} // namespace

void ClassFactoryRegister(const char* pcName, ClassCreator pfnCreator)
{
    if (pcName)
        Factory()[pcName] = pfnCreator;
}

ClassCreator ClassFactoryFind(const char* pcName)
{
    if (!pcName)
        return nullptr;
    auto it = Factory().find(pcName);
    return it == Factory().end() ? nullptr : it->second;
}

bool ClassFactoryContains(const char* pcName)
{
    return pcName && Factory().count(pcName) != 0;
}

std::vector<std::string> ClassFactoryNames()
{
    std::vector<std::string> kNames;
    for (const auto& rkEntry : Factory())
        kNames.push_back(rkEntry.first);
    return kNames;
}

void RegisterEngineClasses()
{
    static bool s_bDone = false;
    if (s_bDone)
        return;
    s_bDone = true;

    CObject::RegisterFactory();

    // The engine's registration order; the numbers are the fixed positions.
    CSpatial::RegisterFactory();              // 1
    CNode::RegisterFactory();                 // 2
    CGeometry::RegisterFactory();             // 3
    CTriMesh::RegisterFactory();              // 4
    CTriMeshUVWMap::RegisterFactory();        // 5
    CShape::RegisterFactory();                // 6
    CRectangle::RegisterFactory();            // 7
    CCircle::RegisterFactory();               // 8
    CLine::RegisterFactory();                 // 9
    CParticles::RegisterFactory();            // 10
    CLight::RegisterFactory();                // 11
    CPointLight::RegisterFactory();           // 12
    CRenderState::RegisterFactory();          // 13
    CMaterialBase::RegisterFactory();         // 14
    CMaterial::RegisterFactory();             // 15
    CStandardMaterial::RegisterFactory();     // 16
    CBlendMaterial::RegisterFactory();        // 17
    CMultiMaterial::RegisterFactory();        // 18
    CTexture::RegisterFactory();              // 19
    CTextureMap::RegisterFactory();           // 20
    CBlendTex::RegisterFactory();             // 21
    CMultiTex::RegisterFactory();             // 22
    KD::CImage::RegisterFactory();            // 23
    CAnmImage::RegisterFactory();             // 24
    CSprite::RegisterFactory();               // 25
    CNormalBumpTex::RegisterFactory();        // 26
    CCamera::RegisterFactory();               // 27
    CCameraTarget::RegisterFactory();         // 28
    CControl::RegisterFactory();              // 29
    CSkinBoneControl::RegisterFactory();      // 30
    CBoneSkinControl::RegisterFactory();      // 31
    CKeyframeControl::RegisterFactory();      // 32
    CKeyframeClipControl::RegisterFactory();  // 33
    CMorphControl::RegisterFactory();         // 34
    CEditNormalControl::RegisterFactory();    // 35
    CEditNormalData::RegisterFactory();       // 36
    CConnectControl::RegisterFactory();       // 37
    CConnectData::RegisterFactory();          // 38
    CMeshSelControl::RegisterFactory();       // 39
    CLightControl::RegisterFactory();         // 40
    CCameraControl::RegisterFactory();        // 41
    CAnmImageControl::RegisterFactory();      // 42
    CLinkControl::RegisterFactory();          // 43
    CParticleControl::RegisterFactory();      // 44
    CModifier::RegisterFactory();             // 45
    CMathModifier::RegisterFactory();         // 46
    CLookAtModifier::RegisterFactory();       // 47
    CBooleanControl::RegisterFactory();       // 48
    CBillboardNode::RegisterFactory();        // 49
    CTriMeshUVWMapControl::RegisterFactory(); // 50
    CCustomData::RegisterFactory();           // 51
    CRawData::RegisterFactory();              // 52
    CAuthorInfo::RegisterFactory();           // 53
}
