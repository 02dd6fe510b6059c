#include "platform/ui/DialogTemplate.h"

#include "platform/ui/Font.h"
#include "platform/ui/TextDC.h"

#include <cstdlib>

const SDialogItemTemplate* SDialogTemplate::FindItem(UINT nItemId) const
{
    for (UINT i = 0; pItems != nullptr && i < nItems; ++i)
    {
        if (pItems[i].nId == nItemId)
            return &pItems[i];
    }
    return nullptr;
}

LONG DialogFontHeight(int nPoints, double dDpi)
{
    return -(LONG)(std::abs(nPoints) * dDpi / 72.0 + 0.5);
}

BOOL CreateTemplateFont(CFont& font, const SDialogTemplate& dlg, double dDpi)
{
    font.DeleteObject();
    if (!(dlg.dwStyle & DS_SETFONT))
        return font.CreateFont(DialogFontHeight(DIALOG_DEFAULT_POINTS, dDpi), 0, 0, 0, FW_NORMAL, 0,
                               0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, DIALOG_DEFAULT_FACE);
    return font.CreateFont(DialogFontHeight(dlg.nPointSize, dDpi), 0, 0, 0, dlg.wWeight,
                           dlg.bItalic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                           dlg.pszFontFace != nullptr ? dlg.pszFontFace : "");
}

SIZE DialogBaseUnitsFromMetrics(LONG nTextHeight, LONG nAlphabetWidth)
{
    return SIZE{(nAlphabetWidth / 26 + 1) / 2, nTextHeight};
}

SIZE MeasureDialogBaseUnits(const CFont* pFont)
{
    CTextDC dc;
    CFont font;
    LOGFONT logFont;
    if (pFont != nullptr && pFont->GetLogFont(&logFont))
        font.CreateFontIndirect(&logFont);
    dc.SelectObject(font.IsCreated() ? &font : nullptr);
    TEXTMETRIC metrics;
    dc.GetTextMetrics(&metrics);
    const SIZE extent = dc.GetTextExtent(DIALOG_BASE_ALPHABET);
    return DialogBaseUnitsFromMetrics(metrics.tmHeight, extent.cx);
}

int DialogUnitsToPixelsX(int nUnits, int nBaseX)
{
    return (int)(nUnits * (double)nBaseX / 4.0 + 0.5);
}

int DialogUnitsToPixelsY(int nUnits, int nBaseY)
{
    return (int)(nUnits * (double)nBaseY / 8.0 + 0.5);
}

RECT MapDialogUnits(int x, int y, int cx, int cy, SIZE baseUnits)
{
    const int nLeft = DialogUnitsToPixelsX(x, baseUnits.cx);
    const int nTop = DialogUnitsToPixelsY(y, baseUnits.cy);
    return RECT{nLeft, nTop, nLeft + DialogUnitsToPixelsX(cx, baseUnits.cx),
                nTop + DialogUnitsToPixelsY(cy, baseUnits.cy)};
}
