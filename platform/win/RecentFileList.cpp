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
    size_t nAt = kName.find("%d");
    std::string kNumber = std::to_string(nIndex + 1);
    if (nAt == std::string::npos)
        return kName + kNumber;
    return kName.replace(nAt, 2, kNumber);
}

void CRecentFileList::Add(const std::string& kPath)
{
    if (kPath.empty())
        return;
    std::string kFull = Platform::GetFullPath(kPath);
    auto it = std::find(m_kNames.begin(), m_kNames.end(), kFull);
    if (it != m_kNames.end())
        m_kNames.erase(it);
    m_kNames.insert(m_kNames.begin(), kFull);
    if ((int)m_kNames.size() > m_nSize)
        m_kNames.resize((size_t)m_nSize);
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex >= 0 && nIndex < GetCount())
        m_kNames.erase(m_kNames.begin() + nIndex);
}

const std::string& CRecentFileList::operator[](int nIndex) const
{
    static const std::string s_kEmpty;
    return (nIndex >= 0 && nIndex < GetCount()) ? m_kNames[(size_t)nIndex] : s_kEmpty;
}

void CRecentFileList::ReadList(CSettingsStore& rkProfile)
{
    m_kNames.clear();
    for (int i = 0; i < m_nSize; ++i)
    {
        std::string kPath;
        if (!rkProfile.GetString(m_kSection, EntryName(i), kPath) || kPath.empty() ||
            kPath[0] != '/')
            continue;
        if (std::find(m_kNames.begin(), m_kNames.end(), kPath) == m_kNames.end())
            m_kNames.push_back(kPath);
    }
}

LONG CRecentFileList::WriteList(CSettingsStore& rkProfile) const
{
    return rkProfile.Update(
        [&](CSettingsFile& rkFile)
        {
            rkFile.RemoveSection(m_kSection);
            for (int i = 0; i < GetCount(); ++i)
            {
                LONG nResult = rkFile.Set(m_kSection, EntryName(i), REG_SZ, m_kNames[(size_t)i]);
                if (nResult != ERROR_SUCCESS)
                    return nResult;
            }
            return ERROR_SUCCESS;
        });
}
