/*
 * Checks the hand-over message without a socket. EncodeHandOver puts a header before the path,
 * CHandOverReader takes the bytes in through Feed and leaves READING once it can judge them, and
 * CheckHandOverPath turns a path into its one-byte answer.
 */
#include "platform/win/HandOverMessage.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

// A message read back whole, and in pieces of every size, as a stream
// socket may deliver it.
TEST(HandOverMessage, ReadsBackInAnyPieces)
{
    // The last path has exactly the greatest length allowed, so it must still be accepted.
    for (const std::string& kPath : {std::string(), std::string("/p/a b \"c\".jpg"),
                                     std::string(HANDOVER_MAX_PATH_BYTES, 'x')})
    {
        std::string kMessage = EncodeHandOver(kPath);
        ASSERT_EQ(HANDOVER_HEADER_BYTES + kPath.size(), kMessage.size());
        for (size_t nPiece : {kMessage.size(), (size_t)1, (size_t)4, (size_t)10})
        {
            CHandOverReader kReader;
            for (size_t i = 0; i < kMessage.size(); i += nPiece)
            {
                // Checked before each piece, so the reader may not finish early; with an empty
                // path the header alone is the message.
                ASSERT_EQ(CHandOverReader::READING, kReader.GetState()) << nPiece;
                kReader.Feed(kMessage.data() + i, std::min(nPiece, kMessage.size() - i));
            }
            EXPECT_EQ(CHandOverReader::COMPLETE, kReader.GetState()) << nPiece;
            EXPECT_EQ(kPath, kReader.GetPath());
            // Anything after the message is not its business.
            EXPECT_EQ(CHandOverReader::COMPLETE, kReader.Feed("more", 4));
            EXPECT_EQ(kPath, kReader.GetPath());
        }
    }
}

// The length is judged from the header: an over-long message is refused
// before any of its body is taken in; a header of another tag or version is
// not ours.
TEST(HandOverMessage, RefusesFromTheHeader)
{
    // One byte over the limit. Encoding does not refuse it, so the reader has to.
    std::string kLong = EncodeHandOver(std::string(HANDOVER_MAX_PATH_BYTES + 1, 'x'));
    CHandOverReader kReader;
    EXPECT_EQ(CHandOverReader::TOO_LONG, kReader.Feed(kLong.data(), HANDOVER_HEADER_BYTES));
    EXPECT_TRUE(kReader.GetPath().empty());

    std::string kHuge = EncodeHandOver("");
    // The length lies in bytes 5 to 8, after the tag and the version byte. All bits set must count
    // as huge, not as -1.
    kHuge[5] = kHuge[6] = kHuge[7] = kHuge[8] = '\xff';
    EXPECT_EQ(CHandOverReader::TOO_LONG, CHandOverReader().Feed(kHuge.data(), kHuge.size()));

    std::string kTag = EncodeHandOver("/a");
    kTag[0] = 'X';
    EXPECT_EQ(CHandOverReader::BAD_FORMAT, CHandOverReader().Feed(kTag.data(), kTag.size()));
    std::string kVersion = EncodeHandOver("/a");
    kVersion[4] = 2;
    EXPECT_EQ(CHandOverReader::BAD_FORMAT,
              CHandOverReader().Feed(kVersion.data(), kVersion.size()));
    // Three bytes of a good tag are not yet an error, only too few to judge.
    EXPECT_EQ(CHandOverReader::READING, CHandOverReader().Feed("PLH", 3));
}

TEST(HandOverMessage, AcceptsOnlyExistingFilesAndFoldersByFullPath)
{
    CTempFolder kFolder;
    std::string kFile = kFolder.Write("page one.jpg", "x");
    mkfifo((kFolder / "pipe").c_str(), 0600);
    struct SCase
    {
        // A std::string keeps the zero byte of one case below; cut there as a C string, that path
        // would name an existing file.
        std::string m_kPath;
        char m_cAnswer;
    };
    const SCase akCases[] = {
        {"", HANDOVER_ACCEPTED},
        {kFile, HANDOVER_ACCEPTED},
        {kFolder.Path(), HANDOVER_ACCEPTED},
        {kFolder / "missing.jpg", HANDOVER_REFUSED_PATH},
        {kFolder / "pipe", HANDOVER_REFUSED_PATH},
        {"/dev/null", HANDOVER_REFUSED_PATH},
        {"page one.jpg", HANDOVER_REFUSED_FORMAT},
        {kFile + std::string(1, '\0') + "x", HANDOVER_REFUSED_FORMAT},
        {"/" + std::string(HANDOVER_MAX_PATH_BYTES, 'x'), HANDOVER_REFUSED_LENGTH},
    };
    for (const SCase& kCase : akCases)
        EXPECT_EQ(kCase.m_cAnswer, CheckHandOverPath(kCase.m_kPath)) << kCase.m_kPath;
}
