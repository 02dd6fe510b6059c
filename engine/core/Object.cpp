/*
 * Implements the root object's lifetime, identity and attachments. Each object takes an id from a
 * shared byte table when it is constructed and gives it back when it is destroyed; construction
 * still succeeds on a full table, but the object is then invalid. Three linked chains of controls,
 * modifiers and custom data hang off it, and updating, searching, relinking, copying and saving
 * handle the object first and then those chains in that order. Streaming takes two passes: Load
 * collects link ids, and Link later turns them into pointers in the same order. Deep copying
 * clones the object, records the copy in the map and then attaches copies of the chains.
 */
#include "engine/core/Object.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Control.h"
#include "engine/core/CustomData.h"
#include "engine/core/HtmlPage.h"
#include "engine/core/Modifier.h"
#include "engine/core/Stream.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

// The null base ends the walk in IsDerived.
const CTypeRecord CObject::ms_kType("CObject", nullptr);

namespace
{
// 0 free, 1 in use; 2 marks an entry filled by MarkIdTableFullForTest.
unsigned char s_aucIdTable[CObject::ID_TABLE_SIZE];
// Stays on the id handed out last, not one past it. If that object is gone by the next allocation,
// its id is reused at once.
int s_iIdCursor = 0;

// Deletes an object nothing holds yet (reference count 0).
void DiscardUnheld(CObject* pkObject)
{
    // A null pointer is accepted, which covers a chain whose copy failed. With a count above 0
    // some holder still owns the object, so it is left alone.
    if (pkObject && pkObject->GetRefCount() == 0)
        delete pkObject;
}

// Whether linking the chain that starts at pkFirst into a chain that already
// holds the elements of kExisting would make an element reach itself.
template <class T> bool SharesElement(T* pkFirst, const std::unordered_set<const void*>& kExisting)
{
    // Elements of the new chain are remembered too, so a chain that already loops on itself is
    // reported instead of being walked forever.
    std::unordered_set<const void*> kSeen;
    for (T* pk = pkFirst; pk; pk = pk->m_spkNext)
    {
        if (kExisting.count(pk) || !kSeen.insert(pk).second)
            return true;
    }
    return false;
}
} // namespace

int CObject::AllocateId()
{
    // Short forward scan from the cursor, wrapping at the end; a full table
    // gives an invalid object rather than an endless scan.
    int iIndex = s_iIdCursor;
    // At most one full lap. The cursor moves only on success, so a failed search leaves it where
    // it was.
    for (int i = 0; i < ID_TABLE_SIZE; ++i)
    {
        if (s_aucIdTable[iIndex] == 0)
        {
            s_aucIdTable[iIndex] = 1;
            s_iIdCursor = iIndex;
            return iIndex;
        }
        // After index 8388607 the scan goes on at 0.
        iIndex = iIndex + 1 == ID_TABLE_SIZE ? 0 : iIndex + 1;
    }
    return INVALID_ID;
}

int CObject::GetIdCursor()
{
    return s_iIdCursor;
}

bool CObject::IsIdInUse(int iId)
{
    // Entries marked 2 by the test helper count as in use as well.
    return iId >= 0 && iId < ID_TABLE_SIZE && s_aucIdTable[iId] != 0;
}

void CObject::SetIdCursorForTest(int iCursor)
{
    if (iCursor >= 0 && iCursor < ID_TABLE_SIZE)
        s_iIdCursor = iCursor;
}

void CObject::MarkIdTableFullForTest(bool bFull)
{
    // Entries of live objects hold 1 and are not touched in either direction. An object destroyed
    // while the table is marked full still sets its entry to 0, so that id can be handed out
    // again.
    for (unsigned char& rucEntry : s_aucIdTable)
    {
        if (bFull && rucEntry == 0)
            rucEntry = 2;
        else if (!bFull && rucEntry == 2)
            rucEntry = 0;
    }
}

// The reference count starts at 0, so a new object belongs to nobody until a holder raises the
// count.
CObject::CObject()
    : m_pcName(nullptr), m_iObjectId(AllocateId()), m_iUpdateCount(0), m_ucPending(0),
      m_iReferences(0)
{
}

