/*
 * Turns a file name from an object stream into a path on this system, by string tests alone for
 * relative names and by asking the disk for absolute ones. Except for an absolute file that
 * exists, the result goes through JoinStreamFolder, so the stream's folder comes first.
 */
#include "engine/core/StreamNames.h"

#include "engine/core/BlockStore.h"

namespace
{
bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsAbsoluteName(const std::string& kName)
{
    return kName.find(':') != std::string::npos || kName.rfind("\\\\", 0) == 0 ||
           (!kName.empty() && kName[0] == '/');
}
} // namespace

std::string JoinStreamFolder(const std::string& kFolder, const std::string& kName)
{
    if (kFolder.empty())
        return kName;
    if (IsSeparator(kFolder.back()))
        return kFolder + kName;
    return kFolder + "/" + kName;
}

std::string ResolveStreamName(const std::string& kFolder, const std::string& kName)
{
    // Every backslash is a folder separator here, so that the folders a
    // name keeps are folders of this system.
    std::string kLocal = kName;
    for (char& c : kLocal)
    {
        if (c == '\\')
            c = '/';
    }
    // Tested on the name as given, because in kLocal a single leading backslash has become '/' and
    // would count as absolute. With the folder data, art\tex\a.tga gives data/tex/a.tga.
    if (!IsAbsoluteName(kName))
    {
        size_t uiFirst = kLocal.find('/');
        if (uiFirst == std::string::npos)
            return JoinStreamFolder(kFolder, kLocal);
        return JoinStreamFolder(kFolder, kLocal.substr(uiFirst + 1));
    }
    if (FileExists(kLocal.c_str()))
        return kLocal;
    size_t uiLast = kLocal.find_last_of('/');
    return JoinStreamFolder(kFolder,
                            uiLast == std::string::npos ? kLocal : kLocal.substr(uiLast + 1));
}
