/*
 * Keeps an animation as a list of image frames that either comes inline from a stream or is
 * fetched from a file the stream names. Load picks the form: a stored name goes through the path
 * cache and LoadFrames, while no name means frame records whose images Link attaches afterwards.
 * m_pcFileName records that choice, and Link, Save and GetDiskUsed branch on it, so it must agree
 * with how the frames came in. The cache holds bare pointers, which the destructor takes out
 * again.
 */
#include "engine/scene/AnmImage.h"

#include "engine/core/BlockStore.h"
#include "engine/core/ClassFactory.h"
#include "engine/core/Stream.h"
#include "engine/core/StreamNames.h"
#include "engine/scene/MagickFrames.h"
#include "engine/scene/SceneMembers.h"

#include <cstdio>
#include <map>
#include <string>

KD_IMPLEMENT_RTTI(CAnmImage, CObject)

namespace
{
using AnmPathCache = std::map<std::string, CAnmImage*>;

// Built by a static initialiser and freed at exit; animated images that
// outlive it find no cache and leave it alone.
AnmPathCache* g_pkAnmPathCache = nullptr;

struct CAnmPathCacheOwner
{
    CAnmPathCacheOwner() { g_pkAnmPathCache = new AnmPathCache; }
    ~CAnmPathCacheOwner()
    {
        // Frees the map's own nodes and keys; the images it points to are not owned and stay
        // alive.
        delete g_pkAnmPathCache;
        g_pkAnmPathCache = nullptr;
    }
} g_kAnmPathCacheOwner;
} // namespace

void CAnmImage::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CAnmImage>);
}

CAnmImage::CAnmImage() : m_pcFileName(nullptr) {}

// No file name; the frames share the source's images.
CAnmImage::CAnmImage(const CAnmImage& rkSource)
    : CObject(rkSource), m_pcFileName(nullptr), m_kFrames(rkSource.m_kFrames)
{
}

CAnmImage::~CAnmImage()
{
    if (g_pkAnmPathCache && m_pcFileName)
    {
        // The entry goes only when it points to this object, because registration keeps the first
        // image for a path and another one may own the entry. Without the erase, FindImagePath
        // would hand out a deleted image.
        auto it = g_pkAnmPathCache->find(m_pcFileName);
        if (it != g_pkAnmPathCache->end() && it->second == this)
            g_pkAnmPathCache->erase(it);
    }
    delete[] m_pcFileName;
}

CObject* CAnmImage::Clone() const
{
    return new CAnmImage(*this);
}

CObject* CAnmImage::DeepCopy(CCopyMap& rkMap) const
{
    // An object already copied in this pass is reused, so two holders of it end up with the same
    // copy.
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    CObject* pkCopy = CObject::DeepCopy(rkMap);
    CAnmImage* pkAnm = KdDynamicCast<CAnmImage>(pkCopy);
    if (!pkAnm)
        return pkCopy;
    // The copy constructor shares the images; here each one is replaced by its own deep copy,
    // matched by frame index.
    for (size_t i = 0; i < m_kFrames.size() && i < pkAnm->m_kFrames.size(); ++i)
    {
        if (m_kFrames[i].m_spkImage)
            DeepCopyInto(pkAnm->m_kFrames[i].m_spkImage, m_kFrames[i].m_spkImage, rkMap);
    }
    return pkCopy;
}

bool CAnmImage::AddFrame(KD::CImage* pkImage, int iTag, int iDelay, int iX, int iY,
                         unsigned char ucColour0, unsigned char ucColour1, unsigned char ucColour2)
{
    if (!pkImage)
        return false;
    SFrame kFrame;
    kFrame.m_iTag = iTag;
    kFrame.m_iDelay = iDelay;
    kFrame.m_iX = iX;
    kFrame.m_iY = iY;
    kFrame.m_aucColour[0] = ucColour0;
    kFrame.m_aucColour[1] = ucColour1;
    kFrame.m_aucColour[2] = ucColour2;
    kFrame.m_aucColour[3] = 0;
    kFrame.m_spkImage = pkImage;
    m_kFrames.push_back(kFrame);
    return true;
}

CAnmImage::SFrame CAnmImage::GetFrame(int iIndex) const
{
    if (iIndex < 0 || iIndex >= (int)m_kFrames.size())
        return SFrame();
    return m_kFrames[(size_t)iIndex];
}

