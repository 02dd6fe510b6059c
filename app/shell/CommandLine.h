#pragma once
// What the program's arguments decide at start-up: the mode, the file or
// folder to show first, and whether the several-paths notice is due.
//
// A switch comes first and begins with '/'. On this system an absolute path
// begins with '/' too, so a first argument is taken as a switch only when it
// holds no further '/' and names nothing on disk ("/ZV", "/zv", "/P"; not
// "/home/me/page.jpg", not "/"). "/ZV" in any letter case selects the
// whiteboard mode; any other switch selects the book mode and counts as one
// of the paths.

#include <string>
#include <vector>

struct SCommandLine
{
    // Upper-cased and trimmed on the right; empty when there is none.
    std::string switchText;
    // The first path, with its '"' removed (see RemoveQuotes); empty when
    // none was given.
    std::string path;
    // The paths counted for the several-paths notice.
    int pathCount = 0;

    bool IsWhiteboard() const { return switchText == "/ZV"; }
    bool HasSeveralPaths() const { return pathCount > 1; }
    // The resource id that selects everything of the mode: 130 whiteboard,
    // 131 book.
    int GetTemplateId() const { return IsWhiteboard() ? 130 : 131; }
};

// args are the arguments after the program's name.
SCommandLine SplitCommandLine(const std::vector<std::string>& args);
SCommandLine SplitCommandLine(int argc, const char* const* argv);

// Every '"' is taken out of the path, as a quoted path may carry them in.
// A name that exists as written is kept as it is: quotes are legal in file
// names here.
std::string RemoveQuotes(const std::string& path);

// The start-up flags that the path sets.
struct SStartFlags
{
    bool openAtStart = false;
    bool showStartPicture = true;
    bool openAtFolder = false;
    std::string startFolder;
};

// No path: the start picture. A file: opened once the window shows. A
// folder: the start picture, then File Open at that folder.
SStartFlags DecideStart(const std::string& path);
