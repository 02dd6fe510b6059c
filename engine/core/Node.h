#pragma once
// Interior object of the scene tree: a spatial with an array of child
// spatials. Orders the world update of its subtree, merges bounds, hands
// render states and drawing down, and writes the scene-tree pages.

#include "engine/core/Spatial.h"

#include <vector>

class CNode : public CSpatial
{
    KD_DECLARE_RTTI
public:
    // A grow step below 1 is taken as 1.
    explicit CNode(int iGrowStep = 1);
    CNode(const CNode& rkSource);
    ~CNode() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Link(CStream& rkStream, CStreamLink* pkLink) override;
    bool Register(CStream& rkStream) override;
    void Save(CStream& rkStream) override;
    void WriteTreeHTML(const char* pcFolder) override;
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
    int UpdateWorldData(float fTime) override;
    void UpdateWorldBound() override;
    void PropagateRenderState(CRenderStateStack* pkStack) override;

    // Own operations, after those of CSpatial.
    virtual CNode* CloneNodeTree(CCopyMap& rkMap);
    virtual CNode* CloneNodeTree();

    static void RegisterFactory();

    // False for none, for this node itself and for an ancestor of it (a node
    // never becomes its own ancestor). A child attached elsewhere (or to this
    // node) is detached there first. Takes the first empty slot, else
    // appends two slots and takes the first of them.
    bool AttachChild(CSpatial* pkChild);
    // Empties every slot holding the child. False for none.
    bool DetachChild(CSpatial* pkChild);
    SmartPointer<CSpatial> GetChild(int iIndex) const;
    // The most slots SetChild grows the array to.
    static constexpr int MAX_SLOTS = 1 << 24;

    // Puts a child into a slot and returns the previous occupant. Beyond the
    // array it grows to index + grow step. A negative index, growth past
    // MAX_SLOTS, this node or an ancestor is refused (none returned, nothing
    // changed).
    SmartPointer<CSpatial> SetChild(int iIndex, CSpatial* pkChild);
    int GetQuantity() const { return (int)m_kChild.size(); }
    int GetGrowStep() const { return m_iGrowStep; }

    // Whether the spatial is this node or one of its ancestors.
    bool IsSelfOrAncestor(const CSpatial* pkSpatial) const;

    std::vector<SmartPointer<CSpatial>> m_kChild;
    bool m_bFlag0;
    bool m_bFlag1;

protected:
    int m_iGrowStep;

private:
    // Attaches a CloneNodeTree() of every child that is a node.
    void CloneChildNodesInto(CNode* pkCopy) const;
};
