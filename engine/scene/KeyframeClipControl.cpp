/*
 * Turns a running time into a position inside one of several key ranges and lets the base class
 * evaluate the keys there. UpdateTransform drives it: ScaleTime applies frequency and phase,
 * MapTime picks the instance and clip, and the result is scaled back before WriteLocalMatrix.
 * Instances must be sorted by start time, because the search stops at the first one that has not
 * begun. Nothing is remembered between calls, so time may jump either way.
 */
#include "engine/scene/KeyframeClipControl.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Stream.h"

#include <cmath>

KD_IMPLEMENT_RTTI(CKeyframeClipControl, CKeyframeControl)

void CKeyframeClipControl::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CKeyframeClipControl>);
}

CKeyframeClipControl::CKeyframeClipControl()
{
    // Looping is worked out in GetClipTime, so the time handed to the base is already final and
    // the repeat type is set to clamp.
    m_eRepeatType = RT_CLAMP;
}

CKeyframeClipControl::CKeyframeClipControl(const CKeyframeClipControl& rkSource)
    : CKeyframeControl(rkSource), m_kInstances(rkSource.m_kInstances), m_kClips(rkSource.m_kClips)
{
    // Set again here so that a copy clamps even if the source's repeat type was changed.
    m_eRepeatType = RT_CLAMP;
}

CKeyframeClipControl::~CKeyframeClipControl() = default;

CObject* CKeyframeClipControl::Clone() const
{
    return new CKeyframeClipControl(*this);
}

CObject* CKeyframeClipControl::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CKeyframeControl::DeepCopy(rkMap);
}

bool CKeyframeClipControl::Update(float fTime)
{
    // The work is done in UpdateTransform; there is nothing to do here.
    return false;
}

float CKeyframeClipControl::ScaleTime(float fTime) const
{
    return fTime * m_fFrequency + m_fPhase;
}

int CKeyframeClipControl::FindClipOfKind(int iKind) const
{
    for (size_t i = 0; i < m_kClips.size(); ++i)
    {
        if (m_kClips[i].m_iKind == iKind)
            return (int)i;
    }
    return -1;
}

float CKeyframeClipControl::GetClipTime(float fTime, int iClip) const
{
    if (!IsValidClip(iClip))
        return m_fMinTime;
    const KeyframeClip& rkClip = m_kClips[(size_t)iClip];
    float fLength = rkClip.m_fEnd - rkClip.m_fStart;
    // Written as a negation so that a NaN length is caught too and fmod gets a positive divisor.
    if (rkClip.m_iKind == CK_HOLD || !(fLength > 0.0f))
        return rkClip.m_fStart;
    // The remainder of the loop, found at once rather than by subtracting
    // one length at a time.
    if (fTime >= fLength)
        fTime = std::fmod(fTime, fLength);
    // For a clip from 10 to 14, a time of 9 leaves 1 after two loops of 4 and gives 11.
    return rkClip.m_fStart + fTime;
}

float CKeyframeClipControl::IdleTime(float fTime) const
{
    int iIdle = FindClipOfKind(CK_IDLE);
    return iIdle < 0 ? m_fMinTime : GetClipTime(fTime, iIdle);
}

float CKeyframeClipControl::MapTime(float fScaledTime) const
{
    const ClipInstance* pkCurrent = nullptr;
    // The last started instance with a valid clip wins, so a new one cuts off an earlier one that
    // still has repeats left.
    for (const ClipInstance& rkInstance : m_kInstances)
    {
        if (!(ScaleTime(rkInstance.m_fStart) < fScaledTime + START_TOLERANCE))
            break;
        if (IsValidClip(rkInstance.m_iClip))
            pkCurrent = &rkInstance;
    }
    // Before the first usable instance the idle clip runs on the scaled time with the phase taken
    // out.
    if (!pkCurrent)
        return IdleTime(fScaledTime - m_fPhase);

    const KeyframeClip& rkClip = m_kClips[(size_t)pkCurrent->m_iClip];
    float fLength = rkClip.m_fEnd - rkClip.m_fStart;
    // A clip of no length holds its start. Without this exit its played time would be 0 and the
    // idle clip would normally take over.
    if (fLength == 0.0f)
        return rkClip.m_fStart;
    float fElapsed = fScaledTime - ScaleTime(pkCurrent->m_fStart);
    float fPlayed = (float)pkCurrent->m_uiRepeatCount * fLength;
    // With length 2 and 3 repeats the clip plays for 6: an elapsed 5 lands 1 into it, and an
    // elapsed 7 lands 1 into the idle clip. The tolerance makes the change to idle slightly before
    // 6.
    if (fElapsed + START_TOLERANCE <= fPlayed)
        return GetClipTime(fElapsed, pkCurrent->m_iClip);
    return IdleTime(fElapsed - fPlayed);
}

