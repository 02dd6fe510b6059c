#pragma once
// What the camera, light and UVW-map controls share: keyed Vector3 values,
// their ascending key times and one key cache, with one stream record and
// one size rule. Not a registered class: each control's type record names
// CControl as its base.

#include "engine/core/Control.h"
#include "engine/core/Vector3.h"

#include <vector>

class CVectorKeyControl : public CControl
{
public:
    CVectorKeyControl();
    CVectorKeyControl(const CVectorKeyControl& rkSource);
    ~CVectorKeyControl() override;

    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    int UpdateTransform(float fTime) override;

    // Appends one key time and its value(s); times are expected ascending.
    void AddKeyTime(float fTime) { m_kKeyTimes.push_back(fTime); }
    void AddKeyValue(const Vector3& kValue) { m_kKeyValues.push_back(kValue); }

    std::vector<Vector3> m_kKeyValues;
    std::vector<float> m_kKeyTimes;
    int m_iKeyCache;

protected:
    // The keys around the control time of fTime; false without key times.
    bool FindKeyAt(float fTime, float& rfFraction, int& riIndex0, int& riIndex1);
    // value i0 + f x (value i1 - value i0); false (nothing written) when the
    // values do not reach both keys.
    bool Interpolate(float fFraction, int iIndex0, int iIndex1, Vector3& rkValue) const;
};
