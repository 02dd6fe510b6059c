// Page geometry: the detection chain, run on the detection copy, and its
// results taken back to the loaded picture.

#include "app/enhance/PageGeometry.h"

#include "engine/core/EngineMath.h"

#include <cmath>
#include <cstring>

namespace
{
// The cut sets below are sums of these bits: L | B is 1 + 8 = 9, the set of code 129.
constexpr int L = CPageGeometry::SIDE_BIT_LEFT, T = CPageGeometry::SIDE_BIT_TOP;
constexpr int R = CPageGeometry::SIDE_BIT_RIGHT, B = CPageGeometry::SIDE_BIT_BOTTOM;
} // namespace

// Each layout code with the sides the picture cuts off and the border lines
// its seen sides take. A page seen by one side only takes the near or far
// line of the peak's family, which must lie as that side does; a page seen
// between two opposite sides takes both lines of the peak's family as they
// are; the others take the outermost line on each seen side. The whole page
// has a choice of its own, and the interior takes nothing.
const CPageGeometry::SLayoutRule CPageGeometry::ms_akLayoutRules[16] = {
    {LAYOUT_WHOLE, 0, 0, {}},
    {LAYOUT_INTERIOR, L | T | R | B, 0, {}},
    {LAYOUT_ONE_SIDE + 1, L | T | B, 1, {{SIDE_RIGHT, LINE_MAIN_FAR}}},
    {LAYOUT_ONE_SIDE + 2, L | T | R, 1, {{SIDE_BOTTOM, LINE_MAIN_FAR}}},
    {LAYOUT_ONE_SIDE + 3, T | R | B, 1, {{SIDE_LEFT, LINE_MAIN_NEAR}}},
    {LAYOUT_ONE_SIDE + 4, L | R | B, 1, {{SIDE_TOP, LINE_MAIN_NEAR}}},
    {LAYOUT_CORNER + 1, L | B, 2, {{SIDE_TOP, LINE_TOPMOST}, {SIDE_RIGHT, LINE_RIGHTMOST}}},
    {LAYOUT_CORNER + 2, R | B, 2, {{SIDE_TOP, LINE_TOPMOST}, {SIDE_LEFT, LINE_LEFTMOST}}},
    {LAYOUT_CORNER + 3, L | T, 2, {{SIDE_RIGHT, LINE_RIGHTMOST}, {SIDE_BOTTOM, LINE_BOTTOMMOST}}},
    {LAYOUT_CORNER + 4, T | R, 2, {{SIDE_LEFT, LINE_LEFTMOST}, {SIDE_BOTTOM, LINE_BOTTOMMOST}}},
    {LAYOUT_THREE_SIDES + 1,
     L,
     3,
     {{SIDE_TOP, LINE_TOPMOST}, {SIDE_RIGHT, LINE_RIGHTMOST}, {SIDE_BOTTOM, LINE_BOTTOMMOST}}},
    {LAYOUT_THREE_SIDES + 2,
     T,
     3,
     {{SIDE_LEFT, LINE_LEFTMOST}, {SIDE_RIGHT, LINE_RIGHTMOST}, {SIDE_BOTTOM, LINE_BOTTOMMOST}}},
    {LAYOUT_THREE_SIDES + 3,
     R,
     3,
     {{SIDE_TOP, LINE_TOPMOST}, {SIDE_LEFT, LINE_LEFTMOST}, {SIDE_BOTTOM, LINE_BOTTOMMOST}}},
    {LAYOUT_THREE_SIDES + 4,
     B,
     3,
     {{SIDE_TOP, LINE_TOPMOST}, {SIDE_LEFT, LINE_LEFTMOST}, {SIDE_RIGHT, LINE_RIGHTMOST}}},
    {LAYOUT_OPPOSITE + 1, L | R, 2, {{SIDE_TOP, LINE_MAIN_NEAR}, {SIDE_BOTTOM, LINE_MAIN_FAR}}},
    {LAYOUT_OPPOSITE + 2, T | B, 2, {{SIDE_LEFT, LINE_MAIN_NEAR}, {SIDE_RIGHT, LINE_MAIN_FAR}}},
};

// A linear search for the rule that drives the border choice. On null, ChooseBorderLines keeps the
// picture's own edges as borders.
const CPageGeometry::SLayoutRule* CPageGeometry::FindLayoutRule(int code)
{
    for (const SLayoutRule& rule : ms_akLayoutRules)
        if (rule.m_iCode == code)
            return &rule;
    return nullptr;
}

// The reverse lookup. The table holds each of the 16 sets of four side bits once, so the fallback
// is reached only by a value outside 0..15; a new rule must not repeat a set, as the first match
// wins.
int CPageGeometry::LayoutOfCut(int cut)
{
    for (const SLayoutRule& rule : ms_akLayoutRules)
        if (rule.m_iCut == cut)
            return rule.m_iCode;
    return LAYOUT_WHOLE;
}

