#pragma once
// Numbers written as bytes for the file and stream fixtures of the tests:
// little-endian (the picture headers, the stored streams) and big-endian
// (JPEG markers, Motorola EXIF), as text or appended to a byte vector.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace TestBytes
{
inline std::string Le16(uint32_t v)
{
    return std::string{(char)(v & 0xFF), (char)((v >> 8) & 0xFF)};
}
inline std::string Le32(uint32_t v)
{
    return Le16(v & 0xFFFF) + Le16(v >> 16);
}
inline std::string Be16(uint32_t v)
{
    return std::string{(char)((v >> 8) & 0xFF), (char)(v & 0xFF)};
}
inline std::string Be32(uint32_t v)
{
    return Be16(v >> 16) + Be16(v & 0xFFFF);
}

inline void PutLe16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}
inline void PutLe32(std::vector<uint8_t>& out, uint32_t v)
{
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}
inline void PutBe16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back((uint8_t)(v >> 8));
    out.push_back((uint8_t)v);
}
inline void PutBe32(std::vector<uint8_t>& out, uint32_t v)
{
    PutBe16(out, v >> 16);
    PutBe16(out, v & 0xFFFF);
}

// Overwrites four bytes in place, little-endian.
inline void PokeLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = (uint8_t)(v >> (8 * i));
}
// Reads four bytes back, little-endian.
inline uint32_t PeekLe32(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | (uint32_t)bytes[at + 3] << 24;
}

// Hand-made stream records, little-endian: a derived writer adds the
// record parts of its own and keeps the chaining (Int(1).Str("x")...).
template <class TDerived> struct TStreamBytes
{
    std::vector<uint8_t> m_kData;
    TDerived& Int(int32_t i)
    {
        for (int k = 0; k < 4; ++k)
            m_kData.push_back((uint8_t)((uint32_t)i >> (8 * k)));
        return Self();
    }
    TDerived& Float(float f)
    {
        uint32_t ui;
        std::memcpy(&ui, &f, 4);
        return Int((int32_t)ui);
    }
    TDerived& Byte(uint8_t uc)
    {
        m_kData.push_back(uc);
        return Self();
    }
    TDerived& Str(const char* pc)
    {
        Int((int32_t)std::strlen(pc));
        for (const char* p = pc; *p; ++p)
            m_kData.push_back((uint8_t)*p);
        return Self();
    }
    // The stream header: the signature, a version and the record count.
    TDerived& Header(int iMajor, int iMinor, int iCount)
    {
        m_kData.insert(m_kData.end(), {'K', 'D', 'O', 'S'});
        return Int(iMajor).Int(iMinor).Int(iCount);
    }
    // A 4 x 4 identity matrix of floats.
    TDerived& Identity()
    {
        for (int i = 0; i < 16; ++i)
            Float(i % 5 == 0 ? 1.0f : 0.0f);
        return Self();
    }

private:
    TDerived& Self() { return static_cast<TDerived&>(*this); }
};

// Single-byte changes past a header from a fixed pseudo-random sequence (a
// linear congruential generator), for the tests that feed damaged streams to
// a reader: odd rounds put one of the given values, even rounds flip one bit.
class CCorrupter
{
public:
    CCorrupter(uint32_t seed, std::vector<uint8_t> values)
        : m_state(seed), m_values(std::move(values))
    {
    }
    uint32_t Next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return m_state >> 8;
    }
    std::vector<uint8_t> Broken(const std::vector<uint8_t>& bytes, size_t headerSize, int round)
    {
        std::vector<uint8_t> broken = bytes;
        const size_t at = headerSize + Next() % (broken.size() - headerSize);
        broken[at] = (round % 2) ? m_values[Next() % m_values.size()]
                                 : (uint8_t)(broken[at] ^ (1u << (Next() % 8)));
        return broken;
    }

private:
    uint32_t m_state;
    std::vector<uint8_t> m_values;
};
} // namespace TestBytes
