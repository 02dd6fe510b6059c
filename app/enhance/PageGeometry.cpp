#include "app/enhance/PageGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{

// Layout codes by set of cut sides (bit 0 left, 1 top, 2 right, 3 bottom).
const int s_aiLayoutByCut[16] = {
    16,  // none
    257, // left
    258, // top
    131, // left, top
    259, // right
    513, // left, right
    132, // top, right
    66,  // left, top, right
    260, // bottom
    129, // left, bottom
    514, // top, bottom
    65,  // left, top, bottom
    130, // right, bottom
    68,  // left, right, bottom
    67,  // top, right, bottom
    32,  // all four
};

// Float to int by truncation, refusing values no picture coordinate reaches.
inline bool ToInt(double v, int& out)
{
    if (!(v > -1.0e9 && v < 1.0e9))
        return false;
    out = (int)v;
    return true;
}

inline int AngleGap(int a, int b)
{
    return std::abs(a - b);
}

} // namespace

CPageGeometry::CPageGeometry() : m_pkLines(new SLine[MAX_LINES])
{
    for (int k = 0; k < 180; ++k)
    {
        m_afSin[k] = (float)std::sin(k * 0.017453292);
        m_afCos[k] = (float)std::cos(k * 0.017453292);
    }
}

CPageGeometry::~CPageGeometry() = default;

bool BgrViewOf(const CPixelBuffer& buffer, const CBlockLock& lock, SBgrView& view)
{
    view = SBgrView();
    if (buffer.m_iFormat != PF_BGR24 || !PixelBufferHasPixels(&buffer) || buffer.m_iWidth <= 0 ||
        buffer.m_iHeight <= 0)
        return false;
    BYTE* pixels = lock.GetPointer(buffer.m_pucPixels);
    if (!pixels)
        return false;
    view.m_pucPixels = pixels;
    view.m_iWidth = buffer.m_iWidth;
    view.m_iHeight = buffer.m_iHeight;
    view.m_iStride = buffer.m_iStride;
    return true;
}

// ---------------------------------------------------------------------------
// Detection copy

bool CPageGeometry::MakeThumbnail(const CPixelBuffer& source, CPixelBuffer& thumbnail)
{
    // The copy may be asked for in place of its own source.
    CPixelBuffer own;
    const CPixelBuffer* from = &source;
    if (&source == &thumbnail)
    {
        if (!PixelBufferCopy(&own, &source))
            return false;
        from = &own;
    }
    bool done = false;
    {
        CBlockLock sourceLock(from->m_uiBlock);
        SBgrView src;
        if (BgrViewOf(*from, sourceLock, src))
        {
            ComputeTrims(src);
            const int cutW = src.m_iWidth - m_aiTrim[0] - m_aiTrim[2];
            const int cutH = src.m_iHeight - m_aiTrim[1] - m_aiTrim[3];
            int w, h;
            ThumbnailSize(src.m_iWidth, src.m_iHeight, w, h);
            if (PixelBufferCreate(&thumbnail, w, h, PF_BGR24, 0))
            {
                CBlockLock targetLock(thumbnail.m_uiBlock);
                SBgrView dst;
                if (BgrViewOf(thumbnail, targetLock, dst))
                {
                    const BYTE* cut = src.At(m_aiTrim[0], m_aiTrim[1]);
                    if (w == cutW && h == cutH)
                    {
                        for (int y = 0; y < h; ++y)
                            memcpy(dst.Row(y), cut + (ptrdiff_t)y * src.m_iStride, (size_t)w * 3);
                        done = true;
                    }
                    else
                    {
                        // Resampled straight from the trimmed rows: the same
                        // picture as cutting them out first, without the copy.
                        done = ZoomResample(cutW, cutH, 3, cut, w, h, dst.m_pucPixels,
                                            src.m_iStride, dst.m_iStride) != 0;
                    }
                }
            }
        }
    }
    PixelBufferDestroy(&own);
    return done;
}

void CPageGeometry::StripHistogram(const SBgrView& source, const RECT& strip,
                                   unsigned int histogram[3][256]) const
{
    memset(histogram, 0, sizeof(unsigned int) * 3 * 256);
    for (int y = strip.top; y <= strip.bottom; ++y)
    {
        const BYTE* p = source.At(strip.left, y);
        for (int x = strip.left; x <= strip.right; ++x, p += 3)
        {
            histogram[0][p[0]]++;
            histogram[1][p[1]]++;
            histogram[2][p[2]]++;
        }
    }
}

int CPageGeometry::BrightPercent(const unsigned int histogram[3][256], int64_t pixels) const
{
    if (pixels <= 0)
        return 0;
    int64_t count = 0;
    for (int c = 0; c < 3; ++c)
        for (int v = 245; v < 256; ++v)
            count += histogram[c][v];
    return (int)(count * 100 / (pixels * 3));
}

void CPageGeometry::ComputeTrims(const SBgrView& source)
{
    for (int& t : m_aiTrim)
        t = 0;
    const int w = source.m_iWidth, h = source.m_iHeight;
    // Too small to analyse: nothing is trimmed, so no strip leaves the picture.
    if (source.IsEmpty() || w < 16 || h < 16)
        return;
    unsigned int histogram[3][256];
    for (int side = 0; side < 4; ++side)
    {
        int trim = 10;
        for (int n = 1; n <= 11; ++n)
        {
            RECT strip;
            switch (side)
            {
            case 0:
                strip = {0, 0, n - 1, h - 1};
                break;
            case 1:
                strip = {0, 0, w - 1, n - 1};
                break;
            case 2:
                strip = {w - n, 0, w - 1, h - 1};
                break;
            default:
                strip = {0, h - n, w - 1, h - 1};
                break;
            }
            StripHistogram(source, strip, histogram);
            const int64_t pixels =
                (int64_t)(strip.right - strip.left + 1) * (strip.bottom - strip.top + 1);
            if (BrightPercent(histogram, pixels) < 96)
            {
                trim = n - 1;
                break;
            }
        }
        m_aiTrim[side] = trim;
    }
}

