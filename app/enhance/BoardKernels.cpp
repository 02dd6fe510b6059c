/*
 * Works in place on images given as arrays of row pointers, three bytes to a pixel in blue, green,
 * red order, and applies tone curves, small neighbourhood filters, colour balancing and whitening.
 * Nearly every image-wide operation cuts its rows into bands and hands them to the worker pool, so
 * a band may write only its own rows and its own slots of any shared array. Operations on single
 * pixels need nothing more; the 2 x 2 and 3 x 3 filters also need copies of the rows around each
 * band. White levelling runs in three phases that must stay in order: measure the blocks, fill in
 * the unusable ones, then rescale the pixels. The lookup tables are constant once built and are
 * shared by all bands.
 */
#include "app/enhance/BoardKernels.h"

#include "app/enhance/FixedPoint.h"
#include "platform/parallel/WorkerPool.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// One entry for each possible byte, so CurveRow can index it with any channel value without a
// range check.
const BYTE s_aucContrastCurve[256] = {
    0,   0,   0,   0,   0,   0,   1,   1,   1,   1,   1,   2,   2,   2,   3,   3,   3,   4,   4,
    5,   5,   5,   6,   6,   7,   8,   8,   9,   9,   10,  11,  11,  12,  13,  13,  14,  15,  16,
    17,  17,  18,  19,  20,  21,  22,  23,  24,  24,  25,  26,  27,  28,  29,  31,  32,  33,  34,
    35,  36,  37,  38,  39,  40,  42,  43,  44,  45,  47,  48,  49,  50,  52,  53,  54,  55,  57,
    58,  59,  61,  62,  63,  65,  66,  68,  69,  70,  72,  73,  75,  76,  78,  79,  80,  82,  83,
    85,  86,  88,  89,  91,  92,  94,  95,  97,  98,  100, 101, 103, 104, 106, 108, 109, 111, 112,
    114, 115, 117, 118, 120, 121, 123, 125, 126, 128, 129, 131, 132, 134, 135, 137, 138, 140, 141,
    143, 145, 146, 148, 149, 151, 152, 154, 155, 157, 158, 160, 161, 163, 164, 166, 167, 168, 170,
    171, 173, 174, 176, 177, 178, 180, 181, 183, 184, 185, 187, 188, 189, 191, 192, 193, 195, 196,
    197, 198, 200, 201, 202, 203, 205, 206, 207, 208, 209, 211, 212, 213, 214, 215, 216, 217, 218,
    219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 234, 235, 236,
    237, 238, 238, 239, 240, 240, 241, 242, 243, 243, 244, 244, 245, 246, 246, 247, 247, 248, 248,
    249, 249, 250, 250, 250, 251, 251, 252, 252, 252, 252, 253, 253, 253, 254, 254, 254, 254, 254,
    254, 255, 255, 255, 255, 255, 255, 255, 255};

// Entries 128..255 of the final whitening curve; 0..127 are 0.
const BYTE s_aucWhiteningTail[128] = {
    2,   3,   5,   8,   10,  12,  14,  17,  19,  22,  25,  27,  30,  33,  36,  39,  42,  45,  48,
    51,  54,  57,  60,  64,  67,  70,  73,  77,  80,  83,  87,  90,  94,  97,  100, 104, 107, 111,
    114, 117, 121, 124, 127, 131, 134, 137, 140, 143, 147, 150, 153, 156, 159, 162, 164, 167, 170,
    173, 175, 178, 180, 183, 185, 187, 189, 192, 194, 196, 197, 199, 201, 203, 205, 206, 208, 210,
    211, 213, 214, 216, 217, 219, 220, 222, 223, 225, 226, 227, 228, 230, 231, 232, 233, 234, 235,
    237, 238, 239, 240, 240, 241, 242, 243, 244, 245, 245, 246, 247, 248, 248, 249, 249, 250, 250,
    251, 251, 252, 252, 253, 253, 253, 253, 254, 254, 254, 254, 254, 255};

// Power curve with exponent 5/3, rounded to nearest. It keeps 0 and 255 and lowers what lies
// between: 128 gives 255 * (128/255)^(5/3), about 80.8, stored as 81.
struct SDarkenCurve
{
    BYTE m_auc[256];
    SDarkenCurve()
    {
        for (int x = 0; x < 256; ++x)
            m_auc[x] = (BYTE)(int)(255.0 * std::pow(x / 255.0, 5.0 / 3.0) + 0.5);
    }
};

