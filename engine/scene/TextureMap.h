/*
 * Adds an image and a channel number to the base texture, with overrides that take both through
 * copying, streaming and reporting. A plain copy carries over just the channel, while DeepCopy
 * also handles the image.
 */
#pragma once
// A texture made from one engine image and the number of the mesh's UVW
// channel that maps it.

#include "engine/core/Image.h"
#include "engine/core/SmartPointer.h"
#include "engine/scene/Texture.h"

class CTextureMap : public CTexture
{
    KD_DECLARE_RTTI
public:
    CTextureMap() = default;
    CTextureMap(const CTextureMap& rkSource);
    ~CTextureMap() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Link(CStream& rkStream, CStreamLink* pkLink) override;
    bool Register(CStream& rkStream) override;
    void Save(CStream& rkStream) override;
    void WriteHTML(const char* pcFolder, CHtmlPage& rkPage) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    CObject* FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived) override;
    void FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                        const CTypeRecord* pkType, bool bAllowDerived) override;
    bool RelinkByName(CObject* pkRoot) override;
    bool RelinkByCopyMap(CCopyMap& rkMap) override;

    static void RegisterFactory();

    // Stays 0 until it is set from outside, copied or loaded.
    int m_iUVWChannel = 0;
    // May be null: the methods that call into the image test it first, and Save hands the pointer
    // to WriteLinkId untested.
    SmartPointer<KD::CImage> m_spkImage;
};