void CPageGeometry::ThumbnailSize(int64_t width, int64_t height, int& thumbWidth, int& thumbHeight)
{
    thumbWidth = thumbHeight = 0;
    if (width <= 0 || height <= 0)
        return;
    const int64_t boxW = height < width ? 640 : 480;
    const int64_t boxH = height < width ? 480 : 640;
    int64_t f = boxW * height <= width * boxH ? boxW * 100 / width : boxH * 100 / height;
    f = std::clamp<int64_t>(f, 1, 100);
    int64_t w = width * f / 100, h = height * f / 100;
    // A picture so long that even 1 percent overflows the box is fitted to it.
    if (w > boxW || h > boxH)
    {
        if (boxW * height <= width * boxH)
        {
            w = boxW;
            h = height * boxW / width;
        }
        else
        {
            h = boxH;
            w = width * boxH / height;
        }
    }
    thumbWidth = (int)std::max<int64_t>(w, 1);
    thumbHeight = (int)std::max<int64_t>(h, 1);
}

// ---------------------------------------------------------------------------
// Detection

int CPageGeometry::Detect(const CPixelBuffer& thumbnail)
{
    CBlockLock lock(thumbnail.m_uiBlock);
    SBgrView view;
    BgrViewOf(thumbnail, lock, view);
    return Detect(view);
}

int CPageGeometry::Detect(const SBgrView& thumbnail)
{
    m_iOutlineFound = m_iFoldFound = 0;
    m_fSkew = 0.0f;
    m_iLayout = LAYOUT_WHOLE;
    m_iLineCount = 0;
    m_iPeakRho = m_iPeakTheta = m_iPeakCell = 0;
    memset(m_aptOutline, 0, sizeof(m_aptOutline));
    memset(m_aptFoldBand, 0, sizeof(m_aptFoldBand));
    memset(m_aptFoldLine, 0, sizeof(m_aptFoldLine));
    m_puiAccumulator.reset();
    m_iAccumulatorCells = 0;

    m_iWidth = thumbnail.IsEmpty() ? 0 : thumbnail.m_iWidth;
    m_iHeight = thumbnail.IsEmpty() ? 0 : thumbnail.m_iHeight;
    m_rcEdgeBox = {m_iWidth, m_iHeight, 0, 0};
    // Too small to analyse: no outline, no fold, skew 0.
    if (m_iWidth < 16 || m_iHeight < 16)
    {
        m_kColour.clear();
        m_kGrey.clear();
        m_kEdge.clear();
        return 1;
    }
    const size_t pixels = (size_t)m_iWidth * m_iHeight;
    m_kColour.resize(pixels * 3);
    for (int y = 0; y < m_iHeight; ++y)
        memcpy(&m_kColour[(size_t)y * m_iWidth * 3], thumbnail.Row(y), (size_t)m_iWidth * 3);
    m_kGrey.assign(pixels, 0);
    m_kEdge.assign(pixels, 0);

    ToGrey();
    SobelEdges();
    FindEdgeBounds();
    ClassifyBorderLayout();
    AllocAccumulator();
    if (m_iLayout != LAYOUT_INTERIOR)
    {
        HoughVote();
        FindHoughPeak();
        CollectCandidateLines();
        MergeCandidateLines();
    }
    ChooseBorderLines();
    if (!IntersectCorners())
        return 1;
    m_iOutlineFound = 1;
    if (!AreCornersInside())
    {
        m_iOutlineFound = 0;
        m_iFoldFound = 0;
        m_fSkew = 0.0f;
        return 1;
    }
    ComputeSkewAngle(ChooseReferenceSide());
    FindFoldAndPage();
    return 1;
}

void CPageGeometry::ToGrey()
{
    const size_t pixels = (size_t)m_iWidth * m_iHeight;
    const BYTE* p = m_kColour.data();
    for (size_t i = 0; i < pixels; ++i, p += 3)
        m_kGrey[i] = (BYTE)((306 * p[2] + 601 * p[1] + 117 * p[0]) >> 10);
}

void CPageGeometry::GetNeighbourhood(const BYTE* plane, int x, int y, int out[9]) const
{
    int k = 0;
    for (int dy = -1; dy <= 1; ++dy)
    {
        const int yy = std::clamp(y + dy, 0, m_iHeight - 1);
        for (int dx = -1; dx <= 1; ++dx)
        {
            const int xx = std::clamp(x + dx, 0, m_iWidth - 1);
            out[k++] = plane[(size_t)yy * m_iWidth + xx];
        }
    }
}

void CPageGeometry::SobelEdges()
{
    const int w = m_iWidth, h = m_iHeight;
    const BYTE* g = m_kGrey.data();
    for (int y = 0; y < h; ++y)
    {
        const bool inner = y > 0 && y < h - 1;
        const BYTE* up = g + (size_t)(y > 0 ? y - 1 : 0) * w;
        const BYTE* mid = g + (size_t)y * w;
        const BYTE* down = g + (size_t)(y < h - 1 ? y + 1 : y) * w;
        BYTE* out = &m_kEdge[(size_t)y * w];
        for (int x = 0; x < w; ++x)
        {
            int n[9];
            if (inner && x > 0 && x < w - 1)
            {
                n[0] = up[x - 1], n[1] = up[x], n[2] = up[x + 1];
                n[3] = mid[x - 1], n[4] = mid[x], n[5] = mid[x + 1];
                n[6] = down[x - 1], n[7] = down[x], n[8] = down[x + 1];
            }
            else
            {
                GetNeighbourhood(g, x, y, n);
            }
            const int gx = (n[2] + 2 * n[5] + n[8]) - (n[0] + 2 * n[3] + n[6]);
            const int gy = (n[0] + 2 * n[1] + n[2]) - (n[6] + 2 * n[7] + n[8]);
            int e = std::abs(gx) + std::abs(gy);
            if (e > 255)
                e = 255;
            out[x] = (BYTE)(e < 41 ? 0 : e);
        }
    }
}

