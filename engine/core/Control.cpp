/*
 * Gives controllers their shared state: a time window, a plain pointer to the controlled object
 * and an owning pointer to the next controller. Copying, saving, searching and relinking handle
 * the object itself and then pass the call down the chain, or the other way round for relinking.
 * Loading takes two steps: Load reads values and link ids, and Link later turns the ids into
 * pointers in the same order. Derived classes can use GetControlTime to map the caller's time into
 * the window and FindKey to locate the keys around it.
 */
#include "engine/core/Control.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Stream.h"

#include <cmath>
#include <utility>

KD_IMPLEMENT_RTTI(CControl, CObject)

CControl::CControl()
    : m_eRepeatType(RT_CLAMP), m_pkObject(nullptr), m_fFrequency(1.0f), m_fMinTime(0.0f),
      m_fMaxTime(0.0f), m_fPhase(0.0f), m_bActive(true)
{
}

// The copy starts detached, with no controlled object and no follower; DeepCopy adds the copied
// chain.
CControl::CControl(const CControl& rkSource)
    : CObject(rkSource), m_eRepeatType(rkSource.m_eRepeatType), m_pkObject(nullptr),
      m_fFrequency(rkSource.m_fFrequency), m_fMinTime(rkSource.m_fMinTime),
      m_fMaxTime(rkSource.m_fMaxTime), m_fPhase(rkSource.m_fPhase), m_bActive(rkSource.m_bActive)
{
}

CControl::~CControl()
{
    // Free a long chain link by link, not by recursion: a follower that only
    // this chain holds is detached from its own follower before it goes.
    SmartPointer<CControl> spkNext = std::move(m_spkNext);
    // Stops at the first follower that someone else also holds, since that holder keeps the rest
    // of the chain alive.
    while (spkNext && spkNext->GetRefCount() == 1)
    {
        SmartPointer<CControl> spkAfter = std::move(spkNext->m_spkNext);
        spkNext = std::move(spkAfter);
    }
}

void CControl::RegisterFactory()
{
    // The class has pure virtual methods and cannot be built from a stream, so its name is
    // registered with a null creator.
    ClassFactoryRegister(ms_kType.GetName(), nullptr);
}

CObject* CControl::Clone() const
{
    return nullptr;
}

CObject* CControl::DeepCopy(CCopyMap& rkMap) const
{
    CObject* pkCopy = CObject::DeepCopy(rkMap);
    CControl* pkControl = KdDynamicCast<CControl>(pkCopy);
    if (pkControl && m_spkNext)
    {
        CObject* pkNext = m_spkNext->DeepCopy(rkMap);
        // The follower's copy is kept only if it is a CControl. A copy of another type that nobody
        // references is deleted below, as nothing else would free it.
        pkControl->m_spkNext = KdDynamicCast<CControl>(pkNext);
        if (pkNext && !pkControl->m_spkNext && pkNext->GetRefCount() == 0)
            delete pkNext;
    }
    return pkCopy;
}

void CControl::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CObject::Load(rkStream, pkLink);
    // The reads must follow the order of the writes in Save. The two ids at the end are the
    // controlled object and then the follower, the order in which Link consumes them.
    m_eRepeatType = rkStream.ReadInt();
    m_fMinTime = rkStream.ReadFloat();
    m_fMaxTime = rkStream.ReadFloat();
    m_fPhase = rkStream.ReadFloat();
    m_fFrequency = rkStream.ReadFloat();
    m_bActive = rkStream.ReadBool();
    pkLink->AddLinkId(rkStream.ReadInt());
    pkLink->AddLinkId(rkStream.ReadInt());
}

void CControl::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CObject::Link(rkStream, pkLink);
    // A loaded control is not re-bound through SetObject.
    m_pkObject = rkStream.LinkPlain(pkLink);
    m_spkNext = rkStream.LinkOwnedAs<CControl>(pkLink);
}

bool CControl::Register(CStream& rkStream)
{
    if (!CObject::Register(rkStream))
        return false;
    // Followers are registered with the stream so that they are saved too. The controlled object
    // is not registered here, although Save writes its id.
    if (m_spkNext)
        m_spkNext->Register(rkStream);
    return true;
}

void CControl::Save(CStream& rkStream)
{
    CObject::Save(rkStream);
    rkStream.WriteInt(m_eRepeatType);
    rkStream.WriteFloat(m_fMinTime);
    rkStream.WriteFloat(m_fMaxTime);
    rkStream.WriteFloat(m_fPhase);
    rkStream.WriteFloat(m_fFrequency);
    rkStream.WriteBool(m_bActive);
    rkStream.WriteLinkId(m_pkObject);
    rkStream.WriteLinkId(m_spkNext);
}

int CControl::GetMemoryUsed() const
{
    return CObject::GetMemoryUsed() + (int)(sizeof(CControl) - sizeof(CObject));
}

