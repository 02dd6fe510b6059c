/*
 * Hands out one fixed, read-only list of language names, so that a test can loop over it instead
 * of spelling the names out itself.
 */
#pragma once
// The language file's columns, for tests that go through every language.

#include <vector>

// The sixteen columns of the language file.
inline const std::vector<const char*>& AllLanguages()
{
    // Built on the first call and kept until the program ends, so a caller may hold on to the
    // returned reference; without static it would dangle. The function is inline, so source files
    // that include it share one list. The entries are plain C strings: compare them as text, since
    // == on two of them compares addresses.
    static const std::vector<const char*> languages = {"ENGLISH",
                                                       "CHINESE_TRADITIONAL",
                                                       "CHINESE_SIMPLIFIED",
                                                       "JAPANESE",
                                                       "FRENCH",
                                                       "SPANISH",
                                                       "GERMAN",
                                                       "ITALIAN",
                                                       "PORTUGUESE_BRAZILIAN",
                                                       "DUTCH",
                                                       "NORWEGIAN",
                                                       "SWEDISH",
                                                       "DANISH",
                                                       "RUSSIAN",
                                                       "POLISH",
                                                       "ARABIAN"};
    return languages;
}
