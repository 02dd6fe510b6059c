#include "platform/ui/PaintDC.h"
#include "WndTestSupport.h"
#include "platform/ui/WndClass.h"
#include "support/RunProgram.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
// A window whose WM_PAINT runs a test's drawing through CPaintDC.
class CPaintingWnd : public CRecordingWnd
{
public:
    std::function<void(CPaintDC&)> m_fnDraw;
    int m_nPaints = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT)
        {
            CRecordingWnd::WindowProc(message, wParam, lParam);
            ++m_nPaints;
            CPaintDC dc(this);
            if (m_fnDraw)
                m_fnDraw(dc);
            return 0;
        }
        return CRecordingWnd::WindowProc(message, wParam, lParam);
    }
};

QImage Grab(CWnd& wnd)
{
    return wnd.GetClientWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What a shown window has on the screen, without painting it again (a grab
// of the widget would paint it anew, which erases as an exposure does).
QImage Screen(CWnd& wnd)
{
    QWidget* pClient = wnd.GetClientWidget();
    const QPoint offset = pClient->mapTo(pClient->window(), QPoint(0, 0));
    return pClient->screen()
        ->grabWindow(pClient->window()->winId(), offset.x(), offset.y(), pClient->width(),
                     pClient->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

COLORREF PixelAt(const QImage& image, int x, int y)
{
    QRgb rgb = image.pixel(x, y);
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

int CountDark(const QImage& image, QRect area)
{
    int nDark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            nDark += qGray(image.pixel(x, y)) < 128;
    return nDark;
}

TEST(PaintDCTest, WhatThePaintHandlerDrawsIsWhatTheWindowShows)
{
    CPaintingWnd wnd;
    wnd.m_fnDraw = [](CPaintDC& dc)
    {
        RECT client = dc.GetPaintRect();
        dc.FillSolidRect(&client, RGB(0, 0, 255));
        dc.FillSolidRect(10, 12, 20, 8, RGB(255, 0, 0));
        CPen pen(PS_SOLID, 1, RGB(0, 255, 0));
        dc.SelectObject(&pen);
        dc.MoveTo(0, 40);
        dc.LineTo(64, 40);
    };
    ASSERT_TRUE(wnd.Create(nullptr, "", WS_OVERLAPPED, MakeRect(0, 0, 64, 48), nullptr, 0));
    const QImage image = Grab(wnd);
    ASSERT_EQ(image.size(), QSize(64, 48));
    EXPECT_EQ(wnd.m_nPaints, 1);
    EXPECT_EQ(PixelAt(image, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(PixelAt(image, 10, 12), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(image, 29, 19), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(image, 30, 19), RGB(0, 0, 255));
    EXPECT_EQ(PixelAt(image, 63, 40), RGB(0, 255, 0));
    EXPECT_EQ(PixelAt(image, 63, 41), RGB(0, 0, 255));
}

// A window too large for the memory there is (a damaged placement once made
// one 65534 pixels square) gets no paint buffer: its paint draws nothing and
// the program goes on; at a size that fits it paints again. The memory is
// limited in a helper program of its own, by the address space it may still
// take.
TEST(PaintDCTest, AWindowTooLargeForMemoryPaintsNothingAndGoesOn)
{
    std::string strOutput;
    const bool bRan = TestProgram::Run({PAINT_UNDER_LIMIT_PATH}, strOutput);
    EXPECT_EQ("fits: pixel 0000ff, drawn 1\n"
              "too large: paints 1, drawn 0\n"
              "fits again: pixel 0000ff, drawn 1\n",
              strOutput);
    EXPECT_TRUE(bRan) << "exit codes: 2 no limit set, 3 no window; a signal cuts the lines short";
}

TEST(PaintDCTest, ErasingPaintsTheClassBackgroundFirstOnlyWhenAsked)
{
    const COLORREF kBackground = RGB(10, 200, 30);
    const char* pszClass = AfxRegisterWndClass(CS_DBLCLKS, nullptr, &kBackground);
    CPaintingWnd wnd;
    ASSERT_TRUE(
        wnd.Create(pszClass, "", WS_OVERLAPPED | WS_VISIBLE, MakeRect(0, 0, 40, 30), nullptr, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wnd.GetWidget()->windowHandle()));
    EXPECT_EQ(PixelAt(Grab(wnd), 20, 15), kBackground);

    // Without erasing, the last picture stays under the new drawing.
    wnd.m_fnDraw = [](CPaintDC& dc) { dc.SetPixel(3, 3, RGB(255, 255, 255)); };
    wnd.m_vecMessages.clear();
    wnd.Invalidate(FALSE);
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.Numbers(), (std::vector<UINT>{WM_PAINT}));
    wnd.m_fnDraw = [](CPaintDC& dc) { dc.FillSolidRect(0, 0, 2, 2, RGB(0, 0, 0)); };
    wnd.Invalidate(FALSE);
    wnd.UpdateWindow();
    QImage image = Screen(wnd);
    ASSERT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(PixelAt(image, 3, 3), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(image, 0, 0), RGB(0, 0, 0));

    // With erasing, WM_ERASEBKGND comes first and clears it.
    wnd.m_fnDraw = nullptr;
    wnd.m_vecMessages.clear();
    wnd.Invalidate(TRUE);
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.Numbers(), (std::vector<UINT>{WM_ERASEBKGND, WM_PAINT}));
    image = Screen(wnd);
    EXPECT_EQ(PixelAt(image, 3, 3), kBackground);
    EXPECT_EQ(PixelAt(image, 0, 0), kBackground);

    // A window that erases its own way answers nonzero and the class colour
    // is not painted.
    wnd.SetMessageHandler(WM_ERASEBKGND,
                          [](WPARAM wParam, LPARAM) -> LRESULT
                          {
                              auto* pDC = reinterpret_cast<CDC*>(wParam);
                              pDC->FillSolidRect(0, 0, 40, 30, RGB(1, 2, 3));
                              return 1;
                          });
    wnd.Invalidate(TRUE);
    EXPECT_EQ(PixelAt(Grab(wnd), 20, 15), RGB(1, 2, 3));
}

TEST(PaintDCTest, DrawTextInAPaintLeavesGlyphsWhereItWasAsked)
{
    CFont font;
    font.CreateFont(-18, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "");
    CPaintingWnd wnd;
    int nReturned = 0;
    wnd.m_fnDraw = [&](CPaintDC& dc)
    {
        RECT client;
        wnd.GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(255, 255, 255));
        dc.SelectObject(&font);
        dc.SetTextColor(RGB(0, 0, 0));
        dc.SetBkMode(TRANSPARENT);
        RECT right = {100, 0, 200, 40};
        nReturned = dc.DrawText("Plennix", -1, &right, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    };
    ASSERT_TRUE(wnd.Create(nullptr, "", WS_OVERLAPPED, MakeRect(0, 0, 200, 40), nullptr, 0));
    const QImage image = Grab(wnd);
    EXPECT_GT(nReturned, 0);
    EXPECT_GT(CountDark(image, QRect(100, 0, 100, 40)), 20);
    EXPECT_EQ(CountDark(image, QRect(0, 0, 100, 40)), 0);
}

TEST(PaintDCTest, AnOwnContextKeepsItsOriginIntoEveryPaint)
{
    const char* pszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_OWNDC);
    CPaintingWnd wnd;
    wnd.m_fnDraw = [](CPaintDC& dc)
    {
        dc.FillSolidRect(-100, -100, 300, 300, RGB(255, 255, 255));
        // Logical (0, 0) lies at device (5, 6) through the own context.
        dc.SetPixel(0, 0, RGB(255, 0, 0));
    };
    ASSERT_TRUE(wnd.Create(pszClass, "", WS_OVERLAPPED, MakeRect(0, 0, 30, 30), nullptr, 0));
    CTextDC* pOwn = wnd.GetDC();
    ASSERT_NE(pOwn, nullptr);
    pOwn->SetWindowOrg(-5, -6);
    // The own context's font reaches each paint even after the font object
    // is gone (its description was taken at selection).
    auto pFont = std::make_unique<CFont>();
    pFont->CreateFont(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "");
    pOwn->SelectObject(pFont.get());
    const LONG nBigHeight = pOwn->GetTextExtent("x").cy;
    pFont.reset();
    LONG nPaintHeight = 0;
    wnd.m_fnDraw = [&nPaintHeight, fnDraw = wnd.m_fnDraw](CPaintDC& dc)
    {
        fnDraw(dc);
        nPaintHeight = dc.GetTextExtent("x").cy;
    };
    EXPECT_EQ(wnd.GetDC(), pOwn);
    EXPECT_EQ(wnd.GetDC()->GetWindowOrg().x, -5);
    const QImage image = Grab(wnd);
    EXPECT_EQ(PixelAt(image, 5, 6), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(image, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(nPaintHeight, nBigHeight);
    EXPECT_GE(nPaintHeight, 30);

    // A window of an ordinary class starts each paint at the origin.
    CPaintingWnd plain;
    plain.m_fnDraw = wnd.m_fnDraw;
    ASSERT_TRUE(plain.Create(nullptr, "", WS_OVERLAPPED, MakeRect(0, 0, 30, 30), nullptr, 0));
    plain.GetDC()->SetWindowOrg(-5, -6);
    EXPECT_EQ(PixelAt(Grab(plain), 0, 0), RGB(255, 0, 0));

    CWnd none;
    EXPECT_EQ(none.GetDC(), nullptr);
}
} // namespace
