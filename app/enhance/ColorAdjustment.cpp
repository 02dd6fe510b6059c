/*
 * Applies a settings record to a picture in two steps, hue and saturation before the tonal
 * balance, through an IColorOperations that by default forwards to the engine's image.
 */
#include "app/enhance/ColorAdjustment.h"

#include "engine/core/Image.h"

namespace
{
class CEngineColorOperations : public IColorOperations
{
public:
    bool AdjustHueSaturation(KD::CImage* picture, float hue, float brightness, float saturation,
                             float contrast) override
    {
        return picture->AdjustHueSaturation(hue, brightness, saturation, contrast, nullptr, nullptr,
                                            true);
    }
    bool AdjustColorBalance(KD::CImage* picture, float yellowBlue, float magentaGreen,
                            float cyanRed, int toneCode) override
    {
        return picture->AdjustColorBalance(yellowBlue, magentaGreen, cyanRed, toneCode, nullptr);
    }
};
} // namespace

bool HasColorChange(const ColorAdjustment& c)
{
    return c.m_iHue != 0 || c.m_iBrightness != 0 || c.m_iSaturation != 0 || c.m_iContrast != 0 ||
           c.m_iCyanRed != 0 || c.m_iMagentaGreen != 0 || c.m_iYellowBlue != 0;
}

int ToneCodeOfRange(int toneRange)
{
    switch (toneRange)
    {
    case TONE_RANGE_HIGHLIGHTS:
        return 2;
    case TONE_RANGE_MIDTONES:
        return 1;
    case TONE_RANGE_SHADOWS:
        return 0;
    default:
        return -1;
    }
}

IColorOperations& EngineColorOperations()
{
    // Built on the first call and kept until the program ends, so callers may hold on to its
    // address, as CColorDialogModel does.
    static CEngineColorOperations operations;
    return operations;
}

bool ApplyColorAdjustment(const ColorAdjustment& c, KD::CImage* picture,
                          IColorOperations& operations)
{
    if (!picture)
        return false;
    // Brightness 50 is passed as 0.1 and contrast 50 as 0.25. The step runs even when all values
    // are 0; HasColorChange is not consulted here.
    if (!operations.AdjustHueSaturation(
            picture, (float)c.m_iHue * 0.01f, (float)c.m_iBrightness * 0.002f,
            (float)c.m_iSaturation * 0.01f, (float)c.m_iContrast * 0.005f))
        return false;
    const int code = ToneCodeOfRange(c.m_iToneRange);
    // Having no tonal range counts as success, since the first step is already done.
    if (code < 0)
        return true;
    // The balance values go in unscaled, unlike those of the first step.
    return operations.AdjustColorBalance(picture, (float)c.m_iYellowBlue, (float)c.m_iMagentaGreen,
                                         (float)c.m_iCyanRed, code);
}

bool ApplyColorAdjustment(const ColorAdjustment& c, KD::CImage* picture)
{
    return ApplyColorAdjustment(c, picture, EngineColorOperations());
}
