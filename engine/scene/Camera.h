#pragma once
// A camera: a local position, two direction vectors, seven parameters, two
// flags, the vector its camera control writes and a target it holds. Its
// world position is kept current on every update; nothing renders through it.

#include "engine/core/Spatial.h"
#include "engine/core/Vector3.h"

class CCamera : public CSpatial
{
    KD_DECLARE_RTTI
public:
    static constexpr int PARAM_COUNT = 7;

    CCamera();
    CCamera(const CCamera& rkSource);
    ~CCamera() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Link(CStream& rkStream, CStreamLink* pkLink) override;
    bool Register(CStream& rkStream) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    bool Update(float fTime) override;
    CObject* FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived) override;
    void FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                        const CTypeRecord* pkType, bool bAllowDerived) override;
    bool RelinkByName(CObject* pkRoot) override;
    bool RelinkByCopyMap(CCopyMap& rkMap) override;
    void Draw(CRenderer* pkRenderer) override;
    void UpdateWorldBound() override;
    void PropagateRenderState(CRenderStateStack* pkStack) override;

    static void RegisterFactory();

    // A target that holds the camera, or is the camera, is refused (false).
    bool SetTarget(CObject* pkTarget);
    CObject* GetTarget() const { return m_spkTarget; }

    float m_afCameraParams[PARAM_COUNT];
    Vector3 m_kLocation;
    Vector3 m_kUp;
    Vector3 m_kWorldLocation;
    Vector3 m_kKeyedVector;
    bool m_bCameraFlag1;
    bool m_bCameraFlag2;
    SmartPointer<CObject> m_spkTarget;
    Vector3 m_kDirection;
};
