// The fold search: in a frame turned upright by the skew, the darkest steady
// row or column near the page's middle, and the fold band around it.

#include "app/enhance/PageGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{

// On a whole page the fold is looked for within 15 % of the box either side
// of its middle, and must hold steady within 50.
constexpr float WHOLE_REACH = 0.15f;
// Largest standard deviation, in 0..255 colour values, that IsProfileSteady accepts among the
// means around the chosen row or column.
constexpr int WHOLE_STEADY = 50;
// On a cut page it may lie anywhere but the outer 35 pixels of the box, and
// must hold steady within 35.
constexpr int CUT_MARGIN = 35;
// The same measure as WHOLE_STEADY, but stricter, to go with the much wider search range on a cut
// page.
constexpr int CUT_STEADY = 35;
// A fold row or column is no brighter than 200 on average and deviates from
// that by at most 30.
constexpr int FOLD_MAX_MEAN = 200, FOLD_MAX_DEVIATION = 30;
// Steady: the means 5 rows or columns either side deviate little.
constexpr int STEADY_REACH = 5;
// The fold line of a page seen only inside is searched for within 30 pixels
// either side of the darkest row or column.
constexpr int FOLD_STRIP_HALF = 30;
// A pixel votes for the fold line when nothing within 3 pixels across the
// fold is darker.
constexpr int DARKEST_REACH = 3;
// The fold band is 2/13 of the box wide (a vertical fold) or 2/15 of it high.
constexpr int BAND_WIDTH_PARTS = 13, BAND_HEIGHT_PARTS = 15;

// Value along the straight line through p and q: y at x, or x at y.
int YOnLine(POINT p, POINT q, int x)
{
    // A vertical line has no single y, so p's is returned and the division by zero is avoided.
    // Otherwise x may lie outside p..q and the line is extended: p = (0, 10), q = (100, 30) gives
    // 20 at x = 50 and 40 at x = 150.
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

// Looks up the colour pixel under a point of the turned frame by applying the inverse of the turn
// FindFoldAndPage gives the corners; the two formulas must stay a matching pair. Returns null
// outside the picture, which happens because the box around a turned page can reach past the
// picture's edges.
const BYTE* CPageGeometry::TurnedPixel(int u, int v, float c, float s) const
{
    const int x = (int)((float)u * c + (float)v * s);
    const int y = (int)((float)v * c - (float)u * s);
    if (x < 0 || x >= m_iWidth || y < 0 || y >= m_iHeight)
        return nullptr;
    return &m_kColour[((size_t)y * m_iWidth + x) * 3];
}

// Mean and standard deviation from running sums, so no second pass over the pixels is needed.
// Values 10 and 20 give sum 30, sumSq 500, mean 15, and (500 - 900 + 450) / 2 = 25, hence
// deviation 5. A mean of -1 marks a line without samples, and the callers must skip it.
CPageGeometry::SProfile CPageGeometry::ProfileOf(int64_t sum, int64_t sumSq, int64_t n)
{
    if (!n)
        return {-1, 0};
    const int64_t mean = sum / n;
    // This is the sum of squares about the truncated mean itself, so it cannot go negative and the
    // root is always defined.
    const int64_t dev = (sumSq - 2 * mean * sum + n * mean * mean) / n;
    return {(int)mean, (int)std::sqrt((double)dev)};
}

// Profiles each row v in t..b-1 over columns l..r-1 of the turned frame; entry 0 of the result
// belongs to row t, so callers add t back.
void CPageGeometry::RowProfile(std::vector<SProfile>& out, int h, int l, int t, int r, int b) const
{
    const float c = m_afCos[h], s = m_afSin[h];
    out.assign(std::max(b - t, 0), {-1, 0});
    for (int v = t; v < b; ++v)
    {
        int64_t sum = 0, sumSq = 0, n = 0;
        for (int u = l; u < r; ++u)
        {
            const BYTE* p = TurnedPixel(u, v, c, s);
            if (!p)
                continue;
            // The three channels count as separate samples, so strong colour raises the deviation
            // too: a plain row of (200, 100, 0) has mean 100 but deviation 81, too much for a
            // fold.
            sum += p[0] + p[1] + p[2];
            sumSq += p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
            n += 3;
        }
        out[v - t] = ProfileOf(sum, sumSq, n);
    }
}

// Counterpart of RowProfile for columns, with entry 0 standing for column l. It still walks row by
// row and keeps one set of sums per column, so the profiles are only worked out after the whole
// box has been read.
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
            const BYTE* p = TurnedPixel(u, v, c, s);
            if (!p)
                continue;
            sum[u - l] += p[0] + p[1] + p[2];
            sumSq[u - l] += p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
            n[u - l] += 3;
        }
    }
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = ProfileOf(sum[i], sumSq[i], n[i]);
}

