/*
 * Implements an engine object around one pixel buffer. Most picture operations only hand that
 * buffer, and those of the other images involved, to the PixelBuffer functions. The larger part is
 * streaming: a record holds a file name, embedded JPEG bytes or raw rows, and Load reads the
 * fields in the order Save writes them. GetDiskUsed has to run before Save, since it makes the
 * JPEG bytes that Save writes and then frees. A process-wide cache from path to image lets records
 * naming the same file share one image; it owns nothing, so each image takes its own entry out
 * when it is destroyed.
 */
#include "engine/core/Image.h"

#include "engine/core/AlphaBlend.h"
#include "engine/core/BlockStore.h"
#include "engine/core/ClassFactory.h"
#include "engine/core/ColorOperations.h"
#include "engine/core/Stream.h"
#include "engine/core/StreamNames.h"
#include "engine/core/WarpQuad.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace KD
{
KD_IMPLEMENT_RTTI(CImage, CObject)

namespace
{
// Path text -> image, exact byte comparison. Built on first use and kept
// until exit; it owns none of the images.
std::map<std::string, CImage*>& Cache()
{
    static std::map<std::string, CImage*> s_kCache;
    return s_kCache;
}

// write may take fewer bytes than asked: if 600 of 1000 are taken, the next call starts 600 bytes
// on with 400 left. A return of zero or below ends the loop as a failure.
bool WriteAll(int fd, const uint8_t* pucData, size_t uiSize)
{
    while (uiSize > 0)
    {
        ssize_t n = write(fd, pucData, uiSize);
        if (n <= 0)
            return false;
        pucData += n;
        uiSize -= (size_t)n;
    }
    return true;
}

// A private temporary file with the given suffix; the name comes back in
// rkName and the open descriptor is returned (-1 on failure).
int MakeTempFile(const char* pcSuffix, std::string& rkName)
{
    std::string kFolder = BlockStoreEnsureFolder();
    if (kFolder.empty())
        return -1;
    std::string kTemplate = kFolder + "/ImgXXXXXX" + pcSuffix;
    // mkstemps replaces the six X characters in place, so it needs a writable, zero-terminated
    // copy. The suffix length tells it how many characters follow them. The caller closes the
    // descriptor and deletes the file.
    std::vector<char> kBuf(kTemplate.begin(), kTemplate.end());
    kBuf.push_back(0);
    int fd = mkstemps(kBuf.data(), (int)strlen(pcSuffix));
    if (fd < 0)
        return -1;
    rkName.assign(kBuf.data());
    return fd;
}
} // namespace

CImage::CImage(int iStorage)
    : m_pcFileName(nullptr), m_bEmbedJpeg(1), m_iJpegSize(0), m_pucJpegData(nullptr)
{
    m_kPixels.m_sStorage = (int16_t)iStorage;
}

// The copy gets the pixels but not the file name. It therefore stays out of the cache, where a
// path stands for one image, and is streamed with its pixels instead of a reference to the file.
// The embed flag starts at its default and is not taken from the source.
CImage::CImage(const CImage& rkSource, int iStorage)
    : CObject(rkSource), m_pcFileName(nullptr), m_bEmbedJpeg(1), m_iJpegSize(0),
      m_pucJpegData(nullptr)
{
    m_kPixels.m_sStorage = (int16_t)iStorage;
    PixelBufferCopy(&m_kPixels, &rkSource.m_kPixels);
}

CImage::~CImage()
{
    // Done while the name still exists, since the name is the key. Passing this image leaves an
    // entry alone that belongs to another image with the same path. Without this step the cache
    // would keep a dangling pointer.
    CacheRemove(m_pcFileName, this);
    UnlockAll();
    PixelBufferDestroy(&m_kPixels);
    delete[] m_pcFileName;
    m_pcFileName = nullptr;
    // Bytes are still held here when GetDiskUsed was called but no Save followed.
    FreeJpegData();
}

void CImage::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CImage::CreateFromStream);
}

// A heap image loaded from the record; when the record names a file that is
// already loaded, the cached image instead.
CObject* CImage::CreateFromStream(CStream& rkStream)
{
    // The global template must be named with the leading colons: inside the class the plain name
    // finds this member function instead.
    return ::CreateFromStream<CImage>(rkStream);
}

CObject* CImage::Clone() const
{
    return new CImage(*this, PS_HEAP);
}

