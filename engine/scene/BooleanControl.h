#pragma once
// Steps its spatial's on/off flag m_bOn through timed values. It writes only
// when the caller's time passes a key, so its output follows the sequence of
// update times, not the time alone.

#include "engine/core/Control.h"

#include <cstdint>
#include <vector>

class CBooleanControl : public CControl
{
    KD_DECLARE_RTTI
public:
    struct BoolKey
    {
        uint8_t m_ucValue; // any non-zero value means on
        float m_fTime;
    };

    CBooleanControl();
    CBooleanControl(const CBooleanControl& rkSource);
    ~CBooleanControl() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    bool Update(float fTime) override;
    int UpdateTransform(float fTime) override;

    static void RegisterFactory();

    // Appends a key; times are expected ascending.
    void AddKey(bool bValue, float fTime)
    {
        m_kBoolKeys.push_back({(uint8_t)(bValue ? 1 : 0), fTime});
    }

    int m_iNextKey;
    std::vector<BoolKey> m_kBoolKeys;
};
