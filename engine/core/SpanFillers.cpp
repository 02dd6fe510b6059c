/*
 * Draws one horizontal span of a textured surface into a row of target pixels, for pairings of six
 * pixel formats and three sampling modes. A filler clips the span to columns, steps u and v across
 * them, samples the texture and then overwrites or blends the target pixel. Channel-table
 * templates cover every pair and overwrite; dedicated box and nearest fillers replace them for six
 * pairs, most of which bring in the context alpha. The RasterSpan functions check texture and
 * formats before the call, but a filler obtained from RasterPickFiller dereferences the context's
 * texture directly, so its caller must have set one.
 */
#include "engine/core/SpanFillers.h"

#include "engine/core/PixelBuffer.h"

#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Load and Store copy bytes from the start of a 32-bit word, and those are its low bytes only in
// this byte order.
static_assert(std::endian::native == std::endian::little, "pixel words are little-endian");

namespace
{
// Channel table by PixelFormat. 32-bit pixels carry four channels, so that
// bilinear and generic drawing of them keep colour and alpha.
constexpr SRasterChannels CHANNELS[6] = {
    {{0xFF, 0xFF, 0xFF, 0xFF}, {0, 8, 16, 24}, 0x00000000}, // PF_BGRA32
    {{0xFF, 0xFF, 0xFF, 0x00}, {0, 8, 16, 0}, 0xFF000000},  // PF_BGR24
    {{0x1F, 0x3F, 0x1F, 0x00}, {0, 5, 11, 0}, 0xFFFF0000},  // PF_RGB565
    {{0x1F, 0x1F, 0x1F, 0x00}, {0, 5, 10, 0}, 0xFFFF0000},  // PF_RGB555
    {{0x0F, 0x0F, 0x0F, 0x00}, {0, 4, 8, 0}, 0xFFFF0000},   // PF_RGB444
    {{0xFF, 0x00, 0x00, 0x00}, {0, 0, 0, 0}, 0xFFFFFF00},   // PF_GRAY8
};
// Bytes per pixel, indexed by the same format number as CHANNELS.
constexpr int BYTES[6] = {4, 3, 2, 2, 2, 1};

// Box sampling limits per axis, compared in single precision: below the
// lower one the texel alone, from the upper one the next texel alone.
constexpr float BOX_LOW = 0.3f;
// At u = 4.2 column 4 is taken alone, at 4.5 columns 4 and 5 are averaged, and at 4.8 column 5 is
// taken alone.
constexpr float BOX_HIGH = 0.7f;
// A fraction of exactly one half goes to the next texel.
constexpr float NEAREST_HALF = 0.5f;

// Pixels are accessed by exactly their own bytes, so that a pixel at the
// end of a borrowed buffer without slack is never overrun.
template <int BPP> inline uint32_t Load(const unsigned char* p)
{
    // The zero start keeps the bytes above BPP clear, so callers can shift out the top field
    // without masking it.
    uint32_t uiWord = 0;
    memcpy(&uiWord, p, BPP);
    return uiWord;
}
template <int BPP> inline void Store(unsigned char* p, uint32_t uiWord)
{
    memcpy(p, &uiWord, BPP);
}

// The result is 0 to 255, and 255 when the flag is off. Several callers add 1 to get a factor of 1
// to 256, with which a shift by 8 can reproduce the full value.
inline int ContextAlpha(const RasterContext& kContext)
{
    return (kContext.m_uiFlags & RASTER_FLAG_USE_ALPHA) ? (kContext.m_iAlpha & 0xFF) : 255;
}

inline int Clamp(int iValue, int iHigh)
{
    return iValue < 0 ? 0 : (iValue > iHigh ? iHigh : iValue);
}

// Blend step per 8-bit channel with weight 0..256; the shift rounds toward
// minus infinity.
inline int BlendStep(int iOld, int iSrc, int iWeight)
{
    // Weight 256 gives exactly iSrc. With weight 255 the rounding shows: going from 0 to 10 adds
    // 2550 >> 8 = 9, while going from 10 to 0 adds -2550 >> 8 = -10 and arrives at 0.
    return iOld + (((iSrc - iOld) * iWeight) >> 8);
}

// A local view of the texture surface that borrows its pixels. The last column and row are kept as
// floats because the range tests compare them with u and v per pixel.
struct STexture
{
    const unsigned char* m_pucPixels;
    ptrdiff_t m_iRowBytes;
    int m_iWidth;
    int m_iHeight;
    float m_fLastX; // width - 1
    float m_fLastY; // height - 1

