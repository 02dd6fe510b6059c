#pragma once
// A texture built from two sub-textures, each with a flag and a scale. The
// engine stores, copies and streams them without giving them a meaning.

#include "engine/core/SmartPointer.h"
#include "engine/scene/Texture.h"

class CNormalBumpTex : public CTexture
{
    KD_DECLARE_RTTI
public:
    CNormalBumpTex() = default;
    CNormalBumpTex(const CNormalBumpTex& rkSource);
    ~CNormalBumpTex() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Link(CStream& rkStream, CStreamLink* pkLink) override;
    bool Register(CStream& rkStream) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    CObject* FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived) override;
    void FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                        const CTypeRecord* pkType, bool bAllowDerived) override;
    bool RelinkByName(CObject* pkRoot) override;
    bool RelinkByCopyMap(CCopyMap& rkMap) override;

    static void RegisterFactory();

    bool m_abFlag[2] = {true, true};
    float m_afScale[2] = {1.0f, 1.0f};
    SmartPointer<CObject> m_aspkSubTexture[2];
};
