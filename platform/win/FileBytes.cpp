#include "platform/win/FileBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFile(const char* pcPath, uint64_t uiMaxBytes, EFileRead& reResult,
                    SFileFacts* pkFacts, bool bFollowLinks)
{
    reResult = FILE_READ_MISSING;
    if (!pcPath || !*pcPath)
        return -1;
    // Non-blocking, so that opening a FIFO returns at once; the check on the
    // descriptor then refuses it. errno still tells why an open failed.
    const int iFd =
        open(pcPath, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (bFollowLinks ? 0 : O_NOFOLLOW));
    if (iFd < 0)
        return -1;
    struct stat kStat;
    if (fstat(iFd, &kStat) != 0)
        reResult = FILE_READ_FAILED;
    else if (!S_ISREG(kStat.st_mode))
        reResult = FILE_READ_NOT_REGULAR;
    else
    {
        if (pkFacts)
        {
            pkFacts->m_iSize = (int64_t)kStat.st_size;
            pkFacts->m_iModified = kStat.st_mtime;
        }
        reResult = kStat.st_size < 0 || (uint64_t)kStat.st_size > uiMaxBytes ? FILE_READ_TOO_LARGE
                                                                             : FILE_READ_OK;
    }
    if (reResult == FILE_READ_OK)
        return iFd;
    close(iFd);
    return -1;
}

EFileRead ReadRegularFile(const char* pcPath, uint64_t uiMaxBytes,
                          std::vector<unsigned char>& rkBytes, SFileFacts* pkFacts,
                          bool bFollowLinks)
{
    rkBytes.clear();
    SFileFacts kFacts;
    EFileRead eResult = FILE_READ_MISSING;
    const int iFd = OpenRegularFile(pcPath, uiMaxBytes, eResult, &kFacts, bFollowLinks);
    if (pkFacts && (eResult == FILE_READ_OK || eResult == FILE_READ_TOO_LARGE))
        *pkFacts = kFacts;
    if (iFd < 0)
        return eResult;
    // The size seen by fstat is all that is read: a file that grows
    // meanwhile is cut there, one that shrinks is a failed read.
    const size_t uiSize = (size_t)kFacts.m_iSize;
    try
    {
        rkBytes.resize(uiSize);
    }
    catch (const std::bad_alloc&)
    {
        eResult = FILE_READ_FAILED;
    }
    size_t uiDone = 0;
    while (eResult == FILE_READ_OK && uiDone < uiSize)
    {
        ssize_t iRead = read(iFd, rkBytes.data() + uiDone, uiSize - uiDone);
        if (iRead < 0 && errno == EINTR)
            continue;
        if (iRead <= 0)
            eResult = FILE_READ_FAILED;
        else
            uiDone += (size_t)iRead;
    }
    close(iFd);
    if (eResult != FILE_READ_OK)
    {
        rkBytes.clear();
        rkBytes.shrink_to_fit();
    }
    return eResult;
}
