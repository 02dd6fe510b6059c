#pragma once
// A fixed-length array of bits packed into 32-bit words; bit i is bit i % 32
// of word i / 32. Used for mesh and normal selections.
//
// Stream record: int32 bit count, int32 word count, int32 words-present
// (non-zero when the words follow), then word count x 4 bytes of words.

#include <cstdint>
#include <memory>

class CStream;
class CStreamLink;

class BitArray
{
public:
    BitArray() = default;
    // iBitCount bits, all clear; a negative count gives an empty array.
    explicit BitArray(int iBitCount);
    // Same bit count and word count, a copy of the words.
    BitArray(const BitArray& kOther);
    // Old words freed; word count = bits / 32 rounded up; words copied.
    // Assigning an array to itself leaves it unchanged.
    BitArray& operator=(const BitArray& kOther);
    ~BitArray() = default;

    // Bit i as true or false; an index outside the array reads false.
    bool GetBit(int i) const;
    // Sets or clears bit i; an index outside the array changes nothing.
    void SetBit(int i, bool bValue);
    void ClearBit(int i) { SetBit(i, false); }

    int GetBitCount() const { return m_iBitCount; }
    int GetWordCount() const { return m_iWordCount; }
    const uint32_t* GetWords() const { return m_auiWord.get(); }

    // Takes the fields of a stream record. Refused (false, array unchanged)
    // for a negative count or fewer words than the bits need. Null words
    // (the record said none follow) give cleared words.
    bool SetRecord(int iBitCount, int iWordCount, const uint32_t* auiWord);

    // The stream form above. These two are defined beside the object stream;
    // Load must check the word count against the bytes left in the stream
    // before reading the words, and hand the fields to SetRecord.
    bool Load(CStream& rkStream);
    void Save(CStream& rkStream);
    // The array references no objects: nothing to register or link.
    void Register(CStream&) {}
    void Link(CStream&, CStreamLink*) {}

    int GetMemoryUsed() const { return m_iWordCount * 4 + 16; }
    int GetDiskUsed() const { return m_iWordCount * 4 + 12; }

    // Words needed for iBitCount bits (bits / 32 rounded up); 0 for none.
    static int WordsFor(int iBitCount);

private:
    std::unique_ptr<uint32_t[]> m_auiWord;
    int m_iBitCount = 0;
    int m_iWordCount = 0;
};
