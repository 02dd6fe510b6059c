#pragma once
// Colour balance of one tonal range through per-channel lookup tables, and
// hue, saturation, brightness and contrast through an HSL round trip with an
// optional mask. Both work on PF_BGRA32 and PF_BGR24 pictures; the alpha
// byte and the row padding pass through unchanged.

#include "engine/core/PixelBuffer.h"

// Tone codes of the colour balance.
enum
{
    TONE_SHADOWS = 0,
    TONE_MIDTONES = 1,
    TONE_HIGHLIGHTS = 2,
};

// Transfer curves of the colour balance, 256 entries each.
struct SBalanceCurves
{
    float m_afHighlightsAdd[256];
    float m_afShadowsSubtract[256];
    float m_afShadowsAdd[256];
    float m_afMidtonesAdd[256];
    float m_afMidtonesSubtract[256];
    float m_afHighlightsSubtract[256];
};

struct SBalanceTables
{
    unsigned char m_aucRed[256];
    unsigned char m_aucGreen[256];
    unsigned char m_aucBlue[256];
};

void BuildBalanceCurves(SBalanceCurves* pCurves);

// Each value array holds the level offsets for shadows, midtones and
// highlights (TONE_ order); red follows cyan-red, green magenta-green and
// blue yellow-blue.
void BuildBalanceTables(const SBalanceCurves& kCurves, const float afCyanRed[3],
                        const float afMagentaGreen[3], const float afYellowBlue[3],
                        SBalanceTables* pTables);

// i / 255 rounded to six decimal places.
float ColorChannelScale(int iValue);

// Hue (0..1, in sixths), lightness and saturation of a colour; inputs and
// outputs 0..1, inputs clamped.
void RgbToHsl(float fB, float fG, float fR, float* pfHue, float* pfLightness, float* pfSaturation);
void HslToRgb(float fHue, float fLightness, float fSaturation, float* pfR, float* pfG, float* pfB);

// Colour balance of one tonal range (a tone code outside 0..2 balances
// nothing and copies). The values are level offsets at full strength
// (slider values -100..100). A NULL target or the source itself means in
// place. False without pixels or when the copy into the target fails.
bool ApplyColorBalance(CPixelBuffer* pSource, float fYellowBlue, float fMagentaGreen,
                       float fCyanRed, int iToneRange, CPixelBuffer* pTarget);

// Hue in turns, brightness, saturation and contrast in the 0..1 colour
// scale. pMask (optional) must have the source's width and height; its first
// byte per pixel weighs the change (bMaskSense: the byte is the weight,
// otherwise its complement). False without pixels, for a mask of another
// size or when the copy into the target fails.
bool ApplyHueSaturation(CPixelBuffer* pSource, float fHue, float fBrightness, float fSaturation,
                        float fContrast, CPixelBuffer* pTarget, const CPixelBuffer* pMask,
                        bool bMaskSense);

// The same, refusing every format but PF_BGRA32 and PF_BGR24.
bool PixelBufferColorBalance(CPixelBuffer* pSource, float fYellowBlue, float fMagentaGreen,
                             float fCyanRed, int iToneRange, CPixelBuffer* pTarget);
bool PixelBufferHueSaturation(CPixelBuffer* pSource, float fHue, float fBrightness,
                              float fSaturation, float fContrast, CPixelBuffer* pTarget,
                              const CPixelBuffer* pMask, bool bMaskSense);