    explicit STexture(const RasterSurface& kSurface)
        : m_pucPixels(kSurface.m_pucPixels), m_iRowBytes(kSurface.m_iRowBytes),
          m_iWidth(kSurface.m_iWidth), m_iHeight(kSurface.m_iHeight),
          m_fLastX((float)(kSurface.m_iWidth - 1)), m_fLastY((float)(kSurface.m_iHeight - 1))
    {
    }
    template <int BPP> const unsigned char* At(int x, int y) const
    {
        // Both products are formed in ptrdiff_t, so the offset of a large surface does not
        // overflow int.
        return m_pucPixels + y * m_iRowBytes + (ptrdiff_t)x * BPP;
    }
    bool Inside(float u, float v) const
    {
        // The upper limits are inclusive: with a width of 8, u = 7.0 is inside and 7.2 is not. A
        // NaN fails the comparisons and counts as outside.
        return u >= 0.0f && v >= 0.0f && u <= m_fLastX && v <= m_fLastY;
    }
};

// Columns of one span and the texture coordinates at its first column.
struct SWalk
{
    int m_iFirst;
    int m_iEnd;
    float m_fU;
    float m_fV;
};

inline bool BeginSpan(const SRasterSpan& kSpan, int iClipWidth, SWalk& kWalk)
{
    // Both edges go through the same rounding, and the end column is excluded. Two spans that
    // share an edge therefore neither overlap nor leave a gap.
    kWalk.m_iFirst = RasterSpanColumn(kSpan.m_fXLeft, iClipWidth);
    kWalk.m_iEnd = RasterSpanColumn(kSpan.m_fXRight, iClipWidth);
    // Covers spans too narrow to reach a column and those wholly beside the clip range.
    if (kWalk.m_iFirst >= kWalk.m_iEnd)
        return false;
    // The coordinates are given at the exact left edge, so they are moved to the first drawn
    // column. An edge at 3.2 starts at column 4 with a lead of 0.8; one at -2.5 starts at column 0
    // with a lead of 2.5, which also skips the clipped part.
    const float fLead = (float)kWalk.m_iFirst - kSpan.m_fXLeft;
    kWalk.m_fU = kSpan.m_fULeft + kSpan.m_fDuDx * fLead;
    kWalk.m_fV = kSpan.m_fVLeft + kSpan.m_fDvDx * fLead;
    return true;
}

// The texels a sample takes: columns m_iX0 and m_iX1, rows m_iY0 and m_iY1
// (the same one when an axis takes a single texel), and the texel nearest
// by halves, whose alpha counts where alpha is needed alone.
struct STaps
{
    int m_iX0, m_iX1, m_iY0, m_iY1;
    int m_iNearX, m_iNearY;
};

// Integer texel, its fraction and the neighbour, which is the texel itself
// at the last column (row).
inline void Split(float fU, float fLast, int& iX, int& iNext, float& fFrac)
{
    // Truncation equals rounding down for non-negative values only, so callers check Inside first.
    iX = (int)fU;
    fFrac = fU - (float)iX;
    // With a last column of 7, fU = 6.4 gives 6 and 7 with a fraction of 0.4, while fU = 7.0 gives
    // 7 twice, so no tap falls beyond the edge.
    iNext = fU >= fLast ? iX : iX + 1;
}

// Box taps; outside the texture every tap is the edge texel nearest to the
// sample.
inline void BoxTaps(const STexture& kTex, float fU, float fV, STaps& k)
{
    if (kTex.Inside(fU, fV))
    {
        int x, xn, y, yn;
        float fx, fy;
        Split(fU, kTex.m_fLastX, x, xn, fx);
        Split(fV, kTex.m_fLastY, y, yn, fy);
        // The two limits choose the pair together: a fraction of 0.2 gives x twice, 0.5 gives x
        // and xn, and 0.8 gives xn twice.
        k.m_iX0 = fx >= BOX_HIGH ? xn : x;
        k.m_iX1 = fx < BOX_LOW ? x : xn;
        k.m_iY0 = fy >= BOX_HIGH ? yn : y;
        k.m_iY1 = fy < BOX_LOW ? y : yn;
        // Kept apart from the box taps so that alpha comes from a single texel even where the
        // colour is an average.
        k.m_iNearX = fx >= NEAREST_HALF ? xn : x;
        k.m_iNearY = fy >= NEAREST_HALF ? yn : y;
        return;
    }
    // The comparisons send NaN to 0.
    const float fCu = fU > 0.0f ? (fU < kTex.m_fLastX ? fU : kTex.m_fLastX) : 0.0f;
    const float fCv = fV > 0.0f ? (fV < kTex.m_fLastY ? fV : kTex.m_fLastY) : 0.0f;
    // All taps coincide, so BoxColour takes its single-texel path. With a width of 8, fU = 9.4 is
    // clamped to 7.0 and gives column 7.
    k.m_iX0 = k.m_iX1 = k.m_iNearX = (int)fCu;
    k.m_iY0 = k.m_iY1 = k.m_iNearY = (int)fCv;
}

// Nearest texel; false outside the texture.
inline bool NearestTap(const STexture& kTex, float fU, float fV, int& iX, int& iY)
{
    // On false iX and iY are left unset, so callers must not read them.
    if (!kTex.Inside(fU, fV))
        return false;
    int x, xn, y, yn;
    float fx, fy;
    Split(fU, kTex.m_fLastX, x, xn, fx);
    Split(fV, kTex.m_fLastY, y, yn, fy);
    // At the last column xn equals x, so rounding up stays within the texture.
    iX = fx >= NEAREST_HALF ? xn : x;
    iY = fy >= NEAREST_HALF ? yn : y;
    return true;
}

// Average of the four taps per 8-bit channel; with repeated taps this is
// the average of the one or two distinct texels.
template <int BPP> inline void BoxColour(const STexture& kTex, const STaps& k, int aiOut[3])
{
    // Three bytes of a texel are read, so BPP must be 3 or 4; a fourth channel is left to the
    // caller.
    const unsigned char* a = kTex.At<BPP>(k.m_iX0, k.m_iY0);
    if (k.m_iX0 == k.m_iX1 && k.m_iY0 == k.m_iY1)
    {
        aiOut[0] = a[0], aiOut[1] = a[1], aiOut[2] = a[2];
        return;
    }
    // (a + b + a + b) >> 2 is (a + b) >> 1: two distinct texels are summed
    // once.
    const unsigned char* b = kTex.At<BPP>(k.m_iX1, k.m_iY0);
    if (k.m_iY0 == k.m_iY1)
    {
        for (int i = 0; i < 3; i++)
            aiOut[i] = (a[i] + b[i]) >> 1;
        return;
    }
    const unsigned char* c = kTex.At<BPP>(k.m_iX0, k.m_iY1);
    if (k.m_iX0 == k.m_iX1)
    {
        for (int i = 0; i < 3; i++)
            aiOut[i] = (a[i] + c[i]) >> 1;
        return;
    }
    const unsigned char* d = kTex.At<BPP>(k.m_iX1, k.m_iY1);
    // The sum is at most 1020 and the shift drops the fraction: 10, 11, 11 and 11 give 43 >> 2 =
    // 10.
    for (int i = 0; i < 3; i++)
        aiOut[i] = (a[i] + b[i] + c[i] + d[i]) >> 2;
}

// 32-bit over 32-bit compositing with the sample alpha scaled by k.
inline void Composite(unsigned char* pucDst, const int aiSrc[3], int iA, int k)
{
    // N is the effective source alpha, 0 to 255. Adding 1 to k makes 255 neutral: iA = 128 stays
    // 128 with k = 255 and becomes 64 with k = 127.
    const int N = (iA * (k + 1)) >> 8;
    const int D = pucDst[3];
    if (D != 0)
    {
        const int M = D + 1;
        // P is the combined coverage on a scale of 256. It is at least M, hence at least 2, so the
        // division below cannot be by 0. For D = 127 and N = 128, M is 128 and P is 256 - 64 =
        // 192.
        const int P = M + N - ((M * N) >> 8);
        for (int i = 0; i < 3; i++)
        {
            const int d = pucDst[i];
            // Old and new colour are weighted by coverage, less the part of the old that the new
            // hides. With M = N = 128, d = 100 and a source of 200 this is (12800 + 25600 - 6400)
            // / 192 = 166.
            pucDst[i] = (unsigned char)Clamp((M * d + N * aiSrc[i] - ((N * M * d) >> 8)) / P, 255);
        }
        // An opaque target has M = 256, which makes P = 256 for any N, so it stays at 255.
        pucDst[3] = (unsigned char)Clamp(P - 1, 255);
    }
    else
    {
        // A target with alpha 0 has no visible colour to mix in, so its old colour bytes are
        // replaced outright.
        pucDst[3] = (unsigned char)N;
        for (int i = 0; i < 3; i++)
            pucDst[i] = (unsigned char)Clamp((aiSrc[i] * (iA + 1)) >> 8, 255);
    }
}

// 8-bit colour blended into a 5-6-5 pixel: the target is widened to 8 bits
// per channel, blended and packed back by truncation.
inline void Blend565(unsigned char* pucDst, const int aiSrc[3], int iWeight)
{
    // Blue is the lowest field and red the highest. Widening by shifts takes a full 5-bit field to
    // 248, not 255, and lets an unblended field return unchanged when packed.
    const uint32_t w = Load<2>(pucDst);
    const int b = (int)(w & 0x1F) << 3;
    const int g = (int)((w >> 5) & 0x3F) << 2;
    const int r = (int)((w >> 11) & 0x1F) << 3;
    const int nb = BlendStep(b, aiSrc[0], iWeight);
    const int ng = BlendStep(g, aiSrc[1], iWeight);
    const int nr = BlendStep(r, aiSrc[2], iWeight);
    // For sources of 0 to 255 and weights of 0 to 256 the blended values stay within 8 bits, so no
    // field spills into its neighbour. Blue 31 widens to 248, blends halfway to 0 as 124 and packs
    // as 15.
    Store<2>(pucDst, (uint32_t)((nr >> 3) << 11 | (ng >> 2) << 5 | (nb >> 3)));
}

// Each 5- or 6-bit field moved towards the sample's by the weight.
inline void Blend565Fields(unsigned char* pucDst, uint32_t uiSrc, int iWeight)
{
    // Blending happens in field units, without widening. The callers' weight ends at 255, so a
    // rising field stops one short (0 towards 31 gives 30) while a falling one arrives (31 towards
    // 0 gives 0).
    const uint32_t w = Load<2>(pucDst);
    const int b = BlendStep((int)(w & 0x1F), (int)(uiSrc & 0x1F), iWeight);
    const int g = BlendStep((int)((w >> 5) & 0x3F), (int)((uiSrc >> 5) & 0x3F), iWeight);
    const int r = BlendStep((int)((w >> 11) & 0x1F), (int)((uiSrc >> 11) & 0x1F), iWeight);
    Store<2>(pucDst, (uint32_t)(r << 11 | g << 5 | b));
}

// Runs op(column pixel, u, v) over a span's columns; u and v step by their
// per-column gradients.
template <int BPP, class Op>
inline void ForColumns(const SRasterSpan& kSpan, unsigned char* pucRow, int iClipWidth, Op kOp)
{
    SWalk kWalk;
    if (!BeginSpan(kSpan, iClipWidth, kWalk))
        return;
    float u = kWalk.m_fU, v = kWalk.m_fV;
    unsigned char* p = pucRow + (ptrdiff_t)kWalk.m_iFirst * BPP;
    for (int c = kWalk.m_iFirst; c < kWalk.m_iEnd; c++, p += BPP)
    {
        // A return inside the operation merely skips that pixel: the pointer and the coordinates
        // still advance here.
        kOp(p, u, v);
        // The coordinates are accumulated, not recomputed from the column. Another scheme would
        // round differently and could switch texels near the sampling limits.
        u += kSpan.m_fDuDx;
        v += kSpan.m_fDvDx;
    }
}

// ---------------------------------------------------------------------------
// Channel-table fillers, instantiated per (target, texture) format pair.

template <int F> inline void Channels(uint32_t uiWord, int aiOut[4])
{
    // Values keep the format's own range, and an absent alpha reads as 255. The 5-6-5 word 0xF800
    // gives 0, 0, 31, 255.
    constexpr const SRasterChannels& C = CHANNELS[F];
    for (int i = 0; i < 4; i++)
        aiOut[i] = C.m_auiMask[i] ? (int)((uiWord >> C.m_aiShift[i]) & C.m_auiMask[i])
                                  : (i == 3 ? 255 : 0);
}

// Values are saturated to the field, not rescaled: 40 stored in a 5-bit field becomes 31. Channels
// without a mask are dropped.
template <int F> inline uint32_t Pack(const int aiIn[4])
{
    constexpr const SRasterChannels& C = CHANNELS[F];
    uint32_t uiWord = 0;
    for (int i = 0; i < 4; i++)
        if (C.m_auiMask[i])
            uiWord |= (uint32_t)Clamp(aiIn[i], (int)C.m_auiMask[i]) << C.m_aiShift[i];
    return uiWord;
}

// The channels of the pixel at p. Formats of whole bytes are read byte by
// byte: the same values as through the word, without assembling one.
template <int F> inline void ReadChannels(const unsigned char* p, int aiOut[4])
{
    if constexpr (F == PF_BGRA32)
    {
        aiOut[0] = p[0], aiOut[1] = p[1], aiOut[2] = p[2], aiOut[3] = p[3];
    }
    else if constexpr (F == PF_BGR24)
    {
        aiOut[0] = p[0], aiOut[1] = p[1], aiOut[2] = p[2], aiOut[3] = 255;
    }
    else if constexpr (F == PF_GRAY8)
    {
        // The single byte travels as channel 0, and the other two colour channels read 0, as they
        // would from the table.
        aiOut[0] = p[0], aiOut[1] = 0, aiOut[2] = 0, aiOut[3] = 255;
    }
    else
    {
        Channels<F>(Load<BYTES[F]>(p), aiOut);
    }
}

template <int F> inline void WriteChannels(unsigned char* p, const int aiIn[4])
{
    if constexpr (F == PF_BGRA32 || F == PF_BGR24 || F == PF_GRAY8)
    {
        // The byte count bounds the channels, so a 3-byte target drops channel 3 and a 1-byte one
        // keeps channel 0 alone.
        for (int i = 0; i < BYTES[F]; i++)
            p[i] = (unsigned char)Clamp(aiIn[i], 255);
    }
    else
    {
        Store<BYTES[F]>(p, Pack<F>(aiIn));
    }
}

#if defined(__SSE2__)
// A texel of 8-bit channels as four 32-bit lanes. A 3-byte texel is read as
// a word when a fourth byte follows it inside the texture (the fourth lane
// is then ignored), else byte by byte.
template <int BPP> inline __m128i TexelLanes(const unsigned char* p, const unsigned char* pucEnd)
{
    uint32_t uiWord;
    if (BPP == 4 || p + 4 <= pucEnd)
        memcpy(&uiWord, p, 4);
    else
        uiWord = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
    const __m128i kZero = _mm_setzero_si128();
    // Interleaving with zero bytes, then zero words, widens the unsigned channels to 32 bits
    // without sign extension.
    const __m128i k = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)uiWord), kZero);
    return _mm_unpacklo_epi16(k, kZero);
}

