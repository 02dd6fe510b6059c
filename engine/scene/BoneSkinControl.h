#pragma once
// Skinning kept bone by bone: each bone node has an offset matrix and a list
// of (vertex, weight) pairs. A per-vertex table and groups of vertices by
// their number of influences are derived from them, so every vertex is
// transformed once by one blended matrix.

#include "engine/core/Control.h"
#include "engine/core/Matrix4.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class CNode;

class CBoneSkinControl : public CControl
{
    KD_DECLARE_RTTI
public:
    struct SBoneRecord
    {
        CNode* m_pkBone = nullptr; // no reference held
        Matrix4 m_kOffset;
        std::vector<std::pair<int, float>> m_kPairs; // vertex, weight
    };
    struct SVertexEntry
    {
        std::vector<CNode*> m_kBones;
        std::vector<float> m_kWeights;
    };

    CBoneSkinControl() = default;
    CBoneSkinControl(const CBoneSkinControl& rkSource);
    ~CBoneSkinControl() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Link(CStream& rkStream, CStreamLink* pkLink) override;
    void Save(CStream& rkStream) override;
    void WriteHTML(const char* pcFolder, CHtmlPage& rkPage) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    bool Update(float fTime) override;
    bool UpdateForRenderer(CRenderer* pkRenderer, float fTime) override;
    bool RelinkByName(CObject* pkRoot) override;
    bool RelinkByCopyMap(CCopyMap& rkMap) override;
    int UpdateTransform(float fTime) override;

    static void RegisterFactory();

    // A new bone gets a record with the offset; a known bone gets the pair
    // appended and the offset is ignored. None is ignored.
    void AddBoneWeight(CNode* pkBone, int iVertex, float fWeight, const Matrix4& kOffset);
    void ClearBones();
    // Rebuilds the vertex table and the groups from the bone records for the
    // controlled geometry's vertex count.
    void BuildVertexTables();

    // Bone records keyed by the bone's object id (by its link id while a
    // loaded record waits for its Link pass).
    const std::map<int, std::unique_ptr<SBoneRecord>>& GetBones() const { return m_kBones; }
    const std::vector<SVertexEntry>& GetVertexTable() const { return m_kVertexTable; }
    const std::vector<std::vector<int>>& GetGroups() const { return m_kGroups; }

private:
    std::map<int, std::unique_ptr<SBoneRecord>> m_kBones;
    std::vector<SVertexEntry> m_kVertexTable;
    std::vector<std::vector<int>> m_kGroups;
};