// Sides are numbered from the top and bits from the left, so a shift would not do: SIDE_TOP (0)
// gives 2, SIDE_LEFT (3) gives 1.
int CPageGeometry::SideBit(int side)
{
    static const int s_aiBit[4] = {SIDE_BIT_TOP, SIDE_BIT_RIGHT, SIDE_BIT_BOTTOM, SIDE_BIT_LEFT};
    return side >= 0 && side < 4 ? s_aiBit[side] : 0;
}

CPageGeometry::CPageGeometry() : m_pkLines(new SLine[MAX_LINES])
{
    // One entry per whole degree. Intersect indexes these tables with a line's angle unchecked, so
    // angles must stay within 0..179.
    for (int k = 0; k < 180; ++k)
    {
        m_afSin[k] = (float)std::sin(k * MathD::DEGREE_AS_WRITTEN);
        m_afCos[k] = (float)std::cos(k * MathD::DEGREE_AS_WRITTEN);
    }
}

CPageGeometry::~CPageGeometry() = default;

// The view borrows the locked memory and must not be used once the lock is gone.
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

int CPageGeometry::Detect(const CPixelBuffer& thumbnail)
{
    CBlockLock lock(thumbnail.m_uiBlock);
    SBgrView view;
    // The answer can be ignored: a refused buffer leaves the view empty, which the other overload
    // treats as a 0 x 0 picture.
    BgrViewOf(thumbnail, lock, view);
    return Detect(view);
}

// Each stage reads what earlier ones left in the members, so their order is fixed. Results are
// cleared first, so that an early return shows nothing of the previous picture; m_aiTrim is kept,
// because GetDetection still needs the trims of this copy.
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
    // Inside out, so it holds no pixel: a copy 640 wide starts with left 640 and right 0. A
    // picture too small to analyse keeps it so.
    m_rcEdgeBox = {m_iWidth, m_iHeight, 0, 0};
    // Too small to analyse: no outline, no fold, skew 0.
    if (m_iWidth < MIN_ANALYSED_SIZE || m_iHeight < MIN_ANALYSED_SIZE)
    {
        m_kColour.clear();
        m_kGrey.clear();
        m_kEdge.clear();
        return 1;
    }
    const size_t pixels = (size_t)m_iWidth * m_iHeight;
    m_kColour.resize(pixels * 3);
    // Rows are packed without the source's stride: row y starts at y * width * 3.
    for (int y = 0; y < m_iHeight; ++y)
        memcpy(&m_kColour[(size_t)y * m_iWidth * 3], thumbnail.Row(y), (size_t)m_iWidth * 3);
    m_kGrey.assign(pixels, 0);
    m_kEdge.assign(pixels, 0);

    ToGrey();
    SobelEdges();
    FindEdgeBounds();
    ClassifyBorderLayout();
    AllocAccumulator();
    // With no side in sight there is no line to look for; the line count stays 0 and the picture's
    // edges become the borders.
    if (m_iLayout != LAYOUT_INTERIOR)
    {
        HoughVote();
        FindHoughPeak();
        CollectCandidateLines();
        MergeCandidateLines();
    }
    ChooseBorderLines();
    // Fails when two adjoining borders are parallel or meet absurdly far away. Corners computed
    // before the failure stay in m_aptOutline, so only the flag tells whether they count.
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
    // The skew is the reference side's tilt from the nearer axis, at most 45 degrees either way: a
    // top side from (100, 50) to (500, 64) gives about -2.
    ComputeSkewAngle(ChooseReferenceSide());
    FindFoldAndPage();
    return 1;
}

void CPageGeometry::GetDetection(const CPixelBuffer& loaded, POINT points[10], int& outlineFound,
                                 int& foldFound, float& skew) const
{
    GetDetection(loaded.m_iWidth, loaded.m_iHeight, points, outlineFound, foldFound, skew);
}

// Writes points 0..3 only with an outline and 4..9 only with a fold; the others keep the caller's
// values, so the flags must be checked first.
void CPageGeometry::GetDetection(int loadedWidth, int loadedHeight, POINT points[10],
                                 int& outlineFound, int& foldFound, float& skew) const
{
    outlineFound = m_iOutlineFound;
    foldFound = m_iFoldFound;
    skew = m_fSkew;
    const int w = m_iWidth, h = m_iHeight;
    // The scales divide by w - 1 and h - 1. The size is also 0 before the first detection.
    if (w < 2 || h < 2)
    {
        outlineFound = foldFound = 0;
        return;
    }
    // Last pixel maps to last pixel, hence the - 1 on both sides. For a picture 1300 wide, trimmed
    // by 10 left and right, and a copy 640 wide, sx is 1279 / 639: x = 639 goes to 1279 + 10 =
    // 1289, the last column inside the trim.
    const float sx = (float)(loadedWidth - m_aiTrim[0] - m_aiTrim[2] - 1) / (float)(w - 1);
    const float sy = (float)(loadedHeight - m_aiTrim[1] - m_aiTrim[3] - 1) / (float)(h - 1);
    auto map = [&](POINT p)
    {
        // Adding a half before truncation rounds to the nearest pixel for coordinates from 0 up,
        // which AreCornersInside ensures for the outline.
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
