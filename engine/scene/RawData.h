#pragma once
// Custom datum carrying one block of bytes through copies and streams.

#include "engine/core/CustomData.h"

#include <cstdint>

class CRawData : public CCustomData
{
    KD_DECLARE_RTTI
public:
    CRawData();
    CRawData(const CRawData& rkSource);
    ~CRawData() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;

    static void RegisterFactory();

    // Replaces the block with a copy of iSize bytes (no block for none or a
    // size of 0 or less, which then also sets the size to 0).
    void SetData(const void* pvData, int32_t iSize);

    int32_t m_iSize;
    uint8_t* m_pucData;
};
