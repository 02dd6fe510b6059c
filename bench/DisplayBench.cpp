// The display window's two ways of updating its off-screen bitmap: a full
// repaint of a 4000 by 3000 camera picture fitted into a 1200 by 900 window,
// and a 100-pixel scroll at 100 percent, which moves the pixels and renders
// only the strip that comes into view. A scroll step should cost under a
// tenth of a full repaint; the ratio is printed after the runs.
#include "app/shell/DisplayView.h"
#include "platform/ui/Messages.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace
{
constexpr int kPictureWidth = 4000;
constexpr int kPictureHeight = 3000;

// Builds a view that is already scrolled and rendered, so that none of the preparation falls into
// a timed loop. A zoom of 0 or less asks for the fitted zoom.
std::unique_ptr<CDisplayView> MakeView(float fZoom)
{
    auto pkView = std::make_unique<CDisplayView>();
    pkView->SetWindowSize(1200, 900);
    CPixelBuffer kPicture;
    PixelBufferCreate(&kPicture, kPictureWidth, kPictureHeight, PF_BGR24, 0);
    for (int y = 0; y < kPictureHeight; y++)
    {
        unsigned char* p = kPicture.m_pucPixels + (size_t)y * kPicture.m_iStride;
        for (int x = 0; x < kPictureWidth; x++, p += 3)
        {
            // The casts keep the low eight bits, so the values repeat across the picture: at x
            // 100, y 200 the three bytes are 44, 44 and 232.
            p[0] = (unsigned char)(x + y);
            p[1] = (unsigned char)(x * 3);
            p[2] = (unsigned char)(y * 5);
        }
    }
    pkView->GetCanvas().SetBackgroundImage(&kPicture, true);
    PixelBufferDestroy(&kPicture);
    pkView->SetCanvasSize(kPictureWidth, kPictureHeight, 0);
    // Needs the window size set above. Window and picture have the same proportions: 1200 / 4000
    // and 900 / 3000 are both 0.3.
    if (fZoom <= 0.0f)
        fZoom = pkView->ComputeFitZoom(kPictureWidth, kPictureHeight, 0.0f, 0.0f);
    pkView->UpdateZoom(fZoom);
    // At 100 percent the picture exceeds the window by 2800 by 2100 pixels, so position 1000
    // leaves room to scroll both ways.
    pkView->ScrollBarsTo(1000, 1000);
    // The first full rendering happens here, which gives the scroll benchmark a finished bitmap to
    // move.
    pkView->UpdateView(true);
    return pkView;
}

void BM_FullRepaintFitted(benchmark::State& kState)
{
    auto pkView = MakeView(0.0f);
    kState.counters["zoom"] = pkView->GetZoom();
    for (auto _ : kState)
        benchmark::DoNotOptimize(pkView->UpdateView(true));
}

void BM_FullRepaintActualSize(benchmark::State& kState)
{
    auto pkView = MakeView(1.0f);
    for (auto _ : kState)
        benchmark::DoNotOptimize(pkView->UpdateView(true));
}

void BM_Scroll100ActualSize(benchmark::State& kState)
{
    auto pkView = MakeView(1.0f);
    int iStep = 100;
    for (auto _ : kState)
    {
        // The step changes sign each time, so the position goes 1000, 1100, 1000 and never reaches
        // an end, where a scroll would be cut short. The strip of 100 by 900 pixels is a twelfth
        // of the window.
        pkView->ScrollBarsTo(pkView->GetScrollPos(SB_HORZ) + iStep, 1000);
        benchmark::DoNotOptimize(pkView->UpdateView(false));
        iStep = -iStep;
    }
}

// Keeps each run's time per iteration, in seconds.
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& kRuns) override
    {
        ConsoleReporter::ReportRuns(kRuns);
        // Aggregates such as means are skipped, and with repetitions the last run overwrites the
        // earlier ones. Dividing by the unit's multiplier gives seconds: 12 ms / 1000 is 0.012.
        for (const Run& rkRun : kRuns)
            if (rkRun.run_type == Run::RT_Iteration)
                m_kTimes[rkRun.run_name.function_name] =
                    rkRun.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(rkRun.time_unit);
    }
    // Keyed by the bare function name, which is what main looks up.
    std::map<std::string, double> m_kTimes;
};
} // namespace

BENCHMARK(BM_FullRepaintFitted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaintActualSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scroll100ActualSize)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CRatioReporter kReporter;
    benchmark::RunSpecifiedBenchmarks(&kReporter);
    const auto& rkTimes = kReporter.m_kTimes;
    auto Find = [&](const char* pcName) -> double
    {
        auto it = rkTimes.find(pcName);
        // 0.0 stands for a benchmark that did not run, for example because a filter on the command
        // line left it out.
        return it == rkTimes.end() ? 0.0 : it->second;
    };
    const double fFull = Find("BM_FullRepaintFitted");
    const double fFullActual = Find("BM_FullRepaintActualSize");
    const double fScroll = Find("BM_Scroll100ActualSize");
    // Both times are needed for the ratio, and the test also keeps the division below from having
    // a zero divisor.
    if (fFull > 0.0 && fScroll > 0.0)
    {
        std::printf("\nfull repaint, fitted:        %9.3f ms\n", fFull * 1e3);
        if (fFullActual > 0.0)
            std::printf("full repaint, 100 percent:   %9.3f ms\n", fFullActual * 1e3);
        std::printf("100-pixel scroll, 100 percent: %7.3f ms\n", fScroll * 1e3);
        // A scroll of 1.5 ms against a repaint of 20 ms gives 0.075, which meets the goal.
        std::printf("scroll / fitted repaint:     %9.3f (goal: under 0.1)\n", fScroll / fFull);
        if (fFullActual > 0.0)
            std::printf("scroll / repaint at 100 percent: %5.3f\n", fScroll / fFullActual);
    }
    benchmark::Shutdown();
    return 0;
}
