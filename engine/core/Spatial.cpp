/*
 * Keeps a scene object's place and drawing state: a local matrix, the world matrix derived from
 * it, and a list of render states. UpdateSubtree drives a frame step: controls write the local
 * matrix, the world matrix is built from a link target or the parent, and then the bounds follow.
 * Since a parent's world matrix is read as it stands, parents must be updated before their
 * children. UpdateRenderState pushes the states on a stack, passes it on through
 * PropagateRenderState and pops them again. The streaming methods run in pairs: Link consumes what
 * Load queued, and Save writes in the order Load reads.
 */
#include "engine/core/Spatial.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Control.h"
#include "engine/core/HtmlPage.h"
#include "engine/core/Modifier.h"
#include "engine/core/RenderStateStack.h"
#include "engine/core/Stream.h"
#include "engine/scene/LinkControl.h"

KD_IMPLEMENT_RTTI(CSpatial, CObject)

void CSpatial::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), nullptr);
}

CSpatial::CSpatial()
    : m_pkParent(nullptr), m_kMatrix(Matrix4::IDENTITY), m_kWorldMatrix(Matrix4::IDENTITY),
      m_bOn(true), m_bForceCull(false)
{
}

// The copy starts without a parent and without render states. DeepCopy adds the states afterwards;
// a plain copy construction leaves the list empty.
CSpatial::CSpatial(const CSpatial& rkSource)
    : CObject(rkSource), m_pkParent(nullptr), m_kMatrix(rkSource.m_kMatrix),
      m_kWorldMatrix(rkSource.m_kWorldMatrix), m_kWorldBound(rkSource.m_kWorldBound),
      m_bOn(rkSource.m_bOn), m_bForceCull(rkSource.m_bForceCull)
{
}

CSpatial::~CSpatial()
{
    m_kRenderStates.clear();
}

CObject* CSpatial::DeepCopy(CCopyMap& rkMap) const
{
    CObject* pkCopy = CObject::DeepCopy(rkMap);
    CSpatial* pkSpatial = KdDynamicCast<CSpatial>(pkCopy);
    if (!pkSpatial)
        return pkCopy;
    // Each state's copy is set on the copy in list order: as SetRenderState
    // puts a new kind at the head, the copy's list runs the other way, and
    // of two states of one kind (a stream can leave them) the later one's
    // copy stays. Each kind's states are pushed on a stack of their own, so
    // the copy draws as the original does.
    for (const SmartPointer<CRenderState>& rspkState : m_kRenderStates)
    {
        // SetRenderState takes over a copy that is a render state. A copy of another type that
        // nothing refers to is deleted here, because no smart pointer would ever free it; one with
        // references is left to its holders.
        CObject* pkState = rspkState->DeepCopy(rkMap);
        CRenderState* pkRenderState = KdDynamicCast<CRenderState>(pkState);
        if (pkRenderState)
            pkSpatial->SetRenderState(pkRenderState);
        else if (pkState && pkState->GetRefCount() == 0)
            delete pkState;
    }
    return pkCopy;
}

void CSpatial::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CObject::Load(rkStream, pkLink);
    rkStream.ReadFloats(m_kMatrix.Data(), 16);
    m_bOn = rkStream.ReadBool();
    int iCount = rkStream.ReadInt();
    // The count comes from the stream, so it is checked against 4 bytes per id before the list is
    // sized by it. On failure the list stays untouched and no ids are queued.
    if (!rkStream.CheckCount(iCount, 4))
        return;
    m_kRenderStates.clear();
    // The null entries are placeholders, one for each id queued below, and Link fills them in the
    // same order. Until then the list must not be walked by the methods here that dereference its
    // entries.
    m_kRenderStates.resize((size_t)iCount);
    for (int i = 0; i < iCount; ++i)
        pkLink->AddLinkId(rkStream.ReadInt());
}

void CSpatial::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CObject::Link(rkStream, pkLink);
    for (auto& rspkState : m_kRenderStates)
        rspkState = rkStream.LinkOwnedAs<CRenderState>(pkLink);
    // Ids that named nothing leave no empty entries behind.
    std::erase_if(m_kRenderStates, [](const SmartPointer<CRenderState>& rsp) { return !rsp; });
}

bool CSpatial::Register(CStream& rkStream)
{
    // When the base class declines, the states are not registered through this object either.
    if (!CObject::Register(rkStream))
        return false;
    for (auto& rspkState : m_kRenderStates)
        rspkState->Register(rkStream);
    return true;
}

void CSpatial::Save(CStream& rkStream)
{
    CObject::Save(rkStream);
    rkStream.WriteFloats(m_kMatrix.Data(), 16);
    rkStream.WriteBool(m_bOn);
    rkStream.WriteInt((int32_t)m_kRenderStates.size());
    for (auto& rspkState : m_kRenderStates)
        rkStream.WriteLinkId(rspkState);
}