// Copies the name only. The copy gets its own id, a count of 0 and empty chains; DeepCopy is what
// fills the chains.
CObject::CObject(const CObject& rkSource)
    : m_pcName(nullptr), m_iObjectId(AllocateId()), m_iUpdateCount(0), m_ucPending(0),
      m_iReferences(0)
{
    CopyString(m_pcName, rkSource.m_pcName);
}

CObject::~CObject()
{
    // Controllers held elsewhere must not keep pointing at this object.
    for (CControl* pkChain : {m_spkControl.Get(), static_cast<CControl*>(m_spkModifier.Get())})
    {
        // Must run before the chains are released below, while the elements are still reachable.
        // Only back pointers to this object are cleared, so a control that belongs to another
        // object keeps its own.
        for (CControl* pkControl = pkChain; pkControl; pkControl = pkControl->m_spkNext)
        {
            if (pkControl->m_pkObject == this)
                pkControl->m_pkObject = nullptr;
        }
    }
    delete[] m_pcName;
    m_pcName = nullptr;
    // The range test skips INVALID_ID, which would otherwise index the table at -1.
    if (m_iObjectId >= 0 && m_iObjectId < ID_TABLE_SIZE)
        s_aucIdTable[m_iObjectId] = 0;
    m_spkCustomData = nullptr;
    m_spkModifier = nullptr;
    m_spkControl = nullptr;
}

void CObject::Release()
{
    // The caller must not use the object after this, since the call may have deleted it.
    if (--m_iReferences == 0)
        delete this;
}

void CObject::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), nullptr);
}

const CTypeRecord* CObject::GetType() const
{
    return &ms_kType;
}

CObject* CObject::Clone() const
{
    // A derived class that does not override this cannot be deep copied, because DeepCopy gives up
    // on a null clone.
    return nullptr;
}

CObject* CObject::DeepCopy(CCopyMap& rkMap) const
{
    CObject* pkCopy = Clone();
    if (!pkCopy)
        return nullptr;
    // The clone got no id because the table was full. It is deleted before it enters the map, so
    // the map never refers to it.
    if (!pkCopy->IsValid())
    {
        delete pkCopy;
        return nullptr;
    }
    // Keyed by the source's id, and set before the chains are copied, so the map already knows
    // this object while their DeepCopy runs.
    rkMap.Set(m_iObjectId, pkCopy);

    if (m_spkControl)
    {
        CObject* pkChain = m_spkControl->DeepCopy(rkMap);
        // A null copy, or one of the wrong type, becomes null in the cast and is refused. The
        // object's copy is still returned, just without that chain.
        if (!pkCopy->AttachControl(KdDynamicCast<CControl>(pkChain)))
            DiscardUnheld(pkChain);
    }
    if (m_spkModifier)
    {
        CObject* pkChain = m_spkModifier->DeepCopy(rkMap);
        if (!pkCopy->AttachModifier(KdDynamicCast<CModifier>(pkChain)))
            DiscardUnheld(pkChain);
    }
    if (m_spkCustomData)
    {
        CObject* pkChain = m_spkCustomData->DeepCopy(rkMap);
        if (!pkCopy->AttachCustomData(KdDynamicCast<CCustomData>(pkChain)))
            DiscardUnheld(pkChain);
    }
    return pkCopy;
}

void CObject::Load(CStream& rkStream, CStreamLink* pkLink)
{
    // The type name was read by the caller before the creator ran.
    int iLinkId = rkStream.ReadInt();
    // Link id 0 is not entered, so nothing can be linked to this object through it.
    if (iLinkId != 0)
        rkStream.InsertLink((uint32_t)iLinkId, pkLink);

    delete[] m_pcName;
    m_pcName = nullptr;
    rkStream.ReadString(m_pcName);

    // Pointers cannot be set yet, so only their ids are queued. Streams before VERSION_1_1 hold
    // the control id alone; reading two more there would consume data that belongs to what
    // follows.
    pkLink->AddLinkId(rkStream.ReadInt());
    if (rkStream.IsVersionAtLeast(CStream::VERSION_1_1))
    {
        pkLink->AddLinkId(rkStream.ReadInt());
        pkLink->AddLinkId(rkStream.ReadInt());
    }
}

