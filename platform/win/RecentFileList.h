#pragma once
// The list of recently opened files kept in the user's profile: the most
// recent first, a file opened again moves to the top, the oldest falls off
// the end. Paths are stored absolute and compared exactly (file names on
// Linux are case-sensitive).

#include "platform/win/WinTypes.h"

#include <string>
#include <vector>

class CSettingsStore;

class CRecentFileList
{
public:
    static constexpr int DEFAULT_SIZE = 4;

    // Entries are stored as kEntryFormat with the 1-based index in place of
    // "%d" ("File1", "File2", ...) in kSection of the profile.
    CRecentFileList(std::string kSection = "Recent File List", std::string kEntryFormat = "File%d",
                    int nSize = DEFAULT_SIZE);

    // Puts the file at the top; an empty path is ignored.
    void Add(const std::string& kPath);
    // Drops the entry (a file that could not be opened); the rest move up.
    void Remove(int nIndex);

    int GetSize() const { return m_nSize; }
    int GetCount() const { return (int)m_kNames.size(); }
    // Empty for an index with no entry.
    const std::string& operator[](int nIndex) const;

    // Replaces the list with the profile's entries; empty, relative and
    // repeated entries are skipped.
    void ReadList(CSettingsStore& rkProfile);
    // Replaces the profile's section with the list in one write.
    LONG WriteList(CSettingsStore& rkProfile) const;

private:
    std::string EntryName(int nIndex) const;

    std::string m_kSection;
    std::string m_kEntryFormat;
    int m_nSize;
    std::vector<std::string> m_kNames;
};