void CPageGeometry::FindEdgeBounds()
{
    RECT box = {m_iWidth, m_iHeight, 0, 0};
    for (int y = 3; y < m_iHeight; ++y)
    {
        const BYTE* e = &m_kEdge[(size_t)y * m_iWidth];
        for (int x = 3; x <= m_iWidth - 4; ++x)
        {
            if (e[x] > 80)
            {
                box.left = std::min<LONG>(box.left, x);
                box.right = std::max<LONG>(box.right, x);
                box.top = std::min<LONG>(box.top, y);
                box.bottom = std::max<LONG>(box.bottom, y);
            }
        }
    }
    m_rcEdgeBox = box;
}

bool CPageGeometry::IsStripUniform(const RECT& strip) const
{
    const int l = std::max<int>(strip.left, 0), t = std::max<int>(strip.top, 0);
    const int r = std::min<int>(strip.right, m_iWidth - 1);
    const int b = std::min<int>(strip.bottom, m_iHeight - 1);
    if (r < l || b < t)
        return false;
    int64_t sum = 0, sumSq = 0;
    const int64_t values = (int64_t)(r - l + 1) * (b - t + 1) * 3;
    for (int y = t; y <= b; ++y)
    {
        const BYTE* p = &m_kColour[((size_t)y * m_iWidth + l) * 3];
        for (int i = 0; i < (r - l + 1) * 3; ++i)
        {
            sum += p[i];
            sumSq += (int64_t)p[i] * p[i];
        }
    }
    const int64_t m = sum / values;
    if (m < 22 || m > 220)
        return false;
    const int64_t deviation = sumSq - 2 * m * sum + values * m * m;
    return (int)std::sqrt((double)(deviation / values)) <= 25;
}

void CPageGeometry::ClassifyBorderLayout()
{
    const RECT& box = m_rcEdgeBox;
    const int w = m_iWidth, h = m_iHeight;
    int cut = 0;
    if (box.left < 5 && !IsStripUniform({0, box.top, 1, box.bottom}))
        cut |= 1;
    if (box.top < 5 && !IsStripUniform({box.left, 0, box.right, 1}))
        cut |= 2;
    if (box.right > w - 6 && !IsStripUniform({w - 2, box.top, w - 1, box.bottom}))
        cut |= 4;
    if (box.bottom > h - 3 && !IsStripUniform({box.left, h - 2, box.right, h - 1}))
        cut |= 8;
    m_iLayout = s_aiLayoutByCut[cut];
}

void CPageGeometry::AllocAccumulator()
{
    m_fHalfRange = std::sqrt((float)((double)m_iWidth * m_iWidth + (double)m_iHeight * m_iHeight));
    m_iAccumulatorCells = (int)m_fHalfRange * 360;
    m_puiAccumulator.reset(new uint32_t[m_iAccumulatorCells]());
}

void CPageGeometry::HoughVote()
{
    const int rows = 2 * (int)m_fHalfRange;
    uint32_t* acc = m_puiAccumulator.get();
    const float d = m_fHalfRange;
    for (int y = 3; y < m_iHeight; ++y)
    {
        const BYTE* e = &m_kEdge[(size_t)y * m_iWidth];
        const float fy = (float)y;
        for (int x = 3; x <= m_iWidth - 4; ++x)
        {
            if (!e[x])
                continue;
            const float fx = (float)x;
            for (int k = 0; k < 180; ++k)
            {
                if (k == 45 || k == 135)
                    continue;
                const int row = (int)(d + fx * m_afCos[k] + fy * m_afSin[k] + 0.5f);
                // A rho at the very end of the range has no row of its own.
                if (row >= 0 && row < rows)
                    acc[k + row * 180]++;
            }
        }
    }
}

void CPageGeometry::FindHoughPeak()
{
    const uint32_t* acc = m_puiAccumulator.get();
    int best = 0;
    for (int i = 1; i < m_iAccumulatorCells; ++i)
        if (acc[i] > acc[best])
            best = i;
    m_iPeakCell = best;
    m_iPeakTheta = best % 180;
    m_iPeakRho = best / 180 - (int)m_fHalfRange;
}

void CPageGeometry::CollectCandidateLines()
{
    uint32_t* acc = m_puiAccumulator.get();
    const int rows = 2 * (int)m_fHalfRange;
    const uint32_t peak = m_iAccumulatorCells > 0 ? acc[m_iPeakCell] : 0;
    const uint32_t floor = (uint32_t)(int)(0.35f * (float)peak);
    for (int i = 0; i < m_iAccumulatorCells; ++i)
        if (acc[i] <= floor)
            acc[i] = 0;

    bool scan[180] = {};
    const int a = m_iPeakTheta;
    for (int d : {-1, 0, 1, 89, 90, 91})
        scan[((a + d) % 180 + 180) % 180] = true;

    m_iLineCount = 0;
    for (int theta = 0; theta < 180; ++theta)
    {
        if (!scan[theta])
            continue;
        for (int row = 0; row < rows; ++row)
        {
            const uint32_t v = acc[theta + row * 180];
            if (!v)
                continue;
            bool isPeak = true;
            for (int dr = -1; dr <= 1 && isPeak; ++dr)
                for (int dt = -1; dt <= 1; ++dt)
                {
                    const int r2 = row + dr, t2 = theta + dt;
                    if ((!dr && !dt) || r2 < 0 || r2 >= rows || t2 < 0 || t2 > 179)
                        continue;
                    if (acc[t2 + r2 * 180] > v)
                    {
                        isPeak = false;
                        break;
                    }
                }
            if (isPeak && m_iLineCount < MAX_LINES)
                m_pkLines[m_iLineCount++] = {row - (int)m_fHalfRange, theta, (int32_t)v, 0};
        }
    }
}