CObject* CImage::DeepCopy(CCopyMap& rkMap) const
{
    // An image shared by several objects is copied once; later requests get the copy the map
    // already holds.
    if (CObject* pkCopy = rkMap.Find(GetObjectId()))
        return pkCopy;
    return CObject::DeepCopy(rkMap);
}

int CImage::GetMemoryUsed() const
{
    return CObject::GetMemoryUsed() + m_kPixels.m_iStride * m_kPixels.m_iHeight +
           (m_pcFileName ? (int)strlen(m_pcFileName) : 0) + 68;
}

// Can be called from const methods because both members are mutable. Pointer and size are reset
// together, so a size of 0 means that no bytes are held.
void CImage::FreeJpegData() const
{
    delete[] m_pucJpegData;
    m_pucJpegData = nullptr;
    m_iJpegSize = 0;
}

// The stream carries an image without a file as JPEG bytes at quality 100;
// they are made here, before the writer sizes its buffer, and used by Save.
bool CImage::PrepareJpegData() const
{
    std::string kName;
    int fd = MakeTempFile(".jpg", kName);
    if (fd < 0)
        return false;
    // Only the reserved name is needed from here on; the picture is saved and read back through
    // the path.
    close(fd);
    bool bSaved = PixelBufferSaveFile(const_cast<CPixelBuffer*>(&m_kPixels), kName.c_str(), 100);
    int64_t iSize = bSaved ? (int64_t)GetFileSize(kName.c_str()) : 0;
    FreeJpegData();
    // The size is kept in an int, so a file of 2147483647 bytes or more is refused, as is an empty
    // one. The old bytes are already gone at this point, so every failure leaves size 0 and a null
    // pointer.
    if (iSize > 0 && iSize < 0x7FFFFFFF)
    {
        FILE* pkFile = fopen(kName.c_str(), "rb");
        if (pkFile)
        {
            unsigned char* pucData = new (std::nothrow) unsigned char[(size_t)iSize];
            if (pucData && fread(pucData, 1, (size_t)iSize, pkFile) == (size_t)iSize)
            {
                m_pucJpegData = pucData;
                m_iJpegSize = (int)iSize;
            }
            else
                delete[] pucData;
            fclose(pkFile);
        }
    }
    unlink(kName.c_str());
    return m_iJpegSize > 0;
}

// The total must follow the branches of Save field by field.
int CImage::GetDiskUsed() const
{
    int iSize = CObject::GetDiskUsed() + 6 + (m_pcFileName ? (int)strlen(m_pcFileName) : 0);
    if (m_pcFileName)
        return iSize;
    if (m_bEmbedJpeg)
    {
        // Bytes from an earlier call are reused until Save frees them. If they cannot be made the
        // size stays 0; Save then writes a length of 0, which Load accepts as an image without
        // pixels.
        if (m_iJpegSize == 0 && HasPixels())
            PrepareJpegData();
        return iSize + m_iJpegSize + 5;
    }
    // The fixed fields of a raw record: 1 byte for the embed flag, 12 for width, height and
    // format, 2 for the row alignment, 8 for the two resolutions and 4 for the pixel flag, 27
    // together.
    iSize += 27;
    if (HasPixels())
        iSize += m_kPixels.m_iStride * m_kPixels.m_iHeight;
    return iSize;
}

void CImage::Save(CStream& rkStream)
{
    CObject::Save(rkStream);
    rkStream.WriteString(m_pcFileName);
    rkStream.WriteShort(m_kPixels.m_sStorage);
    // A linked image stores no pixels, as Load reads them from the named file again.
    if (m_pcFileName)
        return;
    rkStream.WriteByte(m_bEmbedJpeg ? 1 : 0);
    if (m_bEmbedJpeg)
    {
        rkStream.WriteInt(m_iJpegSize);
        if (m_iJpegSize > 0 && m_pucJpegData)
            rkStream.WriteBytes(m_pucJpegData, (size_t)m_iJpegSize);
        // Every save needs fresh bytes from GetDiskUsed.
        FreeJpegData();
        return;
    }
    rkStream.WriteInt(m_kPixels.m_iWidth);
    rkStream.WriteInt(m_kPixels.m_iHeight);
    rkStream.WriteInt(m_kPixels.m_iFormat);
    rkStream.WriteShort(m_kPixels.m_sAlignRows);
    rkStream.WriteInt(m_kPixels.m_iDpiX);
    rkStream.WriteInt(m_kPixels.m_iDpiY);
    bool bPixels = HasPixels();
    rkStream.WriteInt(bPixels ? 1 : 0);
    if (bPixels)
    {
        // The lock lives to the end of the block, so the row address obtained through it stays in
        // use only while the lock is held. Rows go out at full stride, padding included.
        CBlockLock kLock(m_kPixels.m_uiBlock);
        rkStream.WriteBytes(kLock.GetPointer(m_kPixels.m_pucPixels),
                            (size_t)m_kPixels.m_iStride * (size_t)m_kPixels.m_iHeight);
    }
}

