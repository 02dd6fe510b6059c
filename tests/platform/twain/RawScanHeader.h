#pragma once
// A scanner message's header written word by word, so that a test can make
// one the framing's own writer never makes: a size past the bound, a type in
// the high half of its word.

#include "support/ByteWriter.h"

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> RawScanHeader(uint32_t size, uint32_t typeWord, uint32_t id)
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : {size, typeWord, id})
        TestBytes::PutLe32(bytes, word);
    return bytes;
}
