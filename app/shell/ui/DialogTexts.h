#pragma once
// What the program's dialogs take their texts and fonts from: the language
// table (null when the language file was not read: the dialogs then keep the
// texts of their templates) and whether the language is Japanese (the
// Japanese control font).

#include "localization/Localization.h"

#include <string>

struct SDialogTexts
{
    CKDLocalization* m_pTable = nullptr;
    bool m_bJapanese = false;

    // The key's text; empty without a table or when the key is missing.
    std::string Text(const char* key) const
    {
        return m_pTable && key ? m_pTable->GetString(key) : std::string();
    }
};