// Five curves of 256 entries laid end to end, curve r starting at offset 256 * r. Curve 0 is the
// whitening curve, and curves 1 to 4 are powers that darken more as r grows.
struct SStrokeCurves
{
    BYTE m_auc[256 * 5];
    SStrokeCurves()
    {
        memset(m_auc, 0, 128);
        // Together with the zeros above, this fills exactly the first 256 bytes; the loop below
        // starts at curve 1 and leaves them alone.
        memcpy(m_auc + 128, s_aucWhiteningTail, 128);
        // floor(255 (x / 255)^(r + 1)), exactly, in integers.
        for (int r = 1; r <= 4; ++r)
        {
            // Becomes 255^r, while num becomes x^(r + 1). The largest value is 255^5, about
            // 1.08e12, which needs the 64-bit type. For r = 1 and x = 128 the entry is 16384 / 255
            // = 64.
            uint64_t den = 1;
            for (int i = 0; i < r; ++i)
                den *= 255;
            for (uint64_t x = 0; x < 256; ++x)
            {
                uint64_t num = 1;
                // Runs r + 1 times, one more than the loop for den, which leaves the quotient on
                // the 0..255 scale: x = 255 gives exactly 255 for each r.
                for (int i = 0; i <= r; ++i)
                    num *= x;
                m_auc[256 * r + x] = (BYTE)(num / den);
            }
        }
    }
};

inline int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

} // namespace

// Exchanges the three bytes of two pixels; passing the same pixel twice leaves it unchanged.
void SwapPixels(BYTE* a, BYTE* b)
{
    for (int c = 0; c < 3; ++c)
    {
        BYTE t = a[c];
        a[c] = b[c];
        b[c] = t;
    }
}

// Sorts pixels first to last, both included, by rising Luma10. The indexes count pixels, not
// bytes, and a range with last <= first is left as it is.
void SortByLuma(BYTE* pixels, int first, int last)
{
    // Insertion sort: the rank filter sorts four pixels at a time.
    for (int i = first + 1; i <= last; ++i)
    {
        // The strict comparison stops at an equal luma, so pixels of equal luma keep their order.
        // RankFilter2x2 settles ties the same way.
        for (int j = i; j > first && Luma10(pixels + 3 * j) < Luma10(pixels + 3 * (j - 1)); --j)
            SwapPixels(pixels + 3 * j, pixels + 3 * (j - 1));
    }
}

const BYTE* GetDarkenCurve()
{
    // Built on the first call. C++ makes the initialisation of a local static safe when several
    // threads arrive together, and the returned pointer stays valid for later calls.
    static const SDarkenCurve s_kCurve;
    return s_kCurve.m_auc;
}

const BYTE* GetContrastCurve()
{
    return s_aucContrastCurve;
}

// Returns the start of all five curves; a caller picks one by adding 256 * r, with r from 0 to 4.
const BYTE* GetStrokeCurves()
{
    static const SStrokeCurves s_kCurves;
    return s_kCurves.m_auc;
}

namespace
{
// Sends all three channels of each pixel through the same 256-entry curve. The row is overwritten,
// so applying a curve twice compounds it.
void CurveRow(BYTE* p, WORD width, const BYTE* curve)
{
    for (int i = 0; i < 3 * (int)width; ++i)
        p[i] = curve[p[i]];
}

// Turns a pixel white when its green and red bytes both exceed the threshold. Blue is not
// consulted: with threshold 150, the pixel (20, 200, 200) becomes 255 in all channels. The
// comparison is strict, so a threshold of 255 or more changes nothing.
void WhitenDetailRow(BYTE* p, WORD width, int threshold)
{
    for (int x = 0; x < width; ++x, p += 3)
        if (p[2] > threshold && p[1] > threshold)
            p[0] = p[1] = p[2] = 255;
}

// Row i of the row set.
void WhitenBackgroundRow(BYTE* p, int i, WORD width, WORD height, int threshold)
{
    // The light falls off toward a board's edges, so its background is
    // whitened more readily there.
    constexpr int EDGE_ZONE = 100, INNER_ZONE = 200;
    // Amounts taken off the threshold, so a larger one whitens more. For a threshold of 200 the
    // edge zone uses 180, the zone between uses 195 and the centre uses the full 200.
    constexpr int EDGE_EASING = 20, MIDDLE_EASING = 5;
    // With height 1000, rows 0..99 and 901..999 are edge rows and rows 200..800 are inner ones.
    // Below a height of 200 every row is an edge row, and no row is inner below 400; columns
    // follow the same limits. The WORD operands are promoted to int, so the subtraction may go
    // negative without wrapping.
    const bool edgeRow = i < EDGE_ZONE || i > height - EDGE_ZONE;
    const bool innerRow = i >= INNER_ZONE && i <= height - INNER_ZONE;
    for (int x = 0; x < width; ++x, p += 3)
    {
        // The edge test comes first, so a pixel near one side takes the edge threshold however
        // central it is in the other direction. The centre value needs both row and column to be
        // inner.
        int t;
        if (edgeRow || x < EDGE_ZONE || x > width - EDGE_ZONE)
            t = threshold - EDGE_EASING;
        else if (innerRow && x >= INNER_ZONE && x <= width - INNER_ZONE)
            t = threshold;
        else
            t = threshold - MIDDLE_EASING;
        // All three channels must pass here, unlike in WhitenDetailRow, so a strongly coloured
        // pixel with one low channel is kept.
        if (p[0] > t && p[1] > t && p[2] > t)
            p[0] = p[1] = p[2] = 255;
    }
}
} // namespace

