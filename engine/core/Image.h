#pragma once
// The engine image: an engine object over a pixel buffer, with an optional
// linked file name and what it needs to stream itself (a reference to its
// file, its pixels as embedded JPEG bytes, or its raw rows).

#include "engine/core/Object.h"
#include "engine/core/PixelBuffer.h"

class CStream;
class CStreamLink;

namespace KD
{
class CImage : public CObject
{
    KD_DECLARE_RTTI

public:
    explicit CImage(int iStorage = PS_HEAP);
    CImage(const CImage& rkSource, int iStorage = PS_HEAP);
    ~CImage() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;

    static void RegisterFactory();
    static CObject* CreateFromStream(CStream& rkStream);

    bool Create(int iWidth, int iHeight, int iFormat);
    bool LoadFile(const char* pcPath);
    // Decodes a picture file already read into memory.
    bool LoadMemory(const unsigned char* pucData, size_t uiSize);
    bool SaveFile(const char* pcPath, int iQuality);
    bool CopyTo(CImage* pkTarget) const;
    bool Blit(int iDstX, int iDstY, const CImage* pkSource, int iSrcX, int iSrcY, int iWidth,
              int iHeight);
    bool ResizeNearest(int iWidth, int iHeight, CImage* pkTarget);
    bool Resize(int iWidth, int iHeight, CImage* pkTarget);
    void Rotate90(bool bCounterClockwise, CImage* pkTarget);
    bool ConvertFormat(int iFormat, CImage* pkTarget);
    void Fill(uint32_t uiValue);
    void FillRect(uint32_t uiValue, int iLeft, int iTop, int iRight, int iBottom);
    bool AdjustColorBalance(float fYellowBlue, float fMagentaGreen, float fCyanRed, int iToneRange,
                            CImage* pkTarget);
    bool AdjustHueSaturation(float fHue, float fBrightness, float fSaturation, float fContrast,
                             CImage* pkTarget, const CImage* pkMask, bool bMaskSense);
    bool WarpQuad(const float* pfCorners, bool bSampling, CImage* pkTarget);
    // Unlike the other operations this one always honours the fill, in place
    // too: uncovered corners take it.
    void Rotate(const float* pfCentre, float fAngle, bool bSampling, CImage* pkTarget,
                uint32_t uiFill);
    bool AlphaBlend(int iDstX, int iDstY, const CImage* pkSource, int iSrcX, int iSrcY, int iWidth,
                    int iHeight, int iOpacity);
    bool SetStorage(int iStorage);
    bool HasPixels() const;
    unsigned char* Lock();
    void UnlockAll();

    const char* GetFileName() const { return m_pcFileName; }
    void SetFileName(const char* pcPath);
    bool GetEmbedJpeg() const { return m_bEmbedJpeg != 0; }
    void SetEmbedJpeg(bool bEmbed) { m_bEmbedJpeg = bEmbed ? 1 : 0; }

    // Process-wide cache of images by resolved file name. It owns nothing.
    static bool CacheAdd(const char* pcPath, CImage* pkImage);
    static CImage* CacheFind(const char* pcPath);
    // Removes the path's entry only when it points at pkImage (any entry when
    // pkImage is none).
    static bool CacheRemove(const char* pcPath, const CImage* pkImage = nullptr);

    char* m_pcFileName;
    CPixelBuffer m_kPixels;
    unsigned char m_bEmbedJpeg;

private:
    void FreeJpegData() const;
    bool PrepareJpegData() const;

    // Prepared by GetDiskUsed for the next Save.
    mutable int m_iJpegSize;
    mutable unsigned char* m_pucJpegData;
};
} // namespace KD
