/*
 * Finds the wording of the scanner dialogs in the language table. ScanText is the one function
 * that reads the table; the others choose a key and the text to keep when it yields nothing.
 */
#include "app/shell/ui/ScanTexts.h"

#include "localization/Localization.h"
#include "platform/ui/DialogWnd.h"

std::string ScanText(const CKDLocalization* table, const char* key, const std::string& fallback)
{
    // An empty entry counts as a missing one, so the table cannot blank a text.
    std::string text = table ? table->GetString(key) : std::string();
    return text.empty() ? fallback : text;
}

void ApplyScanDialogTexts(CDialogWnd& dialog, const CKDLocalization* table)
{
    const SDialogTemplate* dialogTemplate = dialog.GetTemplate();
    if (!dialogTemplate)
        return;
    // The fallback is the text shown now, so a later call with another table keeps the earlier
    // wording where that table lacks the key.
    if (dialogTemplate->pszCaptionKey)
        dialog.SetWindowText(
            ScanText(table, dialogTemplate->pszCaptionKey, dialog.GetWindowText()));
    for (UINT i = 0; i < dialogTemplate->nItems; ++i)
    {
        const SDialogItemTemplate& item = dialogTemplate->pItems[i];
        if (item.pszTextKey)
            dialog.SetDlgItemText((int)item.nId, ScanText(table, item.pszTextKey,
                                                          dialog.GetDlgItemText((int)item.nId)));
    }
}

std::string ScanModeText(const CKDLocalization* table, const std::string& mode)
{
    static const struct
    {
        const char* mode;
        const char* key;
    } known[] = {
        {"Color", "IDS_SCAN_MODE_COLOR"},
        {"Gray", "IDS_SCAN_MODE_GRAY"},
        {"Lineart", "IDS_SCAN_MODE_LINEART"},
        {"Halftone", "IDS_SCAN_MODE_HALFTONE"},
    };
    for (const auto& entry : known)
        if (mode == entry.mode)
            return ScanText(table, entry.key, mode);
    return mode;
}

std::string ScanDpiText(const CKDLocalization* table, int dpi)
{
    std::string text = ScanText(table, "IDS_SCAN_DPI", "%s dpi");
    const std::string value = std::to_string(dpi);
    // For 300, "%s dpi" becomes "300 dpi"; a text without the mark, say "dpi", gets the number and
    // a space in front.
    const size_t hole = text.find("%s");
    if (hole == std::string::npos)
        return value + " " + text;
    return text.replace(hole, 2, value);
}
