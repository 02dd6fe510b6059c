#pragma once
// Abstract base of scene lights: colour, intensity, a flag and the kind of
// light. Nothing in the engine lights or draws with them.

#include "engine/core/Spatial.h"
#include "engine/core/Vector3.h"

class CLight : public CSpatial
{
    KD_DECLARE_RTTI
public:
    enum LightType
    {
        LT_POINT = 2
    };

    CLight();
    CLight(const CLight& rkSource);
    ~CLight() override;

    CObject* Clone() const override { return nullptr; }
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Save(CStream& rkStream) override;
    void WriteHTML(const char* pcFolder, CHtmlPage& rkPage) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    void Draw(CRenderer* pkRenderer) override;
    void UpdateWorldBound() override;
    void PropagateRenderState(CRenderStateStack* pkStack) override;

    // Own operation, after those of CSpatial.
    virtual int GetLightType() const = 0;

    static void RegisterFactory();

    Vector3 m_kRGB;
    float m_fIntensity;
    bool m_bLightFlag;
};
