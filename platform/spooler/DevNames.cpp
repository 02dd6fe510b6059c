/*
 * Packs three names into one block that is addressed in 16-bit units, and unpacks them again.
 * DevNamesCreate measures the converted texts first, then lays them out behind the header in a
 * single allocation that the caller frees. DevNamesRead trusts none of the offsets and checks each
 * against the length it is given.
 */
#include "platform/spooler/DevNames.h"

#include "platform/win/TextUtf16.h"

#include <cstdlib>
#include <cstring>

DEVNAMES* DevNamesCreate(const std::string& strDriver, const std::string& strDevice,
                         const std::string& strOutput, size_t& uiBytes)
{
    uiBytes = 0;
    const std::u16string akText[3] = {Utf8ToUtf16(strDriver), Utf8ToUtf16(strDevice),
                                      Utf8ToUtf16(strOutput)};
    // Four units of header and three zeros are added to the texts. Names of 3, 3 and 2 units give
    // 15 units or 30 bytes, with the offsets 4, 8 and 12.
    const size_t uiChars = 4 + akText[0].size() + akText[1].size() + akText[2].size() + 3;
    if (uiChars > 0xFFFF)
        return nullptr;
    const size_t uiSize = 2 * uiChars; // 8 + 2 * (the three lengths + 3)
    DEVNAMES* pNames = (DEVNAMES*)malloc(uiSize);
    if (!pNames)
        return nullptr;
    // The zeros that end the texts come from here, as the copying below writes only the
    // characters.
    memset(pNames, 0, uiSize);
    pNames->wDriverOffset = 4;
    pNames->wDeviceOffset = (WORD)(pNames->wDriverOffset + akText[0].size() + 1);
    pNames->wOutputOffset = (WORD)(pNames->wDeviceOffset + akText[1].size() + 1);
    pNames->wDefault = 0;
    const WORD awOffset[3] = {pNames->wDriverOffset, pNames->wDeviceOffset, pNames->wOutputOffset};
    char16_t* pChars = (char16_t*)pNames;
    for (int i = 0; i < 3; ++i)
        memcpy(pChars + awOffset[i], akText[i].data(), akText[i].size() * sizeof(char16_t));
    uiBytes = uiSize;
    return pNames;
}

bool DevNamesRead(const DEVNAMES* pNames, size_t uiBytes, std::string& strDriver,
                  std::string& strDevice, std::string& strOutput)
{
    if (!pNames || uiBytes < sizeof(DEVNAMES))
        return false;
    const size_t uiChars = uiBytes / sizeof(char16_t);
    const char16_t* pChars = (const char16_t*)pNames;
    const WORD awOffset[3] = {pNames->wDriverOffset, pNames->wDeviceOffset, pNames->wOutputOffset};
    std::string* apOut[3] = {&strDriver, &strDevice, &strOutput};
    for (int i = 0; i < 3; ++i)
    {
        // An offset under 4 would point into the header itself.
        if (awOffset[i] < 4 || awOffset[i] >= uiChars)
            return false;
        size_t uiEnd = awOffset[i];
        while (uiEnd < uiChars && pChars[uiEnd] != 0)
            ++uiEnd;
        // No zero was found before the end. Names read before this one have already been stored,
        // so the outputs count only when the result is true.
        if (uiEnd == uiChars)
            return false;
        *apOut[i] = Utf16ToUtf8(pChars + awOffset[i], uiEnd - awOffset[i]);
    }
    return true;
}