void CObject::Link(CStream& rkStream, CStreamLink* pkLink)
{
    // The order and the version test must mirror Load, or ids would be paired with the wrong
    // members.
    m_spkControl = rkStream.LinkOwnedAs<CControl>(pkLink);
    if (rkStream.IsVersionAtLeast(CStream::VERSION_1_1))
    {
        m_spkModifier = rkStream.LinkOwnedAs<CModifier>(pkLink);
        m_spkCustomData = rkStream.LinkOwnedAs<CCustomData>(pkLink);
    }
}

bool CObject::Register(CStream& rkStream)
{
    // When the stream refuses the object, its chains are not visited either.
    if (!rkStream.RegisterObject(this))
        return false;
    if (m_spkControl)
        m_spkControl->Register(rkStream);
    if (m_spkModifier)
        m_spkModifier->Register(rkStream);
    if (m_spkCustomData)
        m_spkCustomData->Register(rkStream);
    return true;
}

void CObject::Save(CStream& rkStream)
{
    // The order is a contract with Load, whose caller consumes the type name. All three chain ids
    // are written unconditionally, which is the layout Load expects from VERSION_1_1 on.
    rkStream.WriteString(GetType()->GetName());
    rkStream.WriteLinkId(this);
    rkStream.WriteString(m_pcName);
    rkStream.WriteLinkId(m_spkControl);
    rkStream.WriteLinkId(m_spkModifier);
    rkStream.WriteLinkId(m_spkCustomData);
}

// Only nodes write the scene-tree pages.
void CObject::WriteTreeHTML(const char* pcFolder) {}

void CObject::WriteHTML(const char* pcFolder, CHtmlPage& rkPage)
{
    // Marked before the controls' pages are written, so a page that leads back here finds the
    // object already marked.
    HtmlPageWriter::MarkWritten(this);
    HtmlPageWriter::BeginTable(rkPage, "CObject");
    HtmlPageWriter::ValueRow(rkPage, HTML_LABEL_NAME, m_pcName ? HtmlEscape(m_pcName) : "NoName");

    rkPage.AddLine(HtmlRow(false));
    rkPage.AddLine(HtmlHeaderCell(false) + HTML_LABEL_CONTROLS + HtmlHeaderCell(true));
    rkPage.AddLine(HtmlCell(false));
    for (CControl* pkControl = m_spkControl; pkControl; pkControl = pkControl->m_spkNext)
    {
        rkPage.AddLine(HtmlPageWriter::LinkLine(pkControl) + HtmlBreak());
        HtmlPageWriter::WriteLinkedPage(pcFolder, pkControl);
    }
    rkPage.AddLine(HtmlCell(true));
    rkPage.AddLine(HtmlRow(true));

    // As unsigned, INVALID_ID is passed as 4294967295.
    HtmlPageWriter::ValueRow(rkPage, HTML_LABEL_ID, FormatObjectId((unsigned int)m_iObjectId));
    HtmlPageWriter::EndTable(rkPage);
}

int CObject::GetMemoryUsed() const
{
    // Counts the base part and the name with its terminator, so "box" adds 4. Attached chains are
    // not included.
    int iSize = (int)sizeof(CObject);
    if (m_pcName)
        iSize += (int)std::strlen(m_pcName) + 1;
    return iSize;
}

int CObject::GetDiskUsed() const
{
    // The name's terminator is not counted here. A plain CObject named "box" gives 24 + 7 + 3 =
    // 34, and 31 without a name.
    return 24 + (int)std::strlen(GetType()->GetName()) +
           (m_pcName ? (int)std::strlen(m_pcName) : 0);
}

bool CObject::Update(float fTime)
{
    // The next pointer is read after the element's own update, so the element has to outlive that
    // call.
    for (CControl* pkControl = m_spkControl; pkControl; pkControl = pkControl->m_spkNext)
        pkControl->Update(fTime);
    // The modifier walk stops at the first follower that is a plain control.
    for (CControl* pkModifier = m_spkModifier; pkModifier;)
    {
        // For a chain of modifier, modifier, control, modifier, the first two are updated and the
        // last is not reached.
        pkModifier->Update(fTime);
        pkModifier = KdDynamicCast<CModifier>(pkModifier->m_spkNext.Get());
    }
    for (CCustomData* pkData = m_spkCustomData; pkData; pkData = pkData->m_spkNext)
        pkData->Update(fTime);
    return true;
}

