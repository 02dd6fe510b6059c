/*
 * Checks BitArray, a bit set kept in 32-bit words. The tests cover the sizes derived from the bit
 * count, access on both sides of a word boundary, and indices that must have no effect. They also
 * cover copying, and loading a record whose stored word count may exceed what its bits need. That
 * last case is where copy construction and assignment differ.
 */
#include "engine/core/BitArray.h"

#include <gtest/gtest.h>

#include <climits>

TEST(BitArray, WordsAndSizesFollowTheBitCount)
{
    struct SCase
    {
        int iBits;
        int iWords;
    };
    // The word count is the bit count divided by 32, rounded up, with negative counts treated as
    // 0. For 65 bits that is 3 words, so 28 bytes in memory and 24 on disk.
    const SCase akCases[] = {{0, 0}, {-5, 0}, {1, 1}, {32, 1}, {33, 2}, {64, 2}, {65, 3}};
    for (const SCase& c : akCases)
    {
        const BitArray kBits(c.iBits);
        EXPECT_EQ(c.iWords, kBits.GetWordCount()) << c.iBits;
        EXPECT_EQ(c.iWords * 4 + 16, kBits.GetMemoryUsed()) << c.iBits;
        EXPECT_EQ(c.iWords * 4 + 12, kBits.GetDiskUsed()) << c.iBits;
    }
    EXPECT_EQ(16, BitArray().GetMemoryUsed());
    EXPECT_EQ(12, BitArray().GetDiskUsed());
}

TEST(BitArray, SetGetAndClearAcrossAWordBoundary)
{
    BitArray kBits(33);
    for (int i = 0; i < 33; i++)
        EXPECT_FALSE(kBits.GetBit(i));

    kBits.SetBit(32, true);
    kBits.SetBit(0, true);
    kBits.SetBit(31, true);
    // bit 32 is bit 0 of the second word
    EXPECT_EQ(1u, kBits.GetWords()[1]);
    // Bits 0 and 31 are the lowest and highest of the first word, which gives 0x80000001.
    EXPECT_EQ(0x80000001u, kBits.GetWords()[0]);
    EXPECT_TRUE(kBits.GetBit(32));
    EXPECT_TRUE(kBits.GetBit(31));
    EXPECT_FALSE(kBits.GetBit(30));

    // Both ways of clearing are used, and neither may disturb bit 32 in the next word.
    kBits.SetBit(31, false);
    kBits.ClearBit(0);
    EXPECT_EQ(0u, kBits.GetWords()[0]);
    EXPECT_TRUE(kBits.GetBit(32));
    // setting twice, clearing twice: no toggling
    kBits.SetBit(5, true);
    kBits.SetBit(5, true);
    EXPECT_TRUE(kBits.GetBit(5));
    kBits.ClearBit(5);
    kBits.ClearBit(5);
    EXPECT_FALSE(kBits.GetBit(5));
}

TEST(BitArray, IndicesOutsideTheArrayAreIgnored)
{
    BitArray kBits(33);
    // Indices 33 and 63 fall inside the second allocated word but past the 33 bits, so a check
    // against the word count alone would let them through. Index 64 is the first beyond the words.
    const int aiOutside[] = {-1, INT_MIN, 33, 63, 64, INT_MAX};
    for (int i : aiOutside)
    {
        kBits.SetBit(i, true);
        EXPECT_FALSE(kBits.GetBit(i)) << i;
    }
    // the spare bits of the last word stay clear too
    EXPECT_EQ(0u, kBits.GetWords()[0]);
    EXPECT_EQ(0u, kBits.GetWords()[1]);

    BitArray kEmpty;
    kEmpty.SetBit(0, true);
    EXPECT_FALSE(kEmpty.GetBit(0));
}

