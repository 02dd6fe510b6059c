/*
 * Picks the place for the user's private folder, makes it if missing and refuses it unless type,
 * owner and mode all fit. GetPrivateRuntimeFolder chooses the path and MakePrivateFolder does the
 * making and checking. The caller's folder string is set after the checks pass, so a failure
 * leaves it as it was.
 */
#include "platform/win/RuntimeFolder.h"

#include "platform/win/SystemPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Platform
{
bool MakePrivateFolder(const std::string& kFolder, std::string& rkError)
{
    std::string kPath = kFolder;
    // With a trailing slash lstat would follow a link and report the folder behind it. The root
    // "/" keeps its slash.
    while (kPath.size() > 1 && kPath.back() == '/')
        kPath.pop_back();
    if (mkdir(kPath.c_str(), 0700) != 0 && errno != EEXIST)
    {
        rkError = "cannot make " + kPath + ": " + strerror(errno);
        return false;
    }
    // lstat: a link planted in its place must not lead us elsewhere.
    struct stat st;
    if (lstat(kPath.c_str(), &st) != 0)
    {
        rkError = "cannot read " + kPath + ": " + strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode))
    {
        rkError = kPath + " is not a folder";
        return false;
    }
    if (st.st_uid != geteuid())
    {
        rkError = kPath + " belongs to another user";
        return false;
    }
    // Mode 0750 leaves 050 under this mask and is refused; 0700 leaves 0.
    if ((st.st_mode & 077) != 0)
    {
        rkError = kPath + " is open to other users";
        return false;
    }
    return true;
}

bool GetPrivateRuntimeFolder(std::string& rkFolder, std::string& rkError)
{
    const char* pcRuntime = getenv("XDG_RUNTIME_DIR");
    std::string kFolder;
    struct stat st;
    if (pcRuntime && *pcRuntime == '/' && stat(pcRuntime, &st) == 0 && S_ISDIR(st.st_mode))
    {
        kFolder = std::string(pcRuntime);
        if (kFolder.back() != '/')
            kFolder += '/';
        kFolder += "plennix/";
    }
    else
    {
        kFolder = GetTempFolder() + "plennix-" + std::to_string(geteuid()) + "/";
    }
    if (!MakePrivateFolder(kFolder, rkError))
        return false;
    rkFolder = kFolder;
    return true;
}
} // namespace Platform
