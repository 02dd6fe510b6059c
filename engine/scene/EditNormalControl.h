#pragma once
// The control on each mesh whose normals are welded: all of them share one
// edit-normal data. Each brings its own mesh's normals up to date and asks
// the data to weld, which it does once every mesh has its normals.

#include "engine/core/Control.h"
#include "engine/core/SmartPointer.h"
#include "engine/scene/EditNormalData.h"

class CEditNormalControl : public CControl
{
    KD_DECLARE_RTTI
public:
    CEditNormalControl() = default;
    CEditNormalControl(const CEditNormalControl& rkSource);
    ~CEditNormalControl() override;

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

    SmartPointer<CEditNormalData> m_spkData;
};
