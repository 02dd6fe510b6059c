#include "engine/core/Stream.h"

#include "engine/core/ClassFactory.h"
#include "platform/win/FileBytes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace
{
const uint8_t g_aucMagic[4] = {'K', 'D', 'O', 'S'};
// The smallest possible record: a version 1.0 CObject part with a one-letter
// type name.
const size_t MIN_RECORD_SIZE = 17;
// Work allowed to the cycle check of one load: a fixed part plus a share per
// record. Streams written by the engine list each object before what it
// references, so each check ends almost at once; only a hostile order comes
// near the limit, and it is refused rather than checked quadratically.
const size_t CYCLE_CHECK_BASE = 200000;
const size_t CYCLE_CHECK_PER_RECORD = 64;
// Longest path of owning links a loaded structure may have. Saving, searching
// and relinking recurse along these links, so a deeper structure could
// exhaust the stack; no real scene comes near it.
const int MAX_OWNING_DEPTH = 4096;
// Files beyond this are refused before reading them whole.
const uint64_t MAX_FILE_SIZE = 0x7FFFFFFF;
} // namespace

CStream::CStream() : m_uiPosition(0), m_bOk(true), m_uiCycleWork(0) {}

CStream::~CStream() = default;

void CStream::ClearLinks()
{
    m_kLinkMap.clear();
    m_kLinks.clear();
    m_kObjects.clear();
    m_kOwnedEdges.clear();
    m_kPlainEdges.clear();
    m_uiCycleWork = 0;
}

void CStream::ResetForRead(const void* pvData, size_t uiSize)
{
    ClearLinks();
    const uint8_t* pucData = static_cast<const uint8_t*>(pvData);
    if (pucData && uiSize)
        m_kBuffer.assign(pucData, pucData + uiSize);
    else
        m_kBuffer.clear();
    m_uiPosition = 0;
    m_bOk = true;
}

void CStream::ResetForWrite(size_t uiCapacity)
{
    ClearLinks();
    m_kBuffer.assign(uiCapacity, 0);
    m_uiPosition = 0;
    m_bOk = true;
}

bool CStream::CanRead(size_t uiSize)
{
    if (!m_bOk || uiSize > GetRemaining())
    {
        m_bOk = false;
        return false;
    }
    return true;
}

bool CStream::CanWrite(size_t uiSize)
{
    // The buffer is sized up front from GetDiskUsed: writing past it means a
    // class reports the wrong size.
    if (!m_bOk || uiSize > GetRemaining())
    {
        m_bOk = false;
        return false;
    }
    return true;
}

bool CStream::ReadBytes(void* pvData, size_t uiSize)
{
    if (!CanRead(uiSize))
    {
        if (pvData && uiSize)
            std::memset(pvData, 0, uiSize);
        return false;
    }
    if (uiSize)
        std::memcpy(pvData, m_kBuffer.data() + m_uiPosition, uiSize);
    m_uiPosition += uiSize;
    return true;
}

bool CStream::Skip(size_t uiSize)
{
    if (!CanRead(uiSize))
        return false;
    m_uiPosition += uiSize;
    return true;
}

void CStream::WriteBytes(const void* pvData, size_t uiSize)
{
    if (!CanWrite(uiSize))
        return;
    if (uiSize)
        std::memcpy(m_kBuffer.data() + m_uiPosition, pvData, uiSize);
    m_uiPosition += uiSize;
}

int32_t CStream::ReadInt()
{
    uint8_t auc[4];
    if (!ReadBytes(auc, 4))
        return 0;
    uint32_t uiValue = (uint32_t)auc[0] | ((uint32_t)auc[1] << 8) | ((uint32_t)auc[2] << 16) |
                       ((uint32_t)auc[3] << 24);
    return (int32_t)uiValue;
}

void CStream::WriteInt(int32_t iValue)
{
    uint32_t uiValue = (uint32_t)iValue;
    uint8_t auc[4] = {(uint8_t)uiValue, (uint8_t)(uiValue >> 8), (uint8_t)(uiValue >> 16),
                      (uint8_t)(uiValue >> 24)};
    WriteBytes(auc, 4);
}

int16_t CStream::ReadShort()
{
    uint8_t auc[2];
    if (!ReadBytes(auc, 2))
        return 0;
    return (int16_t)(uint16_t)((uint16_t)auc[0] | ((uint16_t)auc[1] << 8));
}

void CStream::WriteShort(int16_t sValue)
{
    uint16_t usValue = (uint16_t)sValue;
    uint8_t auc[2] = {(uint8_t)usValue, (uint8_t)(usValue >> 8)};
    WriteBytes(auc, 2);
}

