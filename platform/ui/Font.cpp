#include "platform/ui/Font.h"

#include "platform/ui/QtBridge.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstring>

namespace
{
void CopyFaceName(char* pszTarget, const char* pszFace)
{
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
    LOGFONT logFont = *pLogFont;
    // The caller's array need not be terminated.
    char szFace[LF_FACESIZE + 1] = {};
    std::memcpy(szFace, pLogFont->lfFaceName, LF_FACESIZE);
    CopyFaceName(logFont.lfFaceName, szFace);
    m_logFont = logFont;
    m_bCreated = true;
    return TRUE;
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                       BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                       BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily,
                       const char* pszFaceName)
{
    LOGFONT logFont;
    logFont.lfHeight = nHeight;
    logFont.lfWidth = nWidth;
    logFont.lfEscapement = nEscapement;
    logFont.lfOrientation = nOrientation;
    logFont.lfWeight = nWeight;
    logFont.lfItalic = bItalic;
    logFont.lfUnderline = bUnderline;
    logFont.lfStrikeOut = cStrikeOut;
    logFont.lfCharSet = nCharSet;
    logFont.lfOutPrecision = nOutPrecision;
    logFont.lfClipPrecision = nClipPrecision;
    logFont.lfQuality = nQuality;
    logFont.lfPitchAndFamily = nPitchAndFamily;
    CopyFaceName(logFont.lfFaceName, pszFaceName);
    m_logFont = logFont;
    m_bCreated = true;
    return TRUE;
}

BOOL CFont::CreatePointFont(int nPointSize, const char* pszFaceName)
{
    LOGFONT logFont;
    // MulDiv rounding: tenths of a point to pixels.
    long long iPixels = ((long long)std::abs(nPointSize) * UI_LOGPIXELS + 360) / 720;
    logFont.lfHeight = -(LONG)std::min<long long>(iPixels, 0x7FFF);
    logFont.lfWeight = FW_NORMAL;
    CopyFaceName(logFont.lfFaceName, pszFaceName);
    m_logFont = logFont;
    m_bCreated = true;
    return TRUE;
}

BOOL CFont::DeleteObject()
{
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
    LOGFONT logFont;
    if (pFont == nullptr || !pFont->GetLogFont(&logFont))
        logFont = LOGFONT();
    QFont font;
    if (logFont.lfFaceName[0] != '\0')
        font.setFamily(QString::fromUtf8(logFont.lfFaceName));
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    // Heights past a few thousand pixels are no text this program draws.
    constexpr LONG MAX_HEIGHT = 4096;
    LONG iHeight = logFont.lfHeight == 0 ? DEFAULT_FONT_HEIGHT : logFont.lfHeight;
    iHeight = std::clamp(iHeight, -MAX_HEIGHT, MAX_HEIGHT);
    if (iHeight < 0)
    {
        font.setPixelSize(-iHeight);
    }
    else
    {
        // A cell height: find the character height whose cell is that high.
        font.setPixelSize(iHeight);
        int nCell = QFontMetrics(font).height();
        if (nCell > 0)
            font.setPixelSize(std::max<LONG>(1, (iHeight * iHeight + nCell / 2) / nCell));
    }
    LONG iWeight = logFont.lfWeight == FW_DONTCARE ? FW_NORMAL : logFont.lfWeight;
    font.setWeight(QFont::Weight(std::clamp<LONG>(iWeight, 1, 1000)));
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    return font;
}
