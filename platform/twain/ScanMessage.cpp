/*
 * Turns messages into bytes and a stream of bytes back into messages. AppendScanMessage writes the
 * header and payload; at the other end Feed collects bytes in whatever pieces they arrive, and
 * Take, called until it answers false, cuts one message at a time from the front of the buffer.
 * Buffer, start offset and broken flag are shared by the two. The hello functions build and judge
 * the message that carries the protocol's version.
 */
#include "platform/twain/ScanMessage.h"

namespace
{
void PutLe32(std::vector<uint8_t>& rkOut, uint32_t uiValue)
{
    for (int i = 0; i < 4; i++)
        rkOut.push_back((uint8_t)(uiValue >> (8 * i)));
}

uint32_t GetLe32(const uint8_t* puc)
{
    return (uint32_t)puc[0] | (uint32_t)puc[1] << 8 | (uint32_t)puc[2] << 16 |
           (uint32_t)puc[3] << 24;
}
} // namespace

uint16_t ScanAnswerType(uint16_t usRequest)
{
    switch (usRequest)
    {
    case SCAN_LOOKUP:
        return SCAN_DEVICES;
    case SCAN_OPEN:
    case SCAN_SET_OPTION:
        return SCAN_SETTINGS;
    case SCAN_START:
        return SCAN_FRAME;
    case SCAN_READ:
        return SCAN_DATA;
    case SCAN_END:
    case SCAN_CLOSE:
        return SCAN_DONE;
    default:
        return 0;
    }
}

std::vector<uint8_t> ScanHelloPayload()
{
    std::vector<uint8_t> kPayload;
    PutLe32(kPayload, SCAN_PROTOCOL_VERSION);
    return kPayload;
}

bool ReadScanHello(const SScanMessage& kMessage, uint32_t& ruiVersion)
{
    if (kMessage.m_usType != SCAN_HELLO || kMessage.m_uiId != 0)
        return false;
    if (kMessage.m_kPayload.empty())
    {
        ruiVersion = 1;
        return true;
    }
    if (kMessage.m_kPayload.size() != 4)
        return false;
    ruiVersion = GetLe32(kMessage.m_kPayload.data());
    return true;
}

bool IsScanHello(const SScanMessage& kMessage)
{
    uint32_t uiVersion = 0;
    return ReadScanHello(kMessage, uiVersion) && uiVersion == SCAN_PROTOCOL_VERSION;
}

void AppendScanMessage(std::vector<uint8_t>& rkOut, uint16_t usType, uint32_t uiId,
                       const std::vector<uint8_t>& kPayload)
{
    rkOut.reserve(rkOut.size() + SCAN_MESSAGE_HEADER + kPayload.size());
    PutLe32(rkOut, (uint32_t)kPayload.size());
    PutLe32(rkOut, usType);
    PutLe32(rkOut, uiId);
    rkOut.insert(rkOut.end(), kPayload.begin(), kPayload.end());
}

CScanMessageReader::CScanMessageReader(size_t uiMaxPayload) : m_uiMaxPayload(uiMaxPayload) {}

void CScanMessageReader::Feed(const uint8_t* pucBytes, size_t uiLength)
{
    // Once a header was refused, the place of the next message is unknown, so later bytes are
    // dropped. Nothing here resets m_bBroken.
    if (m_bBroken || uiLength == 0)
        return;
    // What was taken goes before the buffer grows.
    if (m_uiStart > 0)
    {
        m_kBuffer.erase(m_kBuffer.begin(), m_kBuffer.begin() + (ptrdiff_t)m_uiStart);
        m_uiStart = 0;
    }
    m_kBuffer.insert(m_kBuffer.end(), pucBytes, pucBytes + uiLength);
}

bool CScanMessageReader::Take(SScanMessage& rkMessage)
{
    if (m_bBroken)
        return false;
    const size_t uiHave = m_kBuffer.size() - m_uiStart;
    if (uiHave < SCAN_MESSAGE_HEADER)
        return false;
    const uint8_t* puc = m_kBuffer.data() + m_uiStart;
    const uint32_t uiSize = GetLe32(puc);
    const uint32_t uiTypeWord = GetLe32(puc + 4);
    // The type takes the low half of its word; the high half is always 0.
    if (uiSize > m_uiMaxPayload || (uiTypeWord >> 16) != 0 || uiTypeWord == 0)
    {
        // The size is judged before its payload is waited for, so an oversized message is refused
        // on its header alone.
        m_bBroken = true;
        return false;
    }
    // Nothing was consumed yet, so the same header is read again after the next Feed.
    if (uiHave - SCAN_MESSAGE_HEADER < uiSize)
        return false;
    rkMessage.m_usType = (uint16_t)uiTypeWord;
    rkMessage.m_uiId = GetLe32(puc + 8);
    rkMessage.m_kPayload.assign(puc + SCAN_MESSAGE_HEADER, puc + SCAN_MESSAGE_HEADER + uiSize);
    // With 20 bytes buffered, a message of 4 payload bytes moves the start to 16; the 4 bytes left
    // are less than a header, so the next Take waits.
    m_uiStart += SCAN_MESSAGE_HEADER + uiSize;
    if (m_uiStart == m_kBuffer.size())
    {
        m_kBuffer.clear();
        m_uiStart = 0;
    }
    return true;
}