// The bilinear formula for all channels at once, lane by lane the same
// single-precision operations in the same order as the scalar form.
template <int BPP>
inline void BilinearLanes(const unsigned char* p00, const unsigned char* p10,
                          const unsigned char* p01, const unsigned char* p11,
                          const unsigned char* pucEnd, float fx, float fy, unsigned char* pucOut)
{
    const __m128i t00 = TexelLanes<BPP>(p00, pucEnd), t10 = TexelLanes<BPP>(p10, pucEnd);
    const __m128i t01 = TexelLanes<BPP>(p01, pucEnd), t11 = TexelLanes<BPP>(p11, pucEnd);
    // Differences are taken as integers before conversion; values this small convert to float
    // exactly.
    const __m128 kD10 = _mm_cvtepi32_ps(_mm_sub_epi32(t10, t00));
    const __m128 kD01 = _mm_cvtepi32_ps(_mm_sub_epi32(t01, t00));
    const __m128 kD11 =
        _mm_cvtepi32_ps(_mm_sub_epi32(_mm_sub_epi32(_mm_add_epi32(t11, t00), t10), t01));
    __m128 r = _mm_add_ps(_mm_cvtepi32_ps(t00), _mm_mul_ps(_mm_set1_ps(fx), kD10));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(fy), kD01));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(fx * fy), kD11));
    // Truncation, then saturation to 0..255.
    const __m128i k16 = _mm_packs_epi32(_mm_cvttps_epi32(r), _mm_setzero_si128());
    const uint32_t uiOut = (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(k16, k16));
    // Copying BPP bytes discards the meaningless fourth lane of a 3-byte pixel and leaves the next
    // pixel untouched.
    memcpy(pucOut, &uiOut, BPP);
}
#endif

