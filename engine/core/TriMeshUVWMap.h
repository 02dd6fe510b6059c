/*
 * Keeps texture coordinates in an array of their own with a triangle index into it, so corners of
 * different triangles can share a position without sharing a coordinate.
 */
#pragma once
// One extra texture-coordinate channel of a triangle mesh.

#include "engine/core/GeometryArray.h"
#include "engine/core/Object.h"

class CTriMeshUVWMap : public CObject
{
    KD_DECLARE_RTTI
public:
    CTriMeshUVWMap();
    CTriMeshUVWMap(const CTriMeshUVWMap& rkSource);

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Save(CStream& rkStream) override;
    void WriteHTML(const char* pcFolder, CHtmlPage& rkPage) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;

    static void RegisterFactory();

    // False for a count of 0 or less. Contents after resizing are zero.
    bool SetUVWQuantity(int n);
    bool SetTriangleQuantity(int t);
    bool SetVertexMapQuantity(int n);

    int GetTriangleQuantity() const { return m_iTriangleQuantity; }
    Vector3Array& UVWBuffer() { return m_kUVW; }
    IntArray& VertexUVWMap() { return m_kVertexMap; }
    IntArray& UVWTriIndexBuffer() { return m_kTriIndex; }

private:
    bool HasTriIndex() const;

    // SetTriangleQuantity keeps this at a third of the length of m_kTriIndex; HasTriIndex tells
    // when the two no longer fit.
    int m_iTriangleQuantity;
    Vector3Array m_kUVW;
    IntArray m_kVertexMap;
    // Three entries per triangle, each the index of an entry of m_kUVW.
    IntArray m_kTriIndex;
};
