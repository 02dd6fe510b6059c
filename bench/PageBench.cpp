// Page analysis on a 4000 x 3000 photo of an open book, beside ImageMagick's
// own de-skew of the same photo from the command line.

#include "app/enhance/BoardKernels.h"
#include "app/enhance/PageGeometry.h"
#include "tests/support/PageScene.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{

// Renders one synthetic book page, runs the detection on it once and keeps the pixels, the
// findings and a JPEG copy. Photo() builds this on first use, ahead of the timed loops, and hands
// the same object to each benchmark. The page and kernel benchmarks work on the decoded pixels,
// while ImageMagick reads the JPEG. The pixels are shared, so steps that alter a picture do so in
// a buffer of the benchmark's own.
struct SPhoto
{
    SPageScene m_kScene;
    CPixelBuffer m_kPixels;
    POINT m_aptPoints[10] = {};
    int m_iOutline = 0, m_iFold = 0;
    float m_fSkew = 0;
    CTempFolder m_kFolder{"PageBench"};
    std::string m_kJpeg;

    SPhoto()
    {
        // Render gets only a pointer and a stride, so this size has to match the buffer created
        // below; nothing passed to it would show a mismatch.
        m_kScene.m_iWidth = 4000, m_kScene.m_iHeight = 3000;
        m_kScene.m_dCentreX = 2000, m_kScene.m_dCentreY = 1500;
        m_kScene.m_dHalfWidth = 1700, m_kScene.m_dHalfHeight = 1150;
        m_kScene.m_dAngle = 3;
        m_kScene.m_dGutter = 0;
        m_kScene.m_dScale = 6.25;
        PixelBufferCreate(&m_kPixels, 4000, 3000, PF_BGR24, 0);
        m_kScene.Render(m_kPixels.m_pucPixels, m_kPixels.m_iStride);

        CPageGeometry geometry;
        CPixelBuffer thumb;
        geometry.MakeThumbnail(m_kPixels, thumb);
        geometry.Detect(thumb);
        // Detect leaves its findings in geometry, so this call has to follow it on the same
        // object.
        geometry.GetDetection(m_kPixels, m_aptPoints, m_iOutline, m_iFold, m_fSkew);
        PixelBufferDestroy(&thumb);

        m_kJpeg = m_kFolder / "photo.jpg";
        PixelBufferSaveFile(&m_kPixels, m_kJpeg.c_str(), 90);
    }
    ~SPhoto() { PixelBufferDestroy(&m_kPixels); }
};

SPhoto& Photo()
{
    static SPhoto s_kPhoto;
    return s_kPhoto;
}

void BM_Detection(benchmark::State& state)
{
    SPhoto& photo = Photo();
    CPageGeometry geometry;
    CPixelBuffer thumb;
    POINT points[10];
    int outline = 0, fold = 0;
    float skew = 0;
    for (auto _ : state)
    {
        geometry.MakeThumbnail(photo.m_kPixels, thumb);
        geometry.Detect(thumb);
        geometry.GetDetection(photo.m_kPixels, points, outline, fold, skew);
        benchmark::DoNotOptimize(points);
    }
    state.counters["outline"] = outline;
    state.counters["fold"] = fold;
    state.counters["skew"] = skew;
    PixelBufferDestroy(&thumb);
}
BENCHMARK(BM_Detection)->Unit(benchmark::kMillisecond);

void BM_MaskShadowDeskew(benchmark::State& state)
{
    SPhoto& photo = Photo();
    CPageGeometry geometry;
    // This geometry never runs Detect, so the angle found in SPhoto is handed over before
    // DeskewByDetectedAngle needs it.
    geometry.SetSkew(photo.m_fSkew);
    CPixelBuffer result;
    PixelBufferCreate(&result, 4000, 3000, PF_BGR24, 0);
    const POINT* quad = photo.m_aptPoints;
    RECT box;
    for (auto _ : state)
    {
        // The later steps rework result, not the photo, so each pass begins with the same source.
        // Without a fold the shadow step is skipped, which the fold counter shows.
        geometry.MaskOutsideQuad(photo.m_kPixels, result, quad);
        if (photo.m_iFold)
            geometry.ReduceFoldShadow(result, photo.m_aptPoints + 8, photo.m_aptPoints + 4, 50);
        geometry.DeskewByDetectedAngle(result, quad, &box);
        benchmark::DoNotOptimize(box);
    }
    state.counters["fold"] = photo.m_iFold;
    PixelBufferDestroy(&result);
}
BENCHMARK(BM_MaskShadowDeskew)->Unit(benchmark::kMillisecond);

void BM_KernelChain(benchmark::State& state)
{
    SPhoto& photo = Photo();
    CPixelBuffer work;
    PixelBufferCopy(&work, &photo.m_kPixels);
    std::vector<BYTE*> rows(3000);
    const WORD w = 4000, h = 3000;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The kernels write through rows into work, so without a fresh copy a pass would start
        // from pixels already filtered. The copying stays outside the timing.
        PixelBufferCopy(&work, &photo.m_kPixels);
        // Bottom row first, as the whiteboard pipeline hands them over.
        for (int y = 0; y < h; ++y)
            rows[y] = work.m_pucPixels + (size_t)(h - 1 - y) * work.m_iStride;
        state.ResumeTiming();
        ApplyDarkenCurve(rows.data(), w, h);
        RankFilter2x2(rows.data(), w, h);
        Sharpen3x3(rows.data(), w, h);
        GreyWorldBalance(rows.data(), w, h);
        LevelWhiteByBlocksBgr(rows.data(), w, h, 15);
        ApplyContrastCurve(rows.data(), w, h);
        // The curves lie 256 entries apart: this call takes the one at offset 512, the next the
        // one at offset 0.
        ApplyCurve(rows.data(), w, h, GetStrokeCurves() + 2 * 256);
        ApplyCurve(rows.data(), w, h, GetStrokeCurves());
        benchmark::ClobberMemory();
    }
    PixelBufferDestroy(&work);
}
BENCHMARK(BM_KernelChain)->Unit(benchmark::kMillisecond);

void BM_ImageMagickDeskew(benchmark::State& state)
{
    SPhoto& photo = Photo();
    const std::string out = photo.m_kJpeg + ".out.jpg";
    bool ran = true;
    std::string output;
    for (auto _ : state)
        ran = TestProgram::Run({"convert", photo.m_kJpeg, "-deskew", "40%", out}, output, true);
    if (!ran)
        state.SkipWithError("convert failed");
    unlink(out.c_str());
}
// By default the iteration count is chosen from this thread's CPU time, which hardly grows while
// the convert process works; the fixed count bounds the run.
BENCHMARK(BM_ImageMagickDeskew)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