// Does nothing when rows or curve is null. The curve is only read and each row belongs to one
// band, so the bands need no locking.
void ApplyCurve(BYTE** rows, WORD width, WORD height, const BYTE* curve)
{
    if (!rows || !curve)
        return;
    // The lambda refers to this call's arguments, so the bands must be finished before ForEachBand
    // returns. The same holds for the other lambdas handed to the pool below.
    Platform::ForEachBand(height, 3 * (int64_t)width,
                          [&](int first, int end)
                          {
                              for (int y = first; y < end; ++y)
                                  CurveRow(rows[y], width, curve);
                          });
}

void ApplyDarkenCurve(BYTE** rows, WORD width, WORD height)
{
    ApplyCurve(rows, width, height, GetDarkenCurve());
}

void ApplyContrastCurve(BYTE** rows, WORD width, WORD height)
{
    ApplyCurve(rows, width, height, GetContrastCurve());
}

namespace
{

// Bands of the rows 1..height-2 that a 2 x 2 or 3 x 3 kernel writes, each
// with its own copies of the unfiltered rows just outside it, taken before
// any band starts: a band's neighbours may rewrite those rows meanwhile.
struct SKernelBands
{
    int m_iBands = 1;
    int m_iRows = 0; // rows written: 1..height-2
    size_t m_uiRowBytes = 0;
    // Filled once by the constructor and only read afterwards; Above and Below return pointers
    // into it.
    std::vector<BYTE> m_kHalo; // per band: the row above, the row below
    std::vector<BYTE> m_kRing; // per band: ringRows rows of scratch
    std::vector<int> m_kSums;  // per band: sumRows rows of 3 x width sums

    // Needs non-null rows and a height of at least 3, which both filters check first. It must be
    // complete before RunBands is called, because the copies have to show the image before any row
    // is rewritten.
    SKernelBands(BYTE** rows, WORD width, WORD height, int ringRows, int sumRows)
    {
        // The first and last rows lack a neighbour on one side, so they are read but never
        // written.
        m_iRows = height - 2;
        m_uiRowBytes = 3 * (size_t)width;
        m_iBands = Platform::BandCount(m_iRows, (int64_t)m_uiRowBytes * 4);
        m_kHalo.resize(m_uiRowBytes * 2 * m_iBands);
        // Row indexes are shifted by one because band rows count from image row 1. If height 10
        // gives two equal bands, they write rows 1..4 and 5..8; band 0 then keeps a copy of row 5
        // and band 1 a copy of row 4, each of which the other band rewrites.
        for (int b = 0; b < m_iBands; ++b)
        {
            memcpy(Above(b), rows[First(b) - 1], m_uiRowBytes);
            memcpy(Below(b), rows[End(b)], m_uiRowBytes);
        }
        m_kRing.resize(m_uiRowBytes * ringRows * m_iBands);
        m_iRingRows = ringRows;
        // Counted in ints, not bytes: each sum row has one int for every channel value of an image
        // row, 3 * width in all.
        m_kSums.resize(m_uiRowBytes * sumRows * m_iBands);
        m_iSumRows = sumRows;
    }
    // First and end (exclusive) row of a band.
    int First(int b) const { return 1 + Platform::BandStart(m_iRows, m_iBands, b); }
    // Equals First of the next band, so the bands meet without gap or overlap.
    int End(int b) const { return 1 + Platform::BandStart(m_iRows, m_iBands, b + 1); }
    BYTE* Above(int b) { return &m_kHalo[m_uiRowBytes * 2 * b]; }
    BYTE* Below(int b) { return &m_kHalo[m_uiRowBytes * (2 * b + 1)]; }
    // Scratch memory belonging to one band. The offset depends on m_iRingRows, so this is
    // meaningful only after the constructor has set it; Sums depends on m_iSumRows in the same
    // way.
    BYTE* Ring(int b) { return &m_kRing[m_uiRowBytes * m_iRingRows * b]; }
    int* Sums(int b) { return &m_kSums[m_uiRowBytes * m_iSumRows * b]; }

private:
    int m_iRingRows = 0;
    int m_iSumRows = 0;
};

} // namespace