void CImage::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CObject::Load(rkStream, pkLink);
    delete[] m_pcFileName;
    m_pcFileName = nullptr;
    rkStream.ReadString(m_pcFileName);
    int16_t sStorage = rkStream.ReadShort();
    if (!rkStream.IsOk())
        return;
    // Pixels read from a stream are the loaded image's own: a borrowed
    // picture's record (or a storage the engine does not know) loads into
    // heap memory, for there is no caller's memory to borrow; kept as
    // borrowed, the rows could not be placed and the image could never be
    // given pixels.
    m_kPixels.m_sStorage = sStorage == PS_TEMPFILE ? PS_TEMPFILE : PS_HEAP;

    if (m_pcFileName)
    {
        // The name from the record is taken out of the member first. If Load returns early below,
        // the image has no name, and its destructor will not touch the cache.
        char* pcName = m_pcFileName;
        m_pcFileName = nullptr;
        std::string kPath = ResolveStreamName(rkStream.GetFolder(), pcName);
        delete[] pcName;
        // A name that leaves no path could not be written back as a name.
        if (kPath.empty())
        {
            rkStream.SetError();
            return;
        }
        // The picture is already loaded, so the link is pointed at the cached image and this
        // object stays without name and pixels.
        if (CImage* pkCached = CacheFind(kPath.c_str()))
        {
            if (pkLink)
                pkLink->m_pkObject = pkCached;
            return;
        }
        // SetFileName only moves an entry that exists, so a new one has to be added here. It is
        // added before the file is read; if reading fails, later records with this path still
        // share this image and do not try again.
        CacheAdd(kPath.c_str(), this);
        SetFileName(kPath.c_str());
        if (!LoadFile(kPath.c_str()))
        {
            // An unreadable picture file does not set the stream's error, so the rest of the
            // stream can load. The report is opened for writing from the start and thus holds just
            // the latest failure in that folder.
            std::string kReport = JoinStreamFolder(rkStream.GetFolder(), "ImageLoadFailed.txt");
            if (FILE* pkFile = fopen(kReport.c_str(), "wt"))
            {
                fprintf(pkFile, "LinkFileName = %s\n", GetName() ? GetName() : "");
                fprintf(pkFile, "LocalLinkFileName = %s\n", kPath.c_str());
                fclose(pkFile);
            }
        }
        return;
    }

    m_bEmbedJpeg = rkStream.ReadByte() ? 1 : 0;
    if (!rkStream.IsOk())
        return;
    if (m_bEmbedJpeg)
    {
        int iLength = rkStream.ReadInt();
        if (!rkStream.IsOk() || iLength < 1)
            return;
        // The length must be checked against the stream before the code below takes a raw pointer
        // to that many bytes of its buffer.
        if (!rkStream.CheckCount(iLength, 1))
            return;
        std::string kName;
        int fd = MakeTempFile(".jpg", kName);
        if (fd < 0)
        {
            // Even without a temporary file the bytes have to be passed over, or the next read
            // would start in the middle of the JPEG data.
            rkStream.Skip((size_t)iLength);
            return;
        }
        const uint8_t* pucData = rkStream.GetBuffer().data() + rkStream.GetPosition();
        bool bWritten = WriteAll(fd, pucData, (size_t)iLength);
        close(fd);
        rkStream.Skip((size_t)iLength);
        // The temporary path goes to the pixel buffer alone and never becomes the image's file
        // name, so the image still counts as one without a file when it is saved.
        if (bWritten)
            LoadFile(kName.c_str());
        unlink(kName.c_str());
        return;
    }

    int iWidth = rkStream.ReadInt();
    int iHeight = rkStream.ReadInt();
    int iFormat = rkStream.ReadInt();
    // Alignment is set before the buffer is created, because the stride worked out below depends
    // on it and the rows are read in one run of stride times height.
    m_kPixels.m_sAlignRows = rkStream.ReadShort();
    m_kPixels.m_iDpiX = rkStream.ReadInt();
    m_kPixels.m_iDpiY = rkStream.ReadInt();
    int iPresent = rkStream.ReadInt();
    if (!rkStream.IsOk() || !iPresent)
        return;
    // Zero bytes per pixel marks a format that cannot be loaded.
    int iBytes = PixelFormatBytes(iFormat);
    if (iWidth < 0 || iHeight < 0 || iBytes == 0)
    {
        rkStream.SetError();
        return;
    }
    // A picture without a row or a column has no rows in the record and
    // nothing to keep; made anyway, a zero-wide one of a billion rows would
    // cost a copy per row each time it is copied.
    if (iWidth == 0 || iHeight == 0)
        return;
    int64_t iStride = (int64_t)iWidth * iBytes;
    // Rounds the row up to a multiple of four: 5 pixels of 3 bytes make 15, stored as 16. With 10
    // such rows and 159 bytes left, the check below compares 16 with 159 / 10 = 15 and rejects the
    // record.
    if (m_kPixels.m_sAlignRows)
        iStride = (iStride + 3) & ~(int64_t)3;
    // The rows must be in the stream before anything is allocated for them;
    // compared by division, so that stride times height cannot overflow.
    const int64_t iRemaining = (int64_t)rkStream.GetRemaining();
    if (iHeight > 0 && iStride > iRemaining / iHeight)
    {
        rkStream.SetError();
        return;
    }
    const int64_t iRows = iStride * iHeight;
    if (!PixelBufferCreate(&m_kPixels, iWidth, iHeight, iFormat, 0))
    {
        // The record itself is sound when only the buffer could not be made, so its rows are
        // skipped, no error is set and the image stays without pixels.
        rkStream.Skip((size_t)iRows);
        return;
    }
    CBlockLock kLock(m_kPixels.m_uiBlock);
    rkStream.ReadBytes(kLock.GetPointer(m_kPixels.m_pucPixels), (size_t)iRows);
}

