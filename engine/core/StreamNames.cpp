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
    if (!IsAbsoluteName(kName))
    {
        size_t uiFirst = kName.find_first_of("\\/");
        if (uiFirst == std::string::npos)
            return JoinStreamFolder(kFolder, kName);
        return JoinStreamFolder(kFolder, kName.substr(uiFirst + 1));
    }
    if (FileExists(kName.c_str()))
        return kName;
    size_t uiLast = kName.find_last_of("\\/");
    return JoinStreamFolder(kFolder,
                            uiLast == std::string::npos ? kName : kName.substr(uiLast + 1));
}
