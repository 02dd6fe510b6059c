/*
 * Cuts paths at their last '/' and last '.' by searching the text from its end. LowerExtension
 * builds on ExtensionOf; the other functions stand alone.
 */
#include "platform/win/PathParts.h"

namespace Platform
{
std::string FolderOf(const std::string& kPath)
{
    size_t nEnd = kPath.rfind('/');
    if (nEnd == std::string::npos)
        return ".";
    // For "/a//b" nEnd goes from 3 to 2, giving "/a"; for "//b" it reaches 0, which stands for the
    // root.
    while (nEnd > 0 && kPath[nEnd - 1] == '/')
        --nEnd;
    return nEnd == 0 ? std::string("/") : kPath.substr(0, nEnd);
}

std::string FileNameOf(const std::string& kPath)
{
    const size_t nSlash = kPath.rfind('/');
    return nSlash == std::string::npos ? kPath : kPath.substr(nSlash + 1);
}

std::string ExtensionOf(const std::string& kPath)
{
    const size_t nSlash = kPath.rfind('/');
    const size_t nDot = kPath.rfind('.');
    // A dot before the last '/' belongs to a folder: in "/a.d/b" the dot is at 2 and the slash at
    // 4.
    if (nDot == std::string::npos || (nSlash != std::string::npos && nDot < nSlash))
        return std::string();
    return kPath.substr(nDot);
}

std::string LowerExtension(const std::string& kPath)
{
    std::string kExtension = ExtensionOf(kPath);
    for (char& c : kExtension)
    {
        // Bytes of multi-byte UTF-8 letters fall outside this range and stay intact, whatever the
        // locale.
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    }
    return kExtension;
}
} // namespace Platform