// Replaces each inner pixel with the second darkest of the group formed by itself, its right
// neighbour and the two pixels below them. Whole pixels are copied, so no new colours arise. The
// outermost rows and columns keep their values, and an image under 3 pixels either way is left
// alone.
void RankFilter2x2(BYTE** rows, WORD width, WORD height)
{
    if (!rows || width < 3 || height < 3)
        return;
    // The lumas of a row are kept for the two groups of rows it is part of.
    SKernelBands bands(rows, width, height, 2, 1);
    Platform::RunBands(
        bands.m_iBands,
        [&](int band)
        {
            // A pixel's result reads its own row and the one below, so each
            // row is written only once the next has been computed from
            // unfiltered pixels.
            BYTE* pending = bands.Ring(band);
            BYTE* current = pending + bands.m_uiRowBytes;
            int* lumaHere = bands.Sums(band);
            // The single sum row holds 3 * width ints, enough for two rows of width lumas side by
            // side.
            int* lumaBelow = lumaHere + width;
            const int first = bands.First(band), end = bands.End(band);
            for (int x = 0; x < width; ++x)
                lumaHere[x] = Luma10(rows[first] + 3 * x);
            // No finished row is waiting yet. The value also keeps the copy after the loop from
            // running for an empty band.
            int pendingRow = -1;
            for (int y = first; y < end; ++y)
            {
                const BYTE* r0 = rows[y];
                // The row after the band belongs to the next band, which may already have
                // rewritten it, so the saved copy is read instead.
                const BYTE* r1 = y + 1 == end ? bands.Below(band) : rows[y + 1];
                for (int x = 0; x < width; ++x)
                    lumaBelow[x] = Luma10(r1 + 3 * x);
                for (int x = 1; x <= width - 2; ++x)
                {
                    // The second of the group sorted by luma, equal lumas in
                    // their order (left, right, below left, below right): the
                    // one with exactly one other before it.
                    const int l[4] = {lumaHere[x], lumaHere[x + 1], lumaBelow[x], lumaBelow[x + 1]};
                    const BYTE* p[4] = {r0 + 3 * x, r0 + 3 * x + 3, r1 + 3 * x, r1 + 3 * x + 3};
                    int second = 0;
                    for (int e = 0; e < 4; ++e)
                    {
                        int before = 0;
                        // Earlier entries count when equal, later ones only when strictly lower,
                        // so the four ranks are all different and exactly one entry has rank 1.
                        // For lumas 50, 20, 20, 90 the ranks are 2, 0, 1, 3 and the third pixel,
                        // below left, is chosen.
                        for (int j = 0; j < 4; ++j)
                            before += j < e ? l[j] <= l[e] : (j > e && l[j] < l[e]);
                        if (before == 1)
                            second = e;
                    }
                    memcpy(current + 3 * x, p[second], 3);
                }
                // Skips the first pixel and copies width - 2 of them, the columns the loop above
                // computed; the border columns are never filled in the scratch row.
                if (pendingRow >= 0)
                    memcpy(rows[pendingRow] + 3, pending + 3, 3 * (size_t)(width - 2));
                // Swapping pointers turns the row just computed into the pending one and frees the
                // other buffer for the next row.
                BYTE* t = pending;
                pending = current;
                current = t;
                pendingRow = y;
                // The lumas below become the lumas of the next row, so each is computed once per
                // band. The old buffer is overwritten on the next pass.
                int* u = lumaHere;
                lumaHere = lumaBelow;
                lumaBelow = u;
            }
            // The loop writes a row one turn late, so the band's last row is still in the buffer
            // here and would be lost without this copy.
            if (pendingRow >= 0)
                memcpy(rows[pendingRow] + 3, pending + 3, 3 * (size_t)(width - 2));
        });
}

// Unsharp mask: each channel value is doubled and the mean of its 3 x 3 neighbourhood, itself
// included, is subtracted. A value of 120 among eight of 100 has the sum 920 and the mean 102, and
// becomes 240 - 102 = 138. Flat areas stay as they are, and so do the outermost rows and columns.
void Sharpen3x3(BYTE** rows, WORD width, WORD height)
{
    if (!rows || width < 3 || height < 3)
        return;
    static const struct SNinths
    {
        // Replaces a division per value. Nine bytes sum to at most 9 * 255 = 2295, so 2296 entries
        // cover every index; the quotient is rounded down.
        BYTE m_auc[2296];
        SNinths()
        {
            for (int i = 0; i < 2296; ++i)
                m_auc[i] = (BYTE)(i / 9);
        }
    } s_kNinths;
    SKernelBands bands(rows, width, height, 3, 1);
    Platform::RunBands(bands.m_iBands,
                       [&](int band)
                       {
                           // Unsharpened copies of the rows above, at and below the current
                           // one, and their sums down each column of values.
                           const size_t rowBytes = bands.m_uiRowBytes;
                           BYTE* above = bands.Ring(band);
                           BYTE* here = above + rowBytes;
                           BYTE* below = here + rowBytes;
                           int* column = bands.Sums(band);
                           const int first = bands.First(band), end = bands.End(band);
                           // The row above the band may already have been sharpened by the band
                           // before it, so it comes from the saved copy. The band's first row is
                           // still unchanged, as only this band writes it.
                           memcpy(above, bands.Above(band), rowBytes);
                           memcpy(here, rows[first], rowBytes);
                           for (int y = first; y < end; ++y)
                           {
                               // Inside the band the next row has not been written yet and can be
                               // read directly. It must be copied now, because its own turn will
                               // overwrite it.
                               memcpy(below, y + 1 == end ? bands.Below(band) : rows[y + 1],
                                      rowBytes);
                               // Adding the three rows once per column lets the loop below form a
                               // nine-value sum from three additions' worth of columns.
                               for (size_t i = 0; i < rowBytes; ++i)
                                   column[i] = above[i] + here[i] + below[i];
                               BYTE* out = rows[y];
                               // Steps of 3 reach the same channel of the pixels to the left and
                               // right. The bounds leave out the first and last pixel, which lack
                               // one of these neighbours.
                               for (size_t i = 3; i < rowBytes - 3; ++i)
                               {
                                   const int sum = column[i - 3] + column[i] + column[i + 3];
                                   out[i] = (BYTE)Clamp255(2 * here[i] - s_kNinths.m_auc[sum]);
                               }
                               // Rotates the three buffers: the unsharpened current row becomes
                               // the one above, the next becomes current, and the oldest is reused
                               // for the coming row.
                               BYTE* t = above;
                               above = here;
                               here = below;
                               below = t;
                           }
                       });
}

