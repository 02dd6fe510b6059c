/*
 * Turns the point sizes and dialog units of a template into a font and pixel rectangles. Each step
 * feeds the next: CreateTemplateFont makes the font, MeasureDialogBaseUnits measures it, and
 * MapDialogUnits scales rectangles by the result.
 */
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
    // Negative asks for a character height, without the internal leading. 10 points at 96 dpi give
    // 13.33 + 0.5, truncated to 13, so -13.
    return -(LONG)(std::abs(nPoints) * dDpi / 72.0 + 0.5);
}

BOOL CreateTemplateFont(CFont& rkFont, const SDialogTemplate& rkTemplate, double dDpi)
{
    rkFont.DeleteObject();
    if (!(rkTemplate.dwStyle & DS_SETFONT))
        return rkFont.CreateFont(DialogFontHeight(DIALOG_DEFAULT_POINTS, dDpi), 0, 0, 0, FW_NORMAL,
                                 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, DIALOG_DEFAULT_FACE);
    return rkFont.CreateFont(DialogFontHeight(rkTemplate.nPointSize, dDpi), 0, 0, 0,
                             rkTemplate.wWeight, rkTemplate.bItalic, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                             0, rkTemplate.pszFontFace != nullptr ? rkTemplate.pszFontFace : "");
}

SIZE DialogBaseUnitsFromMetrics(LONG nTextHeight, LONG nAlphabetWidth)
{
    // The alphabet has 52 letters, so this is half the width of a letter pair, rounded: 364 / 26 =
    // 14, (14 + 1) / 2 = 7.
    return SIZE{(nAlphabetWidth / 26 + 1) / 2, nTextHeight};
}

SIZE MeasureDialogBaseUnits(const CFont* pFont)
{
    CTextDC dc;
    CFont kFont;
    LOGFONT kLogFont;
    if (pFont != nullptr && pFont->GetLogFont(&kLogFont))
        kFont.CreateFontIndirect(&kLogFont);
    dc.SelectObject(kFont.IsCreated() ? &kFont : nullptr);
    TEXTMETRIC kMetrics;
    dc.GetTextMetrics(&kMetrics);
    const SIZE sizeExtent = dc.GetTextExtent(DIALOG_BASE_ALPHABET);
    return DialogBaseUnitsFromMetrics(kMetrics.tmHeight, sizeExtent.cx);
}

int DialogUnitsToPixelsX(int nUnits, int nBaseX)
{
    return (int)(nUnits * (double)nBaseX / 4.0 + 0.5);
}

int DialogUnitsToPixelsY(int nUnits, int nBaseY)
{
    return (int)(nUnits * (double)nBaseY / 8.0 + 0.5);
}

RECT MapDialogUnits(int x, int y, int cx, int cy, SIZE sizeBaseUnits)
{
    // Position and size are rounded separately, so equal sizes stay equal wherever they stand.
    // With base 7, x 3 and cx 3 give 5 + 5 = 10, while 6 units at once would give 11.
    const int nLeft = DialogUnitsToPixelsX(x, sizeBaseUnits.cx);
    const int nTop = DialogUnitsToPixelsY(y, sizeBaseUnits.cy);
    return RECT{nLeft, nTop, nLeft + DialogUnitsToPixelsX(cx, sizeBaseUnits.cx),
                nTop + DialogUnitsToPixelsY(cy, sizeBaseUnits.cy)};
}
