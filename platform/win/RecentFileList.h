#pragma once
// The list of recently opened files kept in the user's profile: the most
// recent first, a file opened again moves to the top, the oldest falls off
// the end. Paths are stored absolute and compared exactly (file names on
// Linux are case-sensitive).
//
// The two modes share the list and each writes it when it ends, so the list
// remembers what this run changed (files opened, entries dropped) and the
// write applies those changes to the list as the profile holds it then.

#include "platform/win/WinTypes.h"

#include <functional>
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
    // repeated entries are skipped. Forgets this run's changes.
    void ReadList(CSettingsStore& rkProfile);
    // In one write under the profile's lock: reads the profile's list again,
    // applies this run's changes in their order and stores the result, which
    // becomes this list. Nothing is written when nothing changed; on failure
    // the list and its changes stay as they were.
    LONG WriteList(CSettingsStore& rkProfile);

private:
    struct SChange
    {
        bool m_bAdded; // else removed
        std::string m_kPath;
    };

    std::string EntryName(int nIndex) const;
    // The entries that fnGet finds, skipping what ReadList skips.
    std::vector<std::string>
    ReadEntries(const std::function<bool(const std::string&, std::string&)>& fnGet) const;
    static void Apply(std::vector<std::string>& rkNames, const SChange& rkChange, int nSize);

    std::string m_kSection;
    std::string m_kEntryFormat;
    int m_nSize;
    std::vector<std::string> m_kNames;
    std::vector<SChange> m_kChanges;
};