void CSpatial::WriteHTML(const char* pcFolder, CHtmlPage& rkPage)
{
    CObject::WriteHTML(pcFolder, rkPage);
    HtmlPageWriter::BeginTable(rkPage, "CSpatial");
    rkPage.AddLine(HtmlRow(false));
    rkPage.AddLine(HtmlHeaderCell(false) + "Parent" + HtmlHeaderCell(true));
    rkPage.AddLine(HtmlCell(false));
    rkPage.AddLine(m_pkParent ? HtmlPageWriter::LinkLine(m_pkParent) : std::string("NULL"));
    rkPage.AddLine(HtmlCell(true));
    rkPage.AddLine(HtmlRow(true));
    HtmlPageWriter::ValueRow(rkPage, "m_kMatrix", FormatMatrix(m_kMatrix));
    HtmlPageWriter::ValueRow(rkPage, "m_kWorldMatrix", FormatMatrix(m_kWorldMatrix));
    HtmlPageWriter::ValueRow(rkPage, "m_bForceCull", FormatBool(m_bForceCull));
    HtmlPageWriter::EndTable(rkPage);
}

int CSpatial::GetMemoryUsed() const
{
    // Counts the list's pointers but not the states they refer to.
    return CObject::GetMemoryUsed() + (int)(sizeof(CSpatial) - sizeof(CObject)) +
           (int)(m_kRenderStates.size() * sizeof(SmartPointer<CRenderState>));
}

int CSpatial::GetDiskUsed() const
{
    // 69 is 64 bytes for the 16 matrix floats, 1 for the flag and 4 for the state count; each
    // state adds a 4-byte id. Two states give 77 on top of the base size. Keep this in step with
    // Save.
    return CObject::GetDiskUsed() + 69 + 4 * (int)m_kRenderStates.size();
}

bool CSpatial::Update(float fTime)
{
    CObject::Update(fTime);
    for (auto& rspkState : m_kRenderStates)
        rspkState->Update(fTime);
    return true;
}

bool CSpatial::UpdateForRenderer(CRenderer* pkRenderer, float fTime)
{
    CObject::UpdateForRenderer(pkRenderer, fTime);
    for (auto& rspkState : m_kRenderStates)
        rspkState->UpdateForRenderer(pkRenderer, fTime);
    return true;
}

CObject* CSpatial::FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived)
{
    // The object itself is tried first, then the states in list order, and the search stops at the
    // first hit.
    CObject* pkFound = CObject::FindObject(pcName, pkType, bAllowDerived);
    for (size_t i = 0; !pkFound && i < m_kRenderStates.size(); ++i)
        pkFound = m_kRenderStates[i]->FindObject(pcName, pkType, bAllowDerived);
    return pkFound;
}

void CSpatial::FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                              const CTypeRecord* pkType, bool bAllowDerived)
{
    CObject::FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    for (auto& rspkState : m_kRenderStates)
        rspkState->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
}

bool CSpatial::RelinkByName(CObject* pkRoot)
{
    for (auto& rspkState : m_kRenderStates)
        rspkState->RelinkByName(pkRoot);
    CObject::RelinkByName(pkRoot);
    return true;
}

bool CSpatial::RelinkByCopyMap(CCopyMap& rkMap)
{
    for (auto& rspkState : m_kRenderStates)
        rspkState->RelinkByCopyMap(rkMap);
    CObject::RelinkByCopyMap(rkMap);
    return true;
}

void CSpatial::Draw(CRenderer* pkRenderer) {}

int CSpatial::UpdateWorldData(float fTime)
{
    return UpdateOwnWorldData(fTime);
}

