#pragma once
// Custom datum carrying five optional texts through copies and streams.

#include "engine/core/CustomData.h"

class CAuthorInfo : public CCustomData
{
    KD_DECLARE_RTTI
public:
    static constexpr int INFO_COUNT = 5;

    CAuthorInfo();
    CAuthorInfo(const CAuthorInfo& rkSource);
    ~CAuthorInfo() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;

    static void RegisterFactory();

    // Text i (0 to 4); none clears it. Other indices are ignored.
    void SetInfo(int i, const char* pcText);
    const char* GetInfo(int i) const;

    char* m_apcInfo[INFO_COUNT];
};