int CKeyframeClipControl::UpdateTransform(float fTime)
{
    float fMapped = MapTime(ScaleTime(fTime));
    // The keyframe update maps its time through frequency and phase again;
    // hand it the time that lands on the mapped one. With frequency 0 every
    // time lands on the phase, so any time will do.
    float fUnscaled = m_fFrequency != 0.0f ? (fMapped - m_fPhase) / m_fFrequency : 0.0f;
    // With frequency 2 and phase 1, a mapped time of 11 becomes 5, which the base turns back into
    // 5 x 2 + 1 = 11.
    return WriteLocalMatrix(fUnscaled);
}

void CKeyframeClipControl::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CKeyframeControl::Load(rkStream, pkLink);
    int iClips = rkStream.ReadInt();
    // A rejected clip count leaves both lists as they were; a rejected instance count further down
    // leaves the new clips beside the old instances.
    if (!rkStream.CheckCount(iClips, 48))
        return;
    m_kClips.assign((size_t)iClips, KeyframeClip());
    for (KeyframeClip& rkClip : m_kClips)
    {
        rkStream.ReadBytes(rkClip.m_aucCarried, sizeof(rkClip.m_aucCarried));
        rkClip.m_iCarried = rkStream.ReadInt();
        rkClip.m_iKind = rkStream.ReadInt();
        rkClip.m_fStart = rkStream.ReadFloat();
        rkClip.m_fEnd = rkStream.ReadFloat();
    }
    int iInstances = rkStream.ReadInt();
    if (!rkStream.CheckCount(iInstances, 12))
        return;
    m_kInstances.assign((size_t)iInstances, ClipInstance());
    for (ClipInstance& rkInstance : m_kInstances)
    {
        rkInstance.m_fStart = rkStream.ReadFloat();
        rkInstance.m_iClip = rkStream.ReadInt();
        rkInstance.m_uiRepeatCount = (uint32_t)rkStream.ReadInt();
    }
}

void CKeyframeClipControl::Save(CStream& rkStream)
{
    CKeyframeControl::Save(rkStream);
    rkStream.WriteInt((int32_t)m_kClips.size());
    for (const KeyframeClip& rkClip : m_kClips)
    {
        rkStream.WriteBytes(rkClip.m_aucCarried, sizeof(rkClip.m_aucCarried));
        rkStream.WriteInt(rkClip.m_iCarried);
        rkStream.WriteInt(rkClip.m_iKind);
        rkStream.WriteFloat(rkClip.m_fStart);
        rkStream.WriteFloat(rkClip.m_fEnd);
    }
    rkStream.WriteInt((int32_t)m_kInstances.size());
    for (const ClipInstance& rkInstance : m_kInstances)
    {
        rkStream.WriteFloat(rkInstance.m_fStart);
        rkStream.WriteInt(rkInstance.m_iClip);
        // The unsigned count travels as a signed integer and is cast back in Load, so large values
        // survive.
        rkStream.WriteInt((int32_t)rkInstance.m_uiRepeatCount);
    }
}

int CKeyframeClipControl::GetMemoryUsed() const
{
    return CKeyframeControl::GetMemoryUsed() +
           (int)(sizeof(CKeyframeClipControl) - sizeof(CKeyframeControl)) +
           (int)(m_kClips.size() * sizeof(KeyframeClip) +
                 m_kInstances.size() * sizeof(ClipInstance));
}

int CKeyframeClipControl::GetDiskUsed() const
{
    // The 8 is the two counts. Two clips and three instances add 8 + 96 + 36 = 140 bytes.
    return CKeyframeControl::GetDiskUsed() + 8 + 48 * (int)m_kClips.size() +
           12 * (int)m_kInstances.size();
}