bool CImage::Create(int iWidth, int iHeight, int iFormat)
{
    return PixelBufferCreate(&m_kPixels, iWidth, iHeight, iFormat, 0);
}

bool CImage::LoadFile(const char* pcPath)
{
    return PixelBufferLoadFile(&m_kPixels, pcPath);
}

bool CImage::LoadMemory(const unsigned char* pucData, size_t uiSize)
{
    return PixelBufferLoadMemory(&m_kPixels, pucData, uiSize);
}

bool CImage::SaveFile(const char* pcPath, int iQuality)
{
    return PixelBufferSaveFile(&m_kPixels, pcPath, iQuality);
}

// This image is the source, while PixelBufferCopy takes the target first. Name and embed flag of
// the target are not changed.
bool CImage::CopyTo(CImage* pkTarget) const
{
    return pkTarget && PixelBufferCopy(&pkTarget->m_kPixels, &m_kPixels);
}

bool CImage::Blit(int iDstX, int iDstY, const CImage* pkSource, int iSrcX, int iSrcY, int iWidth,
                  int iHeight)
{
    return pkSource && PixelBufferBlit(&m_kPixels, iDstX, iDstY, &pkSource->m_kPixels, iSrcX, iSrcY,
                                       iWidth, iHeight);
}

// A null target is passed on as a null buffer. The test is needed because taking the address of a
// member through a null image pointer is undefined; the other operations with an optional target,
// and the mask below, do the same.
bool CImage::ResizeNearest(int iWidth, int iHeight, CImage* pkTarget)
{
    return PixelBufferResizeNearest(&m_kPixels, iWidth, iHeight,
                                    pkTarget ? &pkTarget->m_kPixels : nullptr);
}

bool CImage::Resize(int iWidth, int iHeight, CImage* pkTarget)
{
    return PixelBufferResize(&m_kPixels, iWidth, iHeight,
                             pkTarget ? &pkTarget->m_kPixels : nullptr);
}

void CImage::Rotate90(bool bCounterClockwise, CImage* pkTarget)
{
    PixelBufferRotate90(&m_kPixels, bCounterClockwise, pkTarget ? &pkTarget->m_kPixels : nullptr);
}

bool CImage::ConvertFormat(int iFormat, CImage* pkTarget)
{
    return PixelBufferConvert(&m_kPixels, iFormat, pkTarget ? &pkTarget->m_kPixels : nullptr);
}

void CImage::Fill(uint32_t uiValue)
{
    PixelBufferFill(&m_kPixels, uiValue);
}

void CImage::FillRect(uint32_t uiValue, int iLeft, int iTop, int iRight, int iBottom)
{
    PixelBufferFillRect(&m_kPixels, uiValue, iLeft, iTop, iRight, iBottom);
}

