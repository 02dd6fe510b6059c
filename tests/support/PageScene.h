#pragma once
// Synthetic photos of book pages for the page-geometry tests and benchmark: a
// white page with dark text bars on a darker textured background.

#include "app/enhance/PageGeometry.h"

#include <cmath>
#include <cstdint>
#include <vector>

struct SPageScene
{
    int m_iWidth = 640, m_iHeight = 480;
    double m_dCentreX = 320, m_dCentreY = 240;
    double m_dHalfWidth = 200, m_dHalfHeight = 150; // page half-size
    double m_dAngle = 0;                            // degrees, counter-clockwise on screen
    bool m_bBars = true;
    bool m_bWords = false;  // dense text over the whole page
    double m_dGutter = 1e9; // page-frame x of a spine shadow
    BYTE m_ucPage = 238;
    double m_dScale = 1; // size of text and spine against 640 x 480
    // A plain page (no text, no spine) given by its four screen corners
    // (top-left, top-right, bottom-right, bottom-left, convex), as a photo
    // taken at a slant shows it; the centre, half-size and angle above then
    // do not apply.
    bool m_bQuad = false;
    double m_adQuad[4][2] = {};
    // Light 4 x 4 specks on the desk, centred at these points: they widen the
    // edge box without making a line.
    std::vector<POINT> m_kSpecks;
    // A flecked cloth desk: one desk pixel in 150 is a fibre this much lighter
    // or darker (0: none). The fibres reach every border, so the edge box is
    // the whole picture, yet lie too sparse to make a line.
    int m_iFibres = 0;
    // A plain desk of one grey, without the wood's grain.
    bool m_bPlainDesk = false;

    void SetQuad(const double corners[4][2])
    {
        m_bQuad = true;
        for (int i = 0; i < 4; ++i)
            m_adQuad[i][0] = corners[i][0], m_adQuad[i][1] = corners[i][1];
    }
    // Whether a screen point lies on the quadrangle page: on the inner side
    // of each of its sides, which run clockwise on screen.
    bool InQuad(double x, double y) const
    {
        for (int i = 0; i < 4; ++i)
        {
            const double* p = m_adQuad[i];
            const double* q = m_adQuad[(i + 1) % 4];
            if ((q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]) < 0)
                return false;
        }
        return true;
    }

    // Screen position of a page-frame point.
    void ToScreen(double px, double py, double& x, double& y) const
    {
        const double a = m_dAngle * M_PI / 180.0;
        x = m_dCentreX + px * std::cos(a) + py * std::sin(a);
        y = m_dCentreY - px * std::sin(a) + py * std::cos(a);
    }
    // Corners top-left, top-right, bottom-right, bottom-left on screen.
    void Corners(double out[4][2]) const
    {
        if (m_bQuad)
        {
            for (int i = 0; i < 4; ++i)
                out[i][0] = m_adQuad[i][0], out[i][1] = m_adQuad[i][1];
            return;
        }
        const double hw = m_dHalfWidth, hh = m_dHalfHeight;
        const double c[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        for (int i = 0; i < 4; ++i)
            ToScreen(c[i][0], c[i][1], out[i][0], out[i][1]);
    }

    void Render(BYTE* pixels, int stride) const
    {
        const double a = m_dAngle * M_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
        for (int y = 0; y < m_iHeight; ++y)
        {
            BYTE* row = pixels + (ptrdiff_t)y * stride;
            for (int x = 0; x < m_iWidth; ++x)
            {
                const double dx = x - m_dCentreX, dy = y - m_dCentreY;
                const double px = dx * ca - dy * sa, py = dx * sa + dy * ca;
                int v;
                const bool onPage =
                    m_bQuad ? InQuad(x, y)
                            : std::fabs(px) <= m_dHalfWidth && std::fabs(py) <= m_dHalfHeight;
                bool onSpeck = false;
                for (const POINT& speck : m_kSpecks)
                    onSpeck |=
                        x >= speck.x - 2 && x < speck.x + 2 && y >= speck.y - 2 && y < speck.y + 2;
                if ((onPage && m_bQuad) || onSpeck)
                {
                    v = m_ucPage;
                }
                else if (onPage)
                {
                    v = m_ucPage;
                    // Text and spine are laid out at detection-copy size.
                    const double fromTop = (py + m_dHalfHeight) / m_dScale;
                    const double gutter = std::fabs(px - m_dGutter) / m_dScale;
                    const double halfWidth = m_dHalfWidth / m_dScale;
                    const double height = 2 * m_dHalfHeight / m_dScale;
                    if (m_bBars && gutter > 25 && std::fabs(px / m_dScale) < halfWidth - 25 &&
                        fromTop > 30 && fromTop < height - 30 && std::fmod(fromTop, 22.0) < 5.0)
                        v = 45;
                    if (m_bWords && gutter > 25 && std::fmod(px / m_dScale + 1005.0, 16.0) < 11.0 &&
                        std::fmod(fromTop + 1000.0, 10.0) < 4.0)
                        v = 45;
                    if (gutter < 40)
                        v = (int)(v - 120 * std::exp(-(gutter * gutter) / 200.0));
                }
                else if (m_bPlainDesk)
                {
                    v = 100;
                }
                else
                {
                    // Wood-like texture with small steps only.
                    uint32_t hsh = (uint32_t)x * 73856093u ^ (uint32_t)y * 19349663u;
                    hsh ^= hsh >> 13;
                    v = 95 + (int)(hsh % 9) + (int)(6 * std::sin(y * 0.05));
                    if (m_iFibres && (hsh >> 8) % 150 == 0)
                        v += (hsh & 16) ? m_iFibres : -m_iFibres;
                }
                row[3 * x] = (BYTE)(v * 9 / 10);
                row[3 * x + 1] = (BYTE)v;
                row[3 * x + 2] = (BYTE)std::min(255, v + 4);
            }
        }
    }

    std::vector<BYTE> Render() const
    {
        std::vector<BYTE> pixels((size_t)m_iWidth * m_iHeight * 3);
        Render(pixels.data(), m_iWidth * 3);
        return pixels;
    }
};

inline SBgrView ViewOf(std::vector<BYTE>& pixels, int w, int h)
{
    SBgrView v;
    v.m_pucPixels = pixels.data();
    v.m_iWidth = w;
    v.m_iHeight = h;
    v.m_iStride = w * 3;
    return v;
}

// A small packed 24-bit picture for the full-size page operations.
struct SPicture
{
    int m_iWidth, m_iHeight;
    std::vector<BYTE> m_kPixels;
    SPicture(int w, int h, BYTE fill)
        : m_iWidth(w), m_iHeight(h), m_kPixels((size_t)w * h * 3, fill)
    {
    }
    SBgrView View() { return ViewOf(m_kPixels, m_iWidth, m_iHeight); }
    const BYTE* At(int x, int y) const { return &m_kPixels[((size_t)y * m_iWidth + x) * 3]; }
    void Texture()
    {
        for (size_t i = 0; i < m_kPixels.size(); ++i)
            m_kPixels[i] = (BYTE)(40 + (i * 37 % 150));
    }
};
