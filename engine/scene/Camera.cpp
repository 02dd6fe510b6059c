/*
 * Keeps a camera's parameters and its world position, and holds a target object by reference.
 * Update derives the world position from the local one, while the copy, stream, search and relink
 * methods each do the base class's work and carry on into the target. Because those walks enter
 * the target, it must never lead back to the camera, which SetTarget checks before it stores one.
 */
#include "engine/scene/Camera.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Stream.h"

#include <vector>

KD_IMPLEMENT_RTTI(CCamera, CSpatial)

namespace
{
const float g_afDefaultParams[CCamera::PARAM_COUNT] = {1.0f, 2.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
} // namespace

void CCamera::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CCamera>);
}

CCamera::CCamera()
    : m_kLocation(Vector3::ZERO), m_kUp(Vector3::UNIT_Y), m_kWorldLocation(Vector3::ZERO),
      m_kKeyedVector(Vector3::ZERO), m_bCameraFlag1(true), m_bCameraFlag2(true),
      m_kDirection(0.0f, 0.0f, -1.0f)
{
    for (int i = 0; i < PARAM_COUNT; ++i)
        m_afCameraParams[i] = g_afDefaultParams[i];
}

// The world location and keyed vector start at zero instead of being copied; Update and the camera
// control write them afresh. The target is shared with the source.
CCamera::CCamera(const CCamera& rkSource)
    : CSpatial(rkSource), m_kLocation(rkSource.m_kLocation), m_kUp(rkSource.m_kUp),
      m_kWorldLocation(Vector3::ZERO), m_kKeyedVector(Vector3::ZERO),
      m_bCameraFlag1(rkSource.m_bCameraFlag1), m_bCameraFlag2(rkSource.m_bCameraFlag2),
      m_spkTarget(rkSource.m_spkTarget), m_kDirection(rkSource.m_kDirection)
{
    for (int i = 0; i < PARAM_COUNT; ++i)
        m_afCameraParams[i] = rkSource.m_afCameraParams[i];
}

CCamera::~CCamera()
{
    m_spkTarget = nullptr;
}

CObject* CCamera::Clone() const
{
    return new CCamera(*this);
}

bool CCamera::SetTarget(CObject* pkTarget)
{
    // A target that holds the camera (the camera itself, or a node above it)
    // would make a cycle of references that searches never leave and that
    // is never freed.
    if (pkTarget)
    {
        // The search also passes through the targets of other cameras, so longer loops are caught:
        // if camera B already targets A, A refuses B.
        std::vector<CObject*> kHeld;
        pkTarget->FindAllObjects(kHeld, nullptr, nullptr, false);
        for (CObject* pkHeld : kHeld)
        {
            if (pkHeld == this)
                return false;
        }
    }
    m_spkTarget = pkTarget;
    return true;
}

CObject* CCamera::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    CObject* pkCopy = CSpatial::DeepCopy(rkMap);
    CCamera* pkCamera = KdDynamicCast<CCamera>(pkCopy);
    // Until here the copy may share the source's target. Handing on the same map lets a target met
    // elsewhere in the copied graph resolve to one copy.
    if (pkCamera && m_spkTarget)
        pkCamera->m_spkTarget = m_spkTarget->DeepCopy(rkMap);
    return pkCopy;
}

void CCamera::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CSpatial::Load(rkStream, pkLink);
    // The fields must be read in exactly the order in which Save writes them.
    rkStream.ReadFloats(m_afCameraParams, PARAM_COUNT);
    rkStream.ReadFloats(&m_kLocation.x, 3);
    rkStream.ReadFloats(&m_kUp.x, 3);
    rkStream.ReadFloats(&m_kDirection.x, 3);
    m_bCameraFlag1 = rkStream.ReadBool();
    m_bCameraFlag2 = rkStream.ReadBool();
    pkLink->AddLinkId(rkStream.ReadInt());
}

void CCamera::Link(CStream& rkStream, CStreamLink* pkLink)
{
    // The base goes first because its Load queued its link ids ahead of the target's.
    CSpatial::Link(rkStream, pkLink);
    m_spkTarget = rkStream.LinkOwned(pkLink);
}

bool CCamera::Register(CStream& rkStream)
{
    if (!CSpatial::Register(rkStream))
        return false;
    if (m_spkTarget)
        return m_spkTarget->Register(rkStream);
    return true;
}

void CCamera::Save(CStream& rkStream)
{
    CSpatial::Save(rkStream);
    rkStream.WriteFloats(m_afCameraParams, PARAM_COUNT);
    rkStream.WriteFloats(&m_kLocation.x, 3);
    rkStream.WriteFloats(&m_kUp.x, 3);
    rkStream.WriteFloats(&m_kDirection.x, 3);
    rkStream.WriteBool(m_bCameraFlag1);
    rkStream.WriteBool(m_bCameraFlag2);
    rkStream.WriteLinkId(m_spkTarget);
}

int CCamera::GetMemoryUsed() const
{
    return CSpatial::GetMemoryUsed() + (int)(sizeof(CCamera) - sizeof(CSpatial));
}

int CCamera::GetDiskUsed() const
{
    // Sixteen floats take 64 bytes, the two flags 2 and the link id 4, which makes 70. A field
    // added to Save has to be added here too.
    return CSpatial::GetDiskUsed() + 70;
}

bool CCamera::Update(float fTime)
{
    // The base update runs first so that the transform below uses the current m_kWorldMatrix.
    CSpatial::Update(fTime);
    Vector3TransformCoord(m_kWorldLocation, m_kLocation, m_kWorldMatrix);
    return true;
}

CObject* CCamera::FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived)
{
    CObject* pkFound = CSpatial::FindObject(pcName, pkType, bAllowDerived);
    // The target is searched only when the camera's own part has no match, so a match there wins.
    if (!pkFound && m_spkTarget)
        pkFound = m_spkTarget->FindObject(pcName, pkType, bAllowDerived);
    return pkFound;
}

void CCamera::FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                             const CTypeRecord* pkType, bool bAllowDerived)
{
    CSpatial::FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    if (m_spkTarget)
        m_spkTarget->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
}

bool CCamera::RelinkByName(CObject* pkRoot)
{
    // The target's result is dropped; the caller learns only how the camera's own relink went.
    if (m_spkTarget)
        m_spkTarget->RelinkByName(pkRoot);
    return CSpatial::RelinkByName(pkRoot);
}

bool CCamera::RelinkByCopyMap(CCopyMap& rkMap)
{
    if (m_spkTarget)
        m_spkTarget->RelinkByCopyMap(rkMap);
    return CSpatial::RelinkByCopyMap(rkMap);
}

void CCamera::Draw(CRenderer* pkRenderer) {}

void CCamera::UpdateWorldBound() {}

void CCamera::PropagateRenderState(CRenderStateStack* pkStack) {}
