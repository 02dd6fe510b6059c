/*
 * Stores bits in zero-initialised 32-bit words and checks each access against both the bit count
 * and the word count. The two counts are kept separately because SetRecord accepts more words than
 * the bits need. Assignment and SetRecord build the new buffer first and replace the members last,
 * so a failed allocation leaves the array as it was.
 */
#include "engine/core/BitArray.h"

#include <cstring>

int BitArray::WordsFor(int iBitCount)
{
    if (iBitCount <= 0)
        return 0;
    // The sum is 64-bit because adding 31 to a count near the int limit would overflow. 33 bits
    // give 64 / 32 = 2 words.
    return (int)(((int64_t)iBitCount + 31) / 32);
}

BitArray::BitArray(int iBitCount)
{
    if (iBitCount <= 0)
        return;
    m_iBitCount = iBitCount;
    m_iWordCount = WordsFor(iBitCount);
    m_auiWord = std::make_unique<uint32_t[]>(m_iWordCount);
}

BitArray::BitArray(const BitArray& kOther)
    : m_iBitCount(kOther.m_iBitCount), m_iWordCount(kOther.m_iWordCount)
{
    if (m_iWordCount > 0)
    {
        m_auiWord = std::make_unique<uint32_t[]>(m_iWordCount);
        if (kOther.m_auiWord)
            std::memcpy(m_auiWord.get(), kOther.m_auiWord.get(), m_iWordCount * sizeof(uint32_t));
    }
}

BitArray& BitArray::operator=(const BitArray& kOther)
{
    if (this == &kOther)
        return *this;

    // Sized from the bits, so surplus words are dropped here, whereas the copy constructor keeps
    // the source's word count.
    const int iWordCount = WordsFor(kOther.m_iBitCount);
    std::unique_ptr<uint32_t[]> auiWord;
    if (iWordCount > 0)
    {
        auiWord = std::make_unique<uint32_t[]>(iWordCount);
        // The source may hold fewer words than its bits need (a record read
        // that way); copy what it has and leave the rest clear.
        int iCopy = kOther.m_auiWord ? kOther.m_iWordCount : 0;
        if (iCopy > iWordCount)
            iCopy = iWordCount;
        if (iCopy > 0)
            std::memcpy(auiWord.get(), kOther.m_auiWord.get(), iCopy * sizeof(uint32_t));
    }
    m_auiWord = std::move(auiWord);
    m_iBitCount = kOther.m_iBitCount > 0 ? kOther.m_iBitCount : 0;
    m_iWordCount = iWordCount;
    return *this;
}

bool BitArray::GetBit(int i) const
{
    if (i < 0 || i >= m_iBitCount || i / 32 >= m_iWordCount || !m_auiWord)
        return false;
    // Bit 37 is bit 5 of word 1.
    return (m_auiWord[i / 32] >> (i % 32)) & 1u;
}

void BitArray::SetBit(int i, bool bValue)
{
    if (i < 0 || i >= m_iBitCount || i / 32 >= m_iWordCount || !m_auiWord)
        return;
    const uint32_t uiMask = 1u << (i % 32);
    if (bValue)
        m_auiWord[i / 32] |= uiMask;
    else
        m_auiWord[i / 32] &= ~uiMask;
}

bool BitArray::SetRecord(int iBitCount, int iWordCount, const uint32_t* auiWord)
{
    // 40 bits need 2 words: a count of 1 is refused, while 3 is accepted and kept.
    if (iBitCount < 0 || iWordCount < 0 || iWordCount < WordsFor(iBitCount))
        return false;

    std::unique_ptr<uint32_t[]> auiNew;
    if (iWordCount > 0)
    {
        auiNew = std::make_unique<uint32_t[]>(iWordCount);
        if (auiWord)
            std::memcpy(auiNew.get(), auiWord, (size_t)iWordCount * sizeof(uint32_t));
    }
    m_auiWord = std::move(auiNew);
    m_iBitCount = iBitCount;
    m_iWordCount = iWordCount;
    return true;
}
