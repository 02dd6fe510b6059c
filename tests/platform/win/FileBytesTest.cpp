/*
 * Runs ReadRegularFile over a table of paths in one temporary folder, among them a five-byte file,
 * an empty file, a pipe and a link. Each row gives a size limit, the expected result and the bytes
 * the buffer must hold afterwards. The table calls run inside the pipe watch, which must report
 * that they returned without waiting.
 */
#include "platform/win/FileBytes.h"

#include "support/FifoWatch.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

TEST(FileBytes, OnlyRegularFilesWithinTheSizeAreRead)
{
    CTempFolder kFolder("FileBytes");
    // With an empty folder path the names below would land in the root, as "/five".
    ASSERT_FALSE(kFolder.Path().empty());
    const std::string kDir = kFolder.Path();
    const std::string kFile = kDir + "/five";
    FILE* pkFile = fopen(kFile.c_str(), "wb");
    ASSERT_NE(pkFile, nullptr);
    fputs("abcde", pkFile);
    fclose(pkFile);
    const std::string kEmpty = kDir + "/empty";
    fclose(fopen(kEmpty.c_str(), "wb"));
    CFifoWatch kFifo(kDir + "/pipe");
    ASSERT_TRUE(kFifo.IsMade());

    const std::string kLink = kDir + "/link";
    ASSERT_EQ(symlink(kFile.c_str(), kLink.c_str()), 0);

    struct SCase
    {
        std::string kPath;
        // The limit is inclusive: five bytes pass with 5 and are too large with 4.
        uint64_t uiMax;
        EFileRead eResult;
        std::string kBytes;
        bool bFollowLinks = true;
    } akCases[] = {
        {kFile, 5, FILE_READ_OK, "abcde"},
        {kFile, 4, FILE_READ_TOO_LARGE, ""},
        {kEmpty, 0, FILE_READ_OK, ""},
        {kDir + "/missing", 100, FILE_READ_MISSING, ""},
        {"", 100, FILE_READ_MISSING, ""},
        {kDir, 100, FILE_READ_NOT_REGULAR, ""},
        {kFifo.Path(), 100, FILE_READ_NOT_REGULAR, ""},
        {kLink, 100, FILE_READ_OK, "abcde"},
        // A reader that has resolved its links itself takes none put there.
        {kLink, 100, FILE_READ_MISSING, "", false},
    };
    for (const SCase& rkCase : akCases)
    {
        SCOPED_TRACE(rkCase.kPath);
        // The stray byte shows that old contents are dropped: a good read gives "abcde", not
        // "xabcde", and a failed one leaves nothing.
        std::vector<unsigned char> kBytes = {'x'};
        SFileFacts kFacts;
        EXPECT_TRUE(kFifo.ReturnsWithoutWaiting(
            [&]
            {
                EXPECT_EQ(ReadRegularFile(rkCase.kPath.c_str(), rkCase.uiMax, kBytes, &kFacts,
                                          rkCase.bFollowLinks),
                          rkCase.eResult);
            }));
        EXPECT_EQ(std::string(kBytes.begin(), kBytes.end()), rkCase.kBytes);
        if (rkCase.kPath == kFile)
        {
            EXPECT_EQ(kFacts.m_iSize, 5) << "known also when too large";
        }
    }
    std::vector<unsigned char> kBytes;
    EXPECT_EQ(ReadRegularFile(nullptr, 100, kBytes), FILE_READ_MISSING);
}
