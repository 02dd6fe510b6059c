#pragma once
// A spy in place of the engine's colour operations: it records every call
// with its arguments, then runs the real operation (or fails when told to),
// so that both the arguments and the pictures can be checked.

#include "app/enhance/ColorAdjustment.h"

#include <string>
#include <vector>

struct SColorCall
{
    std::string m_kName; // "hue" or "balance"
    KD::CImage* m_pPicture;
    float m_afArgs[4];
    int m_iToneCode; // balance only
};

class CColorOperationsSpy : public IColorOperations
{
public:
    bool AdjustHueSaturation(KD::CImage* picture, float hue, float brightness, float saturation,
                             float contrast) override
    {
        m_kCalls.push_back({"hue", picture, {hue, brightness, saturation, contrast}, 0});
        return !m_bFailHue && EngineColorOperations().AdjustHueSaturation(picture, hue, brightness,
                                                                          saturation, contrast);
    }
    bool AdjustColorBalance(KD::CImage* picture, float yellowBlue, float magentaGreen,
                            float cyanRed, int toneCode) override
    {
        m_kCalls.push_back({"balance", picture, {yellowBlue, magentaGreen, cyanRed, 0}, toneCode});
        return EngineColorOperations().AdjustColorBalance(picture, yellowBlue, magentaGreen,
                                                          cyanRed, toneCode);
    }

    std::vector<SColorCall> m_kCalls;
    bool m_bFailHue = false;
};