void CPageGeometry::MergeCandidateLines()
{
    SLine* lines = m_pkLines.get();
    for (int i = 0; i < m_iLineCount; ++i)
    {
        if (lines[i].m_iUsed)
            continue;
        lines[i].m_iUsed = 1;
        int strongest = i;
        for (int j = i + 1; j < m_iLineCount; ++j)
        {
            if (lines[j].m_iUsed)
                continue;
            const int dt = AngleGap(lines[i].m_iTheta, lines[j].m_iTheta);
            const bool same = dt <= 3 && std::abs(lines[i].m_iRho - lines[j].m_iRho) <= 6;
            const bool opposite =
                dt > 176 && dt < 180 && std::abs(lines[i].m_iRho + lines[j].m_iRho) <= 6;
            if (same || opposite)
            {
                lines[j].m_iUsed = 1;
                if (lines[j].m_iVotes > lines[strongest].m_iVotes)
                    strongest = j;
            }
        }
        lines[strongest].m_iUsed = 0;
    }
}

void CPageGeometry::FindExtremeLines(int& pMin, int& pMax, int& qMin, int& qMax) const
{
    pMin = pMax = qMin = qMax = -1;
    int pLow = 0, pHigh = 0, qLow = 0, qHigh = 0;
    const int a = m_iPeakTheta;
    for (int i = 0; i < m_iLineCount; ++i)
    {
        const SLine& l = m_pkLines[i];
        if (l.m_iUsed)
            continue;
        const int d = ((l.m_iTheta - a) % 180 + 180) % 180;
        const int r = std::abs(l.m_iRho);
        if (d < 2 || d > 178)
        {
            if (pMin < 0 || r < pLow)
                pMin = i, pLow = r;
            if (r > pHigh)
                pMax = i, pHigh = r;
        }
        else if (d > 88 && d < 92)
        {
            if (qMin < 0 || r < qLow)
                qMin = i, qLow = r;
            if (r > qHigh)
                qMax = i, qHigh = r;
        }
    }
}

void CPageGeometry::ChooseWholePageLines()
{
    SLine* lines = m_pkLines.get();
    const int n = m_iLineCount;
    // 1. The two farthest parallel lines.
    int first = -1, second = -1, best = -1;
    for (int i = 0; i < n; ++i)
    {
        if (lines[i].m_iUsed)
            continue;
        for (int j = i + 1; j < n; ++j)
        {
            if (lines[j].m_iUsed)
                continue;
            const int dt = AngleGap(lines[i].m_iTheta, lines[j].m_iTheta);
            int dist;
            if (dt <= 2)
                dist = std::abs(lines[i].m_iRho - lines[j].m_iRho);
            else if (dt > 177 && dt < 180)
                dist = std::abs(lines[i].m_iRho + lines[j].m_iRho);
            else
                continue;
            if (dist >= best)
                best = dist, first = i, second = j;
        }
    }
    if (first < 0)
        return;

    // 2. They become left and right, or top and bottom.
    int chosenA, chosenB;
    bool pairVertical = IsVertical45(lines[first].m_iTheta);
    if (pairVertical)
    {
        const bool firstRight = std::abs(lines[first].m_iRho) > std::abs(lines[second].m_iRho);
        const int right = firstRight ? first : second, left = firstRight ? second : first;
        m_akBorder[SIDE_RIGHT] = {lines[right].m_iRho, lines[right].m_iTheta};
        m_akBorder[SIDE_LEFT] = {lines[left].m_iRho, lines[left].m_iTheta};
        chosenA = left, chosenB = right;
    }
    else
    {
        const bool firstTop = std::abs(lines[first].m_iRho) <= std::abs(lines[second].m_iRho);
        int top = firstTop ? first : second;
        const int bottom = firstTop ? second : first;
        const int top0 = top;
        for (int j = 0; j < n; ++j)
        {
            // Only the merged candidates: a merged-away duplicate of the same
            // edge a degree off would tilt the side.
            if (j == top0 || j == bottom || lines[j].m_iUsed)
                continue;
            const int gain = std::abs(lines[j].m_iRho) - std::abs(lines[top0].m_iRho);
            if (AngleGap(lines[j].m_iTheta, lines[top0].m_iTheta) <= 2 && gain >= 1 && gain <= 4)
                top = j;
        }
        m_akBorder[SIDE_TOP] = {lines[top].m_iRho, lines[top].m_iTheta};
        m_akBorder[SIDE_BOTTOM] = {lines[bottom].m_iRho, lines[bottom].m_iTheta};
        chosenA = top, chosenB = bottom;
    }

    // 3. Perpendicular candidates; everything else is set aside.
    auto key = [&](int i)
    {
        const int t = lines[i].m_iTheta;
        return (t < 3 || t > 175) ? std::abs(lines[i].m_iRho) : lines[i].m_iRho;
    };
    int low = -1, high = -1;
    for (int j = 0; j < n; ++j)
    {
        if (j == chosenA || j == chosenB)
            continue;
        const int da = AngleGap(lines[j].m_iTheta, lines[chosenA].m_iTheta);
        const int db = AngleGap(lines[j].m_iTheta, lines[chosenB].m_iTheta);
        if (da >= 88 && da <= 92 && db >= 88 && db <= 92)
        {
            lines[j].m_iUsed = 0;
            if (low < 0 || key(j) < key(low))
                low = j;
            if (high < 0 || key(j) > key(high))
                high = j;
        }
        else
        {
            lines[j].m_iUsed = 1;
        }
    }
    if (low < 0)
        return;

    // 4. A stronger line close to either one takes its place.
    const int low0 = low, high0 = high;
    auto close = [&](int j, int ref)
    {
        const int dt = AngleGap(lines[j].m_iTheta, lines[ref].m_iTheta);
        return (dt <= 6 || (dt > 173 && dt < 180)) &&
               std::abs(std::abs(lines[j].m_iRho) - std::abs(lines[ref].m_iRho)) < 15;
    };
    for (int j = 0; j < n; ++j)
    {
        if (lines[j].m_iUsed || j == chosenA || j == chosenB || j == low0 || j == high0)
            continue;
        if (lines[j].m_iVotes > lines[high].m_iVotes && close(j, high0))
            high = j;
        if (lines[j].m_iVotes > lines[low].m_iVotes && close(j, low0))
            low = j;
        lines[j].m_iUsed = 1;
    }

    // 5. The perpendicular pair becomes the other two sides.
    const int tl = lines[low].m_iTheta;
    const int lowAbs = std::abs(lines[low].m_iRho), highAbs = std::abs(lines[high].m_iRho);
    // On equal distance the larger key takes the right or the top side.
    const bool lowFar = lowAbs > highAbs;
    if (tl < 46 || tl > 134)
    {
        const int right = lowFar ? low : high;
        const int left = right == low ? high : low;
        m_akBorder[SIDE_RIGHT] = {lines[right].m_iRho, lines[right].m_iTheta};
        m_akBorder[SIDE_LEFT] = {lines[left].m_iRho, lines[left].m_iTheta};
    }
    else
    {
        int top = highAbs > lowAbs ? low : high;
        const int bottom = top == low ? high : low;
        const int top0 = top;
        for (int j = 0; j < n; ++j)
        {
            // Only the merged candidates: a merged-away duplicate of the same
            // edge a degree off would tilt the side.
            if (j == top0 || j == bottom || lines[j].m_iUsed)
                continue;
            const int gain = std::abs(lines[j].m_iRho) - std::abs(lines[top0].m_iRho);
            if (AngleGap(lines[j].m_iTheta, lines[top0].m_iTheta) <= 6 && gain >= 1 && gain <= 4)
                top = j;
        }
        m_akBorder[SIDE_TOP] = {lines[top].m_iRho, lines[top].m_iTheta};
        m_akBorder[SIDE_BOTTOM] = {lines[bottom].m_iRho, lines[bottom].m_iTheta};
    }
}

