// Hostile picture files against a real photo of the same size on disk: each
// is loaded by the view in a fresh process of its own, which reports its
// time and peak memory; the table gives each hostile file's figures as a
// share of the real photo's. Then the in-process time of each load.
//
//   hidden frame     a JPEG whose stuffing hides a 7500 x 7500 frame
//   tiny segments    a JPEG of nothing but empty segments, no frame
//   huge header      a BMP header of 2147483647 x 2147483648, no pixels
//   sparse tail      a small JPEG with a sparse tail (over the size limit)
// The hostile files take the real photo's size (the last one exceeds it).

#include "app/enhance/QRZVAppView.h"
#include "engine/core/MagickIO.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ViewDoubles.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int W = 5000, H = 3500;

// Removed with what it holds when the run ends.
CTempFolder& TempFolder()
{
    static CTempFolder s_kFolder("HostilePictureBench");
    return s_kFolder;
}

const std::string& Folder()
{
    return TempFolder().Path();
}

std::string ReadAll(const std::string& path)
{
    std::string out;
    if (FILE* f = fopen(path.c_str(), "rb"))
    {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
            out.append(buffer, n);
        fclose(f);
    }
    return out;
}

void WriteAll(const std::string& path, const std::string& bytes, uint64_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    if (truncate(path.c_str(), (off_t)size) != 0)
        perror(path.c_str());
}

using TestBytes::Be16;

struct SFile
{
    const char* name;
    std::string path;
};

// The real photo (a textured 5000 x 3500 picture at quality 95) and the
// hostile files beside it.
const std::vector<SFile>& Files()
{
    static std::vector<SFile> s_kFiles;
    if (!s_kFiles.empty())
        return s_kFiles;
    const std::string real = Folder() + "/real.jpg";
    {
        KD::CImage photo;
        photo.Create(W, H, PF_BGR24);
        uint32_t seed = 7;
        for (int y = 0; y < H; ++y)
        {
            unsigned char* row =
                photo.m_kPixels.m_pucPixels + (size_t)y * photo.m_kPixels.m_iStride;
            for (int x = 0; x < W; ++x)
            {
                seed = seed * 1664525u + 1013904223u;
                const int grain = (int)(seed >> 28);
                row[3 * x] = (unsigned char)((x / 7 + y / 5) * 3 + grain);
                row[3 * x + 1] = (unsigned char)(((x ^ y) >> 2) + grain);
                row[3 * x + 2] = (unsigned char)(180 - y / 30 + grain);
            }
        }
        photo.SaveFile(real.c_str(), 95);
    }
    const std::string photo = ReadAll(real);
    const uint64_t size = photo.size();

    // The photo's own segments, with a frame of 7500 x 7500 hidden in
    // stuffing before them.
    std::string hidden = photo.substr(2);
    const size_t sof = hidden.find("\xFF\xC0");
    hidden.replace(sof + 5, 4, Be16(7500) + Be16(7500));
    const size_t cut = hidden.find("\xFF\xDA");
    hidden = hidden.substr(0, cut) + std::string("\xFF\xD9", 2);
    WriteAll(Folder() + "/hidden.jpg",
             std::string("\xFF\xD8\xFF\x00", 4) + Be16(2 + (int)hidden.size()) + hidden, size);

    std::string segments("\xFF\xD8", 2);
    segments.reserve(size);
    while (segments.size() + 4 <= size)
        segments += std::string("\xFF\xE0\x00\x02", 4);
    WriteAll(Folder() + "/segments.jpg", segments, size);

    std::string bmp = "BM" + std::string(12, '\0');
    bmp += std::string("\x28\0\0\0\xFF\xFF\xFF\x7F\0\0\0\x80\x01\0\x18\0", 16);
    WriteAll(Folder() + "/header.bmp", bmp, size);

    WriteAll(Folder() + "/sparse.jpg", photo.substr(0, 4096), MAGICK_MAX_FILE_BYTES + 1);

    s_kFiles = {{"real photo", real},
                {"hidden frame", Folder() + "/hidden.jpg"},
                {"tiny segments", Folder() + "/segments.jpg"},
                {"huge header", Folder() + "/header.bmp"},
                {"sparse tail", Folder() + "/sparse.jpg"}};
    return s_kFiles;
}

bool LoadOnce(const std::string& path)
{
    SViewRig rig(true, 1200, 800);
    return rig.View().LoadImage(path);
}

struct SCost
{
    double seconds = 0, peakMB = 0;
    bool loaded = false;
};

// One load in a fresh process: its own time and peak memory.
SCost MeasureInChild(const char* self, const std::string& path)
{
    SCost cost;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        execl(self, self, "--load-once", path.c_str(), (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage;
    wait4(pid, &status, 0, &usage);
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.peakMB = (double)usage.ru_maxrss / 1024.0;
    cost.loaded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return cost;
}

void BM_Load(benchmark::State& state)
{
    const SFile& file = Files()[(size_t)state.range(0)];
    state.SetLabel(file.name);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadOnce(file.path));
}
BENCHMARK(BM_Load)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--load-once") == 0)
        return LoadOnce(argv[2]) ? 0 : 1;

    const std::vector<SFile>& files = Files();
    const SCost real = MeasureInChild(argv[0], files[0].path);
    std::printf("%-14s %10s %8s %9s %10s %9s %s\n", "file", "size MB", "seconds", "peak MB",
                "time share", "mem share", "loaded");
    for (const SFile& file : files)
    {
        const SCost cost = file.path == files[0].path ? real : MeasureInChild(argv[0], file.path);
        FILE* f = fopen(file.path.c_str(), "rb");
        fseek(f, 0, SEEK_END);
        const double sizeMB = (double)ftell(f) / (1024.0 * 1024.0);
        fclose(f);
        std::printf("%-14s %10.1f %8.3f %9.1f %10.3f %9.3f %s\n", file.name, sizeMB, cost.seconds,
                    cost.peakMB, cost.seconds / real.seconds, cost.peakMB / real.peakMB,
                    cost.loaded ? "yes" : "no");
    }
    std::fflush(stdout);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