bool CObject::UpdateForRenderer(CRenderer* pkRenderer, float fTime)
{
    for (CControl* pkControl = m_spkControl; pkControl; pkControl = pkControl->m_spkNext)
        pkControl->UpdateForRenderer(pkRenderer, fTime);
    for (CControl* pkModifier = m_spkModifier; pkModifier;)
    {
        pkModifier->UpdateForRenderer(pkRenderer, fTime);
        pkModifier = KdDynamicCast<CModifier>(pkModifier->m_spkNext.Get());
    }
    for (CCustomData* pkData = m_spkCustomData; pkData; pkData = pkData->m_spkNext)
        pkData->UpdateForRenderer(pkRenderer, fTime);
    return true;
}

bool CObject::Matches(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived) const
{
    // A null type or name matches anything. Exact matching can compare addresses because each
    // class has a single record.
    bool bTypeOk = !pkType || (bAllowDerived ? IsDerived(pkType) : GetType() == pkType);
    // An object without a name fails any name search.
    bool bNameOk = !pcName || (m_pcName && std::strcmp(m_pcName, pcName) == 0);
    return bTypeOk && bNameOk;
}

CObject* CObject::FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived)
{
    // The object itself wins over its attachments, and the first hit ends the search.
    if (Matches(pcName, pkType, bAllowDerived))
        return this;
    CObject* pkFound = nullptr;
    if (m_spkControl)
        pkFound = m_spkControl->FindObject(pcName, pkType, bAllowDerived);
    if (!pkFound && m_spkModifier)
        pkFound = m_spkModifier->FindObject(pcName, pkType, bAllowDerived);
    if (!pkFound && m_spkCustomData)
        pkFound = m_spkCustomData->FindObject(pcName, pkType, bAllowDerived);
    return pkFound;
}

void CObject::FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                             const CTypeRecord* pkType, bool bAllowDerived)
{
    // Appends without clearing the list or filtering duplicates, so an object reached by two
    // routes is listed twice.
    if (Matches(pcName, pkType, bAllowDerived))
        rkList.push_back(this);
    if (m_spkControl)
        m_spkControl->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    if (m_spkModifier)
        m_spkModifier->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    if (m_spkCustomData)
        m_spkCustomData->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
}

bool CObject::RelinkByName(CObject* pkRoot)
{
    // The base has no name references of its own to resolve. Results from the chains are ignored,
    // so the return value does not report their failures.
    if (m_spkControl)
        m_spkControl->RelinkByName(pkRoot);
    if (m_spkModifier)
        m_spkModifier->RelinkByName(pkRoot);
    if (m_spkCustomData)
        m_spkCustomData->RelinkByName(pkRoot);
    return true;
}

bool CObject::RelinkByCopyMap(CCopyMap& rkMap)
{
    // The map should hold the whole copy by now; a lookup for an object not yet copied finds
    // nothing.
    if (m_spkControl)
        m_spkControl->RelinkByCopyMap(rkMap);
    if (m_spkModifier)
        m_spkModifier->RelinkByCopyMap(rkMap);
    if (m_spkCustomData)
        m_spkCustomData->RelinkByCopyMap(rkMap);
    return true;
}

bool CObject::IsDerived(const CTypeRecord* pkType) const
{
    // The walk starts at the object's own record, so a class counts as derived from itself. A null
    // type gives false.
    for (const CTypeRecord* pk = GetType(); pk; pk = pk->GetBase())
    {
        if (pk == pkType)
            return true;
    }
    return false;
}

CObject* CObject::DynamicCast(const CTypeRecord* pkType)
{
    return IsDerived(pkType) ? this : nullptr;
}

const CObject* CObject::DynamicCast(const CTypeRecord* pkType) const
{
    return IsDerived(pkType) ? this : nullptr;
}

