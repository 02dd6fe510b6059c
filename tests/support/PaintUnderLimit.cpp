// Paints a window of the window layer inside an address-space limit, in a
// process of its own with its own Qt application, so that tests can see
// what a paint does when the window's paint buffer cannot be had. The limit
// is taken above what the process holds once its application and window
// are up (the sanitizers' shadow memory included): room for the drawing at
// a sensible size, not for a buffer of 20000 x 20000 pixels.
//
//   paint_under_limit
//
// Prints one line per step: the pixel a paint left and whether it had
// pixels to draw into, and, for the window too large, how many paints the
// grab made. Exit codes: 0 every step ran, 2 the limit could not be set,
// 3 no window, 4 bad use.
#include "platform/ui/PaintDC.h"
#include "platform/ui/UiApplication.h"
#include "platform/ui/Wnd.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace
{
// The headroom above what the process holds when the limit is set.
constexpr rlim_t HEADROOM = (rlim_t)256 << 20;

class CPaintingWnd : public CWnd
{
public:
    int m_nPaints = 0;
    bool m_bDrawn = false;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_PAINT)
            return CWnd::WindowProc(message, wParam, lParam);
        ++m_nPaints;
        CPaintDC dc(this);
        m_bDrawn = dc.HasPixels();
        dc.FillSolidRect(0, 0, 10, 10, RGB(0, 0, 255));
        return 0;
    }
};

// The pixel at (5, 5) of a fresh paint of the client area, as 0xRRGGBB.
unsigned PaintedPixel(CPaintingWnd& wnd)
{
    const QImage kImage = wnd.GetClientWidget()->grab().toImage();
    return kImage.isNull() ? 0xFFFFFFFFu : (unsigned)(kImage.pixel(5, 5) & 0xFFFFFFu);
}

// The address space the process holds now (0 when it cannot be read).
rlim_t AddressSpaceInUse()
{
    FILE* pStatm = fopen("/proc/self/statm", "re");
    if (pStatm == nullptr)
        return 0;
    unsigned long long nPages = 0;
    const bool bRead = fscanf(pStatm, "%llu", &nPages) == 1;
    fclose(pStatm);
    const long nPageBytes = sysconf(_SC_PAGESIZE);
    return bRead && nPageBytes > 0 ? (rlim_t)nPages * (rlim_t)nPageBytes : 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 1)
        return 4;
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    CUiApplication kApp(argc, argv);
    CPaintingWnd wnd;
    if (!wnd.Create(nullptr, "", WS_OVERLAPPED, RECT{0, 0, 64, 48}, nullptr, 0))
        return 3;
    const unsigned nFirst = PaintedPixel(wnd);
    printf("fits: pixel %06x, drawn %d\n", nFirst, (int)wnd.m_bDrawn);

    // Only the soft limit: the hard one stays, so the limit can be lifted
    // again for the exit.
    rlimit kLimit{};
    const rlim_t nInUse = AddressSpaceInUse();
    if (nInUse == 0 || getrlimit(RLIMIT_AS, &kLimit) != 0)
        return 2;
    const rlimit kOld = kLimit;
    kLimit.rlim_cur = nInUse + HEADROOM;
    if (kOld.rlim_max != RLIM_INFINITY && kOld.rlim_max < kLimit.rlim_cur)
        return 2;
    if (setrlimit(RLIMIT_AS, &kLimit) != 0)
        return 2;

    wnd.MoveWindow(0, 0, 20000, 20000);
    const int nPaints = wnd.m_nPaints;
    wnd.GetClientWidget()->grab(QRect(0, 0, 10, 10));
    printf("too large: paints %d, drawn %d\n", wnd.m_nPaints - nPaints, (int)wnd.m_bDrawn);
    wnd.MoveWindow(0, 0, 64, 48);
    const unsigned nAgain = PaintedPixel(wnd);
    printf("fits again: pixel %06x, drawn %d\n", nAgain, (int)wnd.m_bDrawn);
    fflush(stdout);

    setrlimit(RLIMIT_AS, &kOld);
    wnd.DestroyWindow();
    return 0;
}
