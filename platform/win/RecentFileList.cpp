/*
 * Keeps a list of paths beside a log of the edits made to it since the last read or successful
 * write. Add and Remove log a change and run it through Apply on the list in memory. WriteList
 * replays the same log through Apply on the list it reads inside the store's update, so entries
 * another process stored meanwhile are merged, not overwritten. ReadEntries filters both sources
 * alike: the store's cached view and the file under edit.
 */
#include "platform/win/RecentFileList.h"

#include "platform/win/FullPath.h"
#include "platform/win/SettingsStore.h"

#include <algorithm>

CRecentFileList::CRecentFileList(std::string kSection, std::string kEntryFormat, int nSize)
    : m_kSection(std::move(kSection)), m_kEntryFormat(std::move(kEntryFormat)),
      m_nSize(nSize > 0 ? nSize : DEFAULT_SIZE)
{
}

std::string CRecentFileList::EntryName(int nIndex) const
{
    std::string kName = m_kEntryFormat;
    // Plain text replacement of the first "%d", not printf: "File%d" with index 0 gives "File1".
    // Without a placeholder the number goes at the end.
    size_t nAt = kName.find("%d");
    std::string kNumber = std::to_string(nIndex + 1);
    if (nAt == std::string::npos)
        return kName + kNumber;
    return kName.replace(nAt, 2, kNumber);
}

void CRecentFileList::Apply(std::vector<std::string>& rkNames, const SChange& rkChange, int nSize)
{
    // Taking the path out first turns a repeated add into a move: C added to A B C D gives C A B
    // D. A removal replayed on a list that lacks the path does nothing.
    auto it = std::find(rkNames.begin(), rkNames.end(), rkChange.m_kPath);
    if (it != rkNames.end())
        rkNames.erase(it);
    if (!rkChange.m_bAdded)
        return;
    rkNames.insert(rkNames.begin(), rkChange.m_kPath);
    if ((int)rkNames.size() > nSize)
        rkNames.resize((size_t)nSize);
}

void CRecentFileList::Add(const std::string& kPath)
{
    if (kPath.empty())
        return;
    m_kChanges.push_back({true, Platform::GetFullPath(kPath)});
    Apply(m_kNames, m_kChanges.back(), m_nSize);
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    // The path is logged, not the index, since the list it is replayed on may be in another order.
    m_kChanges.push_back({false, m_kNames[(size_t)nIndex]});
    Apply(m_kNames, m_kChanges.back(), m_nSize);
}

const std::string& CRecentFileList::operator[](int nIndex) const
{
    static const std::string s_kEmpty;
    return (nIndex >= 0 && nIndex < GetCount()) ? m_kNames[(size_t)nIndex] : s_kEmpty;
}

std::vector<std::string> CRecentFileList::ReadEntries(
    const std::function<bool(const std::string&, std::string&)>& fnGet) const
{
    std::vector<std::string> kNames;
    for (int i = 0; i < m_nSize; ++i)
    {
        std::string kPath;
        // A gap does not end the scan, so File1 and File3 alone become two neighbouring entries.
        if (!fnGet(EntryName(i), kPath) || kPath.empty() || kPath[0] != '/')
            continue;
        if (std::find(kNames.begin(), kNames.end(), kPath) == kNames.end())
            kNames.push_back(kPath);
    }
    return kNames;
}

void CRecentFileList::ReadList(CSettingsStore& rkProfile)
{
    m_kChanges.clear();
    m_kNames = ReadEntries([&](const std::string& kName, std::string& rkPath)
                           { return rkProfile.GetString(m_kSection, kName, rkPath); });
}

LONG CRecentFileList::WriteList(CSettingsStore& rkProfile)
{
    if (m_kChanges.empty())
        return ERROR_SUCCESS;
    std::vector<std::string> kMerged;
    LONG nResult = rkProfile.Update(
        [&](CSettingsFile& rkFile)
        {
            kMerged = ReadEntries(
                [&](const std::string& kName, std::string& rkPath)
                {
                    const SSettingsValue* pkValue = rkFile.Find(m_kSection, kName);
                    if (!pkValue || pkValue->m_dwType != REG_SZ)
                        return false;
                    rkPath = pkValue->m_kData;
                    return true;
                });
            for (const SChange& rkChange : m_kChanges)
                Apply(kMerged, rkChange, m_nSize);
            // Clears leftover higher numbers when the merged list is shorter, and anything else
            // kept in this section.
            rkFile.RemoveSection(m_kSection);
            for (size_t i = 0; i < kMerged.size(); ++i)
            {
                LONG nSet = rkFile.Set(m_kSection, EntryName((int)i), REG_SZ, kMerged[i]);
                if (nSet != ERROR_SUCCESS)
                    return nSet;
            }
            return ERROR_SUCCESS;
        });
    if (nResult != ERROR_SUCCESS)
        return nResult;
    m_kNames = std::move(kMerged);
    m_kChanges.clear();
    return ERROR_SUCCESS;
}
