#include "engine/core/StreamNames.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

TEST(StreamNames, NamesResolveBesideTheStreamWithEveryBackslashASeparator)
{
    CTempFolder kFolder("StreamNames");
    ASSERT_FALSE(kFolder.Path().empty());
    const std::string kDir = kFolder.Path();
    const std::string kThere = kDir + "/there.jpg";
    FILE* pkFile = fopen(kThere.c_str(), "wb");
    ASSERT_NE(pkFile, nullptr);
    fclose(pkFile);

    struct SCase
    {
        std::string kFolder, kName, kExpected;
    } akCases[] = {
        {"/s/", "wall.jpg", "/s/wall.jpg"},
        {"/s", "wall.jpg", "/s/wall.jpg"},
        {"/s/", "textures\\wall.jpg", "/s/wall.jpg"},
        {"/s/", "textures/wall.jpg", "/s/wall.jpg"},
        // Only the first folder part goes; the later ones are folders below.
        {"/s/", "a\\b\\c.jpg", "/s/b/c.jpg"},
        {"/s/", "a/b\\c\\d.jpg", "/s/b/c/d.jpg"},
        {"", "a\\b\\c.jpg", "b/c.jpg"},
        // Absolute names that are not there: their last part beside the stream.
        {"/s/", "C:\\pics\\wall.jpg", "/s/wall.jpg"},
        {"/s/", "\\\\server\\share\\wall.jpg", "/s/wall.jpg"},
        {"/s/", "/no/such/wall.jpg", "/s/wall.jpg"},
        {"/s/", "C:wall.jpg", "/s/C:wall.jpg"},
        // An absolute name that is there stays, in either spelling.
        {"/s/", kThere, kThere},
        {"/s/", "\\\\" + kDir.substr(1) + "\\there.jpg", "/" + kThere},
    };
    for (const SCase& rkCase : akCases)
        EXPECT_EQ(ResolveStreamName(rkCase.kFolder, rkCase.kName), rkCase.kExpected)
            << rkCase.kFolder << " + " << rkCase.kName;
}
