/*
 * Keeps a font as a plain LOGFONT description and turns it into a QFont on demand. The Create
 * methods fill a local LOGFONT, pass the face name through CopyFaceName and replace whatever
 * m_logFont held before. ToQFont reads the description back through GetLogFont and falls back to
 * the defaults for a null or empty font, so it always has something to draw with.
 */
#include "platform/ui/Font.h"

#include "platform/ui/QtBridge.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstring>

namespace
{
void CopyFaceName(char* pszTarget, const char* pszFace)
{
    // Clearing the whole array supplies the terminator, as at most 31 bytes are copied. If a
    // two-byte character sits at bytes 30 and 31, byte 31 is a continuation byte, so the length
    // drops to 30 and the character is left out whole.
    std::memset(pszTarget, 0, LF_FACESIZE);
    if (pszFace == nullptr)
        return;
    size_t nLength = strnlen(pszFace, LF_FACESIZE);
    if (nLength >= LF_FACESIZE)
    {
        // Cut at a UTF-8 character boundary: drop continuation bytes.
        nLength = LF_FACESIZE - 1;
        while (nLength > 0 && ((unsigned char)pszFace[nLength] & 0xC0) == 0x80)
            --nLength;
    }
    std::memcpy(pszTarget, pszFace, nLength);
}
} // namespace

BOOL CFont::CreateFontIndirect(const LOGFONT* pLogFont)
{
    if (pLogFont == nullptr)
        return FALSE;
    LOGFONT kLogFont = *pLogFont;
    // The caller's array need not be terminated.
    char szFace[LF_FACESIZE + 1] = {};
    // szFace has one byte more than the source and starts zeroed, so it ends in a zero even when
    // all 32 bytes are in use.
    std::memcpy(szFace, pLogFont->lfFaceName, LF_FACESIZE);
    CopyFaceName(kLogFont.lfFaceName, szFace);
    m_logFont = kLogFont;
    m_bCreated = true;
    return TRUE;
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                       BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                       BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily,
                       const char* pszFaceName)
{
    LOGFONT kLogFont;
    kLogFont.lfHeight = nHeight;
    kLogFont.lfWidth = nWidth;
    kLogFont.lfEscapement = nEscapement;
    kLogFont.lfOrientation = nOrientation;
    kLogFont.lfWeight = nWeight;
    kLogFont.lfItalic = bItalic;
    kLogFont.lfUnderline = bUnderline;
    kLogFont.lfStrikeOut = cStrikeOut;
    kLogFont.lfCharSet = nCharSet;
    kLogFont.lfOutPrecision = nOutPrecision;
    kLogFont.lfClipPrecision = nClipPrecision;
    kLogFont.lfQuality = nQuality;
    kLogFont.lfPitchAndFamily = nPitchAndFamily;
    CopyFaceName(kLogFont.lfFaceName, pszFaceName);
    m_logFont = kLogFont;
    m_bCreated = true;
    return TRUE;
}

BOOL CFont::CreatePointFont(int nPointSize, const char* pszFaceName)
{
    LOGFONT kLogFont;
    // MulDiv rounding: tenths of a point to pixels.
    long long iPixels = ((long long)std::abs(nPointSize) * UI_LOGPIXELS + 360) / 720;
    kLogFont.lfHeight = -(LONG)std::min<long long>(iPixels, 0x7FFF);
    kLogFont.lfWeight = FW_NORMAL;
    CopyFaceName(kLogFont.lfFaceName, pszFaceName);
    m_logFont = kLogFont;
    m_bCreated = true;
    return TRUE;
}

BOOL CFont::DeleteObject()
{
    // Only the first call after a Create answers TRUE. The description returns to its defaults.
    if (!m_bCreated)
        return FALSE;
    m_bCreated = false;
    m_logFont = LOGFONT();
    return TRUE;
}

BOOL CFont::GetLogFont(LOGFONT* pLogFont) const
{
    if (pLogFont == nullptr || !m_bCreated)
        return FALSE;
    *pLogFont = m_logFont;
    return TRUE;
}

QFont ToQFont(const CFont* pFont)
{
    LOGFONT kLogFont;
    // The defaults have height 0 and weight FW_DONTCARE, which become -11 and FW_NORMAL below.
    if (pFont == nullptr || !pFont->GetLogFont(&kLogFont))
        kLogFont = LOGFONT();
    QFont kFont;
    if (kLogFont.lfFaceName[0] != '\0')
        kFont.setFamily(QString::fromUtf8(kLogFont.lfFaceName));
    kFont.setStyleStrategy(QFont::NoSubpixelAntialias);
    // Heights past a few thousand pixels are no text this program draws.
    constexpr LONG MAX_HEIGHT = 4096;
    LONG iHeight = kLogFont.lfHeight == 0 ? DEFAULT_FONT_HEIGHT : kLogFont.lfHeight;
    // The limit also keeps iHeight * iHeight below within a 32-bit LONG.
    iHeight = std::clamp(iHeight, -MAX_HEIGHT, MAX_HEIGHT);
    if (iHeight < 0)
    {
        kFont.setPixelSize(-iHeight);
    }
    else
    {
        // A cell height: find the character height whose cell is that high.
        kFont.setPixelSize(iHeight);
        int nCell = QFontMetrics(kFont).height();
        // Scales by the ratio of wanted to measured cell, rounded: for a height of 16 whose cell
        // measures 19, (256 + 9) / 19 gives 13 pixels. At least 1 is kept because Qt takes no
        // pixel size of 0.
        if (nCell > 0)
            kFont.setPixelSize(std::max<LONG>(1, (iHeight * iHeight + nCell / 2) / nCell));
    }
    LONG iWeight = kLogFont.lfWeight == FW_DONTCARE ? FW_NORMAL : kLogFont.lfWeight;
    // Qt's weights run from 1 to 1000 on the same scale, so FW_BOLD passes through as 700.
    kFont.setWeight(QFont::Weight(std::clamp<LONG>(iWeight, 1, 1000)));
    kFont.setItalic(kLogFont.lfItalic != 0);
    kFont.setUnderline(kLogFont.lfUnderline != 0);
    kFont.setStrikeOut(kLogFont.lfStrikeOut != 0);
    return kFont;
}
