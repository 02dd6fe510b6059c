#include "app/shell/CommandLine.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A folder with a file whose name has spaces, and one whose name holds
// quotes, removed when the test ends.
class CFixture
{
public:
    CFixture()
    {
        spaced = temp.Write("my page 1.jpg", "");
        quoted = temp.Write("\"q\".jpg", "");
    }
    CTempFolder temp{"plennix_cmd"};
    std::string folder = temp.Path(), spaced, quoted;
};
} // namespace

TEST(CommandLine, SwitchPathAndCount)
{
    CFixture fx;
    struct SCase
    {
        std::vector<std::string> args;
        const char* switchText;
        std::string path;
        int pathCount;
        bool whiteboard;
    };
    const SCase cases[] = {
        {{}, "", "", 0, false},
        {{"/ZV"}, "/ZV", "", 0, true},
        {{"/zv"}, "/ZV", "", 0, true},
        {{"/Zv  "}, "/ZV", "", 0, true},
        {{"  /zv"}, "/ZV", "", 0, true},
        {{"/zv", fx.spaced}, "/ZV", fx.spaced, 1, true},
        // Another switch selects the book mode and counts as a path.
        {{"/P", fx.spaced}, "/P", fx.spaced, 2, false},
        {{"/x"}, "/X", "", 1, false},
        // A path taken apart by the shell's quoting arrives whole; quotes
        // that came along are removed.
        {{fx.spaced}, "", fx.spaced, 1, false},
        {{"\"" + fx.spaced + "\""}, "", fx.spaced, 1, false},
        {{"/zv", "\"" + fx.spaced + "\""}, "/ZV", fx.spaced, 1, true},
        // A name that exists with its quotes keeps them.
        {{fx.quoted}, "", fx.quoted, 1, false},
        // An absolute path is a path, not a switch.
        {{fx.folder}, "", fx.folder, 1, false},
        {{"/"}, "", "/", 1, false},
        {{"/no/such/page.jpg"}, "", "/no/such/page.jpg", 1, false},
        {{fx.spaced, "/b.jpg", "/c.jpg"}, "", fx.spaced, 3, false},
        {{"/zv", "/a.jpg", "/b.jpg"}, "/ZV", "/a.jpg", 2, true},
        {{"relative.jpg"}, "", "relative.jpg", 1, false},
    };
    for (const SCase& c : cases)
    {
        SCommandLine line = SplitCommandLine(c.args);
        std::string name = ::testing::PrintToString(c.args);
        EXPECT_EQ(c.switchText, line.switchText) << name;
        EXPECT_EQ(c.path, line.path) << name;
        EXPECT_EQ(c.pathCount, line.pathCount) << name;
        EXPECT_EQ(c.whiteboard, line.IsWhiteboard()) << name;
        EXPECT_EQ(c.pathCount > 1, line.HasSeveralPaths()) << name;
        EXPECT_EQ(c.whiteboard ? 130 : 131, line.GetTemplateId()) << name;
    }

    const char* argv[] = {"plennix", "/zv", fx.spaced.c_str()};
    SCommandLine line = SplitCommandLine(3, argv);
    EXPECT_TRUE(line.IsWhiteboard());
    EXPECT_EQ(fx.spaced, line.path);
}

// Nothing: the start picture. A file: opened after the window shows. A
// folder: the start picture, then File Open there.
TEST(CommandLine, StartFlagsFollowWhatThePathNames)
{
    CFixture fx;
    struct SCase
    {
        std::string path;
        bool openAtStart, showStartPicture, openAtFolder;
        std::string startFolder;
    };
    const SCase cases[] = {
        {"", false, true, false, ""},
        {fx.spaced, true, false, false, ""},
        {fx.folder, false, true, true, fx.folder},
        // A missing file is still opened, so that its error is shown.
        {"/no/such/page.jpg", true, false, false, ""},
    };
    for (const SCase& c : cases)
    {
        SStartFlags flags = DecideStart(c.path);
        EXPECT_EQ(c.openAtStart, flags.openAtStart) << c.path;
        EXPECT_EQ(c.showStartPicture, flags.showStartPicture) << c.path;
        EXPECT_EQ(c.openAtFolder, flags.openAtFolder) << c.path;
        EXPECT_EQ(c.startFolder, flags.startFolder) << c.path;
    }
}
