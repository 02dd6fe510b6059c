/*
 * Declares the vertex storage shared by drawable classes and the hooks by which they adapt the
 * update. Callers size the arrays, fill the model buffers through the accessors and then call
 * Update, which refreshes the world positions that bounds and drawing use. Derived classes can
 * replace UpdateNormals and TransformToWorld; the four public flags record or steer what an update
 * does.
 */
#pragma once
// Abstract base of everything drawn from vertices: model and world vertex
// positions, per-vertex material ids, normals, colours, three index maps,
// the render-state slots and a material.

#include "engine/core/GeometryArray.h"
#include "engine/core/RenderState.h"
#include "engine/core/Spatial.h"

class CMaterialBase;

class CGeometry : public CSpatial
{
    KD_DECLARE_RTTI
public:
    static constexpr int INDEX_MAPS = 3;

    CGeometry();
    CGeometry(const CGeometry& rkSource);
    ~CGeometry() override;

    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Link(CStream& rkStream, CStreamLink* pkLink) override;
    bool Register(CStream& rkStream) override;
    void Save(CStream& rkStream) override;
    void WriteHTML(const char* pcFolder, CHtmlPage& rkPage) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    bool Update(float fTime) override;
    bool UpdateForRenderer(CRenderer* pkRenderer, float fTime) override;
    CObject* FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived) override;
    void FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                        const CTypeRecord* pkType, bool bAllowDerived) override;
    bool RelinkByName(CObject* pkRoot) override;
    bool RelinkByCopyMap(CCopyMap& rkMap) override;
    void UpdateWorldBound() override;
    void PropagateRenderState(CRenderStateStack* pkStack) override;

    // Own operations, after those of CSpatial.
    virtual void UpdateNormals();
    // An override must set m_bTransformed, or Update will call it again on positions that are
    // already transformed.
    virtual void TransformToWorld();

    static void RegisterFactory();

    // Each resizes (old contents dropped); false for a count of 0 or less or
    // a failed allocation, leaving the arrays empty.
    bool SetVertexQuantity(int n);
    bool AllocateXYZMtl();
    bool SetNormalQuantity(int n);
    bool SetColorQuantity(int n);
    // Sizes all three index maps to k.
    bool SetIndexMapQuantity(int k);

    int GetVertexQuantity() const { return m_kXYZ.GetQuantity(); }
    Vector3Array& XYZBuffer() { return m_kXYZ; }
    const Vector3Array& XYZBuffer() const { return m_kXYZ; }
    Vector3Array& WorldXYZBuffer() { return m_kWorldXYZ; }
    const Vector3Array& WorldXYZBuffer() const { return m_kWorldXYZ; }
    IntArray& XYZMtl() { return m_kXYZMtl; }
    Vector3Array& NormalBuffer() { return m_kNormal; }
    Vector3Array& WorldNormalBuffer() { return m_kWorldNormal; }
    const Vector3Array& WorldNormalBuffer() const { return m_kWorldNormal; }
    Vector3Array& ColorBuffer() { return m_kColor; }
    // Resizing a map through this reference does not change m_iIndexMapLength, so the map would
    // then count as absent; use SetIndexMapQuantity.
    IntArray& IndexMap(int i) { return m_akIndexMap[i]; }
    int GetIndexMapLength() const { return m_iIndexMapLength; }

    void SetMaterial(CMaterialBase* pkMaterial);
    CMaterialBase* GetMaterial() const { return m_spkMaterialBase; }
    CRenderState* GetRenderStateSlot(int iKind) const;

    // Copied, saved and loaded with the object; the update does not consult it.
    bool m_bStoredFlag;
    bool m_bNormalsDone;
    bool m_bTransformed;
    // Turns the UpdateNormals call in Update on or off. It is not streamed, and the default
    // constructor sets it to true.
    bool m_bNormalsOnUpdate;

protected:
    bool HasXYZMtl() const;
    bool HasIndexMap(int i) const;
    void CopyModelToWorld();

    Vector3Array m_kXYZ;
    // Overwritten from m_kXYZ at each update, so lasting changes belong in the model array.
    Vector3Array m_kWorldXYZ;
    IntArray m_kXYZMtl;
    Vector3Array m_kNormal;
    Vector3Array m_kWorldNormal;
    Vector3Array m_kColor;
    IntArray m_akIndexMap[INDEX_MAPS];
    // The common length of the index maps, 0 when there are none.
    int m_iIndexMapLength;
    // Indexed by state kind; PropagateRenderState passes the whole array to the stack.
    SmartPointer<CRenderState> m_aspkState[CRenderState::STATE_KINDS];
    SmartPointer<CMaterialBase> m_spkMaterialBase;
};
