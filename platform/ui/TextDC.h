#pragma once
// A memory device context that also measures and draws text: it selects a
// CFont (a copy of its description is taken, as for pens and brushes) and
// serves DrawText with Qt over the same pixel rows. Windows hand it out for
// painting (CPaintDC, CClientDC); any other pixels can be wrapped with it.
//
// Text is UTF-8. DrawText honours DT_LEFT/CENTER/RIGHT, DT_TOP/VCENTER/BOTTOM
// (the last two with DT_SINGLELINE, as on Win32), DT_SINGLELINE, DT_WORDBREAK,
// DT_EXPANDTABS, DT_NOCLIP, DT_NOPREFIX (without it "&x" underlines x and "&&"
// is "&"), DT_END_ELLIPSIS and DT_CALCRECT; it draws in the text colour and,
// in the OPAQUE background mode, on the background colour. It answers the
// height of the text (from the rectangle's top to the text's bottom with
// DT_VCENTER or DT_BOTTOM), or 0 when nothing could be done. On 32-bit pixels
// the alpha byte of the pixels it draws becomes 255.

#include "platform/gdi/MemoryDC.h"
#include "platform/ui/Font.h"

#include <string>

class CBitmap;

struct TEXTMETRIC
{
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
};

class CTextDC : public CMemoryDC
{
public:
    CTextDC() = default;

    using CMemoryDC::SelectObject;
    // Answers the font selected before (null: the default font). Selecting
    // null goes back to the default font.
    CFont* SelectObject(CFont* pFont);
    CFont* GetCurrentFont() const { return m_pFont; }
    // Selects what another context has selected, from its copy (the font
    // object itself may be gone).
    void SelectFontOf(const CTextDC& rkOther);

    // A memory context over a bitmap, as MFC makes one: CreateCompatibleDC
    // (which only answers TRUE; the pixels come with the bitmap), then
    // SelectObject with the bitmap, whose pixels the context draws into and
    // blits from until another is selected. The bitmap must stay alive and
    // unchanged in size meanwhile. Answers the bitmap selected before.
    BOOL CreateCompatibleDC(CDC* pDC) { return TRUE; }
    CBitmap* SelectObject(CBitmap* pBitmap);

    SIZE GetTextExtent(const std::string& str) const;
    SIZE GetTextExtent(const char* pszText, int nCount) const;
    BOOL GetTextMetrics(TEXTMETRIC* pMetrics) const;
    int GetDeviceCaps(int nIndex) const;

    using CMemoryDC::DrawText;
    int DrawText(const char* pszText, int nCount, RECT* pRect, UINT nFormat) override;
    int DrawText(const std::string& str, RECT* pRect, UINT nFormat);
    // One line with its top-left corner at (x, y), no clipping.
    BOOL TextOut(int x, int y, const std::string& str);

private:
    CFont* m_pFont = nullptr;
    CBitmap* m_pBitmap = nullptr;
    // The selected font as it was when selected.
    CFont m_font;
};

// Serves DrawText of every other memory context, with the default font. The
// window layer installs it when the application starts.
void InstallTextService();
