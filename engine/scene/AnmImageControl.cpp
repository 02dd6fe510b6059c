/*
 * Draws the current frame of an animated image into the image this control is attached to. Update
 * derives frame start times from the delays, lets FindKey pick the frame for the control time, and
 * blends that frame over whatever the target already holds. The animation itself is only read, so
 * several controls can play the same one, each with its own search position.
 */
#include "engine/scene/AnmImageControl.h"

#include "engine/core/AlphaBlend.h"
#include "engine/core/ClassFactory.h"
#include "engine/core/Stream.h"
#include "engine/scene/SceneMembers.h"

#include <vector>

KD_IMPLEMENT_RTTI(CAnmImageControl, CControl)

void CAnmImageControl::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CAnmImageControl>);
}

// The animation is not copied: a clone's Update returns false until m_spkAnmImage is set, which
// DeepCopy does with a deep copy.
CAnmImageControl::CAnmImageControl(const CAnmImageControl& rkSource)
    : CControl(rkSource), m_iFrameCache(rkSource.m_iFrameCache)
{
}

CAnmImageControl::~CAnmImageControl() = default;

CObject* CAnmImageControl::Clone() const
{
    return new CAnmImageControl(*this);
}

CObject* CAnmImageControl::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    CObject* pkCopy = CControl::DeepCopy(rkMap);
    CAnmImageControl* pkControl = KdDynamicCast<CAnmImageControl>(pkCopy);
    if (pkControl && m_spkAnmImage)
        DeepCopyInto(pkControl->m_spkAnmImage, m_spkAnmImage, rkMap);
    return pkCopy;
}

int CAnmImageControl::UpdateTransform(float fTime)
{
    return -1;
}

// The renderer plays no part; both entry points run the same update.
bool CAnmImageControl::UpdateForRenderer(CRenderer* pkRenderer, float fTime)
{
    return Update(fTime);
}

bool CAnmImageControl::Update(float fTime)
{
    KD::CImage* pkImage = KdDynamicCast<KD::CImage>(m_pkObject);
    if (!m_bActive || !pkImage)
        return false;
    // Nothing to blend without frames.
    const int n = m_spkAnmImage ? m_spkAnmImage->GetFrameCount() : 0;
    if (n < 1)
        return false;
    float fT = GetControlTime(fTime);

    // Frame start times: each frame's own delay (hundredths) is the gap
    // before it, in milliseconds.
    std::vector<float> kStart((size_t)n);
    // The first frame starts at 0 and its own delay is unused. Delays of 7, 10 and 20 give starts
    // of 0, 100 and 300 ms.
    kStart[0] = 0.0f;
    for (int i = 1; i < n; ++i)
        kStart[(size_t)i] =
            kStart[(size_t)i - 1] + 10.0f * (float)m_spkAnmImage->GetFrame(i).m_iDelay;

    float fFraction = 0.0f;
    int iIndex0 = 0;
    int iIndex1 = 0;
    // The search position is kept in m_iFrameCache between calls. Frames are not mixed, so only
    // iIndex0 is used afterwards, not the fraction or the second index.
    FindKey(fT, kStart.data(), n, m_iFrameCache, fFraction, iIndex0, iIndex1);

    // GetFrame returns a copy with its own reference, which keeps the image alive during the
    // blend.
    CAnmImage::SFrame kFrame = m_spkAnmImage->GetFrame(iIndex0);
    if (kFrame.m_spkImage)
    {
        const CPixelBuffer& rkSource = kFrame.m_spkImage->m_kPixels;
        PixelBufferAlphaBlend(&pkImage->m_kPixels, kFrame.m_iX, kFrame.m_iY, &rkSource, 0, 0,
                              rkSource.m_iWidth, rkSource.m_iHeight, 255);
    }
    // Reached also when the frame has no image: the pixels are then unchanged, yet the update is
    // counted and reported.
    pkImage->IncrementUpdateCount();
    return true;
}

void CAnmImageControl::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CControl::Load(rkStream, pkLink);
    // One id, added after those of the base class; Link must take it in that same position.
    pkLink->AddLinkId(rkStream.ReadInt());
}

void CAnmImageControl::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CControl::Link(rkStream, pkLink);
    m_spkAnmImage = rkStream.LinkOwnedAs<CAnmImage>(pkLink);
}

bool CAnmImageControl::Register(CStream& rkStream)
{
    if (!CControl::Register(rkStream))
        return false;
    // Having no animation counts as success.
    return m_spkAnmImage ? m_spkAnmImage->Register(rkStream) : true;
}

void CAnmImageControl::Save(CStream& rkStream)
{
    CControl::Save(rkStream);
    rkStream.WriteLinkId(m_spkAnmImage);
}

int CAnmImageControl::GetMemoryUsed() const
{
    return CControl::GetMemoryUsed() + 8;
}

int CAnmImageControl::GetDiskUsed() const
{
    // The single link id; the search position is not streamed.
    return CControl::GetDiskUsed() + 4;
}

CObject* CAnmImageControl::FindObject(const char* pcName, const CTypeRecord* pkType,
                                      bool bAllowDerived)
{
    CObject* pkFound = CControl::FindObject(pcName, pkType, bAllowDerived);
    // The animation is searched only when the base search finds nothing.
    if (!pkFound && m_spkAnmImage)
        pkFound = m_spkAnmImage->FindObject(pcName, pkType, bAllowDerived);
    return pkFound;
}

void CAnmImageControl::FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                                      const CTypeRecord* pkType, bool bAllowDerived)
{
    CControl::FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    if (m_spkAnmImage)
        m_spkAnmImage->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
}

bool CAnmImageControl::RelinkByName(CObject* pkRoot)
{
    // The animation's result is ignored; the base call decides the return value.
    if (m_spkAnmImage)
        m_spkAnmImage->RelinkByName(pkRoot);
    return CControl::RelinkByName(pkRoot);
}

bool CAnmImageControl::RelinkByCopyMap(CCopyMap& rkMap)
{
    if (m_spkAnmImage)
        m_spkAnmImage->RelinkByCopyMap(rkMap);
    return CControl::RelinkByCopyMap(rkMap);
}
