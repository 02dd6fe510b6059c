#pragma once
// The English column of the language file as it was built into the program.
// When the language file beside the program cannot be read, message boxes
// still need words: they take them from here (the windows keep the texts of
// their templates, as they do without a language file).

class CKDLocalization;

// Fills the table with the built-in English texts; false when they could not
// be read (the table is then unchanged).
bool LoadBuiltInTexts(CKDLocalization& table);
