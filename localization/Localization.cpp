/*
 * Loads one language column of a tab-separated table into a fixed array of entries and answers
 * lookups by scanning it. SetFile and SetLanguage both store their argument and reload; only
 * SetLanguage then tells the listeners, which sit in a doubly linked list. The first row selects
 * the column, and a load that fails there leaves the former table in place, though the new path or
 * language stays stored.
 */
#include "localization/Localization.h"

#include "localization/LanguageFile.h"
#include "localization/UnicodeTextReader.h"

#include <vector>

namespace
{
char ToUpperAscii(char c)
{
    // Only a to z change, so the bytes of multi-byte UTF-8 characters pass through and the locale
    // plays no part.
    return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
}

bool EqualNoCase(const KDString& a, const KDString& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (ToUpperAscii(a[i]) != ToUpperAscii(b[i]))
            return false;
    }
    return true;
}

void ReplaceAll(KDString& s, const KDString& from, const KDString& to)
{
    size_t at = 0;
    while ((at = s.find(from, at)) != KDString::npos)
    {
        s.replace(at, from.size(), to);
        // Steps past the inserted text so that it is not searched again. An empty from would match
        // at every step, so callers must pass some text.
        at += to.size();
    }
}
} // namespace

CKDLocalization::CKDLocalization() : m_kLanguage("ENGLISH") {}

CKDLocalization::~CKDLocalization()
{
    ClearTable();
    // Windows still registered are not ours; only their nodes are.
    CListenerNode* node = m_kListeners.m_pkHead;
    while (node)
    {
        CListenerNode* next = node->m_pkNext;
        delete node;
        node = next;
    }
}

void CKDLocalization::AddListener(CUIBase* listener)
{
    if (!listener)
        return;
    // New nodes go in at the head, so the latest registration is told first. The serial tells
    // registrations apart even when the same window is added twice.
    CListenerNode* node =
        new CListenerNode{listener, nullptr, m_kListeners.m_pkHead, m_uiNextSerial++};
    if (m_kListeners.m_pkHead)
        m_kListeners.m_pkHead->m_pkPrev = node;
    else
        m_kListeners.m_pkTail = node;
    m_kListeners.m_pkHead = node;
    ++m_kListeners.m_iCount;
    ++m_iListenerCount;
}

void CKDLocalization::RemoveListener(CUIBase* listener)
{
    if (!listener)
        return;
    CListenerNode* node = m_kListeners.m_pkHead;
    // Stops at the first match from the head: a window added twice loses its newer registration
    // and keeps the older.
    while (node && node->m_pkListener != listener)
        node = node->m_pkNext;
    if (!node)
        return;

    if (node->m_pkPrev)
        node->m_pkPrev->m_pkNext = node->m_pkNext;
    else
        m_kListeners.m_pkHead = node->m_pkNext;
    if (node->m_pkNext)
        node->m_pkNext->m_pkPrev = node->m_pkPrev;
    else
        m_kListeners.m_pkTail = node->m_pkPrev;
    delete node;

    if (--m_kListeners.m_iCount == 0)
    {
        m_kListeners.m_pkHead = nullptr;
        m_kListeners.m_pkTail = nullptr;
    }
    if (m_iListenerCount > 0)
        --m_iListenerCount;
}

bool CKDLocalization::IsRegistration(unsigned serial) const
{
    for (CListenerNode* node = m_kListeners.m_pkHead; node; node = node->m_pkNext)
    {
        if (node->m_uiSerial == serial)
            return true;
    }
    return false;
}

void CKDLocalization::NotifyListeners()
{
    // A listener may register or remove windows, itself included, while it
    // is told; walk a copy and skip registrations removed meanwhile.
    std::vector<std::pair<CUIBase*, unsigned>> snapshot;
    CListenerNode* node = m_kListeners.m_pkHead;
    for (int i = 0; i < m_iListenerCount && node; ++i, node = node->m_pkNext)
        snapshot.emplace_back(node->m_pkListener, node->m_uiSerial);

    // Windows added during the walk are not in the copy and wait for the next change. Checking the
    // serial, not the pointer, keeps a window that was removed and added again from being told
    // through its old registration.
    for (const auto& [listener, serial] : snapshot)
    {
        if (IsRegistration(serial))
            listener->OnChangeLanguage();
    }
}

void CKDLocalization::SetLanguage(const KDString& name)
{
    m_kLanguage = name;
    // The result is not used: listeners are told even when the former table stays.
    Load(m_kFilePath, m_kLanguage);
    NotifyListeners();
}

bool CKDLocalization::SetFile(const KDString& path)
{
    m_kFilePath = path;
    return Load(m_kFilePath, m_kLanguage);
}

KDString CKDLocalization::GetString(const KDString& key) const
{
    // The first matching row wins when a key occurs twice.
    for (int i = 0; i < m_iEntryCount; ++i)
    {
        const CEntry* entry = m_apkEntries[i].get();
        if (entry && EqualNoCase(entry->m_kKey, key))
        {
            // Escapes are expanded in a copy, so the table keeps the text as read.
            KDString value = entry->m_kValue;
            ReplaceAll(value, "\\n", "\n");
#ifndef KD_LOCALIZATION_NO_TAB_ESCAPE
            // The print-preview library's build of the lookup leaves "_t".
            ReplaceAll(value, "_t", "\t");
#endif
            return value;
        }
    }
    return KDString();
}

bool CKDLocalization::Load(const KDString& path, const KDString& language)
{
    CUnicodeTextReader reader(path);
    return Load(reader, language);
}

bool CKDLocalization::Load(CUnicodeTextReader& reader, const KDString& language)
{
    KDString line;
    if (!reader.ReadLine(line))
        return false;

    std::vector<KDString> fields;
    int count = SplitString(line, "\t", fields, 0);
    if (count <= 0)
        return false;

    int column = -1;
    for (int i = 0; i < count; ++i)
    {
        KDString upper = fields[i];
        for (char& c : upper)
            c = ToUpperAscii(c);
        // Only the header cell is upper-cased, so the language must come in capitals: a "German"
        // column is found by "GERMAN" but not by "german".
        if (upper == language)
        {
            column = i;
            break;
        }
    }
    if (column < 0)
        return false;

    // The old table goes only once the column is known.
    ClearTable();
    // The table has a fixed number of slots; rows past them are dropped.
    while (!reader.IsEOF() && m_iEntryCount < MAX_ENTRIES)
    {
        line.clear();
        reader.ReadLine(line);
        auto entry = std::make_unique<CEntry>();
        // For column 2 a row needs three fields. A shorter row still takes up a slot, its entry
        // left as constructed.
        if (SplitString(line, "\t", fields, 0) >= column + 1)
        {
            entry->m_kKey = fields[0];
            entry->m_kValue = fields[column];
        }
        m_apkEntries[m_iEntryCount++] = std::move(entry);
    }
    return true;
}

void CKDLocalization::ClearTable()
{
    m_iEntryCount = 0;
    for (auto& entry : m_apkEntries)
        entry.reset();
}
