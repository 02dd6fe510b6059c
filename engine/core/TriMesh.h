#pragma once
// The engine's triangle mesh: triangles index positions, normals and colours
// separately, with per-triangle material ids and smoothing flags, extra
// texture-coordinate channels and attribute ranges.

#include "engine/core/Geometry.h"
#include "engine/core/TriMeshUVWMap.h"

#include <vector>

class CTriMesh : public CGeometry
{
    KD_DECLARE_RTTI
public:
    struct SAttributeRange
    {
        int m_iID;
        int m_iFaceStart;
        int m_iFaceCount;
    };

    CTriMesh();
    CTriMesh(const CTriMesh& rkSource);
    ~CTriMesh() override;

    CObject* Clone() const override;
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
    void Draw(CRenderer* pkRenderer) override;
    void UpdateNormals() override;

    static void RegisterFactory();

    // Triangle count 0, the six triangle arrays freed, no UVW maps.
    void Clear();
    // Sets the count and sizes the six triangle arrays (3t or t entries,
    // zero); false for t of 0 or less.
    bool SetTriangleQuantity(int t);

    int GetTriangleQuantity() const { return m_iTriangleQuantity; }
    IntArray& TriangleMtlID() { return m_kTriangleMtlID; }
    IntArray& SmoothFlag() { return m_kSmoothFlag; }
    IntArray& XYZTriIndexBuffer() { return m_kXYZTriIndex; }
    const IntArray& XYZTriIndexBuffer() const { return m_kXYZTriIndex; }
    IntArray& NormalTriIndexBuffer() { return m_kNormalTriIndex; }
    IntArray& ColorTriIndexBuffer() { return m_kColorTriIndex; }
    IntArray& VertexTriIndexBuffer() { return m_kVertexTriIndex; }

    // UVW maps are shared by reference: one map may serve several meshes
    // (a deep copy reuses the copy already made), and the last holder frees it.
    int GetUVWMapQuantity() const { return (int)m_apkUVWMap.size(); }
    CTriMeshUVWMap* GetUVWMap(int i) const;
    void AddUVWMap(CTriMeshUVWMap* pkMap);

    std::vector<SAttributeRange> m_kAttributeRanges;

private:
    // Index buffers are present when they hold 3t entries, per-triangle
    // arrays when they hold t.
    bool HasCornerArray(const IntArray& rkArray) const;
    bool HasTriangleArray(const IntArray& rkArray) const;

    int m_iTriangleQuantity;
    IntArray m_kTriangleMtlID;
    IntArray m_kSmoothFlag;
    IntArray m_kXYZTriIndex;
    IntArray m_kNormalTriIndex;
    IntArray m_kColorTriIndex;
    IntArray m_kVertexTriIndex;
    std::vector<SmartPointer<CTriMeshUVWMap>> m_apkUVWMap;
};
