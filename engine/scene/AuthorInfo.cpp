/*
 * Stores a fixed set of optional texts, each a heap string owned by its slot, with null for an
 * absent one. Copying duplicates the strings, and Load and Save walk the slots in index order, so
 * that order is the stream layout.
 */
#include "engine/scene/AuthorInfo.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Stream.h"

#include <cstring>

KD_IMPLEMENT_RTTI(CAuthorInfo, CCustomData)

void CAuthorInfo::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CAuthorInfo>);
}

// The slots must start as null, since Load and the destructor delete whatever they hold.
CAuthorInfo::CAuthorInfo() : m_apcInfo{} {}

CAuthorInfo::CAuthorInfo(const CAuthorInfo& rkSource) : CCustomData(rkSource), m_apcInfo{}
{
    for (int i = 0; i < INFO_COUNT; ++i)
        CopyString(m_apcInfo[i], rkSource.m_apcInfo[i]);
}

CAuthorInfo::~CAuthorInfo()
{
    for (char*& rpcText : m_apcInfo)
    {
        delete[] rpcText;
        rpcText = nullptr;
    }
}

CObject* CAuthorInfo::Clone() const
{
    return new CAuthorInfo(*this);
}

CObject* CAuthorInfo::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CCustomData::DeepCopy(rkMap);
}

void CAuthorInfo::SetInfo(int i, const char* pcText)
{
    if (i >= 0 && i < INFO_COUNT)
        CopyString(m_apcInfo[i], pcText);
}

const char* CAuthorInfo::GetInfo(int i) const
{
    return i >= 0 && i < INFO_COUNT ? m_apcInfo[i] : nullptr;
}

void CAuthorInfo::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CCustomData::Load(rkStream, pkLink);
    for (char*& rpcText : m_apcInfo)
    {
        delete[] rpcText;
        // Nulled before the read so that the slot cannot keep a freed pointer if nothing is
        // stored.
        rpcText = nullptr;
        rkStream.ReadString(rpcText);
    }
}

void CAuthorInfo::Save(CStream& rkStream)
{
    CCustomData::Save(rkStream);
    for (const char* pcText : m_apcInfo)
        rkStream.WriteString(pcText);
}

int CAuthorInfo::GetMemoryUsed() const
{
    // The size difference covers the pointer array; the strings are added with their terminators.
    int iSize = CCustomData::GetMemoryUsed() + (int)(sizeof(CAuthorInfo) - sizeof(CCustomData));
    for (const char* pcText : m_apcInfo)
    {
        if (pcText)
            iSize += (int)std::strlen(pcText) + 1;
    }
    return iSize;
}

int CAuthorInfo::GetDiskUsed() const
{
    // Four bytes for each slot, filled or not, plus characters without terminator: a lone "abc"
    // adds 20 + 3 = 23.
    int iSize = CCustomData::GetDiskUsed() + 4 * INFO_COUNT;
    for (const char* pcText : m_apcInfo)
    {
        if (pcText)
            iSize += (int)std::strlen(pcText);
    }
    return iSize;
}
