#include "engine/core/ClassFactory.h"

#include "engine/core/Control.h"
#include "engine/core/Image.h"
#include "engine/core/CustomData.h"
#include "engine/core/BillboardNode.h"
#include "engine/core/Circle.h"
#include "engine/core/Geometry.h"
#include "engine/core/Line.h"
#include "engine/core/Modifier.h"
#include "engine/core/Node.h"
#include "engine/core/Rectangle.h"
#include "engine/core/RenderState.h"
#include "engine/core/TriMesh.h"
#include "engine/scene/LinkControl.h"
#include "engine/scene/MaterialBase.h"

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

    // The engine's registration order. Each class adds its call at its place
    // in this list when it lands; the numbers are the fixed positions.
    CSpatial::RegisterFactory();  // 1
    CNode::RegisterFactory();     // 2
    CGeometry::RegisterFactory(); // 3
    CTriMesh::RegisterFactory();       // 4
    CTriMeshUVWMap::RegisterFactory(); // 5
    CShape::RegisterFactory();         // 6
    CRectangle::RegisterFactory();     // 7
    CCircle::RegisterFactory();        // 8
    CLine::RegisterFactory();          // 9
    // 10 CParticles           11 CLight               12 CPointLight
    CRenderState::RegisterFactory();  // 13
    CMaterialBase::RegisterFactory(); // 14
    // 15 CMaterial
    // 16 CStandardMaterial    17 CBlendMaterial       18 CMultiMaterial
    // 19 CTexture             20 CTextureMap          21 CBlendTex
    // 22 CMultiTex
    KD::CImage::RegisterFactory(); // 23
    // 24 CAnmImage            25 CSprite              26 CNormalBumpTex
    // 27 CCamera              28 CCameraTarget
    CControl::RegisterFactory(); // 29
    // 30 CSkinBoneControl     31 CBoneSkinControl     32 CKeyframeControl
    // 33 CKeyframeClipControl 34 CMorphControl        35 CEditNormalControl
    // 36 CEditNormalData      37 CConnectControl      38 CConnectData
    // 39 CMeshSelControl      40 CLightControl        41 CCameraControl
    // 42 CAnmImageControl
    CLinkControl::RegisterFactory(); // 43
    // 44 CParticleControl
    CModifier::RegisterFactory(); // 45
    // 46 CMathModifier        47 CLookAtModifier      48 CBooleanControl
    CBillboardNode::RegisterFactory(); // 49
    // 50 CTriMeshUVWMapControl
    CCustomData::RegisterFactory(); // 51
    // 52 CRawData             53 CAuthorInfo
}
