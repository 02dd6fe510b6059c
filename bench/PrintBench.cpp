// Printing a 4000x3000 photo as the print-preview dialog prints it: the
// dialog's picture slot (temporary-file storage) through the preview model
// and the print job onto an A4 page at 300 dots per inch, fitted to the
// paper, rendered to a PDF document in memory by the printer context the
// scheduler's jobs use.
//
// Reports the time per print, the peak resident memory of the prints (the
// peak is reset before they start: peak_MB) and the peak of the process's
// anonymous memory, the heap and its anonymous maps, sampled every
// millisecond (anon_MB); each also in decoded 24-bit pictures (pictures,
// anon_pictures). Resident memory counts the pages of the temporary files
// that are mapped at the moment; anonymous memory does not.

#include "BenchMemory.h"
#include "platform/spooler/FakeSpooler.h"
#include "platform/spooler/PdfPrinterDC.h"
#include "printpreview/PrintPreviewModel.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace
{
constexpr int W = 4000, H = 3000;
constexpr int DPI = 300;

// A spooler of one made-up A4 printer whose contexts render PDF documents
// into memory, as the scheduler's printer contexts do before they send
// them.
class CPdfMemorySpooler : public CFakeSpooler
{
public:
    CPdfMemorySpooler()
    {
        m_kPrinters.push_back(MakePrinter("PDF", DPI, DPI));
        m_strDefault = "PDF";
    }

    std::unique_ptr<CPrinterDC> CreateDC(const std::string& strName,
                                         const DEVMODE* pDevMode) override
    {
        const SFakePrinter* pPrinter = Find(strName);
        const SPaperSize* pPaper = pPrinter ? FindPaper(pPrinter->kCaps, pDevMode) : nullptr;
        if (!pPaper)
            return nullptr;
        m_spDocument = std::make_shared<std::vector<unsigned char>>();
        return std::make_unique<CPdfPrinterDC>(MetricsForPaper(*pPaper, pPrinter->kCaps, pDevMode),
                                               std::make_unique<CMemoryPrintSink>(m_spDocument));
    }

    std::shared_ptr<std::vector<unsigned char>> m_spDocument;
};

// A photo-like picture: smooth light and shade with a fine grain, so that
// the PDF's compressed image is as large as a photo's would be.
std::unique_ptr<KD::CImage> Photo(int storage)
{
    auto photo = std::make_unique<KD::CImage>(storage);
    photo->Create(W, H, PF_BGR24);
    CBlockLock lock(photo->m_kPixels.m_uiBlock);
    unsigned char* pixels = lock.GetPointer(photo->m_kPixels.m_pucPixels);
    uint32_t grain = 12345;
    for (int y = 0; y < H; ++y)
    {
        unsigned char* row = pixels + (size_t)y * photo->m_kPixels.m_iStride;
        for (int x = 0; x < W; ++x)
        {
            grain = grain * 1103515245u + 12345u;
            const int noise = (int)((grain >> 16) & 15) - 8;
            const int base = 60 + 120 * x / W + 60 * y / H;
            row[3 * x] = (unsigned char)std::clamp(base - 30 + noise, 0, 255);
            row[3 * x + 1] = (unsigned char)std::clamp(base + noise, 0, 255);
            row[3 * x + 2] = (unsigned char)std::clamp(base + 20 + noise, 0, 255);
        }
    }
    photo->m_kPixels.m_iDpiX = photo->m_kPixels.m_iDpiY = 200;
    return photo;
}

// Samples the anonymous memory while it lives; its highest value.
class CAnonymousPeak
{
public:
    CAnonymousPeak()
        : m_kThread(
              [this]
              {
                  while (!m_bStop)
                  {
                      m_lPeakKb = std::max(m_lPeakKb.load(), StatusKb("RssAnon:"));
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  }
              })
    {
    }
    ~CAnonymousPeak() { Stop(); }
    long Stop()
    {
        m_bStop = true;
        if (m_kThread.joinable())
            m_kThread.join();
        return m_lPeakKb;
    }

private:
    std::atomic<bool> m_bStop{false};
    std::atomic<long> m_lPeakKb{0};
    std::thread m_kThread;
};

void BM_PrintPhoto(benchmark::State& state)
{
    // The dialog's slot 0 keeps its copy in temporary-file storage.
    std::unique_ptr<KD::CImage> slot = Photo(PS_TEMPFILE);
    KD::CImage empty[3];
    KD::CImage* slots[4] = {slot.get(), &empty[0], &empty[1], &empty[2]};
    auto spooler = std::make_shared<CPdfMemorySpooler>();
    CPrintPreviewModel model(spooler);
    _PRINTER_SETUP nothingSaved;
    if (!model.Open(nothingSaved, false))
    {
        state.SkipWithError("the printer cannot be opened");
        return;
    }
    model.SetScaling(SCALING_FIT_TO_PAPER);

    ResetPeak();
    CAnonymousPeak anonymous;
    size_t documentBytes = 0;
    for (auto _ : state)
    {
        if (!model.Print(slots))
            state.SkipWithError("the print failed");
        documentBytes = spooler->m_spDocument ? spooler->m_spDocument->size() : 0;
        spooler->m_spDocument.reset();
    }
    const double anonymousMb = (double)anonymous.Stop() / 1024.0;
    const double peakMb = (double)StatusKb("VmHWM:") / 1024.0;
    const double pictureMb = (double)W * H * 3 / (1024.0 * 1024.0);
    state.counters["peak_MB"] = peakMb;
    state.counters["pictures"] = peakMb / pictureMb;
    state.counters["anon_MB"] = anonymousMb;
    state.counters["anon_pictures"] = anonymousMb / pictureMb;
    state.counters["pdf_MB"] = (double)documentBytes / (1024.0 * 1024.0);
}
BENCHMARK(BM_PrintPhoto)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

BENCHMARK_MAIN();
