// Whole-picture warp (bilinear and box) and free rotation by 3 degrees of a
// 4000 x 3000 24-bit picture, against ImageMagick's command line rotating
// the same picture ("convert in.ppm -rotate 3 out.ppm"), timed in the same
// run so that the ratio comes out of one run.

#include "engine/core/WarpQuad.h"
#include "platform/win/SystemPaths.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

namespace
{
// Times the engine's warps and rotation on one generated picture in memory, then ImageMagick's
// rotation of the same pixels from a PPM file. main prepares the picture and the file before the
// benchmarks run. CTimeKeeper collects the times as the console report is printed, and main then
// takes the two rotations from it to print their ratio.
constexpr int WIDTH = 4000, HEIGHT = 3000;
// In radians, about 0.0524, for PixelBufferRotate; the convert command gets its angle in degrees
// as text, so the two have to change together.
constexpr float ANGLE = 3.0f * 3.14159265f / 180.0f;

// A picture with detail everywhere, built once.
CPixelBuffer& Picture()
{
    static CPixelBuffer s_k = []
    {
        CPixelBuffer k;
        PixelBufferCreate(&k, WIDTH, HEIGHT, PF_BGR24, 0);
        for (int y = 0; y < HEIGHT; y++)
        {
            unsigned char* p = k.m_pucPixels + (size_t)y * k.m_iStride;
            for (int x = 0; x < WIDTH; x++, p += 3)
            {
                // The values wrap modulo 256: at x = 100, y = 50 the three bytes are 238 (from
                // 750), 2 (from 86 * 3 = 258) and 150 (250 - 100).
                p[0] = (unsigned char)(x * 7 + y);
                p[1] = (unsigned char)((x ^ y) * 3);
                p[2] = (unsigned char)(y * 5 - x);
            }
        }
        return k;
    }();
    return s_k;
}

// The picture as a binary PPM in a folder of its own; empty on failure.
const std::string& PpmFolder()
{
    // Built once, and a failure is kept too: later calls return the same empty string without
    // another try.
    static const std::string s_kFolder = []
    {
        // Removed with what it holds when the run ends.
        static CTempFolder s_kTemp("RasterBench");
        if (s_kTemp.Path().empty())
            return std::string();
        const std::string kFolder = s_kTemp.Folder();
        FILE* f = fopen((kFolder + "in.ppm").c_str(), "wb");
        if (!f)
            return std::string();
        fprintf(f, "P6\n%d %d\n255\n", WIDTH, HEIGHT);
        const CPixelBuffer& k = Picture();
        std::string kRow((size_t)WIDTH * 3, '\0');
        for (int y = 0; y < HEIGHT; y++)
        {
            const unsigned char* p = k.m_pucPixels + (size_t)y * k.m_iStride;
            for (int x = 0; x < WIDTH; x++)
            {
                // The buffer holds blue first and PPM wants red first, so the outer bytes change
                // places. kRow also leaves out any padding in the stride, as PPM rows are packed.
                kRow[x * 3] = (char)p[x * 3 + 2];
                kRow[x * 3 + 1] = (char)p[x * 3 + 1];
                kRow[x * 3 + 2] = (char)p[x * 3];
            }
            fwrite(kRow.data(), 1, kRow.size(), f);
        }
        fclose(f);
        return kFolder;
    }();
    return s_kFolder;
}

void BM_WarpWholeBilinear(benchmark::State& kState)
{
    // Four pairs at the corners of the unit square, so the warp covers the whole picture.
    static const float s_afCorners[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    CPixelBuffer kTarget;
    for (auto _ : kState)
        if (!PixelBufferWarpQuad(&Picture(), s_afCorners, true, &kTarget))
            kState.SkipWithError("warp failed");
    PixelBufferDestroy(&kTarget);
}

void BM_WarpWholeBox(benchmark::State& kState)
{
    static const float s_afCorners[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    CPixelBuffer kTarget;
    for (auto _ : kState)
        if (!PixelBufferWarpQuad(&Picture(), s_afCorners, false, &kTarget))
            kState.SkipWithError("warp failed");
    PixelBufferDestroy(&kTarget);
}

void BM_Rotate3Degrees(benchmark::State& kState)
{
    const float afCentre[2] = {WIDTH / 2.0f, HEIGHT / 2.0f};
    CPixelBuffer kTarget;
    for (auto _ : kState)
        if (!PixelBufferRotate(&Picture(), afCentre, ANGLE, true, &kTarget, 0xFFFFFFFF))
            kState.SkipWithError("rotation failed");
    PixelBufferDestroy(&kTarget);
}

void BM_ConvertRotate3Degrees(benchmark::State& kState)
{
    const std::string& kFolder = PpmFolder();
    if (kFolder.empty())
    {
        kState.SkipWithError("cannot write the PPM picture");
        return;
    }
    // Starting the program and reading and writing the PPM files count in this time, unlike in the
    // engine's rotation in memory.
    std::string kOutput;
    for (auto _ : kState)
        if (!TestProgram::Run({"convert", kFolder + "in.ppm", "-rotate", "3", kFolder + "out.ppm"},
                              kOutput, true))
            kState.SkipWithError("convert failed");
}

BENCHMARK(BM_WarpWholeBilinear)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_WarpWholeBox)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Rotate3Degrees)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ConvertRotate3Degrees)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Prints as usual and keeps each benchmark's real time per iteration.
class CTimeKeeper : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> m_kMs;

    void ReportRuns(const std::vector<Run>& kRuns) override
    {
        // function_name lacks the suffixes that MinTime and UseRealTime add to the printed name,
        // so main can look it up by the plain function name. The times are in milliseconds because
        // each registration sets that unit.
        for (const Run& k : kRuns)
            if (!k.error_occurred && k.iterations > 0)
                m_kMs[k.run_name.function_name] = k.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(kRuns);
    }
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The timed loops call Picture() themselves, so without this call the first pass would include
    // building it.
    Picture();
    PpmFolder();
    CTimeKeeper kReporter;
    benchmark::RunSpecifiedBenchmarks(&kReporter);
    const auto ours = kReporter.m_kMs.find("BM_Rotate3Degrees");
    const auto theirs = kReporter.m_kMs.find("BM_ConvertRotate3Degrees");
    // A benchmark that was filtered out or failed has no entry, and then no ratio is printed. For
    // instance, 30 ms against 200 ms gives 0.150, within the goal.
    if (ours != kReporter.m_kMs.end() && theirs != kReporter.m_kMs.end() && theirs->second > 0)
        printf("rotation by 3 degrees: %.1f ms, convert -rotate 3: %.1f ms, ratio %.3f "
               "(goal at most 0.2)\n",
               ours->second, theirs->second, ours->second / theirs->second);
    benchmark::Shutdown();
    PixelBufferDestroy(&Picture());
    return 0;
}
