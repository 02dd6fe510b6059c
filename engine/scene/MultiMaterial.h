/*
 * A material that holds further materials in numbered slots, each slot owning a counted reference.
 * Size the list first, then fill it by index; resizing empties it again. Copying with Clone leaves
 * the list empty, while DeepCopy also copies the sub-materials.
 */
#pragma once
// A list of sub-materials (slots may be empty).

#include "engine/core/SmartPointer.h"
#include "engine/scene/Material.h"

#include <vector>

class CMultiMaterial : public CMaterial
{
    KD_DECLARE_RTTI
public:
    CMultiMaterial() = default;
    CMultiMaterial(const CMultiMaterial& rkSource);
    ~CMultiMaterial() override;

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

    // Releases every sub-material, then n empty slots (none for n below 1).
    bool SetSubMaterialQuantity(int n);
    // False, nothing changed, for an index outside the slots.
    bool SetSubMaterial(int i, CMaterial* pkMaterial);
    int GetSubMaterialQuantity() const { return (int)m_kSubMaterials.size(); }
    CMaterial* GetSubMaterial(int i) const;

    // Code that walks this list must test each slot for null. Changing its size between Load and
    // Link would break the pairing of slots with queued link ids.
    std::vector<SmartPointer<CMaterial>> m_kSubMaterials;
};
