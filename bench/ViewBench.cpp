// The view's whole road on a 4000x3000 JPEG photo: load (with detection in
// book mode), the pipeline with every option on, save as JPEG at quality
// 90; for the book and for the whiteboard, with a display whose canvas and
// undo history hold what the program's display window holds. Beside it, and
// first in the same run, ImageMagick's command line doing only the decode
// and the encode of the same file.
//
// Each road reports the threads its stages used (PLENNIX_THREADS=1 for
// one), its time against the command line's in this run (vs_convert), its
// own peak resident memory (the peak is reset before it starts) in MiB and
// in decoded 24-bit pictures (pictures), and the machine's load average.
//
// Beside the roads, opening the book panel on the book photo as the user
// does it: the program's own frame, display window and panel on Qt's
// offscreen platform, Book Enhancement until the picture is painted again.
// Its median is set against the view's detection of the same photo in this
// run (vs_detection) and against the command line (vs_convert).

#include "BenchMemory.h"
#include "app/enhance/PageGeometry.h"
#include "app/enhance/QRZVAppView.h"
#include "app/res/FrameResources.h"
#include "app/res/ProgramResources.h"
#include "app/shell/FrameCommands.h"
#include "app/shell/LayerCanvas.h"
#include "app/shell/LayerCanvasHost.h"
#include "app/shell/LayerSnapshotCommand.h"
#include "app/shell/ResourceLibrary.h"
#include "app/shell/UndoHistory.h"
#include "app/shell/ui/QRZVAppApp.h"
#include "engine/core/JpegReader.h"
#include "engine/core/JpegWriter.h"
#include "platform/parallel/WorkerPool.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceScript.h"
#include "platform/ui/UiApplication.h"
#include "platform/win/PictureHeap.h"
#include "tests/support/PageScene.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ViewDoubles.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ftw.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int W = 4000, H = 3000;

// Removed with what it holds when the run ends.
CTempFolder& TempFolder()
{
    static CTempFolder s_kFolder("ViewBench");
    return s_kFolder;
}

const std::string& Folder()
{
    return TempFolder().Path();
}

// A photo of an open book, tilted, on a table.
const std::string& BookPhoto()
{
    static std::string s_kPath;
    if (s_kPath.empty())
    {
        s_kPath = Folder() + "/book.jpg";
        SPageScene s;
        s.m_iWidth = W, s.m_iHeight = H;
        s.m_dCentreX = W / 2.0, s.m_dCentreY = H / 2.0;
        s.m_dHalfWidth = 1750, s.m_dHalfHeight = 1125;
        s.m_dAngle = -4, s.m_dGutter = 0, s.m_dScale = 6.25;
        KD::CImage photo;
        photo.Create(W, H, PF_BGR24);
        s.Render(photo.m_kPixels.m_pucPixels, photo.m_kPixels.m_iStride);
        photo.SaveFile(s_kPath.c_str(), 90);
    }
    return s_kPath;
}

// A whiteboard with strokes, lit unevenly, on a wall.
const std::string& BoardPhoto()
{
    static std::string s_kPath;
    if (s_kPath.empty())
    {
        s_kPath = Folder() + "/board.jpg";
        KD::CImage photo;
        photo.Create(W, H, PF_BGR24);
        for (int y = 0; y < H; ++y)
        {
            unsigned char* row =
                photo.m_kPixels.m_pucPixels + (size_t)y * photo.m_kPixels.m_iStride;
            for (int x = 0; x < W; ++x)
            {
                unsigned char* p = row + 3 * x;
                const bool board = x > 250 && x < W - 250 && y > 200 && y < H - 250;
                int v = board ? 236 - (x + y) * 40 / (W + H) : 140;
                if (board && ((y % 150) < 12 && (x / 40) % 5 != 0 && x > 500 && x < W - 800))
                    v = 40;
                p[0] = (unsigned char)(v - 8), p[1] = (unsigned char)(v - 2),
                p[2] = (unsigned char)v;
            }
        }
        photo.SaveFile(s_kPath.c_str(), 90);
    }
    return s_kPath;
}