void CPageGeometry::ChooseBorderLines()
{
    m_akBorder[SIDE_TOP] = {0, 90};
    m_akBorder[SIDE_RIGHT] = {m_iWidth - 1, 0};
    m_akBorder[SIDE_BOTTOM] = {m_iHeight - 1, 90};
    m_akBorder[SIDE_LEFT] = {0, 0};
    if (m_iLayout == LAYOUT_INTERIOR)
        return;
    if (m_iLayout == LAYOUT_WHOLE)
    {
        ChooseWholePageLines();
        return;
    }

    int pMin, pMax, qMin, qMax;
    FindExtremeLines(pMin, pMax, qMin, qMax);
    const bool peakVertical = m_iPeakTheta < 45 || m_iPeakTheta > 135;
    const int leftmost = peakVertical ? pMin : qMin;
    const int rightmost = peakVertical ? pMax : qMax;
    const int topmost = peakVertical ? qMin : pMin;
    const int bottommost = peakVertical ? qMax : pMax;
    const SLine* lines = m_pkLines.get();

    // Replaces the named sides only when every line they need exists.
    auto take = [&](std::initializer_list<std::pair<int, int>> sides)
    {
        for (const auto& s : sides)
            if (s.second < 0)
                return;
        for (const auto& s : sides)
            m_akBorder[s.first] = {lines[s.second].m_iRho, lines[s.second].m_iTheta};
    };
    auto horizontal = [&](int i)
    { return i >= 0 && lines[i].m_iTheta >= 45 && lines[i].m_iTheta <= 135; };
    auto vertical = [&](int i) { return i >= 0 && IsVertical45(lines[i].m_iTheta); };

    switch (m_iLayout)
    {
    case 65:
        if (vertical(pMax))
            take({{SIDE_RIGHT, pMax}});
        break;
    case 66:
        if (horizontal(pMax))
            take({{SIDE_BOTTOM, pMax}});
        break;
    case 67:
        if (vertical(pMin))
            take({{SIDE_LEFT, pMin}});
        break;
    case 68:
        if (horizontal(pMin))
            take({{SIDE_TOP, pMin}});
        break;
    case 129:
        take({{SIDE_TOP, topmost}, {SIDE_RIGHT, rightmost}});
        break;
    case 130:
        take({{SIDE_TOP, topmost}, {SIDE_LEFT, leftmost}});
        break;
    case 131:
        take({{SIDE_RIGHT, rightmost}, {SIDE_BOTTOM, bottommost}});
        break;
    case 132:
        take({{SIDE_LEFT, leftmost}, {SIDE_BOTTOM, bottommost}});
        break;
    case 257:
        take({{SIDE_TOP, topmost}, {SIDE_RIGHT, rightmost}, {SIDE_BOTTOM, bottommost}});
        break;
    case 258:
        take({{SIDE_LEFT, leftmost}, {SIDE_RIGHT, rightmost}, {SIDE_BOTTOM, bottommost}});
        break;
    case 259:
        take({{SIDE_TOP, topmost}, {SIDE_LEFT, leftmost}, {SIDE_BOTTOM, bottommost}});
        break;
    case 260:
        take({{SIDE_TOP, topmost}, {SIDE_LEFT, leftmost}, {SIDE_RIGHT, rightmost}});
        break;
    case 513:
        take({{SIDE_TOP, pMin}, {SIDE_BOTTOM, pMax}});
        break;
    case 514:
        take({{SIDE_LEFT, pMin}, {SIDE_RIGHT, pMax}});
        break;
    default:
        break;
    }
}

bool CPageGeometry::Intersect(const SBorder& a, const SBorder& b, POINT& at) const
{
    const float s1 = m_afSin[a.m_iTheta], c1 = m_afCos[a.m_iTheta];
    const float s2 = m_afSin[b.m_iTheta], c2 = m_afCos[b.m_iTheta];
    const float den = s2 * c1 - s1 * c2;
    // Parallel lines do not meet.
    if (den == 0.0f)
        return false;
    const double x = ((double)a.m_iRho * s2 - (double)b.m_iRho * s1) / den;
    const float yNum = (float)((double)b.m_iRho * c1 - (double)a.m_iRho * c2);
    const float y = yNum / den;
    int ix, iy;
    if (!ToInt(x + 0.5, ix) || !ToInt((double)(y + 0.5f), iy))
        return false;
    at = {ix, iy};
    return true;
}

