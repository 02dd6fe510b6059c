#pragma once
// A font as a LOGFONT describes it: the face name (UTF-8), the height in
// pixels (negative: the character height; positive: the cell height, which
// adds the internal leading; 0: the default) and the weight (FW_NORMAL,
// FW_BOLD, ...). Device contexts of the window layer select it to measure
// and draw text; windows take it for their own text. Faces the machine lacks
// are replaced by the nearest one it has.

#include "platform/win/WinTypes.h"

constexpr int LF_FACESIZE = 32;

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;

constexpr BYTE DEFAULT_CHARSET = 1;

struct LOGFONT
{
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = FW_DONTCARE;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = DEFAULT_CHARSET;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};

// The vertical resolution every point size is converted with (Win32's
// LOGPIXELSY at normal scaling).
constexpr int UI_LOGPIXELS = 96;
// The height a font of height 0 gets: the 8-point user-interface font.
constexpr LONG DEFAULT_FONT_HEIGHT = -11;

class CFont
{
public:
    CFont() = default;

    // The face name is cut to LF_FACESIZE - 1 bytes at a character boundary.
    BOOL CreateFontIndirect(const LOGFONT* pLogFont);
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                    BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                    BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily,
                    const char* pszFaceName);
    // nPointSize in tenths of a point, at UI_LOGPIXELS: the height is
    // -(nPointSize * 96 / 720), rounded.
    BOOL CreatePointFont(int nPointSize, const char* pszFaceName);
    BOOL DeleteObject();
    bool IsCreated() const { return m_bCreated; }

    // The description as created (FALSE, nothing filled, when empty).
    BOOL GetLogFont(LOGFONT* pLogFont) const;

private:
    LOGFONT m_logFont;
    bool m_bCreated = false;
};
