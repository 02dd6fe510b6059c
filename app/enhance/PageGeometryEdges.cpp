// Grey copy, Sobel edges, the edge box and the layout code: which sides of
// the page the picture cuts off.

#include "app/enhance/PageGeometry.h"

#include "app/enhance/BoardKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// Sobel values below this are noise and become 0.
constexpr int EDGE_FLOOR = 41;
// The edge box holds the edges stronger than this.
constexpr int EDGE_STRONG = 80;
// The edge box touches a border when it comes this close to it (left and top
// below 5; right beyond W - 6; bottom beyond H - 3).
constexpr int TOUCH_LEFT = 5, TOUCH_TOP = 5, TOUCH_RIGHT = 6, TOUCH_BOTTOM = 3;
// Depth of the strip along a touched border that tells a cut page from a
// plain surface.
constexpr int BORDER_STRIP = 2;
// A strip is uniform, a table or wall rather than a cut page, when its mean
// lies in 22..220 and its values deviate from it by at most 25.
constexpr int UNIFORM_MEAN_MIN = 22, UNIFORM_MEAN_MAX = 220, UNIFORM_DEVIATION = 25;

} // namespace

void CPageGeometry::ToGrey()
{
    const size_t pixels = (size_t)m_iWidth * m_iHeight;
    const BYTE* p = m_kColour.data();
    for (size_t i = 0; i < pixels; ++i, p += 3)
        m_kGrey[i] = (BYTE)Luma10(p);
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
            out[x] = (BYTE)(e < EDGE_FLOOR ? 0 : e);
        }
    }
}

void CPageGeometry::FindEdgeBounds()
{
    RECT box = {m_iWidth, m_iHeight, 0, 0};
    for (int y = EDGE_BORDER; y < m_iHeight; ++y)
    {
        const BYTE* e = &m_kEdge[(size_t)y * m_iWidth];
        for (int x = EDGE_BORDER; x < m_iWidth - EDGE_BORDER; ++x)
        {
            if (e[x] > EDGE_STRONG)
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
    if (m < UNIFORM_MEAN_MIN || m > UNIFORM_MEAN_MAX)
        return false;
    const int64_t deviation = sumSq - 2 * m * sum + values * m * m;
    return (int)std::sqrt((double)(deviation / values)) <= UNIFORM_DEVIATION;
}

void CPageGeometry::ClassifyBorderLayout()
{
    const RECT& box = m_rcEdgeBox;
    const int w = m_iWidth, h = m_iHeight, d = BORDER_STRIP;
    // A touched side is cut unless its border strip is a plain surface.
    int cut = 0;
    if (box.left < TOUCH_LEFT && !IsStripUniform({0, box.top, d - 1, box.bottom}))
        cut |= SIDE_BIT_LEFT;
    if (box.top < TOUCH_TOP && !IsStripUniform({box.left, 0, box.right, d - 1}))
        cut |= SIDE_BIT_TOP;
    if (box.right > w - TOUCH_RIGHT && !IsStripUniform({w - d, box.top, w - 1, box.bottom}))
        cut |= SIDE_BIT_RIGHT;
    if (box.bottom > h - TOUCH_BOTTOM && !IsStripUniform({box.left, h - d, box.right, h - 1}))
        cut |= SIDE_BIT_BOTTOM;
    m_iLayout = LayoutOfCut(cut);
}
