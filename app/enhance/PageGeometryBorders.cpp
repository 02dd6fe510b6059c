// The border choice: the four border lines the layout code asks for, their
// corners, the reference side and the skew.

#include "app/enhance/PageGeometry.h"

#include "app/enhance/Quadrangle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace
{

// A line belongs to the peak's family, or to its perpendicular one, when
// its angle lies strictly within 2 degrees of the peak's (or of 90 off it).
constexpr int FAMILY_ANGLE = 2;
// A whole page's first pair: lines within 2 degrees of parallel (or of
// opposite), measured by the distance between them.
constexpr int PAIR_ANGLE = 2;
// Its other pair: lines within 90 +-2 degrees of both lines of the first.
constexpr int PERPENDICULAR_SLACK = 2;
// Near-parallel lines closer than this many pixels of a detection copy 640
// long are one edge seen twice, a degree or two apart. Measured on generated
// photos, such lines lie up to 22 apart, the sides of a page a twentieth of
// the picture wide 24 or more, whatever widens the edge box. Two lines of
// one edge part by up to about the copy's length times sin 2 degrees, so
// the gap scales with the copy's longer side, rounded up: a picture smaller
// than 640 x 480 is its own copy, where 24 would part the sides of a small
// page.
constexpr int PAIR_MIN_GAP = 24, PAIR_GAP_LENGTH = 640;
// Above 135 degrees a line's normal points left: there -rho grows to the
// right, as rho does below 45 degrees and downwards from 45 to 135.
constexpr int NORMAL_POINTS_LEFT = 135;
// A stronger line within 6 degrees of a perpendicular side, lying less than
// 15 pixels from it, takes its place.
constexpr int REFINE_ANGLE = 6, REFINE_RHO = 15;
// The top side moves to a candidate 1 to 4 pixels below it, within
// 2 degrees of it for the first pair and 6 for the perpendicular one.
constexpr int OUTER_GAIN_MIN = 1, OUTER_GAIN_MAX = 4;
constexpr int OUTER_PAIR_ANGLE = 2, OUTER_SIDE_ANGLE = 6;

} // namespace

// Lines are ordered and compared by where they lie, one way for every angle,
// never by |rho|: |rho| turns back where rho changes sign. At the 0/180 wrap,
// ordering by |rho| below 3 and above 175 degrees and by rho between put a
// page turned 4 or 5 degrees, its right side found at both 175 and 176, at
// both ends: the right side stood for the left one too. Where a side's line
// passes left of or above the picture's corner, as near that corner a page
// turned a few degrees has, |rho| took it for the opposite side, or for a
// line of text a few |rho| away.
int CPageGeometry::Position(const SLine& line)
{
    return line.m_iTheta > NORMAL_POINTS_LEFT ? -line.m_iRho : line.m_iRho;
}

// The top side moves to a merged candidate within maxGap degrees of it that
// lies a little below it; the last such candidate wins. Only merged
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
        const int gain = Position(lines[j]) - Position(lines[top0]);
        if (AngleGap(lines[j].m_iTheta, lines[top0].m_iTheta) <= maxGap && gain >= OUTER_GAIN_MIN &&
            gain <= OUTER_GAIN_MAX)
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
        const int r = Position(l);
        if (d < FAMILY_ANGLE || d > 180 - FAMILY_ANGLE)
        {
            if (pMin < 0 || r < pLow)
                pMin = i, pLow = r;
            if (pMax < 0 || r > pHigh)
                pMax = i, pHigh = r;
        }
        else if (d > 90 - FAMILY_ANGLE && d < 90 + FAMILY_ANGLE)
        {
            if (qMin < 0 || r < qLow)
                qMin = i, qLow = r;
            if (qMax < 0 || r > qHigh)
                qMax = i, qHigh = r;
        }
    }
}

