/*
 * Keeps the two-sided flag, its streaming and its size counts in one place for derived classes.
 */
#pragma once
// Common base of materials and textures: one flag, two-sidedness. Abstract.

#include "engine/core/Object.h"

class CMaterialBase : public CObject
{
    KD_DECLARE_RTTI
public:
    CMaterialBase() = default;
    CMaterialBase(const CMaterialBase& rkSource);

    // Gives no copy, so a class that can be cloned must override this.
    CObject* Clone() const override { return nullptr; }
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Save(CStream& rkStream) override;
    void WriteHTML(const char* pcFolder, CHtmlPage& rkPage) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;

    static void RegisterFactory();

    bool m_bTwoSided = false;
};
