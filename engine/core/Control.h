#pragma once
// Base of every controller hung on an object's control or modifier chain:
// the controlled object, a time mapping and the next link of the chain.

#include "engine/core/Object.h"
#include "engine/core/SmartPointer.h"

class CControl : public CObject
{
    KD_DECLARE_RTTI
public:
    enum RepeatType
    {
        RT_CLAMP = 0,
        RT_WRAP = 1,
        RT_CYCLE = 2
    };

    CControl();
    CControl(const CControl& rkSource);
    ~CControl() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Link(CStream& rkStream, CStreamLink* pkLink) override;
    bool Register(CStream& rkStream) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    bool Update(float fTime) override = 0;
    bool UpdateForRenderer(CRenderer* pkRenderer, float fTime) override;
    CObject* FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived) override;
    void FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                        const CTypeRecord* pkType, bool bAllowDerived) override;
    bool RelinkByName(CObject* pkRoot) override;
    bool RelinkByCopyMap(CCopyMap& rkMap) override;

    // Own operations, after the eighteen of CObject.
    virtual void SetObject(CObject* pkObject);
    // 0 when the control wrote the controlled object's local matrix, -1 when not.
    virtual int UpdateTransform(float fTime) = 0;

    static void RegisterFactory();

    // The caller's time mapped into the control's window (single precision).
    float GetControlTime(float fTime) const;

    // The two keys around x in ascending key times (n >= 1). iCache is the
    // caller's per-array index, read and moved by the search.
    static void FindKey(float fX, const float* pfKeyTimes, int iKeyCount, int& riCache,
                        float& rfFraction, int& riIndex0, int& riIndex1);

    int m_eRepeatType;
    CObject* m_pkObject;
    float m_fFrequency;
    float m_fMinTime;
    float m_fMaxTime;
    float m_fPhase;
    bool m_bActive;
    SmartPointer<CControl> m_spkNext;
};
