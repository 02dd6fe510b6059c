/*
 * Owns one heap block of bytes and duplicates it on copying: the copy constructor, SetData and
 * Load each allocate a block of their own, so no two objects share one. Presence and size are
 * separate facts, since a block may have size 0 and a loaded record may carry a size without a
 * block. Code that touches the bytes therefore tests the pointer first.
 */
#include "engine/scene/RawData.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Stream.h"

#include <cstring>

KD_IMPLEMENT_RTTI(CRawData, CCustomData)

void CRawData::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CRawData>);
}

CRawData::CRawData() : m_iSize(0), m_pucData(nullptr) {}

CRawData::CRawData(const CRawData& rkSource)
    : CCustomData(rkSource), m_iSize(rkSource.m_iSize), m_pucData(nullptr)
{
    if (rkSource.m_pucData)
    {
        // A present block of size 0 stays present.
        m_pucData = new uint8_t[m_iSize > 0 ? (size_t)m_iSize : 1];
        if (m_iSize > 0)
            std::memcpy(m_pucData, rkSource.m_pucData, (size_t)m_iSize);
    }
}

CRawData::~CRawData()
{
    delete[] m_pucData;
    m_pucData = nullptr;
}

CObject* CRawData::Clone() const
{
    return new CRawData(*this);
}

CObject* CRawData::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CCustomData::DeepCopy(rkMap);
}

void CRawData::SetData(const void* pvData, int32_t iSize)
{
    // The old block is freed before the copy is made, so pvData must not point into it.
    delete[] m_pucData;
    m_pucData = nullptr;
    if (!pvData || iSize <= 0)
    {
        m_iSize = 0;
        return;
    }
    m_pucData = new uint8_t[(size_t)iSize];
    std::memcpy(m_pucData, pvData, (size_t)iSize);
    m_iSize = iSize;
}

void CRawData::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CCustomData::Load(rkStream, pkLink);
    // Dropping the old block first means that a bad record leaves the object with no block and
    // size 0.
    delete[] m_pucData;
    m_pucData = nullptr;
    m_iSize = rkStream.ReadInt();
    // The flag decides how the size is judged: with 40 bytes left, a size of 100 is refused when a
    // block is present and accepted when none is.
    int32_t iPresent = rkStream.ReadInt();
    // A negative size, or a present block longer than what is left, is a bad
    // record. Without a block the size is only carried.
    if (!rkStream.CheckCount(m_iSize, iPresent != 0 ? 1 : 0))
    {
        m_iSize = 0;
        return;
    }
    if (iPresent == 0)
        return;
    // The pointer marks presence, so even size 0 gets an allocation and Save will write the flag
    // as 1 again.
    m_pucData = new uint8_t[m_iSize > 0 ? (size_t)m_iSize : 1];
    rkStream.ReadBytes(m_pucData, (size_t)m_iSize);
}

void CRawData::Save(CStream& rkStream)
{
    CCustomData::Save(rkStream);
    rkStream.WriteInt(m_iSize);
    rkStream.WriteInt(m_pucData ? 1 : 0);
    if (m_pucData && m_iSize > 0)
        rkStream.WriteBytes(m_pucData, (size_t)m_iSize);
}

int CRawData::GetMemoryUsed() const
{
    return CCustomData::GetMemoryUsed() + (int)(sizeof(CRawData) - sizeof(CCustomData)) +
           (m_pucData && m_iSize > 0 ? m_iSize : 0);
}

int CRawData::GetDiskUsed() const
{
    // Size and flag take 8 bytes: a block of 10 bytes counts 18, a size carried without a block
    // just 8.
    return CCustomData::GetDiskUsed() + 8 + (m_pucData && m_iSize > 0 ? m_iSize : 0);
}
