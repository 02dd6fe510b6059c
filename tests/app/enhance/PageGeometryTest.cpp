#include "app/enhance/PageGeometry.h"

#include "app/enhance/PageScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace
{

struct SDetected
{
    int m_iLayout;
    int m_iOutline, m_iFold;
    float m_fSkew;
    POINT m_apt[4];
    POINT m_aptBand[4];
    POINT m_aptLine[2];
};

SDetected DetectScene(const SPageScene& scene)
{
    std::vector<BYTE> pixels = scene.Render();
    CPageGeometry geometry;
    EXPECT_EQ(1, geometry.Detect(ViewOf(pixels, scene.m_iWidth, scene.m_iHeight)));
    SDetected d;
    d.m_iLayout = geometry.GetLayoutCode();
    d.m_iOutline = geometry.IsOutlineFound();
    d.m_iFold = geometry.IsFoldFound();
    d.m_fSkew = geometry.GetSkew();
    for (int i = 0; i < 4; ++i)
        d.m_apt[i] = geometry.GetOutline()[i], d.m_aptBand[i] = geometry.GetFoldBand()[i];
    d.m_aptLine[0] = geometry.GetFoldLine()[0];
    d.m_aptLine[1] = geometry.GetFoldLine()[1];
    return d;
}

void Dump(const char* what, const SDetected& d)
{
    printf("%s: layout %d outline %d fold %d skew %.2f  corners", what, d.m_iLayout, d.m_iOutline,
           d.m_iFold, d.m_fSkew);
    for (auto& p : d.m_apt)
        printf(" (%d,%d)", (int)p.x, (int)p.y);
    printf(" line (%d,%d)-(%d,%d)\n", (int)d.m_aptLine[0].x, (int)d.m_aptLine[0].y,
           (int)d.m_aptLine[1].x, (int)d.m_aptLine[1].y);
}

} // namespace

TEST(PageGeometryExplore, Scenes)
{
    for (double a : {0.0, 3.0, -7.0})
    {
        SPageScene s;
        s.m_dAngle = a;
        Dump("whole", DetectScene(s));
        double c[4][2];
        s.Corners(c);
        printf("  want (%.1f,%.1f) (%.1f,%.1f) (%.1f,%.1f) (%.1f,%.1f)\n", c[0][0], c[0][1], c[1][0],
               c[1][1], c[2][0], c[2][1], c[3][0], c[3][1]);
    }
}

TEST(PageGeometryExplore, Cut)
{
    struct
    {
        const char* name;
        double cx, cy, hw, hh, a;
    } cases[] = {
        {"left", 150, 240, 200, 150, 2},      {"left+top", 150, 100, 200, 150, -2},
        {"left+top+bottom", 150, 240, 200, 300, 1}, {"right", 500, 240, 200, 150, 0},
        {"bottom", 320, 400, 200, 150, 0},   {"left+right", 320, 240, 400, 150, 0},
        {"interior", 320, 240, 500, 400, 0},
    };
    for (auto& c : cases)
    {
        SPageScene s;
        s.m_dCentreX = c.cx, s.m_dCentreY = c.cy, s.m_dHalfWidth = c.hw, s.m_dHalfHeight = c.hh;
        s.m_dAngle = c.a;
        Dump(c.name, DetectScene(s));
        double k[4][2];
        s.Corners(k);
        printf("  want (%.1f,%.1f) (%.1f,%.1f) (%.1f,%.1f) (%.1f,%.1f)\n", k[0][0], k[0][1], k[1][0],
               k[1][1], k[2][0], k[2][1], k[3][0], k[3][1]);
    }
    for (double g : {0.0, 20.0, 150.0})
    {
        SPageScene s;
        s.m_dHalfWidth = 280, s.m_dHalfHeight = 180, s.m_dGutter = g;
        Dump("gutter", DetectScene(s));
        s.m_dAngle = -4;
        Dump("gutter-4", DetectScene(s));
    }
}
