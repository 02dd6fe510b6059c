/*
 * Keeps a bit selection alongside the base control's data and passes it through copying and
 * streaming. Load and Save both handle the base first and the selection second, and that order has
 * to stay the same in both.
 */
#include "engine/scene/MeshSelControl.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Stream.h"

KD_IMPLEMENT_RTTI(CMeshSelControl, CControl)

void CMeshSelControl::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CMeshSelControl>);
}

CMeshSelControl::CMeshSelControl(const CMeshSelControl& rkSource)
    : CControl(rkSource), m_kSelection(rkSource.m_kSelection)
{
}

CMeshSelControl::~CMeshSelControl() = default;

CObject* CMeshSelControl::Clone() const
{
    return new CMeshSelControl(*this);
}

CObject* CMeshSelControl::DeepCopy(CCopyMap& rkMap) const
{
    // Returning the copy already in the map keeps a control that is reached twice from being
    // copied twice.
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CControl::DeepCopy(rkMap);
}

bool CMeshSelControl::Update(float fTime)
{
    return false;
}

int CMeshSelControl::UpdateTransform(float fTime)
{
    // No transform work is done, whatever the time.
    return -1;
}

void CMeshSelControl::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CControl::Load(rkStream, pkLink);
    m_kSelection.Load(rkStream);
}

void CMeshSelControl::Save(CStream& rkStream)
{
    CControl::Save(rkStream);
    m_kSelection.Save(rkStream);
}

int CMeshSelControl::GetMemoryUsed() const
{
    return CControl::GetMemoryUsed() + 16 + m_kSelection.GetMemoryUsed();
}

int CMeshSelControl::GetDiskUsed() const
{
    return CControl::GetDiskUsed() + m_kSelection.GetDiskUsed();
}
