/*
 * Declares a class that shares ownership of its image through a smart pointer, so the image lives
 * at least as long as a sprite holds it.
 */
#pragma once
// An engine object holding one image with four plain settings that the
// engine stores, copies and streams without giving them a meaning.

#include "engine/core/Image.h"
#include "engine/core/Object.h"
#include "engine/core/SmartPointer.h"

class CSprite : public CObject
{
    KD_DECLARE_RTTI
public:
    CSprite() = default;
    CSprite(const CSprite& rkSource);
    ~CSprite() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    // Has to follow Load, which reads the settings but leaves m_spkImage untouched.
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

    // Empty in a new sprite and in one whose record names no image, so every use tests it first.
    SmartPointer<KD::CImage> m_spkImage;
    // The one setting that does not start at zero or false. Load and Save handle the four in the
    // order declared here.
    int m_iSetting1 = 1;
    int m_iSetting2 = 0;
    bool m_bFlag = false;
    int m_iSetting3 = 0;
};