// Scales each channel so that its mean moves to the luma of the mean colour, which removes an
// overall tint. One pass sums the channels, a table per channel is built, and a second pass
// applies them. The gains need the whole image, so the passes cannot be merged.
void GreyWorldBalance(BYTE** rows, WORD width, WORD height)
{
    if (!rows || width == 0 || height == 0)
        return;
    // Whole-number sums per band, added in band order.
    const int bandCount = Platform::BandCount(height, 3 * (int64_t)width);
    // Three sums per band, so no band writes to another's slots. Because they are integers, the
    // totals do not depend on how many bands there are.
    std::vector<uint64_t> partial(3 * (size_t)bandCount, 0);
    Platform::RunBands(bandCount,
                       [&](int band)
                       {
                           uint64_t* sum = &partial[3 * (size_t)band];
                           const int first = Platform::BandStart(height, bandCount, band);
                           const int end = Platform::BandStart(height, bandCount, band + 1);
                           for (int y = first; y < end; ++y)
                           {
                               const BYTE* p = rows[y];
                               for (int x = 0; x < width; ++x, p += 3)
                               {
                                   sum[0] += p[0];
                                   sum[1] += p[1];
                                   sum[2] += p[2];
                               }
                           }
                       });
    uint64_t sum[3] = {0, 0, 0};
    for (int band = 0; band < bandCount; ++band)
        for (int c = 0; c < 3; ++c)
            sum[c] += partial[3 * (size_t)band + c];
    const double n = (double)width * (double)height;
    float mean[3];
    for (int c = 0; c < 3; ++c)
        mean[c] = (float)((double)sum[c] / n);
    // Luma weights with red in byte 2 and blue in byte 0. Means of 100 blue, 120 green and 140 red
    // give 41.86 + 70.44 + 11.4 = 123.7; each channel's mean value is then mapped to 123.
    const float t = 0.299f * mean[2] + 0.587f * mean[1] + 0.114f * mean[0];
    BYTE table[3][256];
    for (int c = 0; c < 3; ++c)
    {
        for (int v = 0; v < 256; ++v)
        {
            // A channel that is 0 everywhere has no gain to find: it is kept.
            if (mean[c] <= 0.0f)
            {
                table[c][v] = (BYTE)v;
                continue;
            }
            float scaled = (float)v * t / mean[c];
            // Cut off at 255 before the cast, since a gain above 1 can push bright values out of a
            // byte's range; fractions are dropped.
            table[c][v] = (BYTE)(scaled >= 255.0f ? 255 : (int)scaled);
        }
    }
    Platform::ForEachBand(height, 3 * (int64_t)width,
                          [&](int first, int end)
                          {
                              for (int y = first; y < end; ++y)
                              {
                                  BYTE* p = rows[y];
                                  for (int x = 0; x < width; ++x, p += 3)
                                  {
                                      p[0] = table[0][p[0]];
                                      p[1] = table[1][p[1]];
                                      p[2] = table[2][p[2]];
                                  }
                              }
                          });
}

