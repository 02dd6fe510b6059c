#pragma once
// The control on each of two connected meshes. Both share one connection
// data: the transform pass clears its stamps, the update pass stamps it with
// the mesh's update time, brings the mesh's normals up to date and asks the
// data to join the meshes (which happens at the second mesh's call).

#include "engine/core/Control.h"
#include "engine/core/SmartPointer.h"
#include "engine/scene/ConnectData.h"

class CConnectControl : public CControl
{
    KD_DECLARE_RTTI
public:
    CConnectControl() = default;
    CConnectControl(const CConnectControl& rkSource);
    ~CConnectControl() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Link(CStream& rkStream, CStreamLink* pkLink) override;
    bool Register(CStream& rkStream) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    bool Update(float fTime) override;
    bool UpdateForRenderer(CRenderer* pkRenderer, float fTime) override;
    CObject* FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived) override;
    void FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                        const CTypeRecord* pkType, bool bAllowDerived) override;
    bool RelinkByName(CObject* pkRoot) override;
    bool RelinkByCopyMap(CCopyMap& rkMap) override;
    int UpdateTransform(float fTime) override;

    static void RegisterFactory();

    SmartPointer<CConnectData> m_spkData;
};
