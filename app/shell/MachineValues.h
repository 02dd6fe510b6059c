#pragma once
// The two values the program reads from the machine's settings at start-up:
// the language number and the product's build text.

#include <string>

class CSettingsStore;

constexpr const char* LANGUAGE_ID_VALUE = "Language ID";
constexpr const char* PRODUCT_BUILD_VALUE = "Product Build";
// The language number is read into a buffer of this many bytes; a longer
// text counts as unreadable.
constexpr unsigned LANGUAGE_ID_BUFFER_BYTES = 10;
// The language of a missing or unreadable "Language ID": English.
constexpr int DEFAULT_LANGUAGE_ID = 1;

// The decimal number at the start of text; 0 when it does not start with a
// digit. A number too large for an int gives the largest int.
int ParseLanguageId(const std::string& text);

// "Language ID" under the product's key of the machine settings, as a
// number; DEFAULT_LANGUAGE_ID when the key or the value is missing, is not a
// string, or does not fit LANGUAGE_ID_BUFFER_BYTES with its terminating zero.
int ReadLanguageId(CSettingsStore& machine);

// "Software\<maker>\<product>\<version>", the key the About box and the
// update check name the product by.
std::string MakeProductKey(const std::string& maker, const std::string& product,
                           const std::string& version);

// "Product Build" under productKey (letter case of the key does not matter);
// empty when it cannot be read.
std::string ReadProductBuild(CSettingsStore& machine, const std::string& productKey);
