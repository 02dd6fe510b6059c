#pragma once
// The language table: key to text for the current language, read from one
// column of the language file, and the windows to tell when the language
// changes. The print-preview library is handed a pointer to the program's
// table and runs its own build of these operations on it, so the members stay
// in this order.

#include "localization/KDString.h"
#include "localization/UIBase.h"

#include <array>
#include <memory>

class CUnicodeTextReader;

class CKDLocalization
{
public:
    static constexpr int MAX_ENTRIES = 3000;

    CKDLocalization();
    virtual ~CKDLocalization();

    CKDLocalization(const CKDLocalization&) = delete;
    CKDLocalization& operator=(const CKDLocalization&) = delete;

    // Null is ignored; the same window registered twice is told twice.
    void AddListener(CUIBase* listener);
    // Unlinks the most recent registration of the window; unknown ones are
    // ignored.
    void RemoveListener(CUIBase* listener);

    // Loads the language's column from the stored file (its result is not
    // looked at) and then tells every listener, also when the load failed.
    void SetLanguage(const KDString& name);
    // Stores the file's full path and loads the current language from it.
    bool SetFile(const KDString& path);
    // Tells the listeners, most recently registered first.
    void NotifyListeners();

    // The text of key (letter case ignored) with backslash-n made a line
    // feed and "_t" a tab; empty when the key is not in the table.
    KDString GetString(const KDString& key) const;

    // Fills the table from the language's column of the file. False, with
    // the table unchanged, when the file cannot be read or has no such
    // column.
    bool Load(const KDString& path, const KDString& language);
    bool Load(CUnicodeTextReader& reader, const KDString& language);

    void ClearTable();

    const KDString& GetLanguage() const { return m_kLanguage; }
    const KDString& GetFilePath() const { return m_kFilePath; }
    int GetEntryCount() const { return m_iEntryCount; }
    int GetListenerCount() const { return m_iListenerCount; }

private:
    struct CEntry
    {
        KDString m_kKey;
        KDString m_kValue;
    };

    struct CListenerNode
    {
        CUIBase* m_pkListener;
        CListenerNode* m_pkPrev;
        CListenerNode* m_pkNext;
        unsigned m_uiSerial;
    };

    struct CListenerList
    {
        int m_iCount = 0;
        CListenerNode* m_pkHead = nullptr;
        CListenerNode* m_pkTail = nullptr;
    };

    bool IsRegistration(unsigned serial) const;

    KDString m_kLanguage;
    CListenerList m_kListeners;
    int m_iListenerCount = 0;
    KDString m_kFilePath;
    std::array<std::unique_ptr<CEntry>, MAX_ENTRIES> m_apkEntries;
    int m_iEntryCount = 0;
    unsigned m_uiNextSerial = 0;
};
