#pragma once
// UTF-8 and UTF-16 conversion for the records whose texts are 16-bit.
// Malformed input becomes U+FFFD; nothing reads past the given length.

#include <cstddef>
#include <string>

std::u16string Utf8ToUtf16(const std::string& strText);
std::string Utf16ToUtf8(const char16_t* pszText, size_t uiLength);
std::string Utf16ToUtf8(const std::u16string& strText);

// The longest prefix of strText of at most uiBytes bytes that ends on a
// character boundary.
std::string Utf8Prefix(const std::string& strText, size_t uiBytes);