// Interpolates the four surrounding texels and overwrites the target without using the context
// alpha. Columns whose sample is out of range keep their old pixel.
template <int TF, int SF>
void SpanBilinearPair(const SRasterSpan& kSpan, const RasterContext& kContext,
                      unsigned char* pucRow, int iClipWidth, int)
{
    constexpr int TB = BYTES[TF], SB = BYTES[SF];
    const STexture kTex(*kContext.m_pkTexture);
    const float fWidth = (float)kTex.m_iWidth, fHeight = (float)kTex.m_iHeight;
    // One past the last texel of the last row, the bound TexelLanes needs for its 4-byte reads of
    // 3-byte texels.
    const unsigned char* pucEnd = kTex.At<SB>(kTex.m_iWidth, kTex.m_iHeight - 1);
    (void)pucEnd;
    ForColumns<TB>(kSpan, pucRow, iClipWidth,
                   [&](unsigned char* p, float u, float v)
                   {
                       // The integer texel must lie in the texture; truncation takes
                       // (-1, 0) to column 0.
                       if (!(u > -1.0f && u < fWidth && v > -1.0f && v < fHeight))
                           return;
                       // For u = -0.4 this gives column 0 with a fraction of -0.4. The formula
                       // then extrapolates and can leave 0 to 255, so the result has to be clamped
                       // when stored.
                       const int x = (int)u, y = (int)v;
                       const float fx = u - (float)x, fy = v - (float)y;
                       // At the last column the neighbour is the texel itself. The difference is
                       // then 0, and u may run up to the full width without reading further.
                       const int xn = x + 1 < kTex.m_iWidth ? x + 1 : x;
                       const int yn = y + 1 < kTex.m_iHeight ? y + 1 : y;
#if defined(__SSE2__)
                       // Equal byte formats let the four lanes map straight onto the target's
                       // bytes; the other pairs go through the channel arrays.
                       if constexpr (TF == SF && (TF == PF_BGR24 || TF == PF_BGRA32))
                       {
                           BilinearLanes<SB>(kTex.At<SB>(x, y), kTex.At<SB>(xn, y),
                                             kTex.At<SB>(x, yn), kTex.At<SB>(xn, yn), pucEnd, fx,
                                             fy, p);
                           return;
                       }
#endif
                       int t00[4], t10[4], t01[4], t11[4], aiOut[4] = {0, 0, 0, 0};
                       ReadChannels<SF>(kTex.At<SB>(x, y), t00);
                       ReadChannels<SF>(kTex.At<SB>(xn, y), t10);
                       ReadChannels<SF>(kTex.At<SB>(x, yn), t01);
                       ReadChannels<SF>(kTex.At<SB>(xn, yn), t11);
                       const float fxy = fx * fy;
                       for (int i = 0; i < 4; i++)
                       {
                           // A channel the target does not hold keeps its 0, and Pack or the byte
                           // count ignores it.
                           if (!CHANNELS[TF].m_auiMask[i])
                               continue;
                           float r = (float)t00[i] + fx * (float)(t10[i] - t00[i]);
                           r = r + fy * (float)(t01[i] - t00[i]);
                           // Texels 10, 30, 50 and 110 at fractions of one half give 20 after the
                           // x step, 40 after the y step and 50 after the cross term, which is
                           // their average. The order of operations matches the vector form, so
                           // both round alike.
                           r = r + fxy * (float)(t11[i] + t00[i] - t10[i] - t01[i]);
                           aiOut[i] = (int)r;
                       }
                       WriteChannels<TF>(p, aiOut);
                   });
}

