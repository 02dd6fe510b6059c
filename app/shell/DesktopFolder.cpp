/*
 * Finds the user's desktop folder by trying sources in order: the exported variable, the
 * user-dirs.dirs file in the configuration folder, Desktop under the home folder, and last the
 * home folder itself. The first that is an existing folder wins; when none is, the answer is false
 * and the caller's string is left unchanged.
 */
#include "app/shell/DesktopFolder.h"

#include "platform/win/FileBytes.h"
#include "platform/win/SystemPaths.h"

#include <sys/stat.h>

#include <cstdlib>
#include <vector>

namespace
{
constexpr const char* DESKTOP_KEY = "XDG_DESKTOP_DIR";
constexpr const char* HOME_PREFIX = "$HOME";

std::string Environment(const char* name)
{
    const char* value = getenv(name);
    return value ? std::string(value) : std::string();
}

size_t SkipBlanks(const std::string& line, size_t at)
{
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    return at;
}

// The folder one line names, or empty when the line is not the desktop's.
std::string DesktopOfLine(const std::string& line, const std::string& home)
{
    size_t at = SkipBlanks(line, 0);
    const std::string key = DESKTOP_KEY;
    // A comment line fails here, as its '#' is not part of the key. A longer key that merely
    // starts the same fails at the '=' test below.
    if (line.compare(at, key.size(), key) != 0)
        return std::string();
    at = SkipBlanks(line, at + key.size());
    if (at >= line.size() || line[at] != '=')
        return std::string();
    at = SkipBlanks(line, at + 1);
    if (at >= line.size() || line[at] != '"')
        return std::string();
    ++at;
    std::string value;
    bool closed = false;
    for (; at < line.size(); ++at)
    {
        // A backslash is dropped and the character after it taken literally, so an escaped quote
        // does not end the value.
        if (line[at] == '\\' && at + 1 < line.size())
            value += line[++at];
        else if (line[at] == '"')
        {
            closed = true;
            break;
        }
        else
            value += line[at];
    }
    if (!closed)
        return std::string();
    // "$HOME" alone or followed by a slash; anything else relative is not
    // a form the file has.
    const std::string prefix = HOME_PREFIX;
    // With home /home/me, "$HOME/Work" gives /home/me/Work, while "$HOMES/Work" is refused because
    // no slash follows the prefix.
    if (value.compare(0, prefix.size(), prefix) == 0 &&
        (value.size() == prefix.size() || value[prefix.size()] == '/'))
        return home.empty() ? std::string() : home + value.substr(prefix.size());
    if (!value.empty() && value[0] == '/')
        return value;
    return std::string();
}

std::string DesktopOfUserDirs(const std::string& home)
{
    const std::string path = Platform::GetConfigFolder() + "/user-dirs.dirs";
    std::vector<unsigned char> bytes;
    // Without waiting on a FIFO and without reading beyond the bound.
    if (ReadRegularFile(path.c_str(), USER_DIRS_MAX_BYTES, bytes) != FILE_READ_OK)
        return std::string();
    return ParseUserDirsDesktop(std::string(bytes.begin(), bytes.end()), home);
}
} // namespace

std::string ParseUserDirsDesktop(const std::string& text, const std::string& home)
{
    std::string desktop;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string found = DesktopOfLine(text.substr(start, end - start), home);
        // The last usable line wins, as it would if a shell read the file; a later line that
        // yields nothing does not clear an earlier find.
        if (!found.empty())
            desktop = found;
        // For a last line without a line break this steps past the end of the text, which ends the
        // loop.
        start = end + 1;
    }
    return desktop;
}

bool FindDesktopFolder(std::string& folder)
{
    // Only a full path: a relative one would name a folder of wherever the
    // program happened to start.
    const std::string exported = Environment(DESKTOP_KEY);
    if (!exported.empty() && exported[0] == '/' && Platform::IsFolder(exported))
    {
        folder = exported;
        return true;
    }
    const std::string home = Platform::GetHomeFolder();
    const std::string fromFile = DesktopOfUserDirs(home);
    if (Platform::IsFolder(fromFile))
    {
        folder = fromFile;
        return true;
    }
    // Without a home folder the candidates below would become "/Desktop" and an empty path.
    if (home.empty())
        return false;
    for (const std::string& candidate : {home + "/Desktop", home})
    {
        if (Platform::IsFolder(candidate))
        {
            folder = candidate;
            return true;
        }
    }
    return false;
}