uint8_t CStream::ReadByte()
{
    uint8_t uc = 0;
    ReadBytes(&uc, 1);
    return uc;
}

void CStream::WriteByte(uint8_t ucValue)
{
    WriteBytes(&ucValue, 1);
}

bool CStream::ReadBool()
{
    return ReadByte() != 0;
}

void CStream::WriteBool(bool bValue)
{
    WriteByte(bValue ? 1 : 0);
}

float CStream::ReadFloat()
{
    uint32_t uiBits = (uint32_t)ReadInt();
    float fValue;
    std::memcpy(&fValue, &uiBits, 4);
    return fValue;
}

void CStream::WriteFloat(float fValue)
{
    uint32_t uiBits;
    std::memcpy(&uiBits, &fValue, 4);
    WriteInt((int32_t)uiBits);
}

bool CStream::ReadFloats(float* pfValues, size_t uiCount)
{
    if (uiCount > std::numeric_limits<size_t>::max() / 4 || !CanRead(uiCount * 4))
    {
        for (size_t i = 0; pfValues && i < uiCount; ++i)
            pfValues[i] = 0.0f;
        m_bOk = false;
        return false;
    }
    for (size_t i = 0; i < uiCount; ++i)
        pfValues[i] = ReadFloat();
    return true;
}

void CStream::WriteFloats(const float* pfValues, size_t uiCount)
{
    for (size_t i = 0; i < uiCount; ++i)
        WriteFloat(pfValues[i]);
}

bool CStream::ReadString(char*& rpcMember)
{
    int32_t iLength = ReadInt();
    if (!m_bOk)
        return false;
    if (iLength < 1)
        return true;
    if (!CanRead((size_t)iLength))
        return false;
    const uint8_t* pucText = m_kBuffer.data() + m_uiPosition;
    m_uiPosition += (size_t)iLength;
    // Text ends at its first zero byte; one that starts with it is empty and
    // reads as no text, as it would be written back.
    if (pucText[0] == 0)
        return true;
    char* pcText = new char[(size_t)iLength + 1];
    std::memcpy(pcText, pucText, (size_t)iLength);
    pcText[iLength] = 0;
    rpcMember = pcText;
    return true;
}

void CStream::WriteString(const char* pcText)
{
    size_t uiLength = pcText ? std::strlen(pcText) : 0;
    if (uiLength > (size_t)std::numeric_limits<int32_t>::max())
    {
        m_bOk = false;
        return;
    }
    WriteInt((int32_t)uiLength);
    WriteBytes(pcText, uiLength);
}

int CStream::GetStringDiskUsed(const char* pcText)
{
    return 4 + (pcText ? (int)std::strlen(pcText) : 0);
}

bool CStream::CheckCount(int iCount, size_t uiElementSize)
{
    if (!m_bOk || iCount < 0 || (uiElementSize && (size_t)iCount > GetRemaining() / uiElementSize))
    {
        m_bOk = false;
        return false;
    }
    return true;
}

int CStream::GetLinkId(const CObject* pkObject)
{
    if (!pkObject || !pkObject->IsValid())
        return 0;
    return pkObject->GetObjectId() + 1;
}

CStreamLink* CStream::CreateLink(CObject* pkObject)
{
    m_kLinks.push_back(std::make_unique<CStreamLink>(pkObject));
    return m_kLinks.back().get();
}

bool CStream::InsertLink(uint32_t uiId, CStreamLink* pkLink)
{
    return m_kLinkMap.emplace(uiId, pkLink).second;
}

CObject* CStream::FindLinkedObject(uint32_t uiId) const
{
    if (uiId == 0)
        return nullptr;
    auto it = m_kLinkMap.find(uiId);
    if (it == m_kLinkMap.end() || !it->second)
        return nullptr;
    return it->second->m_pkObject;
}

CObject* CStream::NextLinkedOfKind(CStreamLink* pkLink, const CTypeRecord* pkType)
{
    CObject* pkTarget = FindLinkedObject((uint32_t)pkLink->GetNextLinkId());
    if (pkTarget && pkType && !pkTarget->IsDerived(pkType))
    {
        m_bOk = false;
        return nullptr;
    }
    return pkTarget;
}

CObject* CStream::LinkPlainOf(CStreamLink* pkLink, const CTypeRecord* pkType)
{
    CObject* pkTarget = NextLinkedOfKind(pkLink, pkType);
    if (pkTarget)
        m_kPlainEdges.emplace_back(pkLink->m_pkObject, pkTarget);
    return pkTarget;
}