// Measures the luma of one block and, if it is flat and not too dark, also rewrites its pixels
// with neutral colour. The statistics keep describing the pixels as they were before that change.
// The caller must keep the rectangle inside the image, as nothing is clipped here.
void BlockLumaStatsBgr(BYTE** rows, int x, int y, int w, int h, SBlockStats& stats)
{
    // Comes before the size check, so an empty block yields zeros instead of whatever the caller's
    // structure held.
    memset(&stats, 0, sizeof(stats));
    if (w <= 0 || h <= 0)
        return;
    uint64_t sum = 0, sumSq = 0;
    uint64_t channel[3] = {0, 0, 0};
    for (int j = y; j < y + h; ++j)
    {
        const BYTE* p = rows[j] + 3 * x;
        for (int i = 0; i < w; ++i, p += 3)
        {
            // The 16.16 weights times whole values: FixedMul(w, v << 16) is
            // w v exactly, so the sum is taken directly.
            const int32_t l = (19595 * p[2] + 38470 * p[1] + 7471 * p[0]) >> 16;
            // The three weights add up to 65536, so white gives exactly 255 and the index stays
            // within the 256 bins.
            stats.m_auiHistogram[l]++;
            sum += (uint64_t)l;
            sumSq += (uint64_t)l * (uint64_t)l;
            channel[0] += p[0];
            channel[1] += p[1];
            channel[2] += p[2];
        }
    }
    const int64_t n = (int64_t)w * h;
    stats.m_iCount = (int)n;
    stats.m_iMean = (int)((int64_t)sum / n);
    // The sum of squared differences from the mean, not divided by the pixel count, so it grows
    // with the area. Lumas 100, 100, 110, 110 give (44200 * 4 - 420 * 420) / 4 = 100, four times
    // the variance of 25.
    stats.m_iDeviation = ((int64_t)sumSq * n - (int64_t)(sum * sum)) / n;
    if (!(stats.m_iDeviation < 4500 && stats.m_iMean > 10))
        return;
    // A flat block is brought to grey before it is levelled.
    const float s = 0.33f * (float)(channel[0] + channel[1] + channel[2]);
    int32_t gain[3];
    for (int c = 0; c < 3; ++c)
    {
        // A channel at 0 throughout the block keeps gain 1.
        gain[c] = channel[c] == 0 ? 0x10000 : (int32_t)(s / (float)channel[c] * 65536.0f + 0.5f);
    }
    for (int j = y; j < y + h; ++j)
    {
        BYTE* p = rows[j] + 3 * x;
        for (int i = 0; i < w; ++i, p += 3)
        {
            for (int c = 0; c < 3; ++c)
            {
                // Both factors are in 16.16 form, and the final shift keeps the whole part. A gain
                // above 1 can exceed 255, hence the limit on the next line.
                int32_t v = FixedMul((int32_t)p[c] << 16, gain[c]) >> 16;
                p[c] = (BYTE)(v > 255 ? 255 : v);
            }
        }
    }
}

// Estimates the brightness of the board in a block, as a luma in 16.16 form. The histogram must
// hold the counts of the same w * h pixels, since the divisor comes from the size. An empty block
// gives 0.
int32_t BlockWhiteLevel(const unsigned int* histogram, int w, int h)
{
    const int64_t n = (int64_t)w * h;
    if (n <= 0)
        return 0;
    // Small blocks use the mean of all their pixels. This also keeps the quarter below from being
    // zero: from 16 pixels on, f is at least 4.
    if (n <= 15)
    {
        int64_t sum = 0;
        for (int b = 0; b < 256; ++b)
            sum += (int64_t)b * histogram[b];
        return FixedDiv((int32_t)sum, (int32_t)n);
    }
    // Mean luma of the brightest quarter.
    const int64_t f = (int64_t)((float)n * 0.25f);
    int64_t taken = 0, sum = 0;
    for (int b = 255; b >= 0 && taken < f; --b)
    {
        int64_t take = histogram[b];
        // Takes only part of the last bin, so exactly f pixels are averaged. With 16 pixels, three
        // at 240 and the rest at 200, f is 4 and the level is (720 + 200) / 4 = 230.
        if (take > f - taken)
            take = f - taken;
        taken += take;
        sum += (int64_t)b * take;
    }
    return FixedDiv((int32_t)sum, (int32_t)f);
}

// Gives the k-th neighbour of a grid cell, counted from 1 and ring by ring: 1..8 touch the cell,
// 9..24 are two steps away and 25..48 three. Taking k in rising order therefore finds a nearer
// ring first. For any other k it returns false and leaves both offsets untouched.
bool SpiralOffset(int& rowOffset, int& columnOffset, int k)
{
    static const signed char s_aacOffsets[48][2] = {// ring 1
                                                    {0, -1},
                                                    {-1, -1},
                                                    {-1, 0},
                                                    {-1, 1},
                                                    {0, 1},
                                                    {1, 1},
                                                    {1, 0},
                                                    {1, -1},
                                                    // ring 2
                                                    {1, -2},
                                                    {0, -2},
                                                    {-1, -2},
                                                    {-2, -2},
                                                    {-2, -1},
                                                    {-2, 0},
                                                    {-2, 1},
                                                    {-2, 2},
                                                    {-1, 2},
                                                    {0, 2},
                                                    {1, 2},
                                                    {2, 2},
                                                    {2, 1},
                                                    {2, 0},
                                                    {2, -1},
                                                    {2, -2},
                                                    // ring 3
                                                    {2, -3},
                                                    {1, -3},
                                                    {0, -3},
                                                    {-1, -3},
                                                    {-2, -3},
                                                    {-3, -3},
                                                    {-3, -2},
                                                    {-3, -1},
                                                    {-3, 0},
                                                    {-3, 1},
                                                    {-3, 2},
                                                    {-3, 3},
                                                    {-2, 3},
                                                    {-1, 3},
                                                    {0, 3},
                                                    {1, 3},
                                                    {2, 3},
                                                    {3, 3},
                                                    {3, 2},
                                                    {3, 1},
                                                    {3, 0},
                                                    {3, -1},
                                                    {3, -2},
                                                    {3, -3}};
    if (k < 1 || k > 48)
        return false;
    rowOffset = s_aacOffsets[k - 1][0];
    columnOffset = s_aacOffsets[k - 1][1];
    return true;
}

