#include "app/enhance/ColorAdjustment.h"

#include "engine/core/ColorOperations.h"
#include "engine/core/Image.h"

bool HasColorChange(const ColorAdjustment& c)
{
    return c.m_iHue != 0 || c.m_iBrightness != 0 || c.m_iSaturation != 0 || c.m_iContrast != 0 ||
           c.m_iCyanRed != 0 || c.m_iMagentaGreen != 0 || c.m_iYellowBlue != 0;
}

int ToneCodeOfRange(int toneRange)
{
    switch (toneRange)
    {
    case 0:
        return 2;
    case 1:
        return 1;
    case 2:
        return 0;
    default:
        return -1;
    }
}

bool ApplyColorAdjustment(const ColorAdjustment& c, KD::CImage* picture)
{
    if (!picture)
        return false;
    if (!PixelBufferHueSaturation(&picture->m_kPixels, (float)c.m_iHue * 0.01f,
                                  (float)c.m_iBrightness * 0.002f, (float)c.m_iSaturation * 0.01f,
                                  (float)c.m_iContrast * 0.005f, nullptr, nullptr, true))
        return false;
    const int code = ToneCodeOfRange(c.m_iToneRange);
    if (code < 0)
        return true;
    return PixelBufferColorBalance(&picture->m_kPixels, (float)c.m_iYellowBlue,
                                   (float)c.m_iMagentaGreen, (float)c.m_iCyanRed, code, nullptr);
}