bool CPageGeometry::IntersectCorners()
{
    const SBorder* b = m_akBorder;
    return Intersect(b[SIDE_TOP], b[SIDE_LEFT], m_aptOutline[0]) &&
           Intersect(b[SIDE_TOP], b[SIDE_RIGHT], m_aptOutline[1]) &&
           Intersect(b[SIDE_RIGHT], b[SIDE_BOTTOM], m_aptOutline[2]) &&
           Intersect(b[SIDE_LEFT], b[SIDE_BOTTOM], m_aptOutline[3]);
}

bool CPageGeometry::AreCornersInside() const
{
    for (const POINT& p : m_aptOutline)
        if (p.x < 0 || p.x >= m_iWidth || p.y < 0 || p.y >= m_iHeight)
            return false;
    return true;
}

int CPageGeometry::ChooseReferenceSide() const
{
    switch (m_iLayout)
    {
    case 65:
        return SIDE_RIGHT;
    case 66:
        return SIDE_BOTTOM;
    case 67:
        return SIDE_LEFT;
    case 68:
        return SIDE_TOP;
    default:
        break;
    }
    int len[4];
    for (int i = 0; i < 4; ++i)
    {
        const POINT& p = m_aptOutline[i];
        const POINT& q = m_aptOutline[(i + 1) % 4];
        const double dx = q.x - p.x, dy = q.y - p.y;
        len[i] = (int)std::sqrt(dx * dx + dy * dy);
    }
    auto cut = [&](std::initializer_list<int> sides)
    {
        for (int s : sides)
            len[s] = 0;
    };
    switch (m_iLayout)
    {
    case 129:
        cut({SIDE_BOTTOM, SIDE_LEFT});
        break;
    case 130:
        cut({SIDE_RIGHT, SIDE_BOTTOM});
        break;
    case 131:
        cut({SIDE_TOP, SIDE_LEFT});
        break;
    case 132:
        cut({SIDE_TOP, SIDE_RIGHT});
        break;
    case 257:
        cut({SIDE_LEFT});
        break;
    case 258:
        cut({SIDE_TOP});
        break;
    case 259:
        cut({SIDE_RIGHT});
        break;
    case 260:
        cut({SIDE_BOTTOM});
        break;
    case 513:
        cut({SIDE_RIGHT, SIDE_LEFT});
        break;
    case 514:
        cut({SIDE_TOP, SIDE_BOTTOM});
        break;
    default:
        break;
    }
    const int upper = len[SIDE_RIGHT] >= len[SIDE_TOP] ? SIDE_RIGHT : SIDE_TOP;
    const int lower = len[SIDE_LEFT] >= len[SIDE_BOTTOM] ? SIDE_LEFT : SIDE_BOTTOM;
    return len[lower] >= len[upper] ? lower : upper;
}

void CPageGeometry::ComputeSkewAngle(int side)
{
    m_fSkew = 0.0f;
    if (m_iLayout == LAYOUT_INTERIOR)
        return;
    const POINT& d = m_aptOutline[side];
    const POINT& e = m_aptOutline[(side + 1) % 4];
    if (d.x == e.x || d.y == e.y)
        return;
    const float s = (float)(d.y - e.y) / (float)(d.x - e.x);
    const float m = (float)(std::atan(std::fabs(s)) * 180.0 * 0.31830987732601135);
    if (m <= 45.0f)
        m_fSkew = s > 0.0f ? -m : m;
    else
        m_fSkew = s >= 0.0f ? 90.0f - m : -(90.0f - m);
}

// ---------------------------------------------------------------------------
// Fold

void CPageGeometry::RowProfile(std::vector<SProfile>& out, int h, int l, int t, int r, int b) const
{
    const float c = m_afCos[h], s = m_afSin[h];
    out.assign(std::max(b - t, 0), {-1, 0});
    for (int v = t; v < b; ++v)
    {
        int64_t sum = 0, sumSq = 0, n = 0;
        for (int u = l; u < r; ++u)
        {
            const int x = (int)((float)u * c + (float)v * s);
            const int y = (int)((float)v * c - (float)u * s);
            if (x < 0 || x >= m_iWidth || y < 0 || y >= m_iHeight)
                continue;
            const BYTE* p = &m_kColour[((size_t)y * m_iWidth + x) * 3];
            sum += p[0] + p[1] + p[2];
            sumSq += p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
            n += 3;
        }
        if (!n)
            continue;
        const int64_t mean = sum / n;
        const int64_t dev = (sumSq - 2 * mean * sum + n * mean * mean) / n;
        out[v - t] = {(int)mean, (int)std::sqrt((double)dev)};
    }
}

void CPageGeometry::ColumnProfile(std::vector<SProfile>& out, int h, int l, int t, int r,
                                  int b) const
{
    const float c = m_afCos[h], s = m_afSin[h];
    out.assign(std::max(r - l, 0), {-1, 0});
    std::vector<int64_t> sum(out.size()), sumSq(out.size()), n(out.size());
    for (int v = t; v < b; ++v)
    {
        for (int u = l; u < r; ++u)
        {
            const int x = (int)((float)u * c + (float)v * s);
            const int y = (int)((float)v * c - (float)u * s);
            if (x < 0 || x >= m_iWidth || y < 0 || y >= m_iHeight)
                continue;
            const BYTE* p = &m_kColour[((size_t)y * m_iWidth + x) * 3];
            sum[u - l] += p[0] + p[1] + p[2];
            sumSq[u - l] += p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
            n[u - l] += 3;
        }
    }
    for (size_t i = 0; i < out.size(); ++i)
    {
        if (!n[i])
            continue;
        const int64_t mean = sum[i] / n[i];
        const int64_t dev = (sumSq[i] - 2 * mean * sum[i] + n[i] * mean * mean) / n[i];
        out[i] = {(int)mean, (int)std::sqrt((double)dev)};
    }
}