bool CObject::AttachControl(CControl* pkControl)
{
    // Only the first control is tested for an existing owner; followers in its chain are given
    // this object as owner without that test.
    if (!pkControl || pkControl->m_pkObject || !pkControl->IsValid())
        return false;
    std::unordered_set<const void*> kExisting;
    CControl* pkLast = nullptr;
    // Stopping at the first repeated element keeps the walk finite even if the chain already
    // loops.
    for (CControl* pk = m_spkControl; pk && kExisting.insert(pk).second; pk = pk->m_spkNext)
        pkLast = pk;
    // Linking a control that is already on the chain would close a loop.
    if (SharesElement(pkControl, kExisting))
        return false;

    // Runs after every refusal, so a refused chain keeps its owners unchanged.
    for (CControl* pk = pkControl; pk; pk = pk->m_spkNext)
        pk->SetObject(this);
    if (!pkLast)
        m_spkControl = pkControl;
    else
        pkLast->m_spkNext = pkControl;
    return true;
}

bool CObject::AttachModifier(CModifier* pkModifier)
{
    if (!pkModifier || pkModifier->m_pkObject || !pkModifier->IsValid())
        return false;
    std::unordered_set<const void*> kExisting;
    for (CControl* pk = m_spkModifier; pk && kExisting.insert(pk).second; pk = pk->m_spkNext)
    {
    }
    // The template argument is explicit because a modifier's followers may be plain controls,
    // which a CModifier pointer could not walk.
    if (SharesElement<CControl>(pkModifier, kExisting))
        return false;

    for (CControl* pk = pkModifier; pk; pk = pk->m_spkNext)
        pk->SetObject(this);
    if (!m_spkModifier)
    {
        m_spkModifier = pkModifier;
        return true;
    }
    // The new modifier goes behind the last modifier; whatever followed that
    // modifier is kept, linked behind the end of the new modifier's chain.
    CControl* pkLast = m_spkModifier;
    // With M1, M2, C1 on the chain and N1, N2 being attached, this stops at M2, and the result is
    // M1, M2, N1, N2, C1.
    while (CModifier* pkNext = KdDynamicCast<CModifier>(pkLast->m_spkNext.Get()))
        pkLast = pkNext;
    // Holds a reference to the rest, which could otherwise be deleted when the next line
    // overwrites the link.
    SmartPointer<CControl> spkRest = pkLast->m_spkNext;
    pkLast->m_spkNext = pkModifier;
    if (spkRest)
    {
        CControl* pkTail = pkModifier;
        while (pkTail->m_spkNext)
            pkTail = pkTail->m_spkNext;
        pkTail->m_spkNext = spkRest;
    }
    return true;
}

bool CObject::AttachCustomData(CCustomData* pkData)
{
    // Unlike controls and modifiers, custom data has no owner tested or set here.
    if (!pkData || !pkData->IsValid())
        return false;
    std::unordered_set<const void*> kExisting;
    CCustomData* pkLast = nullptr;
    for (CCustomData* pk = m_spkCustomData; pk && kExisting.insert(pk).second; pk = pk->m_spkNext)
        pkLast = pk;
    // Attaching a datum already on the chain would link it behind itself.
    if (SharesElement(pkData, kExisting))
        return false;
    if (!pkLast)
        m_spkCustomData = pkData;
    else
        pkLast->m_spkNext = pkData;
    return true;
}

void CObject::CopyString(char*& rpcMember, const char* pcText)
{
    // Copy first: the new text may be the member's own.
    char* pcCopy = nullptr;
    if (pcText)
    {
        size_t uiLength = std::strlen(pcText);
        pcCopy = new char[uiLength + 1];
        std::memcpy(pcCopy, pcText, uiLength + 1);
    }
    // Freed only after the copy exists, so a failed allocation leaves the old text in place.
    delete[] rpcMember;
    rpcMember = pcCopy;
}

std::string CObject::GetHtmlFileName(bool bWithFolderPrefix) const
{
    char acName[40];
    // Id 12 gives "SelkHTML12.htm". The longest int takes 11 characters, so 8 + 11 + 4 and the
    // terminator need 24 of the 40 bytes. Objects without a valid id all share "SelkHTML-1.htm".
    std::snprintf(acName, sizeof(acName), "SelkHTML%d.htm", m_iObjectId);
    return bWithFolderPrefix ? std::string(".\\") + acName : std::string(acName);
}