// The display window's picture side as the program has it: a canvas that
// holds a copy of the picture shown, in temporary-file storage, and an undo
// history whose base is a snapshot of the canvas (limit 2, as the main
// view's window). The off-screen bitmaps of the window's size are left out.
class CCanvasDisplay : public CRecordingDisplay, public CUndoHistory, public ILayerCanvasHost
{
public:
    CCanvasDisplay() : CUndoHistory(2) {}
    void ResetHistory() override
    {
        CRecordingDisplay::ResetHistory();
        Reset();
        PushCommand(std::make_unique<CLayerSnapshotCommand>(this));
    }
    BOOL SetImage(KD::CImage* image, BOOL visible) override
    {
        CRecordingDisplay::SetImage(image, visible);
        return m_kCanvas.SetBackgroundImage(&image->m_kPixels, visible != FALSE) ? TRUE : FALSE;
    }
    BOOL SetCanvasSize(int width, int height, int anchor) override
    {
        CRecordingDisplay::SetCanvasSize(width, height, anchor);
        return m_kCanvas.Resize(width, height) ? TRUE : FALSE;
    }
    void Redraw(const RECT* rect) override { CRecordingDisplay::Redraw(rect); }
    CLayerCanvas* GetCanvas() override { return &m_kCanvas; }
    BOOL SelectLayer(int id) override { return m_kCanvas.SelectLayer(id) ? TRUE : FALSE; }

private:
    CLayerCanvas m_kCanvas;
};

// The command line's mean time per photo (0 book, 1 whiteboard) in this run.
double g_adConvertMs[2] = {0, 0};

// The peak resident size in KiB: "VmHWM:" of the process status, else what
// getrusage knows.
long PeakKb()
{
    long kb = StatusKb("VmHWM:");
    if (kb == 0)
    {
        rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        kb = usage.ru_maxrss;
    }
    return kb;
}

double LoadAverage()
{
    double load = -1;
    if (FILE* f = fopen("/proc/loadavg", "r"))
    {
        if (fscanf(f, "%lf", &load) != 1)
            load = -1;
        fclose(f);
    }
    return load;
}

void ReportRoad(benchmark::State& state, int photo, double totalMs)
{
    const double peakMb = (double)PeakKb() / 1024.0;
    const double pictureMb = (double)W * H * 3 / (1024.0 * 1024.0);
    state.counters["threads"] = Platform::WorkerThreads();
    state.counters["peak_MB"] = peakMb;
    state.counters["pictures"] = peakMb / pictureMb;
    if (g_adConvertMs[photo] > 0 && state.iterations() > 0)
        state.counters["vs_convert"] = totalMs / (double)state.iterations() / g_adConvertMs[photo];
    state.counters["load1"] = LoadAverage();
}

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_BookRoad(benchmark::State& state)
{
    const std::string in = BookPhoto(), out = Folder() + "/book_out.jpg";
    ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        CCanvasDisplay display;
        SViewRig rig(false, 1200, 800, &display);
        CQRZVAppView& view = rig.View();
        view.SetJpegQuality(90);
        if (!view.LoadImage(in) ||
            !view.ProcessBook(true, 50, true, true, true, view.GetBookStyle()) ||
            !view.OkPictures() || !view.SaveImage(out))
            state.SkipWithError("the book road failed");
    }
    ReportRoad(state, 0, Milliseconds(std::chrono::steady_clock::now() - start));
}

void BM_BoardRoad(benchmark::State& state)
{
    const std::string in = BoardPhoto(), out = Folder() + "/board_out.jpg";
    ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        CCanvasDisplay display;
        SViewRig rig(true, 1200, 800, &display);
        CQRZVAppView& view = rig.View();
        view.SetJpegQuality(90);
        if (!view.LoadImage(in) || !view.NextPictures() || !view.ProcessBoard(0, 20, 80, true) ||
            !view.OkPictures() || !view.SaveImage(out))
            state.SkipWithError("the whiteboard road failed");
    }
    ReportRoad(state, 1, Milliseconds(std::chrono::steady_clock::now() - start));
}

