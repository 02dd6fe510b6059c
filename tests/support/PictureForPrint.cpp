// Hands a picture to the print-preview dialog, draws its preview page and
// prints it, as the dialog does, in a process of its own: the
// temporary-file storage the library's slots, the composer's cells and the
// printed cut meet is the one this process's environment names (TMPDIR),
// under the file-size limit given, with no folder an earlier test made.
// The printer is a made-up one whose page checks every row it is given.
//
//   picture_for_print <width> <height> [<file-size limit in MiB>]
//
// Prints where the dialog's slot, its preview copy and the printed cut are
// kept ("tempfile" or "heap"), one line each.
// Exit codes: 0 shown and printed pixel for pixel, 1 the dialog refused the
// picture, 2 the slot holds something else, 3 no preview, 4 not printed as
// it is, 5 a picture no storage can hold was taken or lost the slot's, 6
// the limit could not be set, 7 bad use.
#include "engine/core/BlockStore.h"
#include "platform/spooler/FakeSpooler.h"
#include "printpreview/PrintPreviewDlg.h"
#include "support/FileSizeLimit.h"
#include "support/MappedFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
const char* StorageName(const CPixelBuffer& pixels)
{
    return !PixelBufferHasPixels(&pixels)     ? "none"
           : pixels.m_sStorage == PS_TEMPFILE ? "tempfile"
                                              : "heap";
}

// What the printer was given: whether every row was the picture's, and
// where the rows were kept.
struct SPrinted
{
    const CPixelBuffer* picture = nullptr;
    int draws = 0;
    bool same = false;
    std::string kept;
};

class CCheckingDC : public CRecordingPrinterDC
{
public:
    CCheckingDC(const SPageMetrics& metrics, std::shared_ptr<SPrinterRecording> recording,
                SPrinted& printed)
        : CRecordingPrinterDC(metrics, std::move(recording)), m_rPrinted(printed)
    {
    }

protected:
    bool DoDrawBitmap(double x, double y, double width, double height,
                      const SBitmapView& bitmap) override
    {
        const CPixelBuffer& picture = *m_rPrinted.picture;
        bool same = bitmap.iWidth == picture.m_iWidth && bitmap.iHeight == picture.m_iHeight;
        for (int row = 0; same && row < picture.m_iHeight; ++row)
            same = memcmp(bitmap.pRow0 + (long)row * bitmap.lRowStep,
                          picture.m_pucPixels + (size_t)row * picture.m_iStride,
                          (size_t)picture.m_iWidth * 3) == 0;
        const std::string folder = BlockStoreFolder();
        const std::string file = MappedFileAt(bitmap.pRow0);
        m_rPrinted.kept = !folder.empty() && file.rfind(folder + "/", 0) == 0 ? "tempfile" : "heap";
        m_rPrinted.same = same;
        ++m_rPrinted.draws;
        return CRecordingPrinterDC::DoDrawBitmap(x, y, width, height, bitmap);
    }

private:
    SPrinted& m_rPrinted;
};

class CCheckingSpooler : public CFakeSpooler
{
public:
    explicit CCheckingSpooler(SPrinted& printed) : m_rPrinted(printed) {}

    std::unique_ptr<CPrinterDC> CreateDC(const std::string& name, const DEVMODE* devMode) override
    {
        std::unique_ptr<CPrinterDC> made = CFakeSpooler::CreateDC(name, devMode);
        if (!made)
            return nullptr;
        return std::make_unique<CCheckingDC>(made->GetMetrics(), m_kRecordings.back(), m_rPrinted);
    }

private:
    SPrinted& m_rPrinted;
};

bool SamePixels(const CPixelBuffer& a, const CPixelBuffer& b)
{
    if (a.m_iWidth != b.m_iWidth || a.m_iHeight != b.m_iHeight || a.m_iFormat != b.m_iFormat)
        return false;
    CBlockLock lockA(a.m_uiBlock), lockB(b.m_uiBlock);
    const unsigned char* rowA = lockA.GetPointer(a.m_pucPixels);
    const unsigned char* rowB = lockB.GetPointer(b.m_pucPixels);
    const size_t bytes = (size_t)a.m_iWidth * a.m_iBytesPerPixel;
    for (int y = 0; rowA && rowB && y < a.m_iHeight; ++y)
    {
        if (memcmp(rowA + (size_t)y * a.m_iStride, rowB + (size_t)y * b.m_iStride, bytes) != 0)
            return false;
    }
    return rowA && rowB;
}

