/*
 * Builds, copies, checks, reads and merges device modes, each handled as one malloc block whose
 * length is read from its own header. DevModeCreate writes the option list that DevModeGetOptions
 * later walks, so the two must agree on the text format. A block from outside goes through
 * DevModeIsWellFormed first, since the other functions believe the two sizes in the header.
 * DevModeApplySaved then merges it into a block the printer already has, without reallocating.
 */
#include "platform/spooler/DevMode.h"

#include "platform/win/TextUtf16.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// Copies of a device mode that another printer may take over.
constexpr short MAX_TAKEN_COPIES = 999;

std::string BoundedText(const char* pcText, size_t uiRoom)
{
    // strnlen stops at the field's end, so a name that fills all its bytes without a zero is still
    // read inside the field.
    return std::string(pcText, strnlen(pcText, uiRoom));
}

void SetBoundedText(char* pcTarget, size_t uiRoom, const std::string& strText)
{
    // One byte is held back for the zero, so uiRoom must be at least 1. Clearing the whole field
    // afterwards supplies that zero and removes the tail of a longer earlier text.
    const std::string strFit = Utf8Prefix(strText, uiRoom - 1);
    memset(pcTarget, 0, uiRoom);
    memcpy(pcTarget, strFit.data(), strFit.size());
}
} // namespace

size_t DevModeBytes(const DEVMODE* pDevMode)
{
    return pDevMode ? (size_t)pDevMode->dmSize + pDevMode->dmDriverExtra : 0;
}

DEVMODE* DevModeCreate(const std::string& strDeviceName, const DevModeOptions& kOptions)
{
    std::string strExtra;
    for (const auto& [strName, strValue] : kOptions)
    {
        // A name with '=' or a zero in it could not be read back.
        if (strName.empty() || strName.find_first_of(std::string("=\0", 2)) != std::string::npos ||
            strValue.find('\0') != std::string::npos)
            continue;
        // The option sides=one takes 9 bytes and its zero, and the list's closing zero makes a
        // driver part of 11 bytes. Without options the part is that single zero.
        strExtra += strName + "=" + strValue;
        strExtra += '\0';
    }
    strExtra += '\0';
    // dmDriverExtra is a 16-bit count, so a longer list would be stored with a wrong length.
    if (strExtra.size() > 0xFFFF)
        return nullptr;

    const size_t uiBytes = sizeof(DEVMODE) + strExtra.size();
    DEVMODE* pDevMode = (DEVMODE*)malloc(uiBytes);
    if (!pDevMode)
        return nullptr;
    memset(pDevMode, 0, uiBytes);
    SetBoundedText(pDevMode->dmDeviceName, CCHDEVICENAME, strDeviceName);
    pDevMode->dmSpecVersion = DM_SPECVERSION;
    pDevMode->dmSize = (WORD)sizeof(DEVMODE);
    pDevMode->dmDriverExtra = (WORD)strExtra.size();
    pDevMode->dmOrientation = DMORIENT_PORTRAIT;
    pDevMode->dmCopies = 1;
    pDevMode->dmScale = 100;
    // Only these two settings are marked as chosen; paper, tray and resolution stay zero and
    // unmarked until a caller sets them.
    pDevMode->dmFields = DM_ORIENTATION | DM_COPIES;
    memcpy((char*)pDevMode + sizeof(DEVMODE), strExtra.data(), strExtra.size());
    return pDevMode;
}

DEVMODE* DevModeDuplicate(const DEVMODE* pDevMode)
{
    // The copy reads as many bytes as the header declares, so the source must really hold them.
    const size_t uiBytes = DevModeBytes(pDevMode);
    if (uiBytes == 0)
        return nullptr;
    DEVMODE* pCopy = (DEVMODE*)malloc(uiBytes);
    if (!pCopy)
        return nullptr;
    memset(pCopy, 0, uiBytes);
    memcpy(pCopy, pDevMode, uiBytes);
    return pCopy;
}

bool DevModeIsWellFormed(const void* pBlock, size_t uiBytes)
{
    if (!pBlock || uiBytes < sizeof(DEVMODE))
        return false;
    // The header is copied out because a raw byte block need not be aligned for a DEVMODE.
    DEVMODE kHead;
    memcpy(&kHead, pBlock, sizeof(DEVMODE));
    return kHead.dmSize == sizeof(DEVMODE) &&
           (size_t)kHead.dmSize + kHead.dmDriverExtra == uiBytes &&
           memchr(kHead.dmDeviceName, 0, CCHDEVICENAME) && memchr(kHead.dmFormName, 0, CCHFORMNAME);
}

