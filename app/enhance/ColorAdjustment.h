#pragma once
// The colour settings record that the main frame keeps and re-applies to
// every picture it shows, and how it is applied.

#include <cstdint>

namespace KD
{
class CImage;
}

struct ColorAdjustment
{
    int32_t m_iHue = 0;        // -100..100
    int32_t m_iBrightness = 0; // -100..100
    int32_t m_iSaturation = 0;
    int32_t m_iContrast = 0;
    int32_t m_iYellowBlue = 0;
    int32_t m_iMagentaGreen = 0;
    int32_t m_iCyanRed = 0;
    int32_t m_iToneRange = 1; // 0 highlights, 1 midtones, 2 shadows; any other: none
};

// True when any of the seven values (not the tonal range) is not 0.
bool HasColorChange(const ColorAdjustment& color);

// Tone code of the colour balance for a tonal range: 0 -> 2, 1 -> 1, 2 -> 0;
// -1 for any other range (the balance is skipped).
int ToneCodeOfRange(int toneRange);

// Hue, brightness, saturation and contrast, then the colour balance of the
// tonal range, in place. False (picture as it was after the first step
// that failed) when an operation fails.
bool ApplyColorAdjustment(const ColorAdjustment& color, KD::CImage* picture);
