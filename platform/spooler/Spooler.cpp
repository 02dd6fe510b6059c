/*
 * Matches a device mode's paper and tray against what a printer offers, works out page metrics,
 * and writes a chosen paper or tray back into a device mode. FindPaper and FindSource return
 * pointers into the caller's SPrinterCaps, valid only while its vectors stay unchanged. What
 * DevModeSetPaper stores, FindPaper looks up again, by code first and by form name second. The
 * special paper table stands apart and is read both ways, code to size and size to code.
 */
#include "platform/spooler/Spooler.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr int FALLBACK_DPI = 300;
// How far a paper's size may be from a special paper's, in hundredths of a
// millimetre: the table rounds inch sizes to tenths.
constexpr int SPECIAL_PAPER_TOLERANCE = 50;

struct SSpecialPaper
{
    int iCode, iWidth, iHeight;
};
// No two entries lie within twice the tolerance of each other in both directions, so a size
// matches at most one and the order does not matter. A new entry has to keep that distance.
const SSpecialPaper s_akSpecialPapers[] = {
    {274, 2100, 2970}, {275, 2158, 2793}, {276, 1050, 1480}, {277, 999, 1480},
    {278, 889, 1269},  {279, 1269, 1780}, {280, 1015, 1523}, {281, 1269, 2031},
};
} // namespace

bool GetSpecialPaper(int iCode, int& iWidth, int& iHeight)
{
    for (const SSpecialPaper& kPaper : s_akSpecialPapers)
    {
        if (kPaper.iCode == iCode)
        {
            // Written only on a match; for an unknown code the caller's values stay as they were.
            iWidth = kPaper.iWidth;
            iHeight = kPaper.iHeight;
            return true;
        }
    }
    return false;
}

WORD SpecialPaperCode(int iWidth100, int iLength100)
{
    for (const SSpecialPaper& kPaper : s_akSpecialPapers)
    {
        // Tenths times 10 give hundredths: a sheet of 10160 by 15240 is 10 off the 10150 by 15230
        // of code 280 each way, so it matches.
        if (std::abs(kPaper.iWidth * 10 - iWidth100) <= SPECIAL_PAPER_TOLERANCE &&
            std::abs(kPaper.iHeight * 10 - iLength100) <= SPECIAL_PAPER_TOLERANCE)
            return (WORD)kPaper.iCode;
    }
    return 0;
}

const SPaperSize* FindPaper(const SPrinterCaps& kCaps, const DEVMODE* pDevMode)
{
    if (!pDevMode)
        return nullptr;
    if (pDevMode->dmFields & DM_PAPERSIZE)
    {
        for (const SPaperSize& kPaper : kCaps.kPapers)
        {
            // The device mode holds the code as a signed short; without the cast a code above
            // 32767 would compare as negative and never match. A code that is not offered falls
            // through to the form name.
            if (kPaper.wId == (WORD)pDevMode->dmPaperSize)
                return &kPaper;
        }
    }
    const std::string strForm = DevModeGetFormName(pDevMode);
    if (!strForm.empty())
    {
        for (const SPaperSize& kPaper : kCaps.kPapers)
        {
            if (kPaper.strName == strForm)
                return &kPaper;
        }
    }
    return nullptr;
}

const SPaperSource* FindSource(const SPrinterCaps& kCaps, const DEVMODE* pDevMode)
{
    if (!pDevMode || !(pDevMode->dmFields & DM_DEFAULTSOURCE))
        return nullptr;
    for (const SPaperSource& kSource : kCaps.kSources)
    {
        if (kSource.wId == (WORD)pDevMode->dmDefaultSource)
            return &kSource;
    }
    return nullptr;
}

SPageMetrics MetricsForPaper(const SPaperSize& kPaper, const SPrinterCaps& kCaps,
                             const DEVMODE* pDevMode)
{
    int iDpiX = FALLBACK_DPI, iDpiY = FALLBACK_DPI;
    if (!kCaps.kResolutions.empty())
    {
        iDpiX = kCaps.kResolutions.front().x;
        iDpiY = kCaps.kResolutions.front().y;
    }
    if (pDevMode && pDevMode->dmPrintQuality > 0)
    {
        const int iWantX = pDevMode->dmPrintQuality;
        // A quality of 600 with no y resolution asks for 600 by 600.
        const int iWantY = pDevMode->dmYResolution > 0 ? pDevMode->dmYResolution : iWantX;
        const bool bOffered =
            kCaps.kResolutions.empty() ||
            std::any_of(kCaps.kResolutions.begin(), kCaps.kResolutions.end(),
                        [&](const POINT& k) { return k.x == iWantX && k.y == iWantY; });
        // Both directions are taken or neither: 600 by 300 asked of a printer listing only 300 by
        // 300 and 600 by 600 gets the first listed pair.
        if (bOffered)
        {
            iDpiX = iWantX;
            iDpiY = iWantY;
        }
    }
    const bool bLandscape = pDevMode && pDevMode->dmOrientation == DMORIENT_LANDSCAPE;
    return ComputePageMetrics(kPaper.kSize100.x, kPaper.kSize100.y, kPaper.kMargins100.left,
                              kPaper.kMargins100.top, kPaper.kMargins100.right,
                              kPaper.kMargins100.bottom, iDpiX, iDpiY, bLandscape);
}

void DevModeSetPaper(DEVMODE* pDevMode, const SPaperSize& kPaper)
{
    if (!pDevMode)
        return;
    // Added to the flags already there, so the other settings stay in force.
    pDevMode->dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_FORMNAME;
    pDevMode->dmPaperSize = (short)kPaper.wId;
    pDevMode->dmPaperWidth = (short)kPaper.kSize.x;
    pDevMode->dmPaperLength = (short)kPaper.kSize.y;
    DevModeSetFormName(pDevMode, kPaper.strName);
}

void DevModeSetSource(DEVMODE* pDevMode, const SPaperSource& kSource)
{
    if (!pDevMode)
        return;
    pDevMode->dmFields |= DM_DEFAULTSOURCE;
    pDevMode->dmDefaultSource = (short)kSource.wId;
}