bool CStream::Reaches(CObject* pkFrom, CObject* pkTarget)
{
    size_t uiLimit = CYCLE_CHECK_BASE + CYCLE_CHECK_PER_RECORD * m_kLinks.size();
    std::vector<CObject*> kStack{pkFrom};
    std::unordered_set<CObject*> kSeen{pkFrom};
    while (!kStack.empty())
    {
        CObject* pk = kStack.back();
        kStack.pop_back();
        if (pk == pkTarget || ++m_uiCycleWork > uiLimit)
            return true;
        auto it = m_kOwnedEdges.find(pk);
        if (it == m_kOwnedEdges.end())
            continue;
        for (CObject* pkNext : it->second)
        {
            if (kSeen.insert(pkNext).second)
                kStack.push_back(pkNext);
        }
    }
    return false;
}

CObject* CStream::LinkOwnedOf(CStreamLink* pkLink, const CTypeRecord* pkType)
{
    // Recorded as owned only once its kind is right: the back-link check
    // trusts these records to say what the root keeps.
    CObject* pkTarget = NextLinkedOfKind(pkLink, pkType);
    if (!pkTarget)
        return nullptr;
    CObject* pkHolder = pkLink->m_pkObject;
    // A target that owns nothing yet cannot lead back to the holder.
    if (pkTarget == pkHolder || (m_kOwnedEdges.count(pkTarget) && Reaches(pkTarget, pkHolder)))
    {
        m_bOk = false;
        return nullptr;
    }
    m_kOwnedEdges[pkHolder].push_back(pkTarget);
    return pkTarget;
}

bool CStream::RegisterObject(CObject* pkObject)
{
    int iId = GetLinkId(pkObject);
    if (iId == 0 || !InsertLink((uint32_t)iId, nullptr))
        return false;
    m_kObjects.push_back(pkObject);
    return true;
}

bool CStream::SaveToBuffer(CObject* pkRoot, std::vector<uint8_t>& rkOut)
{
    rkOut.clear();
    ClearLinks();
    m_bOk = true;
    if (!pkRoot || !pkRoot->Register(*this))
        return false;

    size_t uiSize = HEADER_SIZE;
    for (CObject* pkObject : m_kObjects)
    {
        int iDiskUsed = pkObject->GetDiskUsed();
        if (iDiskUsed < 0)
            return false;
        uiSize += (size_t)iDiskUsed;
    }

    std::vector<CObject*> kObjects = m_kObjects;
    ResetForWrite(uiSize);
    m_kObjects = kObjects;
    m_kVersion = CURRENT_VERSION;
    WriteBytes(g_aucMagic, 4);
    WriteInt(m_kVersion.m_iMajor);
    WriteInt(m_kVersion.m_iMinor);
    WriteInt((int32_t)kObjects.size());
    for (CObject* pkObject : kObjects)
        pkObject->Save(*this);

    bool bOk = m_bOk && m_uiPosition == m_kBuffer.size();
    if (bOk)
        rkOut = m_kBuffer;
    else
        m_bOk = false;
    return bOk;
}

bool CStream::SaveToFile(CObject* pkRoot, const char* pcPath)
{
    std::vector<uint8_t> kBytes;
    if (!pcPath || !SaveToBuffer(pkRoot, kBytes))
        return false;
    FILE* pkFile = std::fopen(pcPath, "wb");
    if (!pkFile)
        return false;
    bool bOk = std::fwrite(kBytes.data(), 1, kBytes.size(), pkFile) == kBytes.size();
    bOk = std::fclose(pkFile) == 0 && bOk;
    return bOk;
}

int CStream::OwningDepth() const
{
    // Longest path, counted in objects, over the owning links of the Link
    // pass; they form no cycle (LinkOwned refuses those). Iterative, so the
    // measure itself cannot run out of stack.
    std::unordered_map<const CObject*, int> kDepth;
    int iDeepest = 0;
    for (const auto& rkStart : m_kOwnedEdges)
    {
        if (kDepth.count(rkStart.first))
            continue;
        std::vector<std::pair<CObject*, size_t>> kStack{{rkStart.first, 0}};
        while (!kStack.empty())
        {
            CObject* pk = kStack.back().first;
            size_t& ruiNext = kStack.back().second;
            auto it = m_kOwnedEdges.find(pk);
            size_t uiEdges = it == m_kOwnedEdges.end() ? 0 : it->second.size();
            if (ruiNext < uiEdges)
            {
                CObject* pkChild = it->second[ruiNext++];
                if (!kDepth.count(pkChild))
                    kStack.emplace_back(pkChild, 0);
                continue;
            }
            int iDepth = 1;
            for (size_t i = 0; i < uiEdges; ++i)
                iDepth = std::max(iDepth, kDepth[it->second[i]] + 1);
            kDepth[pk] = iDepth;
            iDeepest = std::max(iDeepest, iDepth);
            kStack.pop_back();
        }
    }
    return iDeepest;
}