// Evens out the lighting by dividing each block by its own white level, so that the board comes
// out near 255 everywhere. Blocks without a plausible level borrow one from a neighbour. Invalid
// sizes or null rows leave the image unchanged.
void LevelWhiteByBlocksBgr(BYTE** rows, WORD width, WORD height, int blockSize)
{
    if (!rows || width == 0 || height == 0 || blockSize <= 0 || blockSize > 0xFFFF)
        return;
    const int d = blockSize;
    const int fullRows = height / d, fullCols = width / d;
    const int partRows = height % d, partCols = width % d;
    // Leftover pixels at the right and bottom form smaller blocks of their own. For 1000 x 700
    // pixels and a block size of 300 the grid has 4 columns, the last 100 wide, and 3 rows, the
    // last 100 high.
    const int gridRows = fullRows + (partRows ? 1 : 0);
    const int gridCols = fullCols + (partCols ? 1 : 0);

    struct SBlock
    {
        // White level in 16.16 form. It is stored even for a block that fails the test, and stays
        // in use if no neighbour can replace it.
        int32_t m_iLevel = 0;
        // Set only for a block that passed on its own measurements; a borrowed level never sets
        // it.
        bool m_bValid = false;
        // Set for a measured or a borrowed level, and tells the fill that the block needs nothing
        // more.
        bool m_bUsable = false;
    };
    std::vector<SBlock> grid((size_t)gridRows * gridCols);
    // Each block is measured (and a flat one balanced) from its own pixels
    // alone: bands of block rows run on the workers, each counting the
    // blocks it could not use.
    const int bandCount = Platform::BandCount(gridRows, 3 * (int64_t)width * d);
    // One counter per band, added up after the workers are done, so no count is shared between
    // threads.
    std::vector<int> missingIn((size_t)bandCount, 0);
    Platform::RunBands(bandCount,
                       [&](int band)
                       {
                           const int firstRow = Platform::BandStart(gridRows, bandCount, band);
                           const int endRow = Platform::BandStart(gridRows, bandCount, band + 1);
                           for (int r = firstRow; r < endRow; ++r)
                           {
                               const int bh = r < fullRows ? d : partRows;
                               for (int c = 0; c < gridCols; ++c)
                               {
                                   const int bw = c < fullCols ? d : partCols;
                                   SBlockStats stats;
                                   BlockLumaStatsBgr(rows, c * d, r * d, bw, bh, stats);
                                   SBlock& block = grid[(size_t)r * gridCols + c];
                                   block.m_iLevel = BlockWhiteLevel(stats.m_auiHistogram, bw, bh);
                                   int64_t limitDeviation = 2500, limitMean = 10;
                                   if (bw != d || bh != d)
                                   {
                                       // Thresholds of a partial block scale with its area.
                                       const uint32_t area = (uint32_t)(uint16_t)bw * (uint16_t)bh;
                                       const uint32_t full = (uint32_t)(uint16_t)d * (uint16_t)d;
                                       // The deviation is a sum over pixels, so a smaller block
                                       // must meet a smaller limit. A corner of 100 x 100 with
                                       // block size 300 has area 10000 of 90000, which gives
                                       // limits of 277 and 1.
                                       limitDeviation = area * 2500u / full;
                                       limitMean = area * 10u / full;
                                   }
                                   if (stats.m_iDeviation < limitDeviation &&
                                       stats.m_iMean > limitMean)
                                       block.m_bValid = block.m_bUsable = true;
                                   else
                                       ++missingIn[(size_t)band];
                               }
                           }
                       });
    int missing = 0;
    for (int m : missingIn)
        missing += m;

    // Gives each unusable block the level of the first suitable block on the spiral, at most three
    // blocks away. It runs on the calling thread because the second round depends on the scan
    // order.
    auto fill = [&](bool anyUsable)
    {
        for (int r = 0; r < gridRows; ++r)
        {
            for (int c = 0; c < gridCols; ++c)
            {
                SBlock& block = grid[(size_t)r * gridCols + c];
                if (block.m_bUsable)
                    continue;
                for (int k = 1; k <= 48; ++k)
                {
                    int dr = 0, dc = 0;
                    SpiralOffset(dr, dc, k);
                    const int nr = r + dr, nc = c + dc;
                    if (nr < 0 || nr >= gridRows || nc < 0 || nc >= gridCols)
                        continue;
                    const SBlock& other = grid[(size_t)nr * gridCols + nc];
                    // The first round accepts only measured levels, so borrowed ones do not
                    // spread. The second also accepts borrowed ones, including those set earlier
                    // in the same round, which can carry a level further than three blocks.
                    if (anyUsable ? other.m_bUsable : other.m_bValid)
                    {
                        block.m_iLevel = other.m_iLevel;
                        block.m_bUsable = true;
                        --missing;
                        break;
                    }
                }
            }
        }
    };
    // The strict round has to come first: most direct sources are used up before levels are passed
    // on second hand. A block that neither round reaches keeps its own measured level.
    fill(false);
    if (missing > 0)
        fill(true);

    // May start only after the fill, as it reads the final levels. Each block row lies in one
    // band, so no pixel is rescaled twice.
    Platform::RunBands(bandCount,
                       [&](int band)
                       {
                           const int firstRow = Platform::BandStart(gridRows, bandCount, band);
                           const int endRow = Platform::BandStart(gridRows, bandCount, band + 1);
                           // Neighbouring blocks mostly share a level: its table is reused.
                           BYTE table[256];
                           int32_t tableLevel = 0;
                           // Forces the first block of a band to build its table, even if its
                           // level happens to equal the initial tableLevel.
                           bool haveTable = false;
                           for (int r = firstRow; r < endRow; ++r)
                           {
                               const int bh = r < fullRows ? d : partRows;
                               for (int c = 0; c < gridCols; ++c)
                               {
                                   const int bw = c < fullCols ? d : partCols;
                                   const int32_t level = grid[(size_t)r * gridCols + c].m_iLevel;
                                   if (!haveTable || level != tableLevel)
                                   {
                                       // The reciprocal of the level in 16.16 form, so each table
                                       // entry costs a multiplication instead of a division.
                                       const int32_t e = FixedDiv(0x10000, level);
                                       // min(1, v / level) x 255
                                       for (int v = 0; v < 256; ++v)
                                       {
                                           int32_t q = FixedMul(v << 16, e);
                                           // A wrapped product only comes from a vanishing level:
                                           // white.
                                           if (q > 0x10000 || q < 0)
                                               q = 0x10000;
                                           // 0xff0000 is 255 in 16.16 form. For a level of 200.0,
                                           // the value 100 comes out as 127, and 250 is held at a
                                           // ratio of 1 and becomes 255.
                                           table[v] = (BYTE)(FixedMul(q, 0xff0000) >> 16);
                                       }
                                       tableLevel = level;
                                       haveTable = true;
                                   }
                                   for (int j = r * d; j < r * d + bh; ++j)
                                   {
                                       BYTE* p = rows[j] + 3 * (c * d);
                                       for (int i = 0; i < 3 * bw; ++i)
                                           p[i] = table[p[i]];
                                   }
                               }
                           }
                       });
}

