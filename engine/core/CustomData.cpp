/*
 * Keeps a named pair of integers that can be chained to further custom data. The object owns its
 * name buffer and holds its follower through a counted pointer. Copying, registering, searching
 * and relinking go along the chain by recursion, while destruction walks it in a loop. In loading,
 * Load reads the values and one link id, and Link then resolves that id to the follower.
 */
#include "engine/core/CustomData.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Stream.h"

#include <cstring>
#include <utility>

KD_IMPLEMENT_RTTI(CCustomData, CObject)

CCustomData::CCustomData() : m_pcName(nullptr), m_iValueA(0), m_iValueB(0) {}

CCustomData::CCustomData(const CCustomData& rkSource)
    : CObject(rkSource), m_pcName(nullptr), m_iValueA(0), m_iValueB(0)
{
    // The destructor deletes m_pcName, so the copy goes through SetName instead of taking over the
    // source's pointer. The follower stays empty until DeepCopy fills it.
    SetName(rkSource.m_pcName, rkSource.m_iValueA);
    SetValueB(rkSource.m_iValueB);
}

CCustomData::~CCustomData()
{
    delete[] m_pcName;
    m_pcName = nullptr;
    // Free a long chain link by link, not by recursion.
    SmartPointer<CCustomData> spkNext = std::move(m_spkNext);
    // A follower with other holders ends the walk; it and everything behind it stay alive.
    while (spkNext && spkNext->GetRefCount() == 1)
    {
        // The rest of the chain is moved out first, so the follower released by the next
        // assignment has no chain left to destroy.
        SmartPointer<CCustomData> spkAfter = std::move(spkNext->m_spkNext);
        spkNext = std::move(spkAfter);
    }
}

void CCustomData::RegisterFactory()
{
    // A null creator makes the name known to the factory without letting a stream build this class
    // directly.
    ClassFactoryRegister(ms_kType.GetName(), nullptr);
}

void CCustomData::SetName(const char* pcName, int32_t iValueA)
{
    CopyString(m_pcName, pcName);
    m_iValueA = iValueA;
}

CObject* CCustomData::Clone() const
{
    return nullptr;
}

CObject* CCustomData::DeepCopy(CCopyMap& rkMap) const
{
    CObject* pkCopy = CObject::DeepCopy(rkMap);
    CCustomData* pkData = KdDynamicCast<CCustomData>(pkCopy);
    // Without a CCustomData copy there is nothing to hang the chain on, and the result is returned
    // as it is.
    if (pkData && m_spkNext)
    {
        CObject* pkNext = m_spkNext->DeepCopy(rkMap);
        pkData->m_spkNext = KdDynamicCast<CCustomData>(pkNext);
        // Frees a follower copy of the wrong type that nobody references.
        if (pkNext && !pkData->m_spkNext && pkNext->GetRefCount() == 0)
            delete pkNext;
    }
    return pkCopy;
}

void CCustomData::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CObject::Load(rkStream, pkLink);
    // Releases a name set earlier, and clears the pointer so that it does not refer to freed
    // memory while the string is being read.
    delete[] m_pcName;
    m_pcName = nullptr;
    rkStream.ReadString(m_pcName);
    m_iValueA = rkStream.ReadInt();
    m_iValueB = rkStream.ReadInt();
    // The id must be read last, as Save writes it last, and it is the one id that Link takes for
    // this class.
    pkLink->AddLinkId(rkStream.ReadInt());
}

void CCustomData::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CObject::Link(rkStream, pkLink);
    m_spkNext = rkStream.LinkOwnedAs<CCustomData>(pkLink);
}

bool CCustomData::Register(CStream& rkStream)
{
    if (!CObject::Register(rkStream))
        return false;
    // Registers the follower so that the id written for it in Save belongs to an object in the
    // stream.
    if (m_spkNext)
        m_spkNext->Register(rkStream);
    return true;
}

void CCustomData::Save(CStream& rkStream)
{
    CObject::Save(rkStream);
    rkStream.WriteString(m_pcName);
    rkStream.WriteInt(m_iValueA);
    rkStream.WriteInt(m_iValueB);
    rkStream.WriteLinkId(m_spkNext);
}

// Custom data write no page, not even the CObject table.
void CCustomData::WriteTreeHTML(const char* pcFolder) {}

void CCustomData::WriteHTML(const char* pcFolder, CHtmlPage& rkPage) {}

int CCustomData::GetMemoryUsed() const
{
    // Counts this object and its name with the terminator; followers are not included.
    int iSize = CObject::GetMemoryUsed() + (int)(sizeof(CCustomData) - sizeof(CObject));
    if (m_pcName)
        iSize += (int)std::strlen(m_pcName) + 1;
    return iSize;
}

int CCustomData::GetDiskUsed() const
{
    // The two values and the link id take 12 of the 16 bytes, and the other 4 go with the name,
    // whose characters are counted without a terminator.
    return CObject::GetDiskUsed() + 16 + (m_pcName ? (int)std::strlen(m_pcName) : 0);
}

CObject* CCustomData::FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived)
{
    CObject* pkFound = CObject::FindObject(pcName, pkType, bAllowDerived);
    // An earlier match hides later ones, whereas FindAllObjects goes through the whole chain.
    if (!pkFound && m_spkNext)
        pkFound = m_spkNext->FindObject(pcName, pkType, bAllowDerived);
    return pkFound;
}

void CCustomData::FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                                 const CTypeRecord* pkType, bool bAllowDerived)
{
    CObject::FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    if (m_spkNext)
        m_spkNext->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
}

bool CCustomData::RelinkByName(CObject* pkRoot)
{
    // Followers are relinked first and their results ignored, so the caller learns only about this
    // object.
    if (m_spkNext)
        m_spkNext->RelinkByName(pkRoot);
    return CObject::RelinkByName(pkRoot);
}

bool CCustomData::RelinkByCopyMap(CCopyMap& rkMap)
{
    if (m_spkNext)
        m_spkNext->RelinkByCopyMap(rkMap);
    return CObject::RelinkByCopyMap(rkMap);
}