DevModeOptions DevModeGetOptions(const DEVMODE* pDevMode)
{
    DevModeOptions kOptions;
    if (!pDevMode || pDevMode->dmSize < sizeof(DEVMODE))
        return kOptions;
    // The driver part begins at dmSize, not at sizeof(DEVMODE), so a block with a longer public
    // part is read correctly too.
    const char* pcAt = (const char*)pDevMode + pDevMode->dmSize;
    const char* pcEnd = pcAt + pDevMode->dmDriverExtra;
    while (pcAt < pcEnd && *pcAt)
    {
        const char* pcZero = (const char*)memchr(pcAt, 0, (size_t)(pcEnd - pcAt));
        if (!pcZero)
            break;
        std::string strEntry(pcAt, pcZero);
        // The first '=' splits the entry, so a value may hold more of them: a=b=c gives the name a
        // and the value b=c. An entry without a name is passed over and reading goes on.
        size_t uiEquals = strEntry.find('=');
        if (uiEquals != std::string::npos && uiEquals > 0)
            kOptions.emplace_back(strEntry.substr(0, uiEquals), strEntry.substr(uiEquals + 1));
        pcAt = pcZero + 1;
    }
    return kOptions;
}

std::string DevModeGetDeviceName(const DEVMODE* pDevMode)
{
    return pDevMode ? BoundedText(pDevMode->dmDeviceName, CCHDEVICENAME) : std::string();
}

std::string DevModeGetFormName(const DEVMODE* pDevMode)
{
    return pDevMode ? BoundedText(pDevMode->dmFormName, CCHFORMNAME) : std::string();
}

void DevModeSetFormName(DEVMODE* pDevMode, const std::string& strName)
{
    if (pDevMode)
        SetBoundedText(pDevMode->dmFormName, CCHFORMNAME, strName);
}

EDevModeApplied DevModeApplySaved(DEVMODE* pTarget, const DEVMODE* pSaved)
{
    if (!pTarget || !pSaved || pSaved->dmSize < sizeof(DEVMODE) ||
        pTarget->dmSize < sizeof(DEVMODE))
        return DEVMODE_APPLIED_NONE;

    if (DevModeGetDeviceName(pTarget) == DevModeGetDeviceName(pSaved))
    {
        const WORD wSize = pTarget->dmSize, wExtra = pTarget->dmDriverExtra;
        // With equal public parts, a target with 40 driver bytes and a saved block with 11, only
        // the first 11 driver bytes are replaced.
        const size_t uiBytes = std::min(DevModeBytes(pTarget), DevModeBytes(pSaved));
        // Everything after the name and the size header.
        const size_t uiFrom = offsetof(DEVMODE, dmFields);
        // The length cannot wrap below zero, as both blocks were found to hold the full public
        // part.
        memcpy((char*)pTarget + uiFrom, (const char*)pSaved + uiFrom, uiBytes - uiFrom);
        pTarget->dmSize = wSize;
        pTarget->dmDriverExtra = wExtra;
        pTarget->dmFormName[CCHFORMNAME - 1] = 0;
        // A shorter saved driver part leaves the rest of ours; keep the
        // option list ended inside our block either way.
        if (wExtra > 0)
            ((char*)pTarget)[wSize + wExtra - 1] = 0;
        return DEVMODE_APPLIED_WHOLE;
    }

    bool bTaken = false;
    // Copies and orientation are judged separately: a saved count of 0 or 1000 is ignored while a
    // valid orientation is still taken.
    if ((pSaved->dmFields & DM_COPIES) && pSaved->dmCopies >= 1 &&
        pSaved->dmCopies <= MAX_TAKEN_COPIES)
    {
        pTarget->dmFields |= DM_COPIES;
        pTarget->dmCopies = pSaved->dmCopies;
        bTaken = true;
    }
    if ((pSaved->dmFields & DM_ORIENTATION) &&
        (pSaved->dmOrientation == DMORIENT_PORTRAIT || pSaved->dmOrientation == DMORIENT_LANDSCAPE))
    {
        pTarget->dmFields |= DM_ORIENTATION;
        pTarget->dmOrientation = pSaved->dmOrientation;
        bTaken = true;
    }
    return bTaken ? DEVMODE_APPLIED_COPIES_ORIENT : DEVMODE_APPLIED_NONE;
}