int CControl::GetDiskUsed() const
{
    // Seven four-byte values (one int, four floats, two link ids) and one byte for the flag: 28 +
    // 1 = 29.
    return CObject::GetDiskUsed() + 29;
}

bool CControl::UpdateForRenderer(CRenderer* pkRenderer, float fTime)
{
    return Update(fTime);
}

CObject* CControl::FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived)
{
    CObject* pkFound = CObject::FindObject(pcName, pkType, bAllowDerived);
    // The chain is searched only when this object has no match, so the earliest controller in the
    // chain wins.
    if (!pkFound && m_spkNext)
        pkFound = m_spkNext->FindObject(pcName, pkType, bAllowDerived);
    return pkFound;
}

void CControl::FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                              const CTypeRecord* pkType, bool bAllowDerived)
{
    CObject::FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    if (m_spkNext)
        m_spkNext->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
}

bool CControl::RelinkByName(CObject* pkRoot)
{
    // The followers' results are dropped; the return value speaks for this object alone.
    if (m_spkNext)
        m_spkNext->RelinkByName(pkRoot);
    return CObject::RelinkByName(pkRoot);
}

bool CControl::RelinkByCopyMap(CCopyMap& rkMap)
{
    if (m_spkNext)
        m_spkNext->RelinkByCopyMap(rkMap);
    return CObject::RelinkByCopyMap(rkMap);
}

void CControl::SetObject(CObject* pkObject)
{
    // No reference is taken, so the controller does not keep the object alive.
    m_pkObject = pkObject;
}

float CControl::GetControlTime(float fTime) const
{
    float fT = fTime * m_fFrequency + m_fPhase;
    if (m_eRepeatType == RT_CLAMP)
    {
        if (fT < m_fMinTime)
            return m_fMinTime;
        if (fT > m_fMaxTime)
            return m_fMaxTime;
        return fT;
    }

    float fRange = m_fMaxTime - m_fMinTime;
    // An empty or reversed window has no period to divide by.
    if (fRange <= 0.0f)
        return m_fMinTime;
    // Splits the time into a whole period number and a fraction. With a window of 0..10, time 12
    // gives period 1 and fraction 0.2: wrapping returns 2, cycling returns 10 - 2 = 8. Because
    // floor rounds down, time -3 gives period -1 and fraction 0.7, so wrapping returns 7 and
    // cycling 3.
    float fM = (fT - m_fMinTime) / fRange;
    float fK = std::floor(fM);
    float fF = fM - fK;
    // Odd periods run backward when cycling; fmod keeps the parity test
    // defined for periods beyond the int range.
    if (m_eRepeatType != RT_WRAP && std::fmod(fK, 2.0f) != 0.0f)
        return m_fMaxTime - fF * fRange;
    return m_fMinTime + fF * fRange;
}

void CControl::FindKey(float fX, const float* pfKeyTimes, int iKeyCount, int& riCache,
                       float& rfFraction, int& riIndex0, int& riIndex1)
{
    if (!pfKeyTimes || iKeyCount < 1)
    {
        riIndex0 = riIndex1 = 0;
        rfFraction = 0.0f;
        riCache = 0;
        return;
    }
    // Written as a negation so that NaN also ends here, at the first key.
    if (!(fX > pfKeyTimes[0]))
    {
        riIndex0 = riIndex1 = 0;
        rfFraction = 0.0f;
        riCache = 0;
        return;
    }
    int iLast = iKeyCount - 1;
    if (fX >= pfKeyTimes[iLast])
    {
        riIndex0 = riIndex1 = iLast;
        rfFraction = 0.0f;
        riCache = iLast;
        return;
    }

    // The stored index may not fit this array, so it is forced into range before use.
    int iC = riCache < 0 ? 0 : (riCache > iLast ? iLast : riCache);
    if (fX > pfKeyTimes[iC])
    {
        // Needs no bounds test: fX lies strictly between the first and last key here, so both this
        // loop and the backward one stop inside the array. With keys 0, 10, 20, 30 and fX = 15, a
        // cache of 0 moves to 1 and a cache of 3 moves to 2; both give the pair 1 and 2 with
        // fraction 0.5.
        while (fX >= pfKeyTimes[iC + 1])
            ++iC;
        riCache = iC;
        riIndex0 = iC;
        riIndex1 = iC + 1;
    }
    else if (fX == pfKeyTimes[iC])
    {
        riIndex0 = riIndex1 = iC;
        rfFraction = 0.0f;
        return;
    }
    else
    {
        while (fX <= pfKeyTimes[iC - 1])
            --iC;
        riCache = iC;
        riIndex0 = iC - 1;
        riIndex1 = iC;
    }
    // The two keys differ even when the array holds duplicates, because one of the loop's bounds
    // is strict, so the divisor is not zero.
    rfFraction = (fX - pfKeyTimes[riIndex0]) / (pfKeyTimes[riIndex1] - pfKeyTimes[riIndex0]);
}