// ImageMagick's command line, decode and encode only. Its peak memory is
// taken by /usr/bin/time when it is there (a forked child's own figure
// would start from this process's size).
void BM_ConvertCommandLine(benchmark::State& state)
{
    const std::string in = state.range(0) ? BoardPhoto() : BookPhoto();
    const bool timed = access("/usr/bin/time", X_OK) == 0;
    const std::string peakFile = Folder() + "/convert_peak.txt";
    std::vector<std::string> args;
    if (timed)
        args = {"/usr/bin/time", "-f", "%M", "-o", peakFile};
    for (const std::string& arg : {std::string("convert"), in, std::string("-quality"),
                                   std::string("90"), Folder() + "/convert_out.jpg"})
        args.push_back(arg);
    std::string output;
    long peakKb = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        if (!TestProgram::Run(args, output))
            state.SkipWithError("convert failed");
        if (FILE* f = timed ? fopen(peakFile.c_str(), "r") : nullptr)
        {
            long kb = 0;
            if (fscanf(f, "%ld", &kb) == 1 && kb > peakKb)
                peakKb = kb;
            fclose(f);
        }
    }
    if (state.iterations() > 0)
        g_adConvertMs[state.range(0) ? 1 : 0] =
            Milliseconds(std::chrono::steady_clock::now() - start) / (double)state.iterations();
    if (timed)
        state.counters["peak_MB"] = (double)peakKb / 1024.0;
    state.counters["load1"] = LoadAverage();
}

