#pragma once
// Base of everything with a place in the scene: local and world transforms,
// world bound, parent link, cull flag and attached render states. Defines
// the world update through which parents and link controls are composed.

#include "engine/core/BoundingSphere.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Object.h"
#include "engine/core/RenderState.h"
#include "engine/core/SmartPointer.h"

#include <vector>

class CRenderer;
class CRenderStateStack;

class CSpatial : public CObject
{
    KD_DECLARE_RTTI
public:
    // UpdateWorldData results.
    static constexpr int UPDATE_DONE = 0;
    static constexpr int UPDATE_WAIT = -2;

    CSpatial();
    CSpatial(const CSpatial& rkSource);
    ~CSpatial() override;

    CObject* Clone() const override { return nullptr; }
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

    // Own operations, after the eighteen of CObject.
    virtual void Draw(CRenderer* pkRenderer);
    // 0 when done, -2 when a parent or link target is still pending.
    virtual int UpdateWorldData(float fTime);
    virtual void UpdateWorldBound() = 0;
    virtual void PropagateRenderState(CRenderStateStack* pkStack) = 0;

    static void RegisterFactory();

    // World data, then the update, then the bound; optionally the bounds of
    // every ancestor.
    void UpdateSubtree(float fTime, bool bPropagateBound);
    void PropagateBoundToRoot();
    CSpatial* GetRoot();
    void DrawUnlessCulled(CRenderer* pkRenderer);

    // Replaces the first state of the same kind (returned) or adds the state
    // at the head of the list (none returned). None is refused.
    SmartPointer<CRenderState> SetRenderState(CRenderState* pkState);
    void UpdateRenderState(CRenderStateStack* pkStack);
    int GetRenderStateCount() const { return (int)m_kRenderStates.size(); }
    CRenderState* GetRenderState(int i) const;

    CSpatial* GetParent() const { return m_pkParent; }

    // The world update of this object alone (never a node's queue).
    int UpdateOwnWorldData(float fTime);

    CSpatial* m_pkParent;
    Matrix4 m_kMatrix;
    Matrix4 m_kWorldMatrix;
    BoundingSphere m_kWorldBound;
    bool m_bOn;
    bool m_bForceCull;

protected:
    // List order: head first.
    std::vector<SmartPointer<CRenderState>> m_kRenderStates;
};