// Turns a strength into a threshold that falls as the strength rises: 0 gives 275, which no byte
// exceeds even after the edge easing of 20, 50 gives 137 and 100 gives 0.
int BackgroundThreshold(int background)
{
    return (int)(295.0 - ((double)background * 2.75 + 20.0));
}

// Scales a 0..100 setting to the byte range, rounding down, so 50 gives 127. A higher setting
// raises the threshold and whitens fewer pixels, the opposite direction to BackgroundThreshold.
int DetailThreshold(int detail)
{
    return (int)((double)detail * 2.55);
}

// Rows must not be null here, as nothing checks them; WhitenBackground expects the same.
void WhitenDetail(BYTE** rows, WORD width, WORD height, int threshold)
{
    Platform::ForEachBand(height, 3 * (int64_t)width,
                          [&](int first, int end)
                          {
                              for (int i = first; i < end; ++i)
                                  WhitenDetailRow(rows[i], width, threshold);
                          });
}

void WhitenBackground(BYTE** rows, WORD width, WORD height, int threshold)
{
    Platform::ForEachBand(height, 3 * (int64_t)width,
                          [&](int first, int end)
                          {
                              // Passes the row's index in the whole image, not in the band,
                              // because the edge zones are measured from the image borders.
                              for (int i = first; i < end; ++i)
                                  WhitenBackgroundRow(rows[i], i, width, height, threshold);
                          });
}

// Gives the same result as ApplyCurve, WhitenDetail, WhitenBackground and a second ApplyCurve run
// one after another. A null firstCurve leaves the image untouched, while a null lastCurve just
// drops the last step.
void FinishBoardRows(BYTE** rows, WORD width, WORD height, const BYTE* firstCurve,
                     int detailThreshold, int backgroundThreshold, const BYTE* lastCurve)
{
    if (!rows || !firstCurve)
        return;
    // Each step reads and writes a pixel alone, so a row may go through all
    // of them before the next row starts: one trip through memory, not four.
    Platform::ForEachBand(height, 3 * (int64_t)width,
                          [&](int first, int end)
                          {
                              for (int i = first; i < end; ++i)
                              {
                                  BYTE* p = rows[i];
                                  // The order matters: both thresholds are compared with values
                                  // already changed by the first curve, and the last curve also
                                  // acts on the pixels just set to white.
                                  CurveRow(p, width, firstCurve);
                                  WhitenDetailRow(p, width, detailThreshold);
                                  WhitenBackgroundRow(p, i, width, height, backgroundThreshold);
                                  if (lastCurve)
                                      CurveRow(p, width, lastCurve);
                              }
                          });
}
