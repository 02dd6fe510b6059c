/*
 * Supplies a spatial that can be cloned, deep-copied and created from a stream, and whose drawing,
 * bound and render state steps are empty.
 */
#include "engine/scene/CameraTarget.h"

#include "engine/core/ClassFactory.h"

KD_IMPLEMENT_RTTI(CCameraTarget, CSpatial)

void CCameraTarget::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CCameraTarget>);
}

CCameraTarget::CCameraTarget() = default;

CCameraTarget::CCameraTarget(const CCameraTarget& rkSource) : CSpatial(rkSource) {}

CCameraTarget::~CCameraTarget() = default;

CObject* CCameraTarget::Clone() const
{
    return new CCameraTarget(*this);
}

CObject* CCameraTarget::DeepCopy(CCopyMap& rkMap) const
{
    // A marker already copied comes back from the map, so cameras that share it go on sharing one
    // copy.
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CSpatial::DeepCopy(rkMap);
}

void CCameraTarget::Draw(CRenderer* pkRenderer) {}

void CCameraTarget::UpdateWorldBound() {}

void CCameraTarget::PropagateRenderState(CRenderStateStack* pkStack) {}
