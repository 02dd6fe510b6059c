#pragma once
// The one concrete light: a position in its local frame whose world
// counterpart is kept current on every update.

#include "engine/scene/Light.h"

class CPointLight : public CLight
{
    KD_DECLARE_RTTI
public:
    CPointLight();
    CPointLight(const CPointLight& rkSource);
    ~CPointLight() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Save(CStream& rkStream) override;
    void WriteHTML(const char* pcFolder, CHtmlPage& rkPage) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    bool Update(float fTime) override;
    int GetLightType() const override { return LT_POINT; }

    static void RegisterFactory();

    Vector3 m_kLocation;
    Vector3 m_kWorldLocation;
};
