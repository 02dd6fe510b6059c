/*
 * Makes a path absolute by text alone: it puts the current folder before a relative path, splits
 * at '/', and joins the parts kept. Links are not resolved, and the path need not exist.
 */
#include "platform/win/FullPath.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace Platform
{
std::string GetFullPath(const std::string& kPath)
{
    if (kPath.empty())
        return kPath;
    std::string kWhole = kPath;
    if (kWhole[0] != '/')
    {
        char* pcCurrent = getcwd(nullptr, 0);
        // If the current folder cannot be had, the root stands in for it.
        std::string kCurrent = pcCurrent ? pcCurrent : "/";
        free(pcCurrent);
        kWhole = kCurrent + "/" + kWhole;
    }

    // "/a/./b//../c/" keeps a and c and becomes "/a/c/"; a ".." at the root is dropped.
    std::vector<std::string> kParts;
    size_t nPos = 0;
    while (nPos <= kWhole.size())
    {
        size_t nSlash = kWhole.find('/', nPos);
        if (nSlash == std::string::npos)
            nSlash = kWhole.size();
        std::string kPart = kWhole.substr(nPos, nSlash - nPos);
        nPos = nSlash + 1;
        if (kPart.empty() || kPart == ".")
            continue;
        if (kPart == "..")
        {
            if (!kParts.empty())
                kParts.pop_back();
            continue;
        }
        kParts.push_back(kPart);
    }

    std::string kFull;
    for (const std::string& kPart : kParts)
        kFull += "/" + kPart;
    if (kFull.empty())
        kFull = "/";
    // A folder named with a trailing '/' keeps it.
    if (kWhole.back() == '/' && kFull.back() != '/')
        kFull += '/';
    return kFull;
}
} // namespace Platform
