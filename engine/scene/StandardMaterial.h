/*
 * Extends the base material with plain public shading values and a fixed array of smart pointers
 * to textures, indexed by TextureType. Loading takes two passes, and m_iTextureCount carries the
 * slot count of a record from Load to Link. TT_MaxTexture sizes both the texture array and the
 * label table, so the enumerators, the labels and the slots have to keep one order.
 */
#pragma once
// The common material: four colours, ten shading parameters and twelve
// texture slots.

#include "engine/core/SmartPointer.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Material.h"
#include "engine/scene/Texture.h"

class CStandardMaterial : public CMaterial
{
    KD_DECLARE_RTTI
public:
    enum TextureType
    {
        // Counting starts at 0 because the values serve as array indices; TT_Displacement comes
        // out as 11.
        TT_Ambient = 0,
        TT_Diffuse,
        TT_Specular,
        TT_Shininess,
        TT_ShininessStrength,
        TT_SelfIllumination,
        TT_Opacity,
        TT_FilterColor,
        TT_Bump,
        TT_Reflection,
        TT_Refraction,
        TT_Displacement,
        // Comes out as 12, the number of slots, and is no slot itself: used as an index it would
        // be one past the end. A new slot goes before it, with its label at the same position in
        // ms_apcTextureName.
        TT_MaxTexture
    };

    CStandardMaterial();
    CStandardMaterial(const CStandardMaterial& rkSource);
    ~CStandardMaterial() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Link(CStream& rkStream, CStreamLink* pkLink) override;
    bool Register(CStream& rkStream) override;
    void Save(CStream& rkStream) override;
    void WriteHTML(const char* pcFolder, CHtmlPage& rkPage) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    CObject* FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived) override;
    void FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                        const CTypeRecord* pkType, bool bAllowDerived) override;
    bool RelinkByName(CObject* pkRoot) override;
    bool RelinkByCopyMap(CCopyMap& rkMap) override;

    static void RegisterFactory();

    // Slot labels of the page, by slot index.
    static const char* const ms_apcTextureName[TT_MaxTexture];

    Vector3 m_kAmbient;
    Vector3 m_kDiffuse;
    Vector3 m_kSpecular;
    Vector3 m_kFilter;
    float m_fShininess;
    float m_fShineStrength;
    float m_fSelfIllum;
    float m_fOpacity;
    float m_fOpfall;
    float m_fWireSize;
    float m_fIORefract;
    float m_fDimIntens;
    float m_fDimMult;
    float m_fSoftThresh;
    // TT_MaxTexture except while a loaded record waits for its Link pass.
    int m_iTextureCount;
    SmartPointer<CTexture> m_aspkTexture[TT_MaxTexture];
};
