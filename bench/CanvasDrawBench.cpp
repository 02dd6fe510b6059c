// Drawing the display window's canvas: a camera picture in temporary-file
// storage rendered into a window-sized 24-bit target at the zoom steps that
// cost most, and the thin strip a one-line scroll renders.
#include "app/shell/LayerCanvas.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
void Run(benchmark::State& kState, float fZoom, const RECT* pRect)
{
    CPixelBuffer kPicture;
    PixelBufferCreate(&kPicture, 4000, 3000, PF_BGR24, 0x00808080);
    CLayerCanvas kCanvas;
    kCanvas.SetBackgroundImage(&kPicture, true);
    kCanvas.Resize(4000, 3000);
    PixelBufferDestroy(&kPicture);

    std::vector<unsigned char> kRows((size_t)1280 * 3 * 800);
    CPixelBuffer kTarget;
    PixelBufferWrap(&kTarget, 1280, 800, PF_BGR24, 1, kRows.data());
    for (auto _ : kState)
    {
        benchmark::DoNotOptimize(kCanvas.Draw(&kTarget, POINT{0, 0}, fZoom, pRect));
        benchmark::ClobberMemory();
    }
}

void BM_DrawZoomTenth(benchmark::State& k)
{
    Run(k, 0.1f, nullptr);
}
void BM_DrawZoomHalf(benchmark::State& k)
{
    Run(k, 0.5f, nullptr);
}
void BM_DrawZoomOne(benchmark::State& k)
{
    Run(k, 1.0f, nullptr);
}
void BM_DrawZoomTwo(benchmark::State& k)
{
    Run(k, 2.0f, nullptr);
}
void BM_DrawScrollStripZoomHalf(benchmark::State& k)
{
    const RECT kStrip{0, 799, 1280, 800};
    Run(k, 0.5f, &kStrip);
}
} // namespace

BENCHMARK(BM_DrawZoomTenth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawZoomHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawZoomOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawZoomTwo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawScrollStripZoomHalf)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