bool CPageGeometry::IsProfileSteady(const std::vector<SProfile>& profile, int index,
                                    int limit) const
{
    int64_t sum = 0, n = 0;
    const int lo = std::max(index - 5, 0), hi = std::min<int>(index + 5, (int)profile.size() - 1);
    for (int i = lo; i <= hi; ++i)
        if (profile[i].m_iMean >= 0)
            sum += profile[i].m_iMean, ++n;
    if (!n)
        return false;
    const int64_t avg = sum / n;
    int64_t sq = 0;
    for (int i = lo; i <= hi; ++i)
        if (profile[i].m_iMean >= 0)
            sq += (profile[i].m_iMean - avg) * (profile[i].m_iMean - avg);
    return (int)std::sqrt((double)(sq / n)) <= limit;
}

bool CPageGeometry::FindFoldLine(bool vertical, const RECT& strip, const RECT& box, int& rho,
                                 int& theta) const
{
    const int w = m_iWidth, h = m_iHeight;
    const int l = std::max<int>(strip.left, 0), r = std::min<int>(strip.right, w - 1);
    const int t = std::max<int>(strip.top, 0), b = std::min<int>(strip.bottom, h - 1);
    if (r < l || b < t)
        return false;
    const double bw = box.right - box.left, bh = box.bottom - box.top;
    const float diag = std::sqrt((float)(bw * bw + bh * bh));
    const int half = (int)diag;
    const int rows = 2 * half + 2;
    std::vector<uint32_t> acc((size_t)rows * 180, 0);
    const BYTE* g = m_kGrey.data();
    for (int y = t; y <= b; ++y)
    {
        for (int x = l; x <= r; ++x)
        {
            const int v = g[(size_t)y * w + x];
            bool darkest = true;
            for (int d = -3; d <= 3 && darkest; ++d)
            {
                if (!d)
                    continue;
                if (vertical)
                {
                    const int xx = x + d;
                    if (xx >= 0 && xx < w && g[(size_t)y * w + xx] < v)
                        darkest = false;
                }
                else
                {
                    const int yy = y + d;
                    if (yy >= 0 && yy < h && g[(size_t)yy * w + x] < v)
                        darkest = false;
                }
            }
            if (!darkest)
                continue;
            for (int k = 0; k < 180; ++k)
            {
                const float rh = (float)x * m_afCos[k] + (float)y * m_afSin[k];
                const int row = half + (int)(rh + 0.5f);
                if (row >= 0 && row < rows)
                    acc[(size_t)k + (size_t)row * 180]++;
            }
        }
    }
    size_t best = 0;
    for (size_t i = 1; i < acc.size(); ++i)
        if (acc[i] > acc[best])
            best = i;
    if (!acc[best])
        return false;
    theta = (int)(best % 180);
    rho = (int)(best / 180) - half;
    return true;
}

namespace
{

// Value along the straight line through p and q: y at x, or x at y.
int YOnLine(POINT p, POINT q, int x)
{
    if (q.x == p.x)
        return p.y;
    return (int)((float)p.y + (float)(x - p.x) * (float)(q.y - p.y) / (float)(q.x - p.x));
}

int XOnLine(POINT p, POINT q, int y)
{
    if (q.y == p.y)
        return p.x;
    return (int)((float)p.x + (float)(y - p.y) * (float)(q.x - p.x) / (float)(q.y - p.y));
}

} // namespace

bool CPageGeometry::FoldBandFromLine(bool vertical, int centre, int rho, int theta, bool fromLine,
                                     const RECT& box, const POINT rotated[4])
{
    POINT* band = m_aptFoldBand;
    POINT* line = m_aptFoldLine;
    const int L = box.left, T = box.top, R = box.right, B = box.bottom;
    if (fromLine)
    {
        const float s = m_afSin[theta], c = m_afCos[theta];
        if (vertical)
        {
            if (std::fabs(c) < 1e-6f)
                return false;
            const int bw = (R - L) / 13;
            int xt, xb, lt, lb;
            if (!ToInt(std::fabs(((float)rho - (float)T * s) / c), xt) ||
                !ToInt(std::fabs(((float)rho - (float)B * s) / c), xb) ||
                !ToInt(((float)rho - (float)T * s) / c, lt) ||
                !ToInt(((float)rho - (float)B * s) / c, lb))
                return false;
            band[0] = {xt > L ? xt - bw : xt, T};
            band[1] = {xt < R ? xt + bw : xt, T};
            band[2] = {xb < R ? xb + bw : xb, B};
            band[3] = {xb > L ? xb - bw : xb, B};
            line[0] = {lt, T};
            line[1] = {lb, B};
        }
        else
        {
            if (std::fabs(s) < 1e-6f)
                return false;
            const int bh = (B - T) / 15;
            int yl, yr, ll, lr;
            if (!ToInt(std::fabs(((float)L * c - (float)rho) / s), yl) ||
                !ToInt(std::fabs(((float)R * c - (float)rho) / s), yr) ||
                !ToInt(((float)rho - (float)L * c) / s, ll) ||
                !ToInt(((float)rho - (float)R * c) / s, lr))
                return false;
            band[0] = {L, yl > T ? yl - bh : yl};
            band[1] = {R, yr > T ? yr - bh : yr};
            band[2] = {R, yr < B ? yr + bh : yr};
            band[3] = {L, yl < B ? yl + bh : yl};
            line[0] = {L, ll};
            line[1] = {R, lr};
        }
        return true;
    }
    // The band follows the page's own top and bottom (or left and right).
    const POINT tl = rotated[0], tr = rotated[1], br = rotated[2], bl = rotated[3];
    if (vertical)
    {
        const int bw = (R - L) / 13;
        const int x0 = centre - bw, x1 = centre + bw;
        band[0] = {x0, YOnLine(tl, tr, x0)};
        band[1] = {x1, YOnLine(tl, tr, x1)};
        band[2] = {x1, YOnLine(bl, br, x1)};
        band[3] = {x0, YOnLine(bl, br, x0)};
        line[0] = {centre, YOnLine(tl, tr, centre)};
        line[1] = {centre, YOnLine(bl, br, centre)};
    }
    else
    {
        const int bh = (B - T) / 15;
        const int y0 = centre - bh, y1 = centre + bh;
        band[0] = {XOnLine(tl, bl, y0), y0};
        band[1] = {XOnLine(tr, br, y0), y0};
        band[2] = {XOnLine(tr, br, y1), y1};
        band[3] = {XOnLine(tl, bl, y1), y1};
        line[0] = {XOnLine(tl, bl, centre), centre};
        line[1] = {XOnLine(tr, br, centre), centre};
    }
    return true;
}

