// The Hough search for straight edges: votes, the peak, the candidate lines
// near the peak's direction and its perpendicular, and their merging.

#include "app/enhance/PageGeometry.h"

#include "platform/parallel/WorkerPool.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// The diagonals do not vote: a page side is never taken at 45 or 135 degrees.
constexpr int DIAGONAL_A = 45, DIAGONAL_B = 135;
// Cells with no more than this share of the peak's votes are cleared.
constexpr float PEAK_SHARE = 0.35f;
// Only the peak's direction and its perpendicular are scanned for
// candidates, give or take one degree.
constexpr int SCANNED_ANGLES[6] = {-1, 0, 1, 89, 90, 91};
// Candidates within 3 degrees and 6 pixels of rho of each other (or of each
// other's opposite) are one edge; the strongest stands for it.
constexpr int MERGE_ANGLE = 3, MERGE_RHO = 6;

} // namespace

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
    // The edge pixels once, in reading order.
    std::vector<POINT> edges;
    for (int y = EDGE_BORDER; y < m_iHeight; ++y)
    {
        const BYTE* e = &m_kEdge[(size_t)y * m_iWidth];
        for (int x = EDGE_BORDER; x < m_iWidth - EDGE_BORDER; ++x)
            if (e[x])
                edges.push_back({x, y});
    }
    // Every edge pixel votes for the angles first..end-1, into rows of
    // votes `width` cells apart.
    auto vote = [&](int first, int end, uint32_t* votes, int width)
    {
        for (const POINT& p : edges)
        {
            const float fx = (float)p.x, fy = (float)p.y;
            for (int k = first; k < end; ++k)
            {
                if (k == DIAGONAL_A || k == DIAGONAL_B)
                    continue;
                const int row = (int)(d + fx * m_afCos[k] + fy * m_afSin[k] + 0.5f);
                // A rho at the very end of the range has no row of its own.
                if (row >= 0 && row < rows)
                    votes[(size_t)row * width + (k - first)]++;
            }
        }
    };
    const int bands = Platform::BandCount(180, (int64_t)edges.size() * 16);
    if (bands == 1)
    {
        vote(0, 180, acc, 180);
        return;
    }
    // Bands of angles vote on the workers, each into an array of its own (a
    // band's angles are not whole cache lines of the accumulator's rows),
    // copied into its columns of the accumulator when the band is done.
    std::vector<std::vector<uint32_t>> own((size_t)bands);
    for (int band = 0; band < bands; ++band)
        own[(size_t)band].assign((size_t)rows * (Platform::BandStart(180, bands, band + 1) -
                                                 Platform::BandStart(180, bands, band)),
                                 0);
    Platform::RunBands(bands,
                       [&](int band)
                       {
                           const int first = Platform::BandStart(180, bands, band);
                           const int width = Platform::BandStart(180, bands, band + 1) - first;
                           uint32_t* votes = own[(size_t)band].data();
                           vote(first, first + width, votes, width);
                           for (int row = 0; row < rows; ++row)
                               memcpy(acc + (size_t)row * 180 + first, votes + (size_t)row * width,
                                      sizeof(uint32_t) * width);
                       });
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
    const uint32_t floor = (uint32_t)(int)(PEAK_SHARE * (float)peak);
    for (int i = 0; i < m_iAccumulatorCells; ++i)
        if (acc[i] <= floor)
            acc[i] = 0;

    bool scan[180] = {};
    const int a = m_iPeakTheta;
    for (int d : SCANNED_ANGLES)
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
            const bool same =
                dt <= MERGE_ANGLE && std::abs(lines[i].m_iRho - lines[j].m_iRho) <= MERGE_RHO;
            const bool opposite = dt >= 180 - MERGE_ANGLE && dt < 180 &&
                                  std::abs(lines[i].m_iRho + lines[j].m_iRho) <= MERGE_RHO;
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
