/*
 * Tests a block of raw bytes that is streamed as a size, a presence flag and then the bytes
 * themselves. The size and the presence are independent fields: a record may state a size and
 * carry no block. Hand-made records reach the cases that SetData does not produce here, such as a
 * negative size or one larger than the remaining stream.
 */
#include "engine/scene/RawData.h"

#include "SceneExtTestUtil.h"
#include "engine/core/StreamRoundTrip.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace SceneExtTest;

namespace
{
// A lone CRawData record with the given size, presence and block bytes.
CBytes RawRecord(int32_t iSize, int32_t iPresent, const std::vector<uint8_t>& rkBlock)
{
    CBytes kBytes;
    kBytes.Header(1).ObjectPart("CRawData", 1);
    // These four fields of the base part must come before the size, since a record is read
    // strictly in order.
    kBytes.Int(0).Int(0).Int(0).Int(0); // no datum name, values A and B, no next
    kBytes.Int(iSize).Int(iPresent);
    for (uint8_t uc : rkBlock)
        kBytes.Byte(uc);
    return kBytes;
}
} // namespace

TEST(RawDataTest, FiveBytesSaveSizePresenceAndBlock)
{
    const uint8_t aucBlock[5] = {1, 2, 3, 250, 0};
    CRawData kData;
    kData.SetData(aucBlock, 5);
    CRawData kEmpty;
    EXPECT_EQ(kData.GetDiskUsed(), kEmpty.GetDiskUsed() + 5);
    // An empty object still writes its size and presence, the final 8 bytes; the 8 before the 16
    // is the length of the type name.
    EXPECT_EQ(kEmpty.GetDiskUsed(), 24 + 8 + 16 + 8);

    CStream kStream;
    kStream.ResetForWrite((size_t)kData.GetDiskUsed());
    kData.Save(kStream);
    const std::vector<uint8_t>& rkOut = kStream.GetBuffer();
    // The tail is 4 bytes of size, 4 of presence and 5 of data, 13 in all.
    size_t uiTail = rkOut.size() - 13;
    EXPECT_EQ(rkOut[uiTail], 5);
    // Any bit set in the four bytes means present, so no exact value is required.
    EXPECT_NE(rkOut[uiTail + 4] | rkOut[uiTail + 5] | rkOut[uiTail + 6] | rkOut[uiTail + 7], 0);
    EXPECT_EQ(std::memcmp(rkOut.data() + uiTail + 8, aucBlock, 5), 0);

    ExpectStreamRoundTrip(kData,
                          [&](const CRawData& a, const CRawData& b)
                          {
                              ASSERT_EQ(b.m_iSize, 5);
                              ASSERT_NE(b.m_pucData, nullptr);
                              EXPECT_EQ(std::memcmp(b.m_pucData, aucBlock, 5), 0);
                          });
}

TEST(RawDataTest, PresenceZeroLeavesNoBlockWhateverTheSize)
{
    SmartPointer<CRawData> spkData = KdDynamicCast<CRawData>(LoadBytes(RawRecord(4, 0, {})).Get());
    ASSERT_TRUE(spkData);
    EXPECT_EQ(spkData->m_iSize, 4);
    EXPECT_EQ(spkData->m_pucData, nullptr);
    // Saving writes size 4 and presence 0 only.
    EXPECT_EQ(spkData->GetDiskUsed(), 24 + 8 + 16 + 8);
    ExpectDiskUsedMatchesSave(*spkData);
}

TEST(RawDataTest, CopyOwnsItsOwnBlock)
{
    const uint8_t aucBlock[3] = {9, 8, 7};
    CRawData kData;
    kData.SetData(aucBlock, 3);
    SmartPointer<CObject> spkCopy = kData.Clone();
    CRawData* pkCopy = KdDynamicCast<CRawData>(spkCopy.Get());
    ASSERT_NE(pkCopy, nullptr);
    // Two pointers to one block would let the write below show through in the copy and would leave
    // two owners for the same memory.
    ASSERT_NE(pkCopy->m_pucData, kData.m_pucData);
    kData.m_pucData[0] = 0;
    EXPECT_EQ(pkCopy->m_iSize, 3);
    EXPECT_EQ(pkCopy->m_pucData[0], 9);
}

TEST(RawDataTest, RefusesSizesTheStreamCannotHold)
{
    struct SCase
    {
        int32_t iSize;
        int32_t iPresent;
        size_t uiBytes;
    } akCases[] = {
        {6, 1, 5},          // one byte short
        {0x7FFFFFFF, 1, 2}, // far beyond the stream
        {-1, 1, 0},         // negative
        {-5, 0, 0},         // negative without a block
    };
    for (const SCase& rkCase : akCases)
    {
        SCOPED_TRACE(rkCase.iSize);
        bool bOk = true;
        SmartPointer<CObject> spk = LoadBytes(
            RawRecord(rkCase.iSize, rkCase.iPresent, std::vector<uint8_t>(rkCase.uiBytes, 1)),
            &bOk);
        EXPECT_FALSE(bOk);
        EXPECT_EQ(spk.Get(), nullptr);
    }
    // The exact size loads.
    SmartPointer<CRawData> spkExact =
        KdDynamicCast<CRawData>(LoadBytes(RawRecord(2, 7, {4, 5})).Get());
    // A presence of 7 loads the block just as 1 does: the field is tested for non-zero.
    ASSERT_TRUE(spkExact);
    ASSERT_NE(spkExact->m_pucData, nullptr);
    EXPECT_EQ(spkExact->m_pucData[1], 5);
}