void CAnmImage::SetFileName(const char* pcText)
{
    CObject::CopyString(m_pcFileName, pcText);
}

// The destructor finds the entry through m_pcFileName, so the image must also carry this path as
// its file name, as ResolveLinkedImage arranges.
void CAnmImage::RegisterImagePath(const char* pcPath, CAnmImage* pkImage)
{
    if (g_pkAnmPathCache && pcPath)
        g_pkAnmPathCache->emplace(pcPath, pkImage);
}

CAnmImage* CAnmImage::FindImagePath(const char* pcPath)
{
    if (!g_pkAnmPathCache || !pcPath)
        return nullptr;
    auto it = g_pkAnmPathCache->find(pcPath);
    return it == g_pkAnmPathCache->end() ? nullptr : it->second;
}

// The caller owns the result. AddFrame refuses a frame without an image, so the list can be
// shorter than what was read, or even empty; null is returned only when the read itself fails.
CAnmImage* CAnmImage::LoadFrames(const char* pcPath, int iStorage)
{
    std::vector<SMagickFrame> kFrames;
    if (!MagickReadFrames(pcPath, iStorage, kFrames))
        return nullptr;
    CAnmImage* pkAnm = new CAnmImage;
    for (const SMagickFrame& rkFrame : kFrames)
    {
        pkAnm->AddFrame(rkFrame.spkImage, rkFrame.iTag, rkFrame.iDelay, rkFrame.iX, rkFrame.iY,
                        rkFrame.aucColour[0], rkFrame.aucColour[1], rkFrame.aucColour[2]);
    }
    return pkAnm;
}

// Turns a stored name into a path, then either points the link at the image already cached for it
// or makes this object the cached one and reads the file.
void CAnmImage::ResolveLinkedImage(CStream& rkStream, CStreamLink* pkLink, const char* pcName)
{
    std::string kPath = ResolveStreamName(rkStream.GetFolder(), pcName);
    // A name that leaves no path could not be written back as a name.
    if (kPath.empty())
    {
        rkStream.SetError();
        return;
    }
    if (CAnmImage* pkCached = FindImagePath(kPath.c_str()))
    {
        // The link now leads to the cached image. This object gets neither name nor frames here,
        // so a newly built one takes nothing in Link.
        if (pkLink)
            pkLink->m_pkObject = pkCached;
        return;
    }
    // Registered before the read, so after a failed read the entry remains and later references to
    // the path share this frameless image instead of trying the file again.
    RegisterImagePath(kPath.c_str(), this);
    SetFileName(kPath.c_str());
    CAnmImage* pkLoaded = LoadFrames(kPath.c_str(), PS_HEAP);
    if (pkLoaded)
    {
        // The swap hands the frames over without touching reference counts. The temporary has no
        // file name, so deleting it leaves the cache entry alone.
        m_kFrames.swap(pkLoaded->m_kFrames);
        delete pkLoaded;
        return;
    }
    // A failed read is not a stream error: the name stays set, so Save can still write the
    // reference. Mode "wt" truncates, so the report holds the latest failure in that folder.
    std::string kReport = JoinStreamFolder(rkStream.GetFolder(), "ImageLoadFailed.txt");
    if (FILE* pkFile = fopen(kReport.c_str(), "wt"))
    {
        fprintf(pkFile, "LinkFileName = %s\n", m_pcFileName);
        fprintf(pkFile, "LocalLinkFileName = %s\n", kPath.c_str());
        fclose(pkFile);
    }
}

void CAnmImage::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CObject::Load(rkStream, pkLink);
    m_kFrames.clear();
    char* pcName = nullptr;
    rkStream.ReadString(pcName);
    if (!rkStream.IsOk())
    {
        delete[] pcName;
        return;
    }
    if (pcName)
    {
        ResolveLinkedImage(rkStream, pkLink, pcName);
        delete[] pcName;
        return;
    }
    SetFileName(nullptr);
    int iCount = rkStream.ReadInt();
    // 24 is the streamed size of one frame: four ints (16), four colour bytes and a link id (4).
    // The check must precede reserve, where a negative count cast to size_t would become huge.
    if (!rkStream.CheckCount(iCount, 24))
        return;
    m_kFrames.reserve((size_t)iCount);
    for (int i = 0; i < iCount; ++i)
    {
        SFrame kFrame;
        kFrame.m_iTag = rkStream.ReadInt();
        kFrame.m_iDelay = rkStream.ReadInt();
        kFrame.m_iX = rkStream.ReadInt();
        kFrame.m_iY = rkStream.ReadInt();
        rkStream.ReadBytes(kFrame.m_aucColour, 4);
        // The fourth byte is read to keep the stream position, but its value is dropped.
        kFrame.m_aucColour[3] = 0;
        // Link takes the ids back in this same frame order.
        pkLink->AddLinkId(rkStream.ReadInt());
        m_kFrames.push_back(kFrame);
    }
}