template <int TF, int SF>
void SpanBoxPair(const SRasterSpan& kSpan, const RasterContext& kContext, unsigned char* pucRow,
                 int iClipWidth, int)
{
    constexpr int TB = BYTES[TF], SB = BYTES[SF];
    const STexture kTex(*kContext.m_pkTexture);
    ForColumns<TB>(kSpan, pucRow, iClipWidth,
                   [&](unsigned char* p, float u, float v)
                   {
                       // Outside the texture these zeros are written, alpha included, whereas the
                       // dedicated box fillers repeat the edge texel.
                       int aiOut[4] = {0, 0, 0, 0};
                       if (kTex.Inside(u, v))
                       {
                           int x, xn, y, yn;
                           float fx, fy;
                           Split(u, kTex.m_fLastX, x, xn, fx);
                           Split(v, kTex.m_fLastY, y, yn, fy);
                           // The generic filler takes a single texel at exactly the lower
                           // limit too.
                           const int x0 = fx >= BOX_HIGH ? xn : x, x1 = fx <= BOX_LOW ? x : xn;
                           const int y0 = fy >= BOX_HIGH ? yn : y, y1 = fy <= BOX_LOW ? y : yn;
                           int a[4], b[4], c[4], d[4];
                           ReadChannels<SF>(kTex.At<SB>(x0, y0), a);
                           ReadChannels<SF>(kTex.At<SB>(x1, y0), b);
                           ReadChannels<SF>(kTex.At<SB>(x0, y1), c);
                           ReadChannels<SF>(kTex.At<SB>(x1, y1), d);
                           // Taps are not told apart here: a single texel counted four times
                           // averages to itself, and two counted twice give their plain mean.
                           for (int i = 0; i < 4; i++)
                               aiOut[i] = (a[i] + b[i] + c[i] + d[i]) >> 2;
                       }
                       WriteChannels<TF>(p, aiOut);
                   });
}

template <int TF, int SF>
void SpanNearestPair(const SRasterSpan& kSpan, const RasterContext& kContext, unsigned char* pucRow,
                     int iClipWidth, int)
{
    constexpr int TB = BYTES[TF], SB = BYTES[SF];
    const STexture kTex(*kContext.m_pkTexture);
    ForColumns<TB>(kSpan, pucRow, iClipWidth,
                   [&](unsigned char* p, float u, float v)
                   {
                       int x, y;
                       if (!NearestTap(kTex, u, v, x, y))
                       {
                           // Samples outside the texture clear the pixel instead of leaving it.
                           Store<TB>(p, 0);
                           return;
                       }
                       if constexpr (TF == SF)
                       {
                           // A raw copy also keeps bits that no channel covers, such as the top
                           // bit of a 5-5-5 pixel, which a round trip through the channels would
                           // clear.
                           memcpy(p, kTex.At<SB>(x, y), SB);
                       }
                       else
                       {
                           int aiCh[4];
                           ReadChannels<SF>(kTex.At<SB>(x, y), aiCh);
                           WriteChannels<TF>(p, aiCh);
                       }
                   });
}

// Tables of the instantiations, [target][texture].

#define PAIR_ROW(FN, T)                                                                            \
    {                                                                                              \
        FN<T, 0>, FN<T, 1>, FN<T, 2>, FN<T, 3>, FN<T, 4>, FN<T, 5>                                 \
    }
// Position equals format number, the target choosing the row and the texture the column. A new
// format needs another row and column here, entries in CHANNELS and BYTES, and a higher bound in
// ValidFormat.
#define PAIR_TABLE(FN)                                                                             \
    {                                                                                              \
        PAIR_ROW(FN, 0), PAIR_ROW(FN, 1), PAIR_ROW(FN, 2), PAIR_ROW(FN, 3), PAIR_ROW(FN, 4),       \
            PAIR_ROW(FN, 5)                                                                        \
    }

