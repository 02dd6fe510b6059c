/*
 * Checks how CScanMessageReader turns a byte stream back into messages, and which answer type
 * ScanAnswerType gives for a request. Sound streams are built with AppendScanMessage through
 * Framed; headers to be refused come from RawScanHeader. Bytes go in through Feed and messages
 * come out through Take, repeated until it returns false, after which IsBroken tells a refused
 * stream from one that only waits for more bytes.
 */
#include "platform/twain/ScanMessage.h"

#include "RawScanHeader.h"

#include <gtest/gtest.h>

namespace
{
std::vector<uint8_t> Framed(uint16_t type, uint32_t id, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> bytes;
    AppendScanMessage(bytes, type, id, payload);
    return bytes;
}
} // namespace

// Messages come out whole and in order however the stream is cut: byte by
// byte, or several in one piece.
TEST(ScanMessage, MessagesComeOutWholeHoweverTheStreamIsCut)
{
    std::vector<uint8_t> stream = Framed(SCAN_DEVICES, 7, {1, 2, 3});
    const std::vector<uint8_t> second = Framed(SCAN_DONE, 8, {});
    stream.insert(stream.end(), second.begin(), second.end());
    // One byte at a time splits every field longer than a byte; the stream's whole size brings
    // both messages in a single Feed.
    for (size_t piece : {(size_t)1, (size_t)5, stream.size()})
    {
        SCOPED_TRACE(piece);
        CScanMessageReader reader;
        std::vector<SScanMessage> taken;
        for (size_t at = 0; at < stream.size(); at += piece)
        {
            // The last piece may be shorter than the others, so its length is cut to what is left.
            reader.Feed(stream.data() + at, std::min(piece, stream.size() - at));
            SScanMessage message;
            while (reader.Take(message))
                taken.push_back(message);
        }
        ASSERT_EQ(2u, taken.size());
        EXPECT_EQ(SCAN_DEVICES, taken[0].m_usType);
        EXPECT_EQ(7u, taken[0].m_uiId);
        EXPECT_EQ(std::vector<uint8_t>({1, 2, 3}), taken[0].m_kPayload);
        EXPECT_EQ(SCAN_DONE, taken[1].m_usType);
        EXPECT_TRUE(taken[1].m_kPayload.empty());
        EXPECT_TRUE(reader.IsEmpty());
        EXPECT_FALSE(reader.IsBroken());
    }
}

// A header no message may have breaks the stream for good, before any of
// what it announces is held.
TEST(ScanMessage, AHeaderNoMessageMayHaveBreaksTheStream)
{
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"a payload past the bound", RawScanHeader((uint32_t)SCAN_MAX_PAYLOAD + 1, SCAN_DATA, 1)},
        {"a payload of 4 GiB", RawScanHeader(0xFFFFFFFFu, SCAN_DATA, 1)},
        {"a type in the high half", RawScanHeader(0, 0x10000u | SCAN_DONE, 1)},
        {"no type", RawScanHeader(0, 0, 1)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        CScanMessageReader reader;
        reader.Feed(row.bytes.data(), row.bytes.size());
        SScanMessage message;
        EXPECT_FALSE(reader.Take(message));
        // Take also returns false while a payload is still to come, so only IsBroken shows that
        // the header alone was refused.
        EXPECT_TRUE(reader.IsBroken());
        // A sound message fed afterwards must not come out either: the break is permanent.
        const std::vector<uint8_t> good = Framed(SCAN_DONE, 2, {0, 0});
        reader.Feed(good.data(), good.size());
        EXPECT_FALSE(reader.Take(message));
    }
    // A request's reader allows less.
    CScanMessageReader small(16);
    // 17 bytes are one more than the 16 this reader was made with.
    const std::vector<uint8_t> big = Framed(SCAN_OPEN, 1, std::vector<uint8_t>(17, 'x'));
    small.Feed(big.data(), big.size());
    SScanMessage message;
    EXPECT_FALSE(small.Take(message));
    EXPECT_TRUE(small.IsBroken());
}

TEST(ScanMessage, EachRequestHasItsAnswer)
{
    // 0 means no answer: SCAN_CANCEL gets none, and SCAN_DEVICES is itself an answer.
    const std::pair<uint16_t, uint16_t> rows[] = {
        {SCAN_LOOKUP, SCAN_DEVICES}, {SCAN_OPEN, SCAN_SETTINGS}, {SCAN_SET_OPTION, SCAN_SETTINGS},
        {SCAN_START, SCAN_FRAME},    {SCAN_READ, SCAN_DATA},     {SCAN_END, SCAN_DONE},
        {SCAN_CLOSE, SCAN_DONE},     {SCAN_CANCEL, 0},           {SCAN_DEVICES, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.second, ScanAnswerType(row.first)) << row.first;
}
