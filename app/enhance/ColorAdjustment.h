#pragma once
// The colour settings record that the main frame keeps and re-applies to
// every picture it shows, and how it is applied.

#include <cstdint>

namespace KD
{
class CImage;
}

// Tonal ranges of the colour balance.
constexpr int32_t TONE_RANGE_NONE = -1;
constexpr int32_t TONE_RANGE_HIGHLIGHTS = 0;
constexpr int32_t TONE_RANGE_MIDTONES = 1;
constexpr int32_t TONE_RANGE_SHADOWS = 2;

struct ColorAdjustment
{
    int32_t m_iHue = 0;        // -100..100
    int32_t m_iBrightness = 0; // -100..100
    int32_t m_iSaturation = 0;
    int32_t m_iContrast = 0;
    int32_t m_iYellowBlue = 0;
    int32_t m_iMagentaGreen = 0;
    int32_t m_iCyanRed = 0;
    int32_t m_iToneRange = TONE_RANGE_MIDTONES; // any value but 0, 1, 2: no balance

    bool operator==(const ColorAdjustment&) const = default;
};

// True when any of the seven values (not the tonal range) is not 0.
bool HasColorChange(const ColorAdjustment& color);

// Tone code of the colour balance for a tonal range: 0 -> 2, 1 -> 1, 2 -> 0;
// -1 for any other range (the balance is skipped).
int ToneCodeOfRange(int toneRange);

// The two image operations the record is applied with, in place and without
// a mask. Tests put a spy in their place.
class IColorOperations
{
public:
    virtual ~IColorOperations() = default;
    virtual bool AdjustHueSaturation(KD::CImage* picture, float hue, float brightness,
                                     float saturation, float contrast) = 0;
    virtual bool AdjustColorBalance(KD::CImage* picture, float yellowBlue, float magentaGreen,
                                    float cyanRed, int toneCode) = 0;
};

// The engine image's own operations.
IColorOperations& EngineColorOperations();

// Hue, brightness, saturation and contrast (hue x 0.01, brightness x 0.002,
// saturation x 0.01, contrast x 0.005, as floats), then the colour balance
// of the tonal range, in place. False (picture as it was after the first
// step that failed) when an operation fails.
bool ApplyColorAdjustment(const ColorAdjustment& color, KD::CImage* picture,
                          IColorOperations& operations);
bool ApplyColorAdjustment(const ColorAdjustment& color, KD::CImage* picture);
