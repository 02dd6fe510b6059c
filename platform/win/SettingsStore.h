#pragma once
// The registry of this system: one settings file per scope.
//
// - The machine scope: a file beside the program that the build writes and
//   the program only reads ("Language ID", "Product Build" under the
//   product's key).
// - The user's profile: recent files, window placement, printer settings,
//   in a file under the user's configuration folder.
//
// Reads see the file as it is on disk (it is read again when it changed), so
// the two modes, which may run at the same time, see each other's writes.
// Every write is one read-modify-write of the whole file under a lock beside
// it, saved atomically: two programs writing different values lose neither.
// A damaged file or value reads as missing; a write that cannot be made
// answers its reason and leaves the file as it was. What could not be read
// (a file over the size limit, a FIFO or anything else that is not a
// regular file) is never replaced, nothing is written that would not be
// read back, a file without its owner's write bit is never written, and a
// symbolic link writes the file it names, locked beside that file, so that
// writers through any of its names take the one lock.

#include "platform/win/SettingsFile.h"
#include "platform/win/WinErrors.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CSettingsStore
{
public:
    // The key of the product's machine values.
    static constexpr const char* PRODUCT_KEY = "SOFTWARE\\Tarvel\\Plennix\\1.0";
    static constexpr const char* MACHINE_FILE_NAME = "Plennix.settings";
    static constexpr const char* USER_FILE_NAME = "profile.settings";
    // How long a write waits for another program's lock before it gives up
    // (ERROR_LOCK_VIOLATION, the file untouched).
    static constexpr int LOCK_WAIT_MS = 3000;

    // bReadOnly: the machine scope; every write answers ERROR_ACCESS_DENIED.
    CSettingsStore(std::string kPath, bool bReadOnly);

    // The machine file beside the running program.
    static std::string GetMachinePath();
    // $XDG_CONFIG_HOME (when it is an absolute path), else $HOME/.config,
    // followed by the maker's and the product's folder; trailing '/'.
    static std::string GetUserFolder();
    static std::string GetUserPath();

    const std::string& GetPath() const { return m_kPath; }
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetLockWait(int nMs) { m_nLockWaitMs = nMs > 0 ? nMs : 0; }

    // Whether a write could be made now, without writing anything (the
    // missing folders are made): ERROR_SUCCESS, or the reason every write
    // would give, with the path and a few words in rkWhy. Every file a write
    // makes (the lock, the temporary file) is judged where it will be made.
    // The other program's lock is not waited for here.
    LONG CheckWritable(std::string* pkWhy = nullptr);

    // The registry's string query: copies the text and a terminating zero
    // into a buffer of rdwBytes bytes. When they do not fit, ERROR_MORE_DATA
    // and rdwBytes = the bytes needed; a null buffer only asks the size.
    // ERROR_FILE_NOT_FOUND when the section or value is missing,
    // ERROR_INVALID_DATA when the value is not a string.
    LONG QueryString(const std::string& kSection, const std::string& kName, char* pcBuffer,
                     DWORD& rdwBytes);

    // False when missing or of another type.
    bool GetString(const std::string& kSection, const std::string& kName, std::string& rkOut);
    bool GetInt(const std::string& kSection, const std::string& kName, int& riOut);
    bool GetBinary(const std::string& kSection, const std::string& kName, std::vector<BYTE>& rkOut);
    // Only a block of exactly nBytes bytes is taken; any other size is
    // ignored as a stale or damaged record.
    bool GetBinary(const std::string& kSection, const std::string& kName, void* pOut,
                   size_t nBytes);

    // The application profile's shape: the default when missing or unusable.
    std::string GetProfileString(const std::string& kSection, const std::string& kName,
                                 const std::string& kDefault = "");
    int GetProfileInt(const std::string& kSection, const std::string& kName, int iDefault);

    LONG WriteString(const std::string& kSection, const std::string& kName,
                     const std::string& kValue);
    LONG WriteInt(const std::string& kSection, const std::string& kName, int iValue);
    LONG WriteBinary(const std::string& kSection, const std::string& kName, const void* pData,
                     size_t nBytes);
    // Removing what is not there is a success.
    LONG DeleteValue(const std::string& kSection, const std::string& kName);
    LONG DeleteSection(const std::string& kSection);

    // One atomic change of several values: fnEdit changes the file's current
    // contents and answers ERROR_SUCCESS to have them saved; any other answer
    // is returned and nothing is written.
    LONG Update(const std::function<LONG(CSettingsFile&)>& fnEdit);

    // The result of the last read of the file (ERROR_FILE_NOT_FOUND before
    // the first write is normal) and the lines it skipped as damaged.
    LONG GetLoadResult();
    int GetSkippedLines();

    // A write of this store that the file refused (not one whose value was
    // refused) and that later writes have not made good: its result, with
    // the path and a few words in pkWhy. The first refused since MarkWrites,
    // whatever the later ones did; with none of those, the last write's.
    // ERROR_SUCCESS when nothing is left unwritten.
    LONG GetWriteFailure(std::string* pkWhy = nullptr) const;
    // The writes from here on (the close's) are told whole: the first of
    // them the file refuses is kept for GetWriteFailure.
    void MarkWrites();

private:
    // Where a write lands: the file the path's links name (empty for a loop)
    // and the lock every writer of that file takes beside it. Found once
    // per write, so that what is locked is what is written.
    struct SWriteTarget
    {
        std::string m_kFile;
        std::string m_kLock;
    };
    SWriteTarget FindWriteTarget() const;
    LONG CheckTarget(const SWriteTarget& kTarget, std::string* pkWhy);
    LONG Write(const std::function<LONG(CSettingsFile&)>& fnEdit, std::string& rkWhy);
    // Reads the file again when it is not the one read last.
    void Refresh();
    const SSettingsValue* FindValue(const std::string& kSection, const std::string& kName);

    std::string m_kPath;
    bool m_bReadOnly;
    int m_nLockWaitMs = LOCK_WAIT_MS;
    // The last write found the lock held for its whole wait: the next ones
    // try once, so that closing with several writes waits only once.
    bool m_bLockTimedOut = false;
    // What the file refused: the last write (a write made clears it), and
    // the first since MarkWrites.
    struct SWriteFailure
    {
        LONG m_nResult = ERROR_SUCCESS;
        std::string m_kWhy;
    };
    SWriteFailure m_kLastFailure;
    SWriteFailure m_kMarkedFailure;
    bool m_bMarked = false;
    CSettingsFile m_kFile;
    LONG m_nLoadResult = ERROR_FILE_NOT_FOUND;
    bool m_bLoaded = false;
    // What identified the file at the last read.
    dev_t m_nDevice = 0;
    ino_t m_nInode = 0;
    off_t m_nSize = -1;
    int64_t m_iModified = 0;
};