// Pixels of the page that are not white: the picture drawn on it.
int64_t DrawnPixels(const CPixelBuffer& page)
{
    int64_t drawn = 0;
    for (int y = 0; page.m_pucPixels && y < page.m_iHeight; ++y)
        for (int x = 0; x < page.m_iWidth; ++x)
        {
            const unsigned char* p = page.m_pucPixels + (size_t)y * page.m_iStride + x * 3;
            drawn += (p[0] & p[1] & p[2]) != 0xFF;
        }
    return drawn;
}

int Run(int width, int height)
{
    // Every pixel differs from its neighbours, and none is white.
    KD::CImage picture(PS_HEAP);
    if (!picture.Create(width, height, PF_BGR24))
        return 7;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
        {
            unsigned char* p = picture.m_kPixels.m_pucPixels +
                               (size_t)y * picture.m_kPixels.m_iStride + (size_t)x * 3;
            p[0] = (unsigned char)((x * 7 + y * 3) & 0xFE);
            p[1] = (unsigned char)(x * 13 + y * 29);
            p[2] = (unsigned char)(x ^ y);
        }
    picture.m_kPixels.m_iDpiX = picture.m_kPixels.m_iDpiY = 300;

    SPrinted printed;
    printed.picture = &picture.m_kPixels;
    auto spooler = std::make_shared<CCheckingSpooler>(printed);
    spooler->m_kPrinters.push_back(CFakeSpooler::MakePrinter("Checker"));
    spooler->m_strDefault = "Checker";

    // What the program's print command does with the view's picture.
    CPrintPreviewDlg dialog(nullptr, nullptr, spooler);
    if (!dialog.SetImage(IMAGE_SLOT_FULL, &picture))
        return 1;
    KD::CImage* slots[IMAGE_SLOT_COUNT];
    for (UINT i = 0; i < IMAGE_SLOT_COUNT; ++i)
        slots[i] = dialog.GetImagePtr(i);
    printf("slot %s\npreview %s\n", StorageName(slots[IMAGE_SLOT_FULL]->m_kPixels),
           StorageName(slots[IMAGE_SLOT_FULL_PREVIEW]->m_kPixels));
    if (!SamePixels(slots[IMAGE_SLOT_FULL]->m_kPixels, picture.m_kPixels))
        return 2;

    // What the dialog does when it opens, and when Print is pressed: the
    // picture fitted to the page.
    CPrintPreviewModel& model = dialog.GetModel();
    if (!model.Open(dialog.GetSettings(), false))
        return 3;
    model.SetScaling(SCALING_FIT_TO_PAPER);
    const RECT area = {0, 0, 180, 240};
    if (!model.RefreshPreview(slots, area))
        return 3;
    const CPixelBuffer& page = model.GetPreviewImage().m_kPixels;
    // A picture of 4:3 fitted across an upright sheet covers more than a
    // quarter of it.
    if (DrawnPixels(page) * 4 < (int64_t)page.m_iWidth * page.m_iHeight)
        return 3;
    if (!model.Print(slots))
        return 4;
    printf("cut %s\n", printed.kept.c_str());
    if (printed.draws != 1 || !printed.same)
        return 4;

    // A picture that no storage can hold (its shape past what a picture
    // may take; the rows it claims are never read) is refused, and the
    // slot keeps the picture it has.
    unsigned char rows[16] = {};
    KD::CImage tooLarge(PS_HEAP);
    PixelBufferWrap(&tooLarge.m_kPixels, 30000, 30000, PF_BGR24, 0, rows);
    if (dialog.SetImage(IMAGE_SLOT_FULL, &tooLarge) ||
        !SamePixels(slots[IMAGE_SLOT_FULL]->m_kPixels, picture.m_kPixels) ||
        !PixelBufferHasPixels(&slots[IMAGE_SLOT_FULL_PREVIEW]->m_kPixels))
        return 5;
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
        return 7;
    const int width = atoi(argv[1]), height = atoi(argv[2]);
    if (width < 1 || height < 1)
        return 7;
    if (argc == 4 && !LimitFileSize(argv[3]))
        return 6;
    const int result = Run(width, height);
    fflush(stdout);
    return result;
}