void CPageGeometry::FindFoldAndPage()
{
    m_iFoldFound = 0;
    int h = (int)m_fSkew;
    if (h < 0)
        h += 90;
    const float c = m_afCos[h], s = m_afSin[h];
    POINT rc[4];
    for (int i = 0; i < 4; ++i)
    {
        const float x = (float)m_aptOutline[i].x, y = (float)m_aptOutline[i].y;
        rc[i] = {(int)(x * c - y * s), (int)(x * s + y * c)};
    }
    int L = rc[0].x, R = rc[0].x, T = rc[0].y, B = rc[0].y;
    for (const POINT& p : rc)
    {
        L = std::min<int>(L, p.x), R = std::max<int>(R, p.x);
        T = std::min<int>(T, p.y), B = std::max<int>(B, p.y);
    }
    if (R == L || B == T)
        return;
    const int cx = (L + R) >> 1, cy = (T + B) >> 1;
    POINT sorted[4] = {rc[0], rc[1], rc[2], rc[3]};
    for (const POINT& p : rc)
    {
        if (p.x < cx && p.y < cy)
            sorted[0] = p;
        else if (p.x > cx && p.y < cy)
            sorted[1] = p;
        else if (p.x > cx && p.y > cy)
            sorted[2] = p;
        else if (p.x < cx && p.y > cy)
            sorted[3] = p;
    }

    std::vector<SProfile> rows, cols;
    RowProfile(rows, h, L, T, R, B);
    ColumnProfile(cols, h, L, T, R, B);

    int rowReach, colReach, limit;
    if (m_iLayout == LAYOUT_WHOLE)
    {
        rowReach = (int)(0.15f * (float)(B - T));
        colReach = (int)(0.15f * (float)(R - L));
        limit = 50;
    }
    else
    {
        rowReach = (B - T) / 2 - 35;
        colReach = (R - L) / 2 - 35;
        limit = 35;
    }
    auto darkest = [](const std::vector<SProfile>& p, int origin, int centre, int reach)
    {
        int best = -1;
        if (reach < 0)
            return best;
        const int lo = std::max(centre - reach - origin, 0);
        const int hi = std::min<int>(centre + reach - origin, (int)p.size() - 1);
        for (int i = lo; i <= hi; ++i)
        {
            if (p[i].m_iMean < 0 || p[i].m_iMean > 200 || p[i].m_iDeviation > 30)
                continue;
            if (best < 0 || p[i].m_iMean < p[best].m_iMean)
                best = i;
        }
        return best;
    };
    const int row = darkest(rows, T, cy, rowReach);
    const int col = darkest(cols, L, cx, colReach);
    if (row < 0 && col < 0)
        return;
    const bool vertical = col >= 0 && (row < 0 || cols[col].m_iMean < rows[row].m_iMean);
    if (vertical ? !IsProfileSteady(cols, col, limit) : !IsProfileSteady(rows, row, limit))
        return;

    const RECT box = {L, T, R, B};
    const int centre = vertical ? L + col : T + row;
    if (m_iLayout == LAYOUT_INTERIOR)
    {
        const RECT strip =
            vertical ? RECT{centre - 30, T, centre + 30, B} : RECT{L, centre - 30, R, centre + 30};
        int rho = 0, theta = 0;
        if (!FindFoldLine(vertical, strip, box, rho, theta) ||
            !FoldBandFromLine(vertical, centre, rho, theta, true, box, sorted))
            return;
    }
    else if (!FoldBandFromLine(vertical, centre, 0, 0, false, box, sorted))
    {
        return;
    }

    auto back = [&](POINT& p)
    {
        const float x = (float)p.x, y = (float)p.y;
        p = {(int)(x * c + y * s), (int)(y * c - x * s)};
    };
    for (POINT& p : m_aptFoldBand)
        back(p);
    for (POINT& p : m_aptFoldLine)
        back(p);
    m_iFoldFound = 1;
}

// ---------------------------------------------------------------------------
// Back to the loaded picture

void CPageGeometry::GetDetection(const CPixelBuffer& loaded, POINT points[10], int& outlineFound,
                                 int& foldFound, float& skew) const
{
    GetDetection(loaded.m_iWidth, loaded.m_iHeight, points, outlineFound, foldFound, skew);
}

void CPageGeometry::GetDetection(int loadedWidth, int loadedHeight, POINT points[10],
                                 int& outlineFound, int& foldFound, float& skew) const
{
    outlineFound = m_iOutlineFound;
    foldFound = m_iFoldFound;
    skew = m_fSkew;
    const int w = m_iWidth, h = m_iHeight;
    if (w < 2 || h < 2)
    {
        outlineFound = foldFound = 0;
        return;
    }
    const float sx = (float)(loadedWidth - m_aiTrim[0] - m_aiTrim[2] - 1) / (float)(w - 1);
    const float sy = (float)(loadedHeight - m_aiTrim[1] - m_aiTrim[3] - 1) / (float)(h - 1);
    auto map = [&](POINT p)
    {
        return POINT{(int)(sx * (float)p.x + 0.5f) + m_aiTrim[0],
                     (int)(sy * (float)p.y + 0.5f) + m_aiTrim[1]};
    };
    if (m_iOutlineFound)
        for (int i = 0; i < 4; ++i)
            points[i] = map(m_aptOutline[i]);
    if (m_iFoldFound)
    {
        for (int i = 0; i < 4; ++i)
            points[4 + i] = map(m_aptFoldBand[i]);
        points[8] = map(m_aptFoldLine[0]);
        points[9] = map(m_aptFoldLine[1]);
    }
}
