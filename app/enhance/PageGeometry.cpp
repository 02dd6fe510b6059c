// Page geometry: the detection chain, run on the detection copy, and its
// results taken back to the loaded picture.

#include "app/enhance/PageGeometry.h"

#include <cmath>
#include <cstring>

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
