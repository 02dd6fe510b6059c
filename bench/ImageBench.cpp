// The engine's picture road on a 4000x3000 JPEG: load, 24 -> 32 -> 24 bits,
// resize to 640x480 and a quarter turn, on heap and temporary-file storage,
// beside ImageMagick's own command line doing load, resize and save.

#include "engine/core/BlockStore.h"
#include "engine/core/Image.h"
#include "platform/win/PictureHeap.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
const std::string& PhotoPath()
{
    static std::string s_kPath;
    if (s_kPath.empty())
    {
        // Removed with what it holds when the run ends.
        static CTempFolder s_kFolder("ImageBench");
        s_kPath = s_kFolder / "in.jpg";
        KD::CImage kPhoto;
        kPhoto.Create(4000, 3000, PF_BGR24);
        unsigned char* pucRow = kPhoto.m_kPixels.m_pucPixels;
        for (int y = 0; y < 3000; y++, pucRow += kPhoto.m_kPixels.m_iStride)
            for (int x = 0; x < 4000; x++)
            {
                pucRow[3 * x] = (unsigned char)(x / 16 + y / 8);
                pucRow[3 * x + 1] = (unsigned char)((x ^ y) & 0xFF);
                pucRow[3 * x + 2] = (unsigned char)(200 - (y / 12));
            }
        kPhoto.SaveFile(s_kPath.c_str(), 90);
    }
    return s_kPath;
}

void BM_EngineRoad(benchmark::State& rkState)
{
    int iStorage = (int)rkState.range(0);
    const std::string& rkPath = PhotoPath();
    for (auto _ : rkState)
    {
        KD::CImage kImage(iStorage);
        if (!kImage.LoadFile(rkPath.c_str()) || !kImage.ConvertFormat(PF_BGRA32, nullptr) ||
            !kImage.ConvertFormat(PF_BGR24, nullptr) || !kImage.Resize(640, 480, nullptr))
        {
            rkState.SkipWithError("engine road failed");
            break;
        }
        kImage.Rotate90(false, nullptr);
        benchmark::DoNotOptimize(kImage.m_kPixels.m_iWidth);
    }
}
BENCHMARK(BM_EngineRoad)->Arg(PS_HEAP)->Arg(PS_TEMPFILE)->Unit(benchmark::kMillisecond);

void BM_ConvertCommandResize(benchmark::State& rkState)
{
    const std::string& rkPath = PhotoPath();
    std::string kOut = rkPath.substr(0, rkPath.rfind('/')) + "/out.bmp";
    std::string kOutput;
    for (auto _ : rkState)
    {
        if (!TestProgram::Run({"convert", rkPath, "-resize", "640x480", kOut}, kOutput))
        {
            rkState.SkipWithError("convert failed");
            break;
        }
    }
}
BENCHMARK(BM_ConvertCommandResize)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    // As the program does at start-up, unless the allocator's defaults are
    // asked for.
    const char* pcDefault = getenv("PLENNIX_DEFAULT_HEAP");
    if (!pcDefault || *pcDefault != '1')
        Platform::KeepPictureMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