const RasterSpanFiller BILINEAR[6][6] = PAIR_TABLE(SpanBilinearPair);
const RasterSpanFiller BOX_GENERIC[6][6] = PAIR_TABLE(SpanBoxPair);
const RasterSpanFiller NEAREST_GENERIC[6][6] = PAIR_TABLE(SpanNearestPair);

#undef PAIR_TABLE
#undef PAIR_ROW

inline bool ValidFormat(int iFormat)
{
    return iFormat >= 0 && iFormat < 6;
}

inline void Dispatch(const RasterSpanFiller (&aTable)[6][6], const SRasterSpan& kSpan,
                     const RasterContext& kContext, unsigned char* pucRow, int iClipWidth,
                     int iTargetFormat)
{
    // Nothing is drawn without a texture or with an unknown format; this keeps both table indices
    // in range.
    if (!kContext.m_pkTexture || !ValidFormat(iTargetFormat) ||
        !ValidFormat(kContext.m_pkTexture->m_iFormat))
        return;
    aTable[iTargetFormat][kContext.m_pkTexture->m_iFormat](kSpan, kContext, pucRow, iClipWidth,
                                                           iTargetFormat);
}
} // namespace

const SRasterChannels& RasterGetChannels(int iFormat)
{
    // An unknown format is answered with the 24-bit layout, so the reference is valid for any
    // argument.
    return CHANNELS[ValidFormat(iFormat) ? iFormat : PF_BGR24];
}

int RasterSpanColumn(float fX, int iClipWidth)
{
    // Nearly a round up: 3.0 stays 3 and 3.2 becomes 4, but an excess under about a millionth is
    // ignored. Adding in double keeps the constant from being lost next to a large fX.
    const double dEdge = (double)fX + 0.999999;
    // Written as a negation so that NaN gives column 0 too.
    if (!(dEdge > 0.0))
        return 0;
    // Comparing before the cast keeps huge values out of the int conversion.
    if (dEdge >= (double)iClipWidth)
        return iClipWidth;
    return (int)dEdge;
}

void RasterSpanBilinear(const SRasterSpan& kSpan, const RasterContext& kContext,
                        unsigned char* pucRow, int iClipWidth, int iTargetFormat)
{
    Dispatch(BILINEAR, kSpan, kContext, pucRow, iClipWidth, iTargetFormat);
}

void RasterSpanBoxGeneric(const SRasterSpan& kSpan, const RasterContext& kContext,
                          unsigned char* pucRow, int iClipWidth, int iTargetFormat)
{
    // Takes the channel-table filler even for pairs that have a dedicated one, so the context
    // alpha has no effect here.
    Dispatch(BOX_GENERIC, kSpan, kContext, pucRow, iClipWidth, iTargetFormat);
}

void RasterSpanNearestGeneric(const SRasterSpan& kSpan, const RasterContext& kContext,
                              unsigned char* pucRow, int iClipWidth, int iTargetFormat)
{
    Dispatch(NEAREST_GENERIC, kSpan, kContext, pucRow, iClipWidth, iTargetFormat);
}

// ---------------------------------------------------------------------------
// Dedicated box fillers.

void SpanBoxBgrFromBgr(const SRasterSpan& kSpan, const RasterContext& kContext,
                       unsigned char* pucRow, int iClipWidth, int)
{
    // A plain overwrite: neither format stores alpha, and the context alpha is not consulted.
    const STexture kTex(*kContext.m_pkTexture);
    ForColumns<3>(kSpan, pucRow, iClipWidth,
                  [&](unsigned char* p, float u, float v)
                  {
                      STaps k;
                      BoxTaps(kTex, u, v, k);
                      int s[3];
                      BoxColour<3>(kTex, k, s);
                      p[0] = (unsigned char)s[0];
                      p[1] = (unsigned char)s[1];
                      p[2] = (unsigned char)s[2];
                  });
}

void SpanBoxBgraFromBgr(const SRasterSpan& kSpan, const RasterContext& kContext,
                        unsigned char* pucRow, int iClipWidth, int)
{
    const STexture kTex(*kContext.m_pkTexture);
    // The context alpha is stored in the target as it is; the colour is neither scaled nor blended
    // by it.
    const unsigned char ucAlpha = (unsigned char)ContextAlpha(kContext);
    ForColumns<4>(kSpan, pucRow, iClipWidth,
                  [&](unsigned char* p, float u, float v)
                  {
                      STaps k;
                      BoxTaps(kTex, u, v, k);
                      int s[3];
                      BoxColour<3>(kTex, k, s);
                      p[0] = (unsigned char)s[0];
                      p[1] = (unsigned char)s[1];
                      p[2] = (unsigned char)s[2];
                      p[3] = ucAlpha;
                  });
}

void SpanBoxBgrFromBgra(const SRasterSpan& kSpan, const RasterContext& kContext,
                        unsigned char* pucRow, int iClipWidth, int)
{
    const STexture kTex(*kContext.m_pkTexture);
    // From 1 to 256, so that a full context alpha leaves the sample's own weight unchanged.
    const int k1 = ContextAlpha(kContext) + 1;
    ForColumns<3>(kSpan, pucRow, iClipWidth,
                  [&](unsigned char* p, float u, float v)
                  {
                      STaps k;
                      BoxTaps(kTex, u, v, k);
                      // The nearest texel alone decides visibility. If its alpha is 0 the pixel is
                      // kept, even where other taps are visible.
                      const int A = kTex.At<4>(k.m_iNearX, k.m_iNearY)[3];
                      if (A == 0)
                          return;
                      int s[3];
                      BoxColour<4>(kTex, k, s);
                      // A = 255 with k1 = 256 gives 256, which replaces the target exactly. A =
                      // 127 with k1 = 128 gives 64, which moves 100 towards 200 by a quarter, to
                      // 125.
                      const int w = ((A + 1) * k1) >> 8;
                      for (int i = 0; i < 3; i++)
                          p[i] = (unsigned char)BlendStep(p[i], s[i], w);
                  });
}