// Measures how far the means around index spread about their own average. The window holds up to
// 11 entries, is shortened at the ends of the profile and passes over entries without samples; if
// none is left the answer is false.
bool CPageGeometry::IsProfileSteady(const std::vector<SProfile>& profile, int index,
                                    int limit) const
{
    int64_t sum = 0, n = 0;
    const int lo = std::max(index - STEADY_REACH, 0);
    const int hi = std::min<int>(index + STEADY_REACH, (int)profile.size() - 1);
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

// A small Hough search inside the strip, with one accumulator column per degree and one row per
// unit of rho. Rho is stored shifted by half so that negative values get a row as well. Returns
// false when the clipped strip is empty or no cell has a vote.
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
            for (int d = -DARKEST_REACH; d <= DARKEST_REACH && darkest; ++d)
            {
                if (!d)
                    continue;
                if (vertical)
                {
                    const int xx = x + d;
                    // Only a strictly darker neighbour disqualifies the pixel, so equal neighbours
                    // all vote; neighbours beyond the picture are ignored.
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
                // x and y count from the picture's origin while the rows are sized by the box's
                // diagonal, so this check is what keeps the write inside acc.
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
    // Undoes the cell index: with half = 500, cell 90030 is row 500 and angle 30, so rho is 0.
    theta = (int)(best % 180);
    rho = (int)(best / 180) - half;
    return true;
}

// Fills the fold band and the fold line in the turned frame, either from a Hough line (fromLine)
// or from centre and the page's corners. The band's corners run top left, top right, bottom right,
// bottom left. Each false return comes before the first write, so a failure leaves both arrays as
// they were.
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
            // A line at about 90 degrees runs along the rows and never crosses T and B at a
            // definite x. The tolerance is needed because a float cosine of 90 degrees need not be
            // exactly 0.
            if (std::fabs(c) < 1e-6f)
                return false;
            const int bw = (R - L) / BAND_WIDTH_PARTS;
            int xt, xb, lt, lb;
            if (!ToInt(std::fabs(((float)rho - (float)T * s) / c), xt) ||
                !ToInt(std::fabs(((float)rho - (float)B * s) / c), xb) ||
                !ToInt(((float)rho - (float)T * s) / c, lt) ||
                !ToInt(((float)rho - (float)B * s) / c, lb))
                return false;
            // An end at or past a side of the box is not widened beyond that side: with L = 0, R =
            // 1300 and bw = 100, xt = 1300 gives 1200 and 1300.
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
            const int bh = (B - T) / BAND_HEIGHT_PARTS;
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
        // bw is the half width: a box 1300 wide gives 100, so a fold at 650 gets a band from 550
        // to 750.
        const int bw = (R - L) / BAND_WIDTH_PARTS;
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
        const int bh = (B - T) / BAND_HEIGHT_PARTS;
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

// Turns the outline upright, profiles its box, picks the darkest row or column, checks that it is
// steady, builds the band and turns the result back to picture coordinates. m_iFoldFound is
// cleared first and set last, so after an early return the band and line must not be read as a
// result.
void CPageGeometry::FindFoldAndPage()
{
    m_iFoldFound = 0;
    int h = (int)m_fSkew;
    // A negative skew is swapped for the turn a quarter further on, which also squares the page up
    // and gives a usable table index: -10.4 becomes -10, then 80. Rows and columns then trade
    // places, which does no harm since the result is turned back by the same angle.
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
    // Corners are put in order by their quadrant about the box's middle, as the turn may have
    // moved them round. A slot that no corner claims keeps the one that came in at that index.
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
        rowReach = (int)(WHOLE_REACH * (float)(B - T));
        colReach = (int)(WHOLE_REACH * (float)(R - L));
        limit = WHOLE_STEADY;
    }
    else
    {
        // Negative for a box under 70 pixels high, in which case the search below finds no row.
        rowReach = (B - T) / 2 - CUT_MARGIN;
        colReach = (R - L) / 2 - CUT_MARGIN;
        limit = CUT_STEADY;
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
            if (p[i].m_iMean < 0 || p[i].m_iMean > FOLD_MAX_MEAN ||
                p[i].m_iDeviation > FOLD_MAX_DEVIATION)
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
    // A column must be strictly darker to win, so a tie goes to the row. Only the winner is tested
    // for steadiness; the loser is not tried in its place.
    const bool vertical = col >= 0 && (row < 0 || cols[col].m_iMean < rows[row].m_iMean);
    if (vertical ? !IsProfileSteady(cols, col, limit) : !IsProfileSteady(rows, row, limit))
        return;

    const RECT box = {L, T, R, B};
    const int centre = vertical ? L + col : T + row;
    if (m_iLayout == LAYOUT_INTERIOR)
    {
        const RECT strip = vertical
                               ? RECT{centre - FOLD_STRIP_HALF, T, centre + FOLD_STRIP_HALF, B}
                               : RECT{L, centre - FOLD_STRIP_HALF, R, centre + FOLD_STRIP_HALF};
        int rho = 0, theta = 0;
        if (!FindFoldLine(vertical, strip, box, rho, theta) ||
            !FoldBandFromLine(vertical, centre, rho, theta, true, box, sorted))
            return;
    }
    else if (!FoldBandFromLine(vertical, centre, 0, 0, false, box, sorted))
    {
        return;
    }

    // Inverse of the turn applied to the corners above, as in TurnedPixel; it has to use the same
    // c and s.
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
