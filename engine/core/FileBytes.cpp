#include "engine/core/FileBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

EFileRead ReadRegularFile(const char* pcPath, uint64_t uiMaxBytes,
                          std::vector<unsigned char>& rkBytes, SFileFacts* pkFacts)
{
    rkBytes.clear();
    if (!pcPath || !*pcPath)
        return FILE_READ_MISSING;
    // Non-blocking, so that opening a FIFO returns at once; the check on the
    // descriptor then refuses it.
    int iFd = open(pcPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (iFd < 0)
        return FILE_READ_MISSING;
    struct stat kStat;
    EFileRead eResult = FILE_READ_OK;
    if (fstat(iFd, &kStat) != 0)
        eResult = FILE_READ_FAILED;
    else if (!S_ISREG(kStat.st_mode))
        eResult = FILE_READ_NOT_REGULAR;
    else
    {
        if (pkFacts)
        {
            pkFacts->m_iSize = (int64_t)kStat.st_size;
            pkFacts->m_iModified = kStat.st_mtime;
        }
        if (kStat.st_size < 0 || (uint64_t)kStat.st_size > uiMaxBytes)
            eResult = FILE_READ_TOO_LARGE;
    }
    if (eResult == FILE_READ_OK)
    {
        // The size seen by fstat is all that is read: a file that grows
        // meanwhile is cut there, one that shrinks is a failed read.
        const size_t uiSize = (size_t)kStat.st_size;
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
    }
    close(iFd);
    if (eResult != FILE_READ_OK)
    {
        rkBytes.clear();
        rkBytes.shrink_to_fit();
    }
    return eResult;
}
