/*
 * Reads the update service's reply strictly and compares versions. ParseUpdateReply checks each
 * byte, then goes line by line, passing the version to ParseVersion and the page to IsPageAddress.
 * It gathers the values in a local reply that reaches the caller only when the whole text has
 * passed. CompareVersions works on number lists such as ParseVersion fills.
 */
#include "platform/kestrup/UpdateReply.h"

#include <cstring>

namespace
{
constexpr size_t MAX_VERSION_PARTS = 4;
// Nine digits reach at most 999999999, which fits a uint32_t, so the sum in ParseVersion cannot
// wrap.
constexpr size_t MAX_PART_DIGITS = 9;

bool IsPageAddress(const std::string& kPage)
{
    if (kPage.size() > UPDATE_MAX_ADDRESS || kPage.rfind("https://", 0) != 0 ||
        kPage.size() == strlen("https://"))
        return false;
    for (char c : kPage)
        if (c <= ' ' || c == '"' || c == '<' || c == '>' || c == '\\')
            return false;
    return true;
}
} // namespace

bool ParseVersion(const std::string& kText, std::vector<uint32_t>& rkParts)
{
    rkParts.clear();
    size_t uiStart = 0;
    for (;;)
    {
        size_t uiDot = kText.find('.', uiStart);
        size_t uiEnd = uiDot == std::string::npos ? kText.size() : uiDot;
        size_t uiDigits = uiEnd - uiStart;
        // An empty text, "1..2" and "1.2." each give a part without digits and fail. A fifth part
        // fails because four are already stored.
        if (uiDigits == 0 || uiDigits > MAX_PART_DIGITS || rkParts.size() == MAX_VERSION_PARTS)
            return false;
        uint32_t uiValue = 0;
        for (size_t i = uiStart; i < uiEnd; i++)
        {
            if (kText[i] < '0' || kText[i] > '9')
                return false;
            uiValue = uiValue * 10 + (uint32_t)(kText[i] - '0');
        }
        rkParts.push_back(uiValue);
        if (uiDot == std::string::npos)
            return true;
        uiStart = uiDot + 1;
    }
}

int CompareVersions(const std::vector<uint32_t>& kA, const std::vector<uint32_t>& kB)
{
    size_t n = kA.size() > kB.size() ? kA.size() : kB.size();
    for (size_t i = 0; i < n; i++)
    {
        // Parts compare as numbers, not text: {1, 10} is newer than {1, 9}.
        uint32_t a = i < kA.size() ? kA[i] : 0;
        uint32_t b = i < kB.size() ? kB[i] : 0;
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

bool ParseUpdateReply(const char* pcData, size_t uiSize, const char* pcProductCode,
                      SUpdateReply& rkReply)
{
    // Emptied before the first check, so a rejected reply leaves no old values behind.
    rkReply = SUpdateReply();
    if (!pcData || !pcProductCode)
        return false;
    for (size_t i = 0; i < uiSize; i++)
    {
        unsigned char c = (unsigned char)pcData[i];
        if ((c < 0x20 || c > 0x7E) && c != '\n' && c != '\r' && c != '\t')
            return false;
    }
    SUpdateReply kReply;
    bool bMagic = false, bProduct = false, bVersion = false, bPage = false;
    size_t uiPos = 0;
    while (uiPos < uiSize)
    {
        const char* pcEnd = (const char*)memchr(pcData + uiPos, '\n', uiSize - uiPos);
        size_t uiEnd = pcEnd ? (size_t)(pcEnd - pcData) : uiSize;
        std::string kLine(pcData + uiPos, uiEnd - uiPos);
        uiPos = uiEnd + 1;
        if (!kLine.empty() && kLine.back() == '\r')
            kLine.pop_back();
        if (!bMagic)
        {
            // The magic must be the very first line; even an empty line or a '#' line before it
            // fails.
            if (kLine != UPDATE_REPLY_MAGIC)
                return false;
            bMagic = true;
            continue;
        }
        if (kLine.empty() || kLine[0] == '#')
            continue;
        // Only the first '=' splits the line, so a page address may contain more of them.
        size_t uiEq = kLine.find('=');
        if (uiEq == std::string::npos)
            return false;
        std::string kKey = kLine.substr(0, uiEq);
        std::string kValue = kLine.substr(uiEq + 1);
        if (kKey == "product")
        {
            if (bProduct || kValue != pcProductCode)
                return false;
            bProduct = true;
        }
        else if (kKey == "version")
        {
            std::vector<uint32_t> kParts;
            if (bVersion || !ParseVersion(kValue, kParts))
                return false;
            kReply.m_kVersion = kValue;
            bVersion = true;
        }
        else if (kKey == "page")
        {
            // The page may be missing, but a repeated or malformed one rejects the whole reply.
            if (bPage || !IsPageAddress(kValue))
                return false;
            kReply.m_kPage = kValue;
            bPage = true;
        }
    }
    if (!bProduct || !bVersion)
        return false;
    rkReply = kReply;
    return true;
}
