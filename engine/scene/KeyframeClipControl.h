#pragma once
// A keyframe control whose time runs through clips: named ranges of the same
// key data, played by a list of timed instances, with an idle clip filling
// the gaps. It only remaps the time, then evaluates as CKeyframeControl.

#include "engine/scene/KeyframeControl.h"

#include <cstdint>
#include <vector>

class CKeyframeClipControl : public CKeyframeControl
{
    KD_DECLARE_RTTI
public:
    enum ClipKind
    {
        CK_HOLD = 0,
        CK_LOOP = 1,
        CK_IDLE = 2
    };

    struct ClipInstance
    {
        float m_fStart = 0.0f; // caller's time, before frequency and phase
        int32_t m_iClip = -1;
        uint32_t m_uiRepeatCount = 1;
    };

    struct KeyframeClip
    {
        uint8_t m_aucCarried[32] = {};
        int32_t m_iCarried = -1;
        int32_t m_iKind = CK_LOOP;
        float m_fStart = 0.0f;
        float m_fEnd = 0.0f;
    };

    // One sixtieth: an instance counts as started this much early.
    static constexpr float START_TOLERANCE = 0.016666668f;

    CKeyframeClipControl();
    CKeyframeClipControl(const CKeyframeClipControl& rkSource);
    ~CKeyframeClipControl() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    bool Update(float fTime) override;
    int UpdateTransform(float fTime) override;

    static void RegisterFactory();

    // time x frequency + phase, without the window.
    float ScaleTime(float fTime) const;
    // Index of the first clip of the kind, -1 when none.
    int FindClipOfKind(int iKind) const;
    // The control time t into clip c. A hold clip, or a clip whose end is
    // not above its start, gives its start; a negative t lies below the clip.
    // An invalid clip index gives m_fMinTime.
    float GetClipTime(float fTime, int iClip) const;
    // The control time for a scaled time. Instances naming no clip are
    // ignored.
    float MapTime(float fScaledTime) const;

    std::vector<ClipInstance> m_kInstances;
    std::vector<KeyframeClip> m_kClips;

private:
    bool IsValidClip(int iClip) const { return iClip >= 0 && iClip < (int)m_kClips.size(); }
    float IdleTime(float fTime) const;
};
