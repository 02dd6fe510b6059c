// Triangle-filter resampling of 24-bit pictures at the sizes the program
// meets: a camera picture reduced to the detection copy, and enlargements.
#include "platform/zoom/Zoom.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Both buffers are set up once, before the timed loop, so only the resampling is measured. Rows
// are packed, the stride being width times channels.
void Run(benchmark::State& kState, int iSw, int iSh, int iDw, int iDh, int iCh)
{
    std::vector<unsigned char> kSrc((size_t)iSw * iSh * iCh);
    // Bytes step by 7 and shift by one more every 512, giving a varied picture that is the same on
    // each run.
    for (size_t i = 0; i < kSrc.size(); i++)
        kSrc[i] = (unsigned char)(i * 7 + (i >> 9));
    std::vector<unsigned char> kDst((size_t)iDw * iDh * iCh);
    Platform::SZoomPicture kS{iSw, iSh, iCh, iSw * iCh, kSrc.data()};
    Platform::SZoomPicture kD{iDw, iDh, iCh, iDw * iCh, kDst.data()};
    for (auto _ : kState)
    {
        // The result and the written pixels must count as used, or the compiler could drop the
        // work being timed.
        benchmark::DoNotOptimize(Platform::ZoomTriangle(kS, kD));
        benchmark::ClobberMemory();
    }
    // Items are target pixels, so rates compare across sizes: 640 x 480 adds 307200 per pass.
    kState.SetItemsProcessed(kState.iterations() * (int64_t)iDw * iDh);
}

void BM_ZoomCameraToDetection(benchmark::State& k)
{
    Run(k, 4000, 3000, 640, 480, 3);
}
void BM_ZoomHalve(benchmark::State& k)
{
    Run(k, 2000, 1500, 1000, 750, 3);
}
void BM_ZoomDouble(benchmark::State& k)
{
    Run(k, 800, 600, 1600, 1200, 3);
}
void BM_ZoomGrayOddRatio(benchmark::State& k)
{
    Run(k, 1234, 987, 777, 1500, 1);
}
void BM_ZoomBgra(benchmark::State& k)
{
    Run(k, 1600, 1200, 1024, 768, 4);
}
} // namespace

BENCHMARK(BM_ZoomCameraToDetection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomHalve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomDouble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomGrayOddRatio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomBgra)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