bool CStream::LoadRecords(std::vector<SmartPointer<CObject>>& kHeld)
{
    uint8_t aucMagic[4];
    if (!ReadBytes(aucMagic, 4) || std::memcmp(aucMagic, g_aucMagic, 4) != 0)
        return false;
    int iMajor = ReadInt();
    int iMinor = ReadInt();
    int iCount = ReadInt();
    if (!m_bOk || iMajor < 1 || iMinor < 0 || iMinor > 99)
        return false;
    m_kVersion = CStreamVersion(iMajor, iMinor);
    if (!CURRENT_VERSION.IsAtLeast(m_kVersion) || iCount < 1 ||
        !CheckCount(iCount, MIN_RECORD_SIZE))
        return false;

    kHeld.reserve((size_t)iCount);
    for (int i = 0; i < iCount; ++i)
    {
        char* pcType = nullptr;
        ReadString(pcType);
        ClassCreator pfnCreator = m_bOk ? ClassFactoryFind(pcType) : nullptr;
        delete[] pcType;
        if (!pfnCreator)
            return false;
        CObject* pkObject = pfnCreator(*this);
        if (!pkObject || !m_bOk)
        {
            if (pkObject && pkObject->GetRefCount() == 0)
                delete pkObject;
            return false;
        }
        kHeld.emplace_back(pkObject);
    }
    if (m_uiPosition != m_kBuffer.size())
        return false;

    for (const auto& rkLink : m_kLinks)
    {
        if (rkLink->m_pkObject && !rkLink->m_bShared)
            rkLink->m_pkObject->Link(*this, rkLink.get());
        if (!m_bOk)
            return false;
    }

    if (OwningDepth() > MAX_OWNING_DEPTH)
        return false;

    // A back link into an object that the root does not keep would dangle
    // once the loader lets go: such a stream is refused.
    std::unordered_set<CObject*> kKept;
    std::vector<CObject*> kStack{kHeld.front().Get()};
    kKept.insert(kHeld.front().Get());
    while (!kStack.empty())
    {
        CObject* pk = kStack.back();
        kStack.pop_back();
        auto it = m_kOwnedEdges.find(pk);
        if (it == m_kOwnedEdges.end())
            continue;
        for (CObject* pkNext : it->second)
        {
            if (kKept.insert(pkNext).second)
                kStack.push_back(pkNext);
        }
    }
    std::unordered_set<CObject*> kLoaded;
    for (const auto& rkHeld : kHeld)
        kLoaded.insert(rkHeld.Get());
    for (const auto& rkEdge : m_kPlainEdges)
    {
        if (kKept.count(rkEdge.first) && kLoaded.count(rkEdge.second) &&
            !kKept.count(rkEdge.second))
            return false;
    }
    return true;
}

SmartPointer<CObject> CStream::LoadFromBuffer(const void* pvData, size_t uiSize)
{
    ResetForRead(pvData, uiSize);
    SmartPointer<CObject> spkRoot;
    {
        // Every object made is held here until the Link pass is done; letting
        // go then frees whatever the root does not keep, or everything when
        // the load failed.
        std::vector<SmartPointer<CObject>> kHeld;
        if (LoadRecords(kHeld))
            spkRoot = kHeld.front();
        else
            m_bOk = false;
    }
    // The link records point at objects that may be gone now.
    ClearLinks();
    return spkRoot;
}

SmartPointer<CObject> CStream::LoadFromFile(const char* pcPath)
{
    ResetForRead(nullptr, 0);
    if (!pcPath)
    {
        m_bOk = false;
        return nullptr;
    }
    std::vector<uint8_t> kBytes;
    if (ReadRegularFile(pcPath, MAX_FILE_SIZE, kBytes) != FILE_READ_OK)
    {
        m_bOk = false;
        return nullptr;
    }

    // Set before the records are read: images resolve their names against it.
    std::string kPath(pcPath);
    size_t uiSlash = kPath.find_last_of('/');
    m_kFolder = uiSlash == std::string::npos ? std::string() : kPath.substr(0, uiSlash + 1);
    return LoadFromBuffer(kBytes.data(), kBytes.size());
}

bool CStream::ReadLinkIdList(CStreamLink* pkLink, std::vector<CObject*>& rkList)
{
    int iCount = ReadInt();
    if (!CheckCount(iCount, 4))
        return false;
    for (int i = 0; i < iCount; ++i)
    {
        pkLink->AddLinkId(ReadInt());
        rkList.push_back(nullptr);
    }
    return true;
}

void CStream::WriteLinkIdList(const std::vector<CObject*>& rkList)
{
    WriteInt((int32_t)rkList.size());
    for (CObject* pkObject : rkList)
        WriteLinkId(pkObject);
}
