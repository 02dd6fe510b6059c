/*
 * Recolours PF_BGRA32 and PF_BGR24 pictures in one of two ways. The balance path turns the slider
 * values into curves, the curves into one 256-byte table per channel, and then replaces each
 * colour byte by a lookup. The hue path converts each pixel to hue, lightness and saturation,
 * shifts these, converts back, applies brightness, contrast and the mask weight, and stores bytes.
 * Both paths check their arguments first, then let WorkBuffer choose the buffer to change, lock
 * its block and split the rows into bands for the workers.
 */
#include "engine/core/ColorOperations.h"

#include "platform/parallel/WorkerPool.h"

#include <array>
#include <cstddef>

namespace
{
// Reads p without a null test, so callers test the pointer first.
bool ColourFormat(const CPixelBuffer* p)
{
    return p->m_iFormat == PF_BGRA32 || p->m_iFormat == PF_BGR24;
}

// The source copied into a distinct target, which the operation then
// changes in place. The source itself (or NULL) is worked on directly: the
// change of every pixel depends on that pixel only and nothing can fail
// once it starts, so the picture is never left half done.
CPixelBuffer* WorkBuffer(CPixelBuffer* pSource, CPixelBuffer* pTarget)
{
    if (!pTarget || pTarget == pSource)
        return pSource;
    return PixelBufferCopy(pTarget, pSource) ? pTarget : nullptr;
}

// The table is built on the first call and shared afterwards. ApplyHueSaturation fetches it before
// the bands start, so the workers only read finished entries.
const float* ChannelScale()
{
    static const std::array<float, 256> s_afScale = []
    {
        std::array<float, 256> a{};
        for (int i = 0; i < 256; i++)
            a[i] = ColorChannelScale(i);
        return a;
    }();
    return s_afScale.data();
}

inline float Clamp01(float f)
{
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

// Truncates instead of rounding: 0.5 gives 127.5 and is stored as 127. The limits are applied
// before the cast because converting a float outside the int range is undefined.
inline unsigned char ToByte(float f)
{
    float x = f * 255.0f;
    if (!(x > 0.0f)) // NaN too
        x = 0.0f;
    else if (x > 255.0f)
        x = 255.0f;
    return (unsigned char)(int)x;
}

// n moved by the value along one curve, clamped to a byte.
inline int Shift(int n, float fValue, const float* pfAdd, const float* pfSubtract)
{
    if (fValue == 0.0f)
        return n;
    // The sign selects the curve, and the curve entry at the current level scales the offset. With
    // n = 127 and a value of 30 on the shadows-add curve, 30 * 0.667 = 20.01, cut to 20, so the
    // result is 147.
    const float* pfCurve = fValue > 0.0f ? pfAdd : pfSubtract;
    n += (int)(fValue * pfCurve[n]);
    // The clamp also keeps n a valid curve index for the next Shift in the chain.
    return n < 0 ? 0 : (n > 255 ? 255 : n);
}
} // namespace

void BuildBalanceCurves(SBalanceCurves* pCurves)
{
    // 1/127 in single precision; the curves are computed wider and stored.
    const long double ldStep = (long double)0.007874016f;
    for (int i = 0; i < 256; i++)
    {
        // Grows with the level: 0.075 at i = 0 and about 1.016 at i = 255, so adding to the
        // highlights moves bright levels most. The mirrored form below swaps the ends, so
        // subtracting from the shadows moves dark levels most.
        const long double ldHighAdd = 1.075L - 1.0L / ((long double)i / 16.0L + 1.0L);
        const long double ldHighAddMirror = 1.075L - 1.0L / ((long double)(255 - i) / 16.0L + 1.0L);
        const long double ldD = ((long double)i - 127.0L) * ldStep;
        // A parabola that peaks at 0.667 for level 127 and falls to about 0 at both ends. The four
        // remaining curves share it.
        const float fBell = (float)(0.667L * (1.0L - ldD * ldD));
        pCurves->m_afHighlightsAdd[i] = (float)ldHighAdd;
        pCurves->m_afShadowsSubtract[i] = (float)ldHighAddMirror;
        pCurves->m_afShadowsAdd[i] = fBell;
        pCurves->m_afMidtonesAdd[i] = fBell;
        pCurves->m_afMidtonesSubtract[i] = fBell;
        pCurves->m_afHighlightsSubtract[i] = fBell;
    }
}

void BuildBalanceTables(const SBalanceCurves& kCurves, const float afCyanRed[3],
                        const float afMagentaGreen[3], const float afYellowBlue[3],
                        SBalanceTables* pTables)
{
    const float* apfValues[3] = {afCyanRed, afMagentaGreen, afYellowBlue};
    unsigned char* apucOut[3] = {pTables->m_aucRed, pTables->m_aucGreen, pTables->m_aucBlue};
    // Both pointer arrays list red, green, blue in the same order; index c pairs a value array
    // with its table.
    for (int c = 0; c < 3; c++)
    {
        const float* pfV = apfValues[c];
        for (int i = 0; i < 256; i++)
        {
            // The three shifts are chained: midtones look up their curve at the level the shadows
            // step produced, and highlights at the level after that. Reordering them changes the
            // tables. With all values zero, each entry equals its index.
            int n = i;
            n = Shift(n, pfV[TONE_SHADOWS], kCurves.m_afShadowsAdd, kCurves.m_afShadowsSubtract);
            n = Shift(n, pfV[TONE_MIDTONES], kCurves.m_afMidtonesAdd, kCurves.m_afMidtonesSubtract);
            n = Shift(n, pfV[TONE_HIGHLIGHTS], kCurves.m_afHighlightsAdd,
                      kCurves.m_afHighlightsSubtract);
            apucOut[c][i] = (unsigned char)n;
        }
    }
}

float ColorChannelScale(int iValue)
{
    // Rounded to six decimals: 0, 0.003922, 0.007843, ..., 1.
    const long long llMillionths = ((long long)iValue * 2000000 + 255) / 510;
    return (float)((double)llMillionths / 1000000.0);
}

void RgbToHsl(float fB, float fG, float fR, float* pfHue, float* pfLightness, float* pfSaturation)
{
    const float b = Clamp01(fB), g = Clamp01(fG), r = Clamp01(fR);
    const float fMax = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const float fMin = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const float l = (fMax + fMin) / 2.0f;
    *pfLightness = l;
    // Equal channels have no hue, and fRange would be zero in the divisions below.
    if (fMax == fMin)
    {
        *pfHue = 0.0f;
        *pfSaturation = 0.0f;
        return;
    }
    const float fRange = fMax - fMin;
    *pfSaturation = l <= 0.5f ? fRange / (fMax + fMin) : fRange / (2.0f - fMax - fMin);
    const float k = 1.0f / fRange;
    // Distance of each channel from the largest one as a share of the range: 0 for the largest, 1
    // for the smallest.
    const float rc = k * (fMax - r), gc = k * (fMax - g), bc = k * (fMax - b);
    float h;
    // Exact comparison works because fMax and fMin are copies of channel values. The largest
    // channel picks a pair of sixths and the smallest picks the one within it. Pure red takes 5 +
    // 1 = 6, a hue of 1 rather than 0; r = 1, g = 0.5, b = 0 takes 1 - 0.5 = 0.5, a hue of about
    // 0.083.
    if (r == fMax)
        h = g == fMin ? 5.0f + bc : 1.0f - gc;
    else if (g == fMax)
        h = b == fMin ? 1.0f + rc : 3.0f - bc;
    else
        h = r == fMin ? 3.0f + gc : 5.0f - rc;
    *pfHue = h * 0.16666667f;
}

void HslToRgb(float fHue, float fLightness, float fSaturation, float* pfR, float* pfG, float* pfB)
{
    const float h = Clamp01(fHue), l = Clamp01(fLightness), s = Clamp01(fSaturation);
    // m2 is the largest channel of the result and m1 the smallest; their mean is the lightness.
    // For l = 0.5 and s = 1 they are 1 and 0.
    const float m2 = l > 0.5f ? l + s - l * s : l * (s + 1.0f);
    if (s == 0.0f)
    {
        *pfR = *pfG = *pfB = l;
        return;
    }
    const float m1 = 2.0f * l - m2;
    const float d = m2 - m1;
    const float fSix = 6.0f * h;
    const int k = (int)fSix;
    const float f = fSix - (float)k;
    // Within a sixth one channel stays at m2, one at m1, and the third moves between them: fUp
    // climbs from m1 to m2, fDown falls back. Neighbouring cases therefore meet at their borders,
    // and a tiny rounding error in k does no visible harm.
    const float fUp = m1 + f * d, fDown = m2 - f * d;
    switch (k)
    {
    case 1:
        *pfR = fDown, *pfG = m2, *pfB = m1;
        break;
    case 2:
        *pfR = m1, *pfG = m2, *pfB = fUp;
        break;
    case 3:
        *pfR = m1, *pfG = fDown, *pfB = m2;
        break;
    case 4:
        *pfR = fUp, *pfG = m1, *pfB = m2;
        break;
    case 5:
        *pfR = m2, *pfG = m1, *pfB = fDown;
        break;
    // Hue 1 gives k = 6 with f = 0, which yields the same colour as hue 0, so pure red survives
    // the round trip.
    default: // 0 and 6
        *pfR = m2, *pfG = fUp, *pfB = m1;
        break;
    }
}

bool ApplyColorBalance(CPixelBuffer* pSource, float fYellowBlue, float fMagentaGreen,
                       float fCyanRed, int iToneRange, CPixelBuffer* pTarget)
{
    if (!pSource || !PixelBufferHasPixels(pSource) || !ColourFormat(pSource))
        return false;
    float afCyanRed[3] = {0, 0, 0}, afMagentaGreen[3] = {0, 0, 0}, afYellowBlue[3] = {0, 0, 0};
    // Only the chosen range gets values. For another code all arrays stay zero, the tables map
    // every level to itself, and the pixels keep their values.
    if (iToneRange >= TONE_SHADOWS && iToneRange <= TONE_HIGHLIGHTS)
    {
        afCyanRed[iToneRange] = fCyanRed;
        afMagentaGreen[iToneRange] = fMagentaGreen;
        afYellowBlue[iToneRange] = fYellowBlue;
    }
    SBalanceCurves kCurves;
    BuildBalanceCurves(&kCurves);
    SBalanceTables kTables;
    BuildBalanceTables(kCurves, afCyanRed, afMagentaGreen, afYellowBlue, &kTables);

    // Comes after the argument checks, so a call refused by them leaves the target untouched.
    CPixelBuffer* pWork = WorkBuffer(pSource, pTarget);
    if (!pWork)
        return false;
    CBlockLock kLock(pWork->m_uiBlock);
    unsigned char* pucPixels = kLock.GetPointer(pWork->m_pucPixels);
    if (!pucPixels)
        return false;
    // Size, stride and pixel step are taken from pWork, the buffer whose bytes are walked, not
    // from pSource.
    const int iBpp = pWork->m_iBytesPerPixel;
    Platform::ForEachBand(pWork->m_iHeight, (int64_t)pWork->m_iWidth * iBpp,
                          [&](int iFirst, int iEnd)
                          {
                              for (int y = iFirst; y < iEnd; y++)
                              {
                                  // The offset is widened before the multiplication so that a
                                  // large picture does not overflow int. Stepping by the stride
                                  // skips the row padding.
                                  unsigned char* p = pucPixels + (ptrdiff_t)y * pWork->m_iStride;
                                  for (int x = 0; x < pWork->m_iWidth; x++, p += iBpp)
                                  {
                                      p[0] = kTables.m_aucBlue[p[0]];
                                      p[1] = kTables.m_aucGreen[p[1]];
                                      p[2] = kTables.m_aucRed[p[2]];
                                  }
                              }
                          });
    return true;
}

bool ApplyHueSaturation(CPixelBuffer* pSource, float fHue, float fBrightness, float fSaturation,
                        float fContrast, CPixelBuffer* pTarget, const CPixelBuffer* pMask,
                        bool bMaskSense)
{
    if (!pSource || !PixelBufferHasPixels(pSource) || !ColourFormat(pSource))
        return false;
    if (pMask && (pMask->m_iWidth != pSource->m_iWidth || pMask->m_iHeight != pSource->m_iHeight ||
                  !PixelBufferHasPixels(pMask)))
        return false;

    CPixelBuffer* pWork = WorkBuffer(pSource, pTarget);
    if (!pWork)
        return false;
    CBlockLock kLock(pWork->m_uiBlock);
    unsigned char* pucPixels = kLock.GetPointer(pWork->m_pucPixels);
    // The mask may be the picture itself; each pixel's mask byte is read
    // before that pixel is written.
    CBlockLock kMaskLock(pMask ? pMask->m_uiBlock : 0);
    const unsigned char* pucMask = pMask ? kMaskLock.GetPointer(pMask->m_pucPixels) : nullptr;
    // A null mask pointer is an error only when a mask was passed; without one it simply means
    // full weight.
    if (!pucPixels || (pMask && !pucMask))
        return false;

    const float* T = ChannelScale();
    // Contrast becomes a gain: 0 gives 1 (no change), 1 gives 2, and -1 or less gives 0, which
    // flattens the channels to middle grey.
    const float f = fContrast + 1.0f < 0.0f ? 0.0f : fContrast + 1.0f;
    const int iBpp = pWork->m_iBytesPerPixel;
    // Each pixel's result depends on the pixel and its mask byte alone:
    // bands of rows run on the workers, each with its own reuse of the last
    // result.
    Platform::ForEachBand(
        pWork->m_iHeight, (int64_t)pWork->m_iWidth * iBpp * 8,
        [&](int iFirst, int iEnd)
        {
            // Pictures hold long runs of one colour: the last result is reused.
            bool bHaveLast = false;
            unsigned char aucLastIn[4] = {0, 0, 0, 0}, aucLastOut[3] = {0, 0, 0};
            for (int y = iFirst; y < iEnd; y++)
            {
                unsigned char* p = pucPixels + (ptrdiff_t)y * pWork->m_iStride;
                const unsigned char* m =
                    pucMask ? pucMask + (ptrdiff_t)y * pMask->m_iStride : nullptr;
                for (int x = 0; x < pWork->m_iWidth; x++, p += iBpp)
                {
                    float w = 1.0f;
                    unsigned char ucMask = 0;
                    if (m)
                    {
                        ucMask = m[(ptrdiff_t)x * pMask->m_iBytesPerPixel];
                        w = bMaskSense ? T[ucMask] : 1.0f - T[ucMask];
                        // A weight of zero leaves the pixel as it is and skips the colour
                        // conversion. The remembered result stays valid for later pixels.
                        if (w == 0.0f)
                            continue;
                    }
                    // The mask byte is part of the key because the same colour under another
                    // weight gives another result. Alpha is left out, since it is neither read nor
                    // written here.
                    if (bHaveLast && aucLastIn[0] == p[0] && aucLastIn[1] == p[1] &&
                        aucLastIn[2] == p[2] && aucLastIn[3] == ucMask)
                    {
                        p[0] = aucLastOut[0];
                        p[1] = aucLastOut[1];
                        p[2] = aucLastOut[2];
                        continue;
                    }
                    // The input must be saved before p is overwritten below, or the key would hold
                    // the output colour.
                    aucLastIn[0] = p[0];
                    aucLastIn[1] = p[1];
                    aucLastIn[2] = p[2];
                    aucLastIn[3] = ucMask;

                    const float afStart[3] = {T[p[0]], T[p[1]], T[p[2]]}; // b, g, r
                    float h, l, s;
                    RgbToHsl(afStart[0], afStart[1], afStart[2], &h, &l, &s);
                    h = h + fHue;
                    s = s + fSaturation;
                    // Brings the hue back by one turn: 1.0 + 0.25 = 1.25 becomes 0.25. Anything
                    // still outside 0..1, like a saturation out of range, is clamped by HslToRgb.
                    if (h > 1.0f)
                        h -= 1.0f;
                    else if (h < 0.0f)
                        h += 1.0f;
                    float r, g, b;
                    HslToRgb(h, l, s, &r, &g, &b);
                    float afOut[3] = {b + fBrightness, g + fBrightness, r + fBrightness};
                    for (int c = 0; c < 3; c++)
                    {
                        float v = afOut[c];
                        if (f != 1.0f)
                        {
                            // Stretches around 0.5: with a gain of 2, 0.6 becomes 0.7 and 0.4
                            // becomes 0.3.
                            v = (v - 0.5f) * f + 0.5f;
                            if (!(v > 0.0f))
                                v = 0.0f;
                        }
                        if (m)
                            v = afStart[c] + (v - afStart[c]) * w;
                        aucLastOut[c] = ToByte(v);
                    }
                    bHaveLast = true;
                    p[0] = aucLastOut[0];
                    p[1] = aucLastOut[1];
                    p[2] = aucLastOut[2];
                }
            }
        });
    return true;
}

bool PixelBufferColorBalance(CPixelBuffer* pSource, float fYellowBlue, float fMagentaGreen,
                             float fCyanRed, int iToneRange, CPixelBuffer* pTarget)
{
    // The null test must stay in front, because ColourFormat reads the buffer.
    if (!pSource || !ColourFormat(pSource))
        return false;
    return ApplyColorBalance(pSource, fYellowBlue, fMagentaGreen, fCyanRed, iToneRange, pTarget);
}

bool PixelBufferHueSaturation(CPixelBuffer* pSource, float fHue, float fBrightness,
                              float fSaturation, float fContrast, CPixelBuffer* pTarget,
                              const CPixelBuffer* pMask, bool bMaskSense)
{
    if (!pSource || !ColourFormat(pSource))
        return false;
    return ApplyHueSaturation(pSource, fHue, fBrightness, fSaturation, fContrast, pTarget, pMask,
                              bMaskSense);
}