void CAnmImage::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CObject::Link(rkStream, pkLink);
    // Load added no ids for a named image, so taking some here would consume those meant for other
    // objects.
    if (m_pcFileName)
        return;
    for (SFrame& rkFrame : m_kFrames)
        rkFrame.m_spkImage = rkStream.LinkOwnedAs<KD::CImage>(pkLink);
}

bool CAnmImage::Register(CStream& rkStream)
{
    if (!CObject::Register(rkStream))
        return false;
    for (const SFrame& rkFrame : m_kFrames)
    {
        if (rkFrame.m_spkImage)
            rkFrame.m_spkImage->Register(rkStream);
    }
    return true;
}

void CAnmImage::Save(CStream& rkStream)
{
    CObject::Save(rkStream);
    rkStream.WriteString(m_pcFileName);
    // The name stands in for the frames; Load likewise stops reading after a name.
    if (m_pcFileName)
        return;
    rkStream.WriteInt((int32_t)m_kFrames.size());
    for (const SFrame& rkFrame : m_kFrames)
    {
        rkStream.WriteInt(rkFrame.m_iTag);
        rkStream.WriteInt(rkFrame.m_iDelay);
        rkStream.WriteInt(rkFrame.m_iX);
        rkStream.WriteInt(rkFrame.m_iY);
        const unsigned char aucColour[4] = {rkFrame.m_aucColour[0], rkFrame.m_aucColour[1],
                                            rkFrame.m_aucColour[2], 0};
        rkStream.WriteBytes(aucColour, 4);
        rkStream.WriteLinkId(rkFrame.m_spkImage);
    }
}

int CAnmImage::GetMemoryUsed() const
{
    return CObject::GetMemoryUsed() + 20;
}

int CAnmImage::GetDiskUsed() const
{
    int iSize = CObject::GetDiskUsed() + CStream::GetStringDiskUsed(m_pcFileName);
    // Inline form: the count plus 24 bytes a frame, so 3 frames add 4 + 72 = 76.
    if (!m_pcFileName)
        iSize += 4 + 24 * (int)m_kFrames.size();
    return iSize;
}

CObject* CAnmImage::FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived)
{
    CObject* pkFound = CObject::FindObject(pcName, pkType, bAllowDerived);
    // Frames are searched in order, and only until something is found.
    for (size_t i = 0; !pkFound && i < m_kFrames.size(); ++i)
    {
        if (m_kFrames[i].m_spkImage)
            pkFound = m_kFrames[i].m_spkImage->FindObject(pcName, pkType, bAllowDerived);
    }
    return pkFound;
}

void CAnmImage::FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                               const CTypeRecord* pkType, bool bAllowDerived)
{
    CObject::FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    for (const SFrame& rkFrame : m_kFrames)
    {
        if (rkFrame.m_spkImage)
            rkFrame.m_spkImage->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    }
}

// Results from the frame images are dropped; the return value is that of the base call alone.
bool CAnmImage::RelinkByName(CObject* pkRoot)
{
    for (const SFrame& rkFrame : m_kFrames)
    {
        if (rkFrame.m_spkImage)
            rkFrame.m_spkImage->RelinkByName(pkRoot);
    }
    return CObject::RelinkByName(pkRoot);
}

bool CAnmImage::RelinkByCopyMap(CCopyMap& rkMap)
{
    for (const SFrame& rkFrame : m_kFrames)
    {
        if (rkFrame.m_spkImage)
            rkFrame.m_spkImage->RelinkByCopyMap(rkMap);
    }
    return CObject::RelinkByCopyMap(rkMap);
}