void SpanBoxBgraFromBgra(const SRasterSpan& kSpan, const RasterContext& kContext,
                         unsigned char* pucRow, int iClipWidth, int)
{
    const STexture kTex(*kContext.m_pkTexture);
    // Passed without the extra 1, because Composite adds it.
    const int iK = ContextAlpha(kContext);
    ForColumns<4>(kSpan, pucRow, iClipWidth,
                  [&](unsigned char* p, float u, float v)
                  {
                      STaps k;
                      BoxTaps(kTex, u, v, k);
                      int s[3];
                      BoxColour<4>(kTex, k, s);
                      Composite(p, s, kTex.At<4>(k.m_iNearX, k.m_iNearY)[3], iK);
                  });
}

void SpanBoxRgb565FromBgra(const SRasterSpan& kSpan, const RasterContext& kContext,
                           unsigned char* pucRow, int iClipWidth, int)
{
    const STexture kTex(*kContext.m_pkTexture);
    const int k1 = ContextAlpha(kContext) + 1;
    ForColumns<2>(kSpan, pucRow, iClipWidth,
                  [&](unsigned char* p, float u, float v)
                  {
                      STaps k;
                      BoxTaps(kTex, u, v, k);
                      // All four texels are fetched even when taps repeat, because here the alpha
                      // is tested and averaged over the same taps as the colour.
                      const unsigned char* a = kTex.At<4>(k.m_iX0, k.m_iY0);
                      const unsigned char* b = kTex.At<4>(k.m_iX1, k.m_iY0);
                      const unsigned char* c = kTex.At<4>(k.m_iX0, k.m_iY1);
                      const unsigned char* d = kTex.At<4>(k.m_iX1, k.m_iY1);
                      // Every texel that takes part must be visible.
                      if (a[3] == 0 || b[3] == 0 || c[3] == 0 || d[3] == 0)
                          return;
                      // Alphas of 255, 255, 128 and 128 give 766 >> 2 = 191.
                      const int A = (a[3] + b[3] + c[3] + d[3]) >> 2;
                      int s[3];
                      for (int i = 0; i < 3; i++)
                          s[i] = (a[i] + b[i] + c[i] + d[i]) >> 2;
                      Blend565(p, s, ((A + 1) * k1) >> 8);
                  });
}

void SpanBoxRgb565FromRgb565(const SRasterSpan& kSpan, const RasterContext& kContext,
                             unsigned char* pucRow, int iClipWidth, int)
{
    const STexture kTex(*kContext.m_pkTexture);
    const int iK = ContextAlpha(kContext);
    ForColumns<2>(kSpan, pucRow, iClipWidth,
                  [&](unsigned char* p, float u, float v)
                  {
                      STaps k;
                      BoxTaps(kTex, u, v, k);
                      const uint32_t a = Load<2>(kTex.At<2>(k.m_iX0, k.m_iY0));
                      const uint32_t b = Load<2>(kTex.At<2>(k.m_iX1, k.m_iY0));
                      const uint32_t c = Load<2>(kTex.At<2>(k.m_iX0, k.m_iY1));
                      const uint32_t d = Load<2>(kTex.At<2>(k.m_iX1, k.m_iY1));
                      // Each field is summed on its own, so a carry cannot run into its neighbour;
                      // four full fields give 124 >> 2 = 31.
                      const uint32_t uiB = ((a & 0x1F) + (b & 0x1F) + (c & 0x1F) + (d & 0x1F)) >> 2;
                      const uint32_t uiG = (((a >> 5) & 0x3F) + ((b >> 5) & 0x3F) +
                                            ((c >> 5) & 0x3F) + ((d >> 5) & 0x3F)) >>
                                           2;
                      // The top field needs no mask, since Load<2> leaves the upper half of the
                      // word clear.
                      const uint32_t uiR = ((a >> 11) + (b >> 11) + (c >> 11) + (d >> 11)) >> 2;
                      Blend565Fields(p, uiR << 11 | uiG << 5 | uiB, iK);
                  });
}

// ---------------------------------------------------------------------------
// Dedicated nearest fillers. Outside the texture the sample is a zero word.

void SpanNearestBgrFromBgr(const SRasterSpan& kSpan, const RasterContext& kContext,
                           unsigned char* pucRow, int iClipWidth, int)
{
    // Overwrites with the nearest texel, or with black outside the texture, where the box
    // counterpart would repeat the edge.
    const STexture kTex(*kContext.m_pkTexture);
    ForColumns<3>(kSpan, pucRow, iClipWidth,
                  [&](unsigned char* p, float u, float v)
                  {
                      int x, y;
                      if (NearestTap(kTex, u, v, x, y))
                          memcpy(p, kTex.At<3>(x, y), 3);
                      else
                          memset(p, 0, 3);
                  });
}

void SpanNearestBgraFromBgr(const SRasterSpan& kSpan, const RasterContext& kContext,
                            unsigned char* pucRow, int iClipWidth, int)
{
    const STexture kTex(*kContext.m_pkTexture);
    const unsigned char ucAlpha = (unsigned char)ContextAlpha(kContext);
    ForColumns<4>(kSpan, pucRow, iClipWidth,
                  [&](unsigned char* p, float u, float v)
                  {
                      int x, y;
                      if (NearestTap(kTex, u, v, x, y))
                          memcpy(p, kTex.At<3>(x, y), 3);
                      else
                          memset(p, 0, 3);
                      // Set for samples outside as well, which therefore come out black with the
                      // context alpha.
                      p[3] = ucAlpha;
                  });
}

