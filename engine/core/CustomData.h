/*
 * Declares a record that pairs a name of its own with two integers and refers to the next record.
 * SetName takes the name together with value A, while value B has its own setter, so filling a
 * record takes two calls. The overrides let a record be copied, streamed, searched and relinked
 * like other CObject types.
 */
#pragma once
// A named record on an object's custom-data chain.

#include "engine/core/Object.h"
#include "engine/core/SmartPointer.h"

#include <cstdint>

class CCustomData : public CObject
{
    KD_DECLARE_RTTI
public:
    CCustomData();
    CCustomData(const CCustomData& rkSource);
    ~CCustomData() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Link(CStream& rkStream, CStreamLink* pkLink) override;
    bool Register(CStream& rkStream) override;
    void Save(CStream& rkStream) override;
    void WriteTreeHTML(const char* pcFolder) override;
    void WriteHTML(const char* pcFolder, CHtmlPage& rkPage) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    CObject* FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived) override;
    void FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                        const CTypeRecord* pkType, bool bAllowDerived) override;
    bool RelinkByName(CObject* pkRoot) override;
    bool RelinkByCopyMap(CCopyMap& rkMap) override;

    static void RegisterFactory();

    using CObject::SetName;
    // The datum's own name (not the CObject name) together with value A.
    void SetName(const char* pcName, int32_t iValueA);
    void SetValueB(int32_t iValueB) { m_iValueB = iValueB; }
    const char* GetDataName() const { return m_pcName; }

    char* m_pcName;
    int32_t m_iValueA;
    int32_t m_iValueB;
    // A counted reference, so a record keeps the rest of the chain behind it alive; null ends the
    // chain.
    SmartPointer<CCustomData> m_spkNext;
};