void CPageGeometry::ChooseWholePageLines()
{
    SLine* lines = m_pkLines.get();
    const int n = m_iLineCount;
    const int minGap =
        (PAIR_MIN_GAP * std::max(m_iWidth, m_iHeight) + PAIR_GAP_LENGTH - 1) / PAIR_GAP_LENGTH;
    // The two farthest parallel lines that are not one edge seen twice.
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
            if (dt <= PAIR_ANGLE)
                dist = std::abs(lines[i].m_iRho - lines[j].m_iRho);
            else if (dt >= 180 - PAIR_ANGLE && dt < 180)
                dist = std::abs(lines[i].m_iRho + lines[j].m_iRho);
            else
                continue;
            if (dist >= best && dist >= minGap)
                best = dist, first = i, second = j;
        }
    }
    if (first < 0)
        return;

    // They become left and right, or top and bottom.
    int chosenA = first, chosenB = second;
    SetOppositeSides(chosenA, chosenB, OUTER_PAIR_ANGLE);

    // Perpendicular candidates; everything else is set aside.
    auto key = [&](int i) { return Position(lines[i]); };
    int low = -1, high = -1;
    for (int j = 0; j < n; ++j)
    {
        if (j == chosenA || j == chosenB)
            continue;
        const int da = AngleGap(lines[j].m_iTheta, lines[chosenA].m_iTheta);
        const int db = AngleGap(lines[j].m_iTheta, lines[chosenB].m_iTheta);
        auto perpendicular = [](int gap)
        { return gap >= 90 - PERPENDICULAR_SLACK && gap <= 90 + PERPENDICULAR_SLACK; };
        if (perpendicular(da) && perpendicular(db))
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

    // A stronger line close to either one takes its place.
    const int low0 = low, high0 = high;
    auto close = [&](int j, int ref)
    {
        const int dt = AngleGap(lines[j].m_iTheta, lines[ref].m_iTheta);
        return (dt <= REFINE_ANGLE || (dt >= 180 - REFINE_ANGLE && dt < 180)) &&
               std::abs(Position(lines[j]) - Position(lines[ref])) < REFINE_RHO;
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

    // A perpendicular pair that is one edge seen twice (or a single line) is
    // no pair: the first pair's sides stay alone.
    const int across = AngleGap(lines[low].m_iTheta, lines[high].m_iTheta) < 90
                           ? std::abs(lines[low].m_iRho - lines[high].m_iRho)
                           : std::abs(lines[low].m_iRho + lines[high].m_iRho);
    if (across < minGap)
        return;

    // The perpendicular pair becomes the other two sides.
    SetOppositeSides(low, high, OUTER_SIDE_ANGLE);
}

// Two opposite sides by where they lie: the one further left or up becomes
// the left or the top side, the other the right or the bottom one; a top side
// then moves to a line a little below it within outerAngle degrees. On equal
// places the first given stays first.
void CPageGeometry::SetOppositeSides(int& first, int& second, int outerAngle)
{
    const SLine* lines = m_pkLines.get();
    const bool vertical = IsVertical45(lines[first].m_iTheta);
    if (Position(lines[second]) < Position(lines[first]))
        std::swap(first, second);
    if (vertical)
    {
        m_akBorder[SIDE_LEFT] = {lines[first].m_iRho, lines[first].m_iTheta};
        m_akBorder[SIDE_RIGHT] = {lines[second].m_iRho, lines[second].m_iTheta};
        return;
    }
    first = PreferOuterParallel(first, second, outerAngle);
    m_akBorder[SIDE_TOP] = {lines[first].m_iRho, lines[first].m_iTheta};
    m_akBorder[SIDE_BOTTOM] = {lines[second].m_iRho, lines[second].m_iTheta};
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

    const SLayoutRule* rule = FindLayoutRule(m_iLayout);
    if (!rule)
        return;
    int pMin, pMax, qMin, qMax;
    FindExtremeLines(pMin, pMax, qMin, qMax);
    // The peak's own family runs left to right or top to bottom.
    const bool peakVertical = m_iPeakTheta < 45 || m_iPeakTheta > 135;
    int choice[LINE_CHOICES];
    choice[LINE_MAIN_NEAR] = pMin;
    choice[LINE_MAIN_FAR] = pMax;
    choice[LINE_LEFTMOST] = peakVertical ? pMin : qMin;
    choice[LINE_RIGHTMOST] = peakVertical ? pMax : qMax;
    choice[LINE_TOPMOST] = peakVertical ? qMin : pMin;
    choice[LINE_BOTTOMMOST] = peakVertical ? qMax : pMax;
    const SLine* lines = m_pkLines.get();

    // The sides are replaced only when every line they need exists; a page
    // seen by one side only also needs its line to lie as that side does.
    int taken[3];
    for (int i = 0; i < rule->m_iTakeCount; ++i)
    {
        const STake& take = rule->m_akTake[i];
        taken[i] = choice[take.m_iLine];
        if (taken[i] < 0)
            return;
        const int theta = lines[taken[i]].m_iTheta;
        const bool upright = take.m_iSide == SIDE_LEFT || take.m_iSide == SIDE_RIGHT;
        if ((m_iLayout & LAYOUT_ONE_SIDE) &&
            !(upright ? IsVertical45(theta) : IsHorizontal45(theta)))
            return;
    }
    for (int i = 0; i < rule->m_iTakeCount; ++i)
        m_akBorder[rule->m_akTake[i].m_iSide] = {lines[taken[i]].m_iRho, lines[taken[i]].m_iTheta};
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
    const SLayoutRule* rule = FindLayoutRule(m_iLayout);
    // A page seen by one side only is measured by that side.
    if (rule && (m_iLayout & LAYOUT_ONE_SIDE))
        return rule->m_akTake[0].m_iSide;
    // Otherwise by its longest side that is not cut.
    int len[4];
    for (int i = 0; i < 4; ++i)
    {
        const POINT& p = m_aptOutline[i];
        const POINT& q = m_aptOutline[(i + 1) % 4];
        const double dx = q.x - p.x, dy = q.y - p.y;
        len[i] = rule && (rule->m_iCut & SideBit(i)) ? 0 : (int)std::sqrt(dx * dx + dy * dy);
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
    const float m = AtanDegrees(std::fabs(s));
    if (m <= 45.0f)
        m_fSkew = s > 0.0f ? -m : m;
    else
        m_fSkew = s >= 0.0f ? 90.0f - m : -(90.0f - m);
}
