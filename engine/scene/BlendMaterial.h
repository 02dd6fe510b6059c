#pragma once
// Two materials mixed by a blend factor and a mask object.

#include "engine/core/SmartPointer.h"
#include "engine/scene/Material.h"

class CBlendMaterial : public CMaterial
{
    KD_DECLARE_RTTI
public:
    CBlendMaterial() = default;
    CBlendMaterial(const CBlendMaterial& rkSource);
    ~CBlendMaterial() override;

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

    // Index 0 sets the first material, any other index the second.
    void SetBlendMaterial(int i, CMaterial* pkMaterial);
    void SetBlendMask(CObject* pkMask);

    float m_fBlend = 0.0f;
    SmartPointer<CObject> m_spkMask;
    SmartPointer<CMaterial> m_aspkMtl[2];

private:
    // Mask, first material, second material: the order of every walk.
    CObject* Member(int i) const;
};
