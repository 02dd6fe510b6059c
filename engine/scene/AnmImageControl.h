#pragma once
// Plays an animated image into the image it controls: at each update the
// frame current at the control time is blended in at its placement.

#include "engine/core/Control.h"
#include "engine/core/SmartPointer.h"
#include "engine/scene/AnmImage.h"

class CAnmImageControl : public CControl
{
    KD_DECLARE_RTTI
public:
    CAnmImageControl() = default;
    CAnmImageControl(const CAnmImageControl& rkSource);
    ~CAnmImageControl() override;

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

    SmartPointer<CAnmImage> m_spkAnmImage;
    // Where the frame search starts; not streamed.
    int m_iFrameCache = 0;
};
