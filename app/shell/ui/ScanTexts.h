#pragma once
// Texts of our scanner dialogs from the language table: the keys their
// templates name, a key's text with a fallback, the usual scan modes in the
// user's language, and a resolution.

#include <string>

class CDialogWnd;
class CKDLocalization;

// The caption and the items whose template names a language key take the
// key's text; the template's own text stays where the table has none.
void ApplyScanDialogTexts(CDialogWnd& dialog, const CKDLocalization* table);

// The key's text; the fallback without a table or when the key is missing.
std::string ScanText(const CKDLocalization* table, const char* key,
                     const std::string& fallback = std::string());
// SANE's usual mode names ("Color", "Gray", "Lineart", "Halftone") in the
// user's language; any other name as the scanner gives it.
std::string ScanModeText(const CKDLocalization* table, const std::string& mode);
// "300 dpi" in the user's language.
std::string ScanDpiText(const CKDLocalization* table, int dpi);
