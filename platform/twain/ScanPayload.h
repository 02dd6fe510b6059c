#pragma once
// The payload of a message between the program and its scanner helper:
// little-endian integers and texts (a 32-bit length, then the bytes), read
// back with every length and count checked against what the reader allows
// and against what the payload holds. A reader that met anything it does
// not allow stays failed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CScanPayloadWriter
{
public:
    void PutU8(uint8_t ucValue) { m_kBytes.push_back(ucValue); }
    void PutU16(uint16_t usValue);
    void PutU32(uint32_t uiValue);
    void PutI32(int32_t iValue) { PutU32((uint32_t)iValue); }
    void PutText(const std::string& kText);
    void PutBytes(const uint8_t* pucBytes, size_t uiLength);

    std::vector<uint8_t> Take() { return std::move(m_kBytes); }

private:
    std::vector<uint8_t> m_kBytes;
};

class CScanPayloadReader
{
public:
    explicit CScanPayloadReader(const std::vector<uint8_t>& kBytes) : m_kBytes(kBytes) {}

    bool GetU8(uint8_t& rucValue);
    bool GetU16(uint16_t& rusValue);
    bool GetU32(uint32_t& ruiValue);
    bool GetI32(int32_t& riValue);
    // A text of at most uiMax bytes, with no NUL in it.
    bool GetText(std::string& rkText, size_t uiMax);
    // A count of at most uiMax.
    bool GetCount(uint32_t& ruiCount, uint32_t uiMax);
    // uiLength bytes, pointing into the payload.
    bool GetBytes(size_t uiLength, const uint8_t*& rpucBytes);

    // Everything read was allowed and nothing is left over.
    bool IsComplete() const { return !m_bFailed && m_uiAt == m_kBytes.size(); }
    bool HasFailed() const { return m_bFailed; }

private:
    bool Need(size_t uiLength);

    const std::vector<uint8_t>& m_kBytes;
    size_t m_uiAt = 0;
    bool m_bFailed = false;
};