void SpanNearestBgrFromBgra(const SRasterSpan& kSpan, const RasterContext& kContext,
                            unsigned char* pucRow, int iClipWidth, int)
{
    const STexture kTex(*kContext.m_pkTexture);
    const int k1 = ContextAlpha(kContext) + 1;
    ForColumns<3>(kSpan, pucRow, iClipWidth,
                  [&](unsigned char* p, float u, float v)
                  {
                      int x, y;
                      if (!NearestTap(kTex, u, v, x, y))
                          return; // a zero word: alpha 0
                      const unsigned char* t = kTex.At<4>(x, y);
                      if (t[3] == 0)
                          return;
                      // The same weight as in the box filler, but colour and alpha come from one
                      // texel, so colours of hidden neighbours cannot bleed in.
                      const int w = ((t[3] + 1) * k1) >> 8;
                      for (int i = 0; i < 3; i++)
                          p[i] = (unsigned char)BlendStep(p[i], t[i], w);
                  });
}

void SpanNearestBgraFromBgra(const SRasterSpan& kSpan, const RasterContext& kContext,
                             unsigned char* pucRow, int iClipWidth, int)
{
    const STexture kTex(*kContext.m_pkTexture);
    const int iK = ContextAlpha(kContext);
    ForColumns<4>(kSpan, pucRow, iClipWidth,
                  [&](unsigned char* p, float u, float v)
                  {
                      int x, y;
                      // Outside the texture these zeros go through Composite. With an effective
                      // alpha of 0 it leaves a target that has alpha unchanged and clears the
                      // colour of one that has none.
                      int s[3] = {0, 0, 0}, A = 0;
                      if (NearestTap(kTex, u, v, x, y))
                      {
                          const unsigned char* t = kTex.At<4>(x, y);
                          s[0] = t[0];
                          s[1] = t[1];
                          s[2] = t[2];
                          A = t[3];
                      }
                      Composite(p, s, A, iK);
                  });
}

void SpanNearestRgb565FromBgra(const SRasterSpan& kSpan, const RasterContext& kContext,
                               unsigned char* pucRow, int iClipWidth, int)
{
    const STexture kTex(*kContext.m_pkTexture);
    const int k1 = ContextAlpha(kContext) + 1;
    ForColumns<2>(kSpan, pucRow, iClipWidth,
                  [&](unsigned char* p, float u, float v)
                  {
                      int x, y;
                      if (!NearestTap(kTex, u, v, x, y))
                          return;
                      const unsigned char* t = kTex.At<4>(x, y);
                      // An invisible texel leaves the 16-bit pixel untouched, as does a sample
                      // outside the texture.
                      if (t[3] == 0)
                          return;
                      const int s[3] = {t[0], t[1], t[2]};
                      Blend565(p, s, ((t[3] + 1) * k1) >> 8);
                  });
}

void SpanNearestRgb565FromRgb565(const SRasterSpan& kSpan, const RasterContext& kContext,
                                 unsigned char* pucRow, int iClipWidth, int)
{
    const STexture kTex(*kContext.m_pkTexture);
    const int iK = ContextAlpha(kContext);
    ForColumns<2>(kSpan, pucRow, iClipWidth,
                  [&](unsigned char* p, float u, float v)
                  {
                      int x, y;
                      const uint32_t uiSample =
                          NearestTap(kTex, u, v, x, y) ? Load<2>(kTex.At<2>(x, y)) : 0;
                      // The zero word is blended like a real sample, so columns outside the
                      // texture darken by the context alpha instead of being skipped.
                      Blend565Fields(p, uiSample, iK);
                  });
}

// ---------------------------------------------------------------------------

RasterSpanFiller RasterPickFiller(int iMode, int iTargetFormat, int iTextureFormat)
{
    // Null means that no filler exists for the request, so callers must test the result before
    // calling it.
    if (!ValidFormat(iTargetFormat) || !ValidFormat(iTextureFormat))
        return nullptr;
    // Bilinear sampling has no dedicated fillers, so its table answers directly.
    if (iMode == RASTER_MODE_BILINEAR)
        return BILINEAR[iTargetFormat][iTextureFormat];
    if (iMode != RASTER_MODE_BOX && iMode != RASTER_MODE_NEAREST)
        return nullptr;
    const bool bBox = iMode == RASTER_MODE_BOX;
    // One format pair with its two fillers, so a single search serves both modes.
    struct SDedicated
    {
        int m_iTarget, m_iTexture;
        RasterSpanFiller m_pBox, m_pNearest;
    };
    // Entries name the target first, like the generic tables. Both fillers must be given, because
    // the search returns the field without testing it.
    static const SDedicated s_akDedicated[] = {
        {PF_BGR24, PF_BGR24, SpanBoxBgrFromBgr, SpanNearestBgrFromBgr},
        {PF_BGRA32, PF_BGR24, SpanBoxBgraFromBgr, SpanNearestBgraFromBgr},
        {PF_BGR24, PF_BGRA32, SpanBoxBgrFromBgra, SpanNearestBgrFromBgra},
        {PF_BGRA32, PF_BGRA32, SpanBoxBgraFromBgra, SpanNearestBgraFromBgra},
        {PF_RGB565, PF_BGRA32, SpanBoxRgb565FromBgra, SpanNearestRgb565FromBgra},
        {PF_RGB565, PF_RGB565, SpanBoxRgb565FromRgb565, SpanNearestRgb565FromRgb565},
    };
    for (const SDedicated& k : s_akDedicated)
        if (k.m_iTarget == iTargetFormat && k.m_iTexture == iTextureFormat)
            return bBox ? k.m_pBox : k.m_pNearest;
    // Pairs not listed above fall back to the generic fillers, which overwrite the target and
    // ignore the context alpha.
    return bBox ? BOX_GENERIC[iTargetFormat][iTextureFormat]
                : NEAREST_GENERIC[iTargetFormat][iTextureFormat];
}
