/*
 * Checks that picture blocks come back aligned, cleared on request and writable to the end, and
 * that one free call also takes ordinary heap blocks and null.
 */
#include "platform/win/PictureHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace Platform;

TEST(PictureHeap, BlocksAreAlignedZeroedWhenAskedAndWholeToTheLastByte)
{
    // The sizes straddle the mapping threshold; 36000004 is 4 bytes past a multiple of 64, so its
    // end falls inside an alignment unit.
    const size_t sizes[] = {1,
                            100,
                            4096,
                            PICTURE_MAPPING_BYTES - 1,
                            PICTURE_MAPPING_BYTES,
                            PICTURE_MAPPING_BYTES + 1,
                            36000004};
    for (size_t size : sizes)
        for (bool zeroed : {false, true})
        {
            unsigned char* p = (unsigned char*)AllocatePictureMemory(size, zeroed);
            ASSERT_NE(p, nullptr) << size;
            EXPECT_EQ((uintptr_t)p % 64, 0u) << size;
            EXPECT_EQ(IsPictureMapping(p), size >= PICTURE_MAPPING_BYTES) << size;
            if (zeroed)
            {
                size_t nonZero = 0;
                for (size_t i = 0; i < size; ++i)
                    nonZero += p[i] != 0;
                EXPECT_EQ(nonZero, 0u) << size;
            }
            // The 0xA5 left behind also exposes a later zeroed block that reuses this memory
            // without clearing it.
            memset(p, 0xA5, size);
            EXPECT_EQ(p[0], 0xA5);
            EXPECT_EQ(p[size - 1], 0xA5);
            FreePictureMemory(p);
            EXPECT_FALSE(IsPictureMapping(p)) << "a freed mapping is forgotten";
        }
    EXPECT_EQ(AllocatePictureMemory(0, true), nullptr);
}

TEST(PictureHeap, FreesBlocksOfTheOrdinaryAllocatorToo)
{
    // The image library may hand back blocks it made before it was given
    // this allocator.
    void* a = malloc(3 << 20);
    void* b = nullptr;
    ASSERT_EQ(posix_memalign(&b, 64, 5 << 20), 0);
    EXPECT_FALSE(IsPictureMapping(a));
    FreePictureMemory(a);
    FreePictureMemory(b);
    FreePictureMemory(nullptr);
}

TEST(PictureHeap, ImpossibleSizesAreRefused)
{
    EXPECT_EQ(AllocatePictureMemory(SIZE_MAX, false), nullptr);
    // Rounding SIZE_MAX up to a multiple of 64 would wrap to 0, but this value is already a
    // multiple, so it must be refused for its size alone.
    EXPECT_EQ(AllocatePictureMemory(SIZE_MAX / 2 + 1, true), nullptr);
}