// The codec alone on the book photo: the decode into our rows, and the
// encode at quality 90 of the decoded picture.
std::vector<unsigned char> BookPhotoBytes()
{
    std::ifstream file(BookPhoto(), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

void BM_JpegDecode(benchmark::State& state)
{
    const std::vector<unsigned char> bytes = BookPhotoBytes();
    for (auto _ : state)
    {
        KD::CImage image;
        if (!JpegDecode(bytes.data(), bytes.size(), &image.m_kPixels))
            state.SkipWithError("decode failed");
    }
    state.counters["threads"] = Platform::WorkerThreads();
}

void BM_JpegEncode(benchmark::State& state)
{
    const std::vector<unsigned char> bytes = BookPhotoBytes();
    KD::CImage image;
    if (!JpegDecode(bytes.data(), bytes.size(), &image.m_kPixels))
    {
        state.SkipWithError("decode failed");
        return;
    }
    image.m_kPixels.m_iDpiX = image.m_kPixels.m_iDpiY = 72;
    std::vector<unsigned char> out;
    for (auto _ : state)
        if (!JpegEncode(&image.m_kPixels, 90, out))
            state.SkipWithError("encode failed");
    state.counters["threads"] = Platform::WorkerThreads();
}

double MedianMs(std::vector<double> times)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The program's window layer for one benchmark: Qt's offscreen platform
// (nothing shows, painting still runs), the program's resources, menus and
// resource library; all of it goes before the benchmark returns, as it goes
// before the program's main returns.
class CWindowLayer
{
public:
    CWindowLayer()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        m_pUi = std::make_unique<CUiApplication>(m_iArgc, m_apArgv);
        InstallProgramResources();
        LoadResourceScript(GetFrameResourceScript());
        LoadResourceLibrary(PLENNIX_BIN_DIR);
        // A message box would wait for a user who is not there.
        SetMessageBoxResponder(
            [](const std::string& text, const std::string&, UINT)
            {
                fprintf(stderr, "message box: %s\n", text.c_str());
                return IDOK;
            });
    }
    ~CWindowLayer()
    {
        SetMessageBoxResponder(nullptr);
        FreeResourceLibrary();
        m_pUi.reset();
    }

private:
    int m_iArgc = 1;
    char m_acName[10] = "ViewBench";
    char* m_apArgv[2] = {m_acName, nullptr};
    std::unique_ptr<CUiApplication> m_pUi;
};

void BM_OpenBookPanel(benchmark::State& state)
{
    CWindowLayer windowLayer;
    const std::string photo = BookPhoto();
    // The profile and the instance lock stay in the run's folder.
    const std::string home = Folder() + "/program";
    mkdir(home.c_str(), 0700);
    CQRZVAppApp::SOptions options;
    options.m_kProgramFolder = PLENNIX_BIN_DIR;
    options.m_kMachineSettings = PLENNIX_BIN_DIR "Plennix.settings";
    options.m_kProfile = home + "/profile.settings";
    options.m_kRuntimeFolder = home;
    CQRZVAppApp app(options);
    app.LoadLanguageFile(PLENNIX_BIN_DIR "language.txt");
    if (!app.InitInstance({photo}) || !app.GetMainFrame())
    {
        state.SkipWithError("the program did not start");
        return;
    }
    CMainFrame& frame = *app.GetMainFrame();
    CQRZVAppView& view = *frame.GetView();
    CUiApplication::PumpMessages();

    // The view's own detection of the same photo, as it ran at the load.
    std::vector<double> detection;
    for (int i = 0; i < 5 && view.m_pThumbnailImage && view.m_pOriginalImage; ++i)
    {
        POINT points[10];
        int outline = 0, fold = 0;
        float skew = 0;
        const auto start = std::chrono::steady_clock::now();
        view.m_pGeometry->Detect(view.m_pThumbnailImage->m_kPixels);
        view.m_pGeometry->GetDetection(view.m_pOriginalImage->m_kPixels, points, outline, fold,
                                       skew);
        detection.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    }

    std::vector<double> opens;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        frame.SendMessage(WM_COMMAND, ID_EDIT_QR, 0);
        // The user sees the panel once the frame has painted.
        CUiApplication::PumpMessages();
        CUiApplication::PumpMessages();
        const double ms = Milliseconds(std::chrono::steady_clock::now() - start);
        state.SetIterationTime(ms / 1000.0);
        opens.push_back(ms);
        if (!frame.GetPanel() || !frame.GetPanelWnd()->IsWindowVisible())
            state.SkipWithError("the panel did not open");
        else
            frame.GetPanel()->OnCancel();
        CUiApplication::PumpMessages();
    }
    const double median = MedianMs(opens);
    state.counters["median_ms"] = median;
    state.counters["detection_ms"] = MedianMs(detection);
    if (!detection.empty() && MedianMs(detection) > 0)
        state.counters["vs_detection"] = median / MedianMs(detection);
    if (g_adConvertMs[0] > 0)
        state.counters["vs_convert"] = median / g_adConvertMs[0];
    state.counters["load1"] = LoadAverage();
    view.m_bModified = 0;
    app.ExitInstance(0);
}

// The command line first, so that each road can be set against it.
BENCHMARK(BM_ConvertCommandLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BookRoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BoardRoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenBookPanel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Pictures are mappings of their own whatever the heap does; the program
// keeps the image library's coder buffers in its heap (Platform::
// KeepPictureMemory at start-up), and PLENNIX_DEFAULT_HEAP=1 measures the
// allocator's defaults for them.
int main(int argc, char** argv)
{
    const char* plain = getenv("PLENNIX_DEFAULT_HEAP");
    if (!(plain && *plain == '1'))
        Platform::KeepPictureMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The photos and what the roads wrote go with the run, unless they are
    // asked for (to set one build's output against another's).
    const char* keep = getenv("PLENNIX_BENCH_KEEP");
    if (keep && *keep == '1')
    {
        TempFolder().Keep();
        fprintf(stderr, "photos and results kept in %s\n", Folder().c_str());
    }
    return 0;
}
