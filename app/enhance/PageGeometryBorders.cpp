// The border choice: the four border lines the layout code asks for, their
// corners, the reference side and the skew.

#include "app/enhance/PageGeometry.h"

#include <cmath>
#include <cstdlib>

// The top side moves to a merged candidate within maxGap degrees of it that
// lies 1 to 4 further out; the last such candidate wins. Only merged
// candidates count: a merged-away duplicate of the same edge a degree off
// would tilt the side.
int CPageGeometry::PreferOuterParallel(int top, int bottom, int maxGap) const
{
    const SLine* lines = m_pkLines.get();
    const int top0 = top;
    for (int j = 0; j < m_iLineCount; ++j)
    {
        if (j == top0 || j == bottom || lines[j].m_iUsed)
            continue;
        const int gain = std::abs(lines[j].m_iRho) - std::abs(lines[top0].m_iRho);
        if (AngleGap(lines[j].m_iTheta, lines[top0].m_iTheta) <= maxGap && gain >= 1 && gain <= 4)
            top = j;
    }
    return top;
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
        top = PreferOuterParallel(top, bottom, 2);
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
        top = PreferOuterParallel(top, bottom, 6);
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
