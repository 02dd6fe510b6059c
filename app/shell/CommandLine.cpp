/*
 * Turns the arguments into a mode switch, a first path and a path count, and then turns that path
 * into start-up flags. Only the first argument can be a switch; the path is the one after it, or
 * the first itself when it is no switch.
 */
#include "app/shell/CommandLine.h"
#include "platform/win/SystemPaths.h"

#include <sys/stat.h>

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool Exists(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

bool IsSwitch(const std::string& text)
{
    return text.size() > 1 && text[0] == '/' && text.find('/', 1) == std::string::npos &&
           !Exists(text);
}
} // namespace

std::string RemoveQuotes(const std::string& path)
{
    // The check on disk comes first, so an existing file with a quote in its name keeps it.
    if (path.find('"') == std::string::npos || Exists(path))
        return path;
    std::string clean;
    for (char c : path)
    {
        if (c != '"')
            clean += c;
    }
    return clean;
}

SCommandLine SplitCommandLine(const std::vector<std::string>& args)
{
    SCommandLine line;
    size_t pathAt = 0;
    if (!args.empty())
    {
        std::string first = args[0];
        size_t begin = 0;
        while (begin < first.size() && IsBlank(first[begin]))
            ++begin;
        first.erase(0, begin);
        // Leading blanks are already gone and trailing ones go only afterwards, so " /zv " ends as
        // "/ZV". This works on a copy: an argument that proves to be a path keeps its blanks.
        if (IsSwitch(first))
        {
            while (!first.empty() && IsBlank(first.back()))
                first.pop_back();
            for (char& c : first)
            {
                if (c >= 'a' && c <= 'z')
                    c = (char)(c - 'a' + 'A');
            }
            line.switchText = first;
            pathAt = 1;
        }
    }
    if (pathAt < args.size())
        line.path = RemoveQuotes(args[pathAt]);
    // Every argument but a whiteboard switch counts, so another switch
    // followed by a file makes two.
    line.pathCount = (int)args.size() - (line.IsWhiteboard() ? 1 : 0);
    return line;
}

SCommandLine SplitCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> args;
    // A null entry becomes an empty argument, so it still holds its position and counts.
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i] ? argv[i] : "");
    return SplitCommandLine(args);
}

SStartFlags DecideStart(const std::string& path)
{
    SStartFlags flags;
    if (path.empty())
        return flags;
    if (Platform::IsFolder(path))
    {
        flags.openAtFolder = true;
        flags.startFolder = path;
        return flags;
    }
    // Whatever is not a folder arrives here, a path that names nothing included.
    flags.openAtStart = true;
    flags.showStartPicture = false;
    return flags;
}