int CSpatial::UpdateOwnWorldData(float fTime)
{
    // Both waits return before any control has run, so a waiting object keeps its matrices
    // unchanged.
    if (m_pkParent && m_pkParent->IsPending())
        return UPDATE_WAIT;

    // The first active link control decides; controls behind it are not asked.
    CLinkControl* pkLink = nullptr;
    CSpatial* pkTarget = nullptr;
    for (CControl* pkControl = m_spkControl; pkControl; pkControl = pkControl->m_spkNext)
    {
        CLinkControl* pkCandidate = KdDynamicCast<CLinkControl>(pkControl);
        if (pkCandidate && pkCandidate->m_bActive)
        {
            pkLink = pkCandidate;
            pkTarget = KdDynamicCast<CSpatial>(pkLink->GetObjectAt(fTime));
            break;
        }
    }
    if (pkTarget && pkTarget->IsPending())
        return UPDATE_WAIT;

    int iWriters = 0;
    // Controls run before the matrices are multiplied, because they may change m_kMatrix. A return
    // of 0 counts as having written it.
    for (CControl* pkControl = m_spkControl; pkControl; pkControl = pkControl->m_spkNext)
    {
        if (pkControl->UpdateTransform(fTime) == 0)
            ++iWriters;
    }

    // Two or more controls writing the local matrix in one update leave the
    // world matrix as it was.
    if (iWriters < 2)
    {
        if (pkTarget)
        {
            // A link target takes the parent's place: the world matrix is local, then link offset,
            // then the target's world matrix, and the parent's matrix plays no part.
            Matrix4 kOffset = pkLink->GetMatrixAt(fTime);
            Matrix4 kLocal;
            Matrix4Multiply(kLocal, m_kMatrix, kOffset);
            Matrix4Multiply(m_kWorldMatrix, kLocal, pkTarget->m_kWorldMatrix);
        }
        else if (m_pkParent)
        {
            Matrix4Multiply(m_kWorldMatrix, m_kMatrix, m_pkParent->m_kWorldMatrix);
        }
        else
        {
            m_kWorldMatrix = m_kMatrix;
        }
    }

    // Modifiers run once the world matrix is settled, and their results do not count as writers.
    // The walk ends at the first successor that is not a CModifier.
    for (CControl* pkModifier = m_spkModifier; pkModifier;)
    {
        pkModifier->UpdateTransform(fTime);
        pkModifier = KdDynamicCast<CModifier>(pkModifier->m_spkNext.Get());
    }

    for (auto& rspkState : m_kRenderStates)
    {
        for (CControl* pkControl = rspkState->GetFirstControl(); pkControl;
             pkControl = pkControl->m_spkNext)
            pkControl->UpdateTransform(fTime);
    }
    return UPDATE_DONE;
}

void CSpatial::UpdateSubtree(float fTime, bool bPropagateBound)
{
    UpdateWorldData(fTime);
    Update(fTime);
    UpdateWorldBound();
    if (bPropagateBound)
        PropagateBoundToRoot();
}

void CSpatial::PropagateBoundToRoot()
{
    // Goes from the nearest ancestor upwards, so each bound is recomputed after the one below it.
    for (CSpatial* pkAncestor = m_pkParent; pkAncestor; pkAncestor = pkAncestor->m_pkParent)
        pkAncestor->UpdateWorldBound();
}

CSpatial* CSpatial::GetRoot()
{
    CSpatial* pkRoot = this;
    while (pkRoot->m_pkParent)
        pkRoot = pkRoot->m_pkParent;
    return pkRoot;
}

void CSpatial::DrawUnlessCulled(CRenderer* pkRenderer)
{
    if (!m_bForceCull)
        Draw(pkRenderer);
}

// Keeps one state per kind when states are set through here. A known kind is replaced in place and
// the old state returned; a new kind goes to the head and null is returned. Setting kinds 3 and 5
// gives the list 5, 3; another 3 takes the second place and hands back the first one.
SmartPointer<CRenderState> CSpatial::SetRenderState(CRenderState* pkState)
{
    if (!pkState)
        return nullptr;
    int iKind = pkState->GetStateType();
    for (auto& rspkState : m_kRenderStates)
    {
        if (rspkState->GetStateType() == iKind)
        {
            // This reference keeps the old state alive while its entry is overwritten.
            SmartPointer<CRenderState> spkOld = rspkState;
            rspkState = pkState;
            return spkOld;
        }
    }
    m_kRenderStates.insert(m_kRenderStates.begin(), SmartPointer<CRenderState>(pkState));
    return nullptr;
}

// Gives null for an index out of range. An index is not a lasting handle: adding a new kind moves
// every entry up by one.
CRenderState* CSpatial::GetRenderState(int i) const
{
    return i >= 0 && i < (int)m_kRenderStates.size() ? m_kRenderStates[(size_t)i].Get() : nullptr;
}

// With a stack, the caller has already pushed the states above this object, so only its own are
// added and removed. With null, the ancestors' states are gathered first, which lets an update
// start anywhere in the tree.
void CSpatial::UpdateRenderState(CRenderStateStack* pkStack)
{
    if (pkStack)
    {
        for (auto& rspkState : m_kRenderStates)
            pkStack->Push(rspkState);
        PropagateRenderState(pkStack);
        for (auto& rspkState : m_kRenderStates)
            pkStack->Pop(rspkState);
        return;
    }

    std::vector<CSpatial*> kPath; // this object first, the root last
    for (CSpatial* pk = this; pk; pk = pk->m_pkParent)
        kPath.push_back(pk);
    // The stack lives only for this call, so nothing reached by PropagateRenderState may keep its
    // address.
    CRenderStateStack kStack;
    // Pushes from the root down, so the states nearest this object end on top. For a root R, child
    // C and this object, the path is this, C, R and the pushes go R, C, this; the pops below go
    // the other way.
    for (auto it = kPath.rbegin(); it != kPath.rend(); ++it)
    {
        for (auto& rspkState : (*it)->m_kRenderStates)
            kStack.Push(rspkState);
    }
    PropagateRenderState(&kStack);
    for (CSpatial* pk : kPath)
    {
        for (auto& rspkState : pk->m_kRenderStates)
            kStack.Pop(rspkState);
    }
}
