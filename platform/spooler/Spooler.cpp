#include "platform/spooler/Spooler.h"

#include <algorithm>

namespace
{
constexpr int FALLBACK_DPI = 300;
} // namespace

const SPaperSize* FindPaper(const SPrinterCaps& kCaps, const DEVMODE* pDevMode)
{
    if (!pDevMode)
        return nullptr;
    if (pDevMode->dmFields & DM_PAPERSIZE)
    {
        for (const SPaperSize& kPaper : kCaps.kPapers)
        {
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
        const int iWantY = pDevMode->dmYResolution > 0 ? pDevMode->dmYResolution : iWantX;
        const bool bOffered =
            kCaps.kResolutions.empty() ||
            std::any_of(kCaps.kResolutions.begin(), kCaps.kResolutions.end(),
                        [&](const POINT& k) { return k.x == iWantX && k.y == iWantY; });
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
