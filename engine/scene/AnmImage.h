#pragma once
// An animated image: a list of frames (an image each, with its placement,
// delay and a few decoder values), or a reference to an animation file that
// is resolved against the stream's folder, loaded frame by frame and shared
// through a process-wide path cache.

#include "engine/core/Image.h"
#include "engine/core/Object.h"
#include "engine/core/SmartPointer.h"

#include <vector>

class CAnmImage : public CObject
{
    KD_DECLARE_RTTI
public:
    struct SFrame
    {
        int m_iTag = 0;
        int m_iDelay = 0; // hundredths of a second
        int m_iX = 0;
        int m_iY = 0;
        unsigned char m_aucColour[4] = {0, 0, 0, 0}; // three decoder bytes and 0
        SmartPointer<KD::CImage> m_spkImage;
    };

    CAnmImage();
    CAnmImage(const CAnmImage& rkSource);
    ~CAnmImage() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Link(CStream& rkStream, CStreamLink* pkLink) override;
    bool Register(CStream& rkStream) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    CObject* FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived) override;
    void FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                        const CTypeRecord* pkType, bool bAllowDerived) override;
    bool RelinkByName(CObject* pkRoot) override;
    bool RelinkByCopyMap(CCopyMap& rkMap) override;

    static void RegisterFactory();

    // False for no image; else appends the frame, holding one reference.
    bool AddFrame(KD::CImage* pkImage, int iTag, int iDelay, int iX, int iY,
                  unsigned char ucColour0, unsigned char ucColour1, unsigned char ucColour2);
    // A copy of the frame with its own reference; outside the list, a frame
    // with no image.
    SFrame GetFrame(int iIndex) const;
    int GetFrameCount() const { return (int)m_kFrames.size(); }

    const char* GetFileName() const { return m_pcFileName; }
    void SetFileName(const char* pcText);

    // The path cache (exact byte comparison; it holds no references). The
    // insert keeps an existing entry.
    static void RegisterImagePath(const char* pcPath, CAnmImage* pkImage);
    static CAnmImage* FindImagePath(const char* pcPath);

    // A new animated image with every frame of the file, or none.
    static CAnmImage* LoadFrames(const char* pcPath, int iStorage);

private:
    void ResolveLinkedImage(CStream& rkStream, CStreamLink* pkLink, const char* pcName);

    char* m_pcFileName;
    std::vector<SFrame> m_kFrames;
};
