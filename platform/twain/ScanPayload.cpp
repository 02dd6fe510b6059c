/*
 * Writes integers, texts and raw bytes into a growing payload and reads them back in the same
 * order. Reads pass through Need before m_uiAt moves, and the first failure makes all later ones
 * fail. A caller may therefore read a whole row of fields and ask IsComplete once at the end.
 */
#include "platform/twain/ScanPayload.h"

#include <cstring>

void CScanPayloadWriter::PutU16(uint16_t usValue)
{
    m_kBytes.push_back((uint8_t)usValue);
    m_kBytes.push_back((uint8_t)(usValue >> 8));
}

void CScanPayloadWriter::PutU32(uint32_t uiValue)
{
    for (int i = 0; i < 4; i++)
        m_kBytes.push_back((uint8_t)(uiValue >> (8 * i)));
}

void CScanPayloadWriter::PutText(const std::string& kText)
{
    // The length counts bytes and no terminator is sent: "ab" becomes 2, 0, 0, 0 and its two
    // letters.
    PutU32((uint32_t)kText.size());
    m_kBytes.insert(m_kBytes.end(), kText.begin(), kText.end());
}

void CScanPayloadWriter::PutBytes(const uint8_t* pucBytes, size_t uiLength)
{
    if (uiLength > 0)
        m_kBytes.insert(m_kBytes.end(), pucBytes, pucBytes + uiLength);
}

bool CScanPayloadReader::Need(size_t uiLength)
{
    // m_uiAt never passes the size, so the subtraction cannot wrap, while adding a huge uiLength
    // to m_uiAt could. With 6 bytes and m_uiAt at 4, Need(2) passes and Need(3) fails.
    if (m_bFailed || m_kBytes.size() - m_uiAt < uiLength)
    {
        m_bFailed = true;
        return false;
    }
    return true;
}

bool CScanPayloadReader::GetU8(uint8_t& rucValue)
{
    if (!Need(1))
        return false;
    rucValue = m_kBytes[m_uiAt++];
    return true;
}

bool CScanPayloadReader::GetU16(uint16_t& rusValue)
{
    if (!Need(2))
        return false;
    rusValue = (uint16_t)(m_kBytes[m_uiAt] | m_kBytes[m_uiAt + 1] << 8);
    m_uiAt += 2;
    return true;
}

bool CScanPayloadReader::GetU32(uint32_t& ruiValue)
{
    if (!Need(4))
        return false;
    ruiValue = 0;
    for (int i = 0; i < 4; i++)
        ruiValue |= (uint32_t)m_kBytes[m_uiAt + i] << (8 * i);
    m_uiAt += 4;
    return true;
}

bool CScanPayloadReader::GetI32(int32_t& riValue)
{
    uint32_t uiValue = 0;
    if (!GetU32(uiValue))
        return false;
    riValue = (int32_t)uiValue;
    return true;
}

bool CScanPayloadReader::GetText(std::string& rkText, size_t uiMax)
{
    uint32_t uiLength = 0;
    const uint8_t* pucText = nullptr;
    // A length over uiMax does not trip Need, so the failure is recorded here as well.
    if (!GetU32(uiLength) || uiLength > uiMax || !GetBytes(uiLength, pucText))
    {
        m_bFailed = true;
        return false;
    }
    if (uiLength > 0 && memchr(pucText, 0, uiLength))
    {
        m_bFailed = true;
        return false;
    }
    rkText.assign((const char*)pucText, uiLength);
    return true;
}

bool CScanPayloadReader::GetCount(uint32_t& ruiCount, uint32_t uiMax)
{
    if (!GetU32(ruiCount) || ruiCount > uiMax)
    {
        m_bFailed = true;
        return false;
    }
    return true;
}

bool CScanPayloadReader::GetBytes(size_t uiLength, const uint8_t*& rpucBytes)
{
    if (!Need(uiLength))
        return false;
    // The pointer holds only while the payload vector lives and is not changed.
    rpucBytes = m_kBytes.data() + m_uiAt;
    m_uiAt += uiLength;
    return true;
}