TEST(BitArray, CopiesAreIndependent)
{
    BitArray kBits(40);
    kBits.SetBit(3, true);
    kBits.SetBit(39, true);

    BitArray kCopy(kBits);
    EXPECT_EQ(40, kCopy.GetBitCount());
    EXPECT_EQ(2, kCopy.GetWordCount());
    EXPECT_TRUE(kCopy.GetBit(3));
    EXPECT_TRUE(kCopy.GetBit(39));
    kCopy.SetBit(3, false);
    EXPECT_TRUE(kBits.GetBit(3));

    // The target starts larger, with 16 words, so assignment must shrink it to 2 and leave bit 400
    // out of range.
    BitArray kAssigned(500);
    kAssigned.SetBit(400, true);
    kAssigned = kBits;
    EXPECT_EQ(40, kAssigned.GetBitCount());
    EXPECT_EQ(2, kAssigned.GetWordCount());
    EXPECT_TRUE(kAssigned.GetBit(39));
    EXPECT_FALSE(kAssigned.GetBit(400));
    kAssigned.SetBit(39, false);
    EXPECT_TRUE(kBits.GetBit(39));

    kAssigned = BitArray();
    EXPECT_EQ(0, kAssigned.GetBitCount());
    EXPECT_EQ(0, kAssigned.GetWordCount());
}

TEST(BitArray, SelfAssignmentKeepsTheBits)
{
    BitArray kBits(70);
    kBits.SetBit(69, true);
    // Assigning through a reference reaches the self-assignment case, where releasing the old
    // words before copying would lose the bits.
    BitArray& kAlias = kBits;
    kBits = kAlias;
    EXPECT_EQ(70, kBits.GetBitCount());
    EXPECT_EQ(3, kBits.GetWordCount());
    EXPECT_TRUE(kBits.GetBit(69));
}

TEST(BitArray, CopyKeepsTheWordCountAssignmentRecomputesIt)
{
    // A record may carry more words than its bits need.
    const uint32_t auiWords[3] = {0x5u, 0x1u, 0xFFFFFFFFu};
    BitArray kRecord;
    ASSERT_TRUE(kRecord.SetRecord(33, 3, auiWords));
    EXPECT_EQ(3, kRecord.GetWordCount());
    EXPECT_TRUE(kRecord.GetBit(0));
    EXPECT_FALSE(kRecord.GetBit(1));
    EXPECT_TRUE(kRecord.GetBit(2));
    EXPECT_TRUE(kRecord.GetBit(32));
    EXPECT_EQ(3 * 4 + 12, kRecord.GetDiskUsed());

    const BitArray kCopy(kRecord);
    EXPECT_EQ(3, kCopy.GetWordCount());
    // The copy carries the surplus word with its contents, while the assignment below keeps only
    // the two words that 33 bits need.
    EXPECT_EQ(0xFFFFFFFFu, kCopy.GetWords()[2]);

    BitArray kAssigned;
    kAssigned = kRecord;
    EXPECT_EQ(2, kAssigned.GetWordCount());
    EXPECT_TRUE(kAssigned.GetBit(32));
}

TEST(BitArray, SetRecordRefusesInconsistentCounts)
{
    const uint32_t auiWords[2] = {0xFFu, 0xFFu};
    struct SCase
    {
        int iBits;
        int iWords;
    };
    // Two pairs have a negative count, and two have a word too few: 33 bits need 2 words and 1 bit
    // needs 1.
    const SCase akRefused[] = {{-1, 0}, {0, -1}, {33, 1}, {1, 0}};
    for (const SCase& c : akRefused)
    {
        BitArray kBits(8);
        // A marker bit shows that a refused record leaves the old contents in place.
        kBits.SetBit(7, true);
        EXPECT_FALSE(kBits.SetRecord(c.iBits, c.iWords, auiWords)) << c.iBits << "/" << c.iWords;
        EXPECT_EQ(8, kBits.GetBitCount());
        EXPECT_TRUE(kBits.GetBit(7));
    }

    // No words present: the words read as clear.
    BitArray kBits;
    ASSERT_TRUE(kBits.SetRecord(40, 2, nullptr));
    EXPECT_EQ(2, kBits.GetWordCount());
    EXPECT_FALSE(kBits.GetBit(0));
    EXPECT_FALSE(kBits.GetBit(39));

    // An empty record is valid. It replaces the 40-bit one and leaves no word storage, so the
    // pointer is null.
    ASSERT_TRUE(kBits.SetRecord(0, 0, nullptr));
    EXPECT_EQ(nullptr, kBits.GetWords());
}