bool CImage::AdjustColorBalance(float fYellowBlue, float fMagentaGreen, float fCyanRed,
                                int iToneRange, CImage* pkTarget)
{
    return PixelBufferColorBalance(&m_kPixels, fYellowBlue, fMagentaGreen, fCyanRed, iToneRange,
                                   pkTarget ? &pkTarget->m_kPixels : nullptr);
}

bool CImage::AdjustHueSaturation(float fHue, float fBrightness, float fSaturation, float fContrast,
                                 CImage* pkTarget, const CImage* pkMask, bool bMaskSense)
{
    return PixelBufferHueSaturation(&m_kPixels, fHue, fBrightness, fSaturation, fContrast,
                                    pkTarget ? &pkTarget->m_kPixels : nullptr,
                                    pkMask ? &pkMask->m_kPixels : nullptr, bMaskSense);
}

bool CImage::WarpQuad(const float* pfCorners, bool bSampling, CImage* pkTarget)
{
    return PixelBufferWarpQuad(&m_kPixels, pfCorners, bSampling,
                               pkTarget ? &pkTarget->m_kPixels : nullptr);
}

void CImage::Rotate(const float* pfCentre, float fAngle, bool bSampling, CImage* pkTarget,
                    uint32_t uiFill)
{
    PixelBufferRotate(&m_kPixels, pfCentre, fAngle, bSampling,
                      pkTarget ? &pkTarget->m_kPixels : nullptr, uiFill);
}

// The source is required here, as in Blit: without one the result is false and nothing is drawn.
bool CImage::AlphaBlend(int iDstX, int iDstY, const CImage* pkSource, int iSrcX, int iSrcY,
                        int iWidth, int iHeight, int iOpacity)
{
    return pkSource && PixelBufferAlphaBlend(&m_kPixels, iDstX, iDstY, &pkSource->m_kPixels, iSrcX,
                                             iSrcY, iWidth, iHeight, iOpacity);
}

bool CImage::SetStorage(int iStorage)
{
    return PixelBufferSetStorage(&m_kPixels, iStorage);
}

bool CImage::HasPixels() const
{
    return PixelBufferHasPixels(&m_kPixels);
}

unsigned char* CImage::Lock()
{
    return PixelBufferLock(&m_kPixels);
}

void CImage::UnlockAll()
{
    PixelBufferUnlockAll(&m_kPixels);
}

void CImage::SetFileName(const char* pcPath)
{
    // Compares pointers, not text. An equal name in other memory goes through the steps below and
    // ends with the same name and cache entry.
    if (pcPath == m_pcFileName)
        return;
    // The cache follows this image's name: an entry under the old name that
    // points here moves to the new name (or goes, for none).
    bool bCached = m_pcFileName && CacheFind(m_pcFileName) == this;
    if (bCached)
        CacheRemove(m_pcFileName, this);
    // If another image already holds the new path, that entry stays and this image is no longer
    // cached. An image that was not cached before is not added by being named.
    if (bCached && pcPath)
        CacheAdd(pcPath, this);
    // The copy is made before the old name is freed, so the new path may point into the old one.
    char* pcCopy = nullptr;
    if (pcPath)
    {
        size_t uiLength = strlen(pcPath);
        pcCopy = new char[uiLength + 1];
        memcpy(pcCopy, pcPath, uiLength + 1);
    }
    delete[] m_pcFileName;
    m_pcFileName = pcCopy;
}

// An existing entry is not replaced: the first image under a path stays, and the result is false
// for a second one.
bool CImage::CacheAdd(const char* pcPath, CImage* pkImage)
{
    if (!pcPath || !pkImage)
        return false;
    return Cache().emplace(pcPath, pkImage).second;
}

// The path must match byte for byte, so the same file spelled in another way is not found. The
// caller gets a plain pointer that ends with the image's own life.
CImage* CImage::CacheFind(const char* pcPath)
{
    if (!pcPath)
        return nullptr;
    auto it = Cache().find(pcPath);
    return it == Cache().end() ? nullptr : it->second;
}

// True says that a path was given, not that an entry was removed.
bool CImage::CacheRemove(const char* pcPath, const CImage* pkImage)
{
    if (!pcPath)
        return false;
    auto it = Cache().find(pcPath);
    if (it != Cache().end() && (!pkImage || it->second == pkImage))
        Cache().erase(it);
    return true;
}
} // namespace KD
