// The view's pictures: loading, saving, the start picture, showing, zoom,
// quarter turns, dropped files, the print-area copy and what each panel step
// does to the pictures.

#include "app/enhance/QRZVAppView.h"

#include "app/enhance/FileReplace.h"
#include "app/enhance/ImageHeader.h"
#include "app/enhance/PageGeometry.h"
#include "app/enhance/StartPictures.h"
#include "app/shell/ExifReader.h"
#include "engine/core/Image.h"
#include "engine/core/MagickIO.h"
#include "engine/core/Node.h"
#include "engine/core/PictureTypes.h"
#include "engine/core/WarpQuad.h"
#include "localization/Localization.h"
#include "platform/win/FileBytes.h"
#include "platform/win/PathParts.h"
#include "platform/win/SystemPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

static_assert(CQRZVAppView::MAX_PIXELS == MAGICK_MAX_PIXELS,
              "the image library is held to the view's own pixel limit");

namespace
{

// Deletes the old picture of a slot and puts the new one in.
void Replace(KD::CImage*& slot, KD::CImage* picture)
{
    // The slot owns its picture. Passing nullptr empties the slot, but passing the picture already
    // in it would leave a deleted pointer there.
    delete slot;
    slot = picture;
}

} // namespace

CQRZVAppView::CQRZVAppView(bool whiteboardMode, const SHosts& hosts)
    : m_pGeometry(new CPageGeometry), m_bWhiteboard(whiteboardMode), m_kHosts(hosts)
{
    // The free space, memory and writer calls are held as replaceable functions with the
    // platform's as defaults. The code that uses them also copes with an empty one.
    m_kFreeSpace = [](const std::string& folder, uint64_t& bytes)
    { return Platform::GetFreeDiskSpace(folder, bytes); };
    m_kMemory = []() { return Platform::GetAvailableMemory(); };
    m_kWriter = [](KD::CImage* picture, const std::string& path, int quality)
    { return picture->SaveFile(path.c_str(), quality); };
    if (m_kHosts.m_pLocalization)
        m_kHosts.m_pLocalization->AddListener(this);
}

CQRZVAppView::~CQRZVAppView()
{
    // Unregistered first, so that no language change reaches a view that is being taken apart.
    // FreeImages still calls the display through DestroyTools, so both hosts must outlive the
    // view.
    if (m_kHosts.m_pLocalization)
        m_kHosts.m_pLocalization->RemoveListener(this);
    FreeImages();
}

void CQRZVAppView::OnChangeLanguage()
{
    // The frame's title names the mode in the language's words.
    if (m_bImageLoaded && m_kHosts.m_pFrame && !m_kPath.empty())
        m_kHosts.m_pFrame->SetWindowTitle(Platform::FileNameOf(m_kPath) + " - " + ModeTitle());
}

std::string CQRZVAppView::ModeTitle() const
{
    // Without a localization service the key itself serves as the title.
    const char* key = m_bWhiteboard ? "ID_EDIT_ZV" : "ID_EDIT_QR";
    return m_kHosts.m_pLocalization ? m_kHosts.m_pLocalization->GetString(key) : std::string(key);
}

void CQRZVAppView::FreeImages()
{
    Replace(m_pOriginalImage, nullptr);
    Replace(m_pResultImage, nullptr);
    Replace(m_pWorkingImage, nullptr);
    Replace(m_pThumbnailImage, nullptr);
    Replace(m_pProcessedImage, nullptr);
    Replace(m_pCommittedImage, nullptr);
    Replace(m_pPrintAreaImage, nullptr);
    // The tools go before the mesh pointers are cleared; the meshes themselves are not deleted
    // here.
    DestroyTools();
    m_pQuadMesh = nullptr;
    m_pClosedBookMesh = nullptr;
    m_pFoldMesh = nullptr;
}

void CQRZVAppView::DestroyTools()
{
    CViewTool* tools[3] = {m_pQuadTool, m_pClosedBookTool, m_pFoldTool};
    // Cleared before the display is called, so that a call back into the view meanwhile finds no
    // tool that is about to be destroyed.
    m_pQuadTool = m_pClosedBookTool = m_pFoldTool = nullptr;
    IDisplayTarget* display = m_kHosts.m_pDisplay;
    if (!display)
        return;
    bool any = false;
    for (CViewTool* tool : tools)
        any = any || tool;
    // One of these tools may be the display's primary tool, so it is taken off before any of them
    // is destroyed. If none exists, the display's primary tool is left alone.
    if (any)
        display->SetPrimaryTool(nullptr);
    for (CViewTool* tool : tools)
        if (tool)
            display->DestroyTool(tool);
}

bool CQRZVAppView::CopyPicture(const KD::CImage* from, KD::CImage* to) const
{
    if (!from || !to)
        return false;
    // Copying a picture onto itself counts as done; neither of the copies below ever gets
    // overlapping memory from one picture.
    if (from == to)
        return true;
    const CPixelBuffer& a = from->m_kPixels;
    CPixelBuffer& b = to->m_kPixels;
    // Into a heap picture of the same shape the rows are copied over its own
    // memory: nothing to allocate, so nothing that can fail half-way.
    if (a.m_iWidth == b.m_iWidth && a.m_iHeight == b.m_iHeight && a.m_iFormat == b.m_iFormat &&
        b.m_sStorage == PS_HEAP && b.m_pucPixels && PixelBufferHasPixels(&a))
    {
        // The source's pixels may have to be locked to get an address, whereas the target is known
        // to be a heap buffer. If the lock yields no pointer, the full copy further down is tried
        // instead.
        CBlockLock lock(a.m_uiBlock);
        const unsigned char* src = lock.GetPointer(a.m_pucPixels);
        if (src)
        {
            PixelRowsCopy(b.m_pucPixels, b.m_iStride, src, a.m_iStride,
                          (size_t)a.m_iWidth * (size_t)a.m_iBytesPerPixel, a.m_iHeight);
            // The row copy moves pixels only, so the resolution has to be carried over separately.
            b.m_iDpiX = a.m_iDpiX;
            b.m_iDpiY = a.m_iDpiY;
            return true;
        }
    }
    if (!from->CopyTo(to))
        return false;
    b.m_iDpiX = a.m_iDpiX;
    b.m_iDpiY = a.m_iDpiY;
    return true;
}

bool CQRZVAppView::HasEnoughMemory() const
{
    // Rounded down to whole kilobytes. Without a memory probe the amount is 0, which counts as low
    // memory.
    const uint64_t bytes = (m_kMemory ? m_kMemory() : 0) / 1024 * 1024;
    return bytes > LOW_MEMORY_BYTES;
}

void CQRZVAppView::MemoryNotice()
{
    if (m_kHosts.m_pMessages)
        m_kHosts.m_pMessages->ShowMessage("ID_MESSAGE_MEMORYLOW", {ModeTitle()}, "ID_TITTLE_NAME",
                                          MB_OK | MB_ICONEXCLAMATION);
}

// ---------------------------------------------------------------------------
// Loading

bool CQRZVAppView::LoadImage(const std::string& path)
{
    // Works in the order check, decode, copy, offer to the display, commit. Each failure up to
    // DisplayTakes leaves the old document in place, so a new step that can fail belongs above the
    // FreeImages call. The reason for a failure is put in m_nLoadError, except that an empty path
    // or a running pipeline leaves its earlier value untouched.
    if (path.empty() || m_bPipelineRunning)
        return false;
    m_nLoadError = LOAD_ERR_NONE;
    if (PictureKindOfPath(path) == PICTURE_NONE)
    {
        m_nLoadError = LOAD_ERR_FORMAT;
        return false;
    }
    // The file is opened once, without waiting, and read whole if it is a
    // regular file no larger than the largest picture could need; the
    // status, the probe, the decoder and the EXIF reader all take that one
    // look at it.
    std::vector<unsigned char> bytes;
    SFileFacts facts;
    const EFileRead read = ReadRegularFile(path.c_str(), MAGICK_MAX_FILE_BYTES, bytes, &facts);
    // Only an oversized file gets its own error; any other read failure, such as a missing file,
    // is reported as a format error.
    if (read != FILE_READ_OK)
    {
        m_nLoadError = read == FILE_READ_TOO_LARGE ? LOAD_ERR_TOO_LARGE : LOAD_ERR_FORMAT;
        return false;
    }
    CFileStatus status;
    status.m_szFullName = path;
    status.m_size = facts.m_iSize;
    status.m_mtime = facts.m_iModified;
    // The size is judged from the header, before any pixel memory is taken.
    SImageHeader header;
    if (!ReadImageHeader(bytes.data(), bytes.size(), header))
    {
        m_nLoadError = LOAD_ERR_FORMAT;
        return false;
    }
    // Beyond the pixels or the sides every picture is held to, in every type.
    if (!MagickPictureFits(header.m_iWidth, header.m_iHeight))
    {
        m_nLoadError = LOAD_ERR_TOO_LARGE;
        return false;
    }
    // The low memory notice is a warning and the load goes on after it. Loading the current path
    // again, or a document reopening its saved file, does not raise it.
    const bool reopening = m_kHosts.m_pDocument && m_kHosts.m_pDocument->IsReopeningSaved();
    if (path != m_kPath && !reopening && !HasEnoughMemory())
        MemoryNotice();

    std::unique_ptr<KD::CImage> decoded(new KD::CImage);
    if (!decoded->LoadMemory(bytes.data(), bytes.size()))
    {
        m_nLoadError = LOAD_ERR_FORMAT;
        return false;
    }
    // The decoded size is checked again because the header was only the file's own claim. The
    // product is taken in 64 bits, since sides of 50000 would already overflow a 32-bit int.
    const int64_t w = decoded->m_kPixels.m_iWidth, h = decoded->m_kPixels.m_iHeight;
    if (w * h == 0)
    {
        m_nLoadError = LOAD_ERR_FORMAT;
        return false;
    }
    if (w * h > MAX_PIXELS)
    {
        m_nLoadError = LOAD_ERR_TOO_LARGE;
        return false;
    }
    int dpiX = decoded->m_kPixels.m_iDpiX, dpiY = decoded->m_kPixels.m_iDpiY;
    CExifReader exif;
    // A resolution read from EXIF takes precedence over the decoder's. Values below 1 from either
    // source become 96.
    if (exif.Read(bytes.data(), bytes.size()) == 1)
    {
        dpiX = exif.GetXResolution();
        dpiY = exif.GetYResolution();
    }
    if (dpiX < 1)
        dpiX = 96;
    if (dpiY < 1)
        dpiY = 96;
    // The file's bytes are done with before the copies are made.
    std::vector<unsigned char>().swap(bytes);
    // Converted before the copies are made, so that all five pictures share the 24-bit format.
    if (decoded->m_kPixels.m_iFormat != PF_BGR24 && !decoded->ConvertFormat(PF_BGR24, nullptr))
    {
        m_nLoadError = LOAD_ERR_CONVERT;
        return false;
    }
    // Set after the conversion, and on the picture the others are copied from, so that CopyPicture
    // hands the same resolution to each of them.
    decoded->m_kPixels.m_iDpiX = dpiX;
    decoded->m_kPixels.m_iDpiY = dpiY;

    // Every picture of the new document is made before any of the old ones
    // goes, so that a load that runs out of memory changes nothing. The
    // decoded picture itself becomes the loaded one.
    std::unique_ptr<KD::CImage> made[5];
    // The index decides the slot: 0 original, 1 result, 2 working, 3 processed, 4 committed. The
    // release calls below rely on this order. Until then the unique pointers free everything on an
    // early return.
    made[0] = std::move(decoded);
    for (int i = 1; i < 5; ++i)
    {
        made[i].reset(new KD::CImage);
        if (!CopyPicture(made[0].get(), made[i].get()))
        {
            m_nLoadError = LOAD_ERR_TOO_LARGE;
            return false;
        }
    }
    std::unique_ptr<KD::CImage> thumbnail(new KD::CImage);
    if (!m_pGeometry->MakeThumbnail(made[0]->m_kPixels, thumbnail->m_kPixels))
    {
        m_nLoadError = LOAD_ERR_TOO_LARGE;
        return false;
    }
    // The display takes the new picture while the old one is still there to
    // show: a picture it cannot keep is refused, not shown black.
    if (!DisplayTakes(made[2].get()))
    {
        m_nLoadError = LOAD_ERR_MEMORY;
        return false;
    }

    // From here on the old document is gone and nothing below reports a failure. This also
    // destroys the old tools and clears the meshes before new ones are made.
    FreeImages();
    m_pOriginalImage = made[0].release();
    m_pResultImage = made[1].release();
    m_pWorkingImage = made[2].release();
    m_pProcessedImage = made[3].release();
    m_pCommittedImage = made[4].release();
    m_pThumbnailImage = thumbnail.release();
    m_kFileStatus = status;
    m_kPath = path;
    m_iPictureWidth = (int)w;
    m_iPictureHeight = (int)h;
    m_bModified = 0;
    m_bPrintAreaSet = 0;
    // Cleared only after success: the flag was needed for the memory notice above, and a failed
    // load must not use it up.
    if (m_kHosts.m_pDocument)
        m_kHosts.m_pDocument->ClearReopenFlag();

    // The new picture becomes the canvas first; the points, meshes and finally the tools of the
    // current mode are then set up on it.
    ShowLoadedPicture(m_pWorkingImage, true);
    if (!m_bWhiteboard)
    {
        DetectBook();
        InitBookPoints();
        CreateBookMeshes();
        CreateBookTools();
    }
    else
    {
        SetDefaultBoardQuad();
        CreateBoardQuadMesh();
        CreateBoardQuadTool();
    }
    if (m_kHosts.m_pFrame)
    {
        m_kHosts.m_pFrame->SetWindowTitle(Platform::FileNameOf(path) + " - " + ModeTitle());
        m_kHosts.m_pFrame->SetDocumentLoaded(TRUE);
    }
    // On a first load this stays 0 until points and tools exist, which keeps Rotate and the zoom
    // and status updates of OnSize away from a half-prepared picture.
    m_bImageLoaded = 1;
    UpdateStatus(m_pOriginalImage);
    return true;
}

bool CQRZVAppView::DisplayTakes(KD::CImage* picture)
{
    IDisplayTarget* display = m_kHosts.m_pDisplay;
    // A missing display counts as acceptance, so pictures can be loaded without one.
    return !display || display->SetImage(picture, TRUE);
}

void CQRZVAppView::ShowLoadedPicture(KD::CImage* picture, bool loaded)
{
    // Expects that DisplayTakes has already handed the picture to the display; only tool, canvas
    // size, zoom and history are set here. The start picture passes false for loaded and leaves
    // the secondary tool as it is.
    IDisplayTarget* display = m_kHosts.m_pDisplay;
    if (!display || !picture)
        return;
    if (loaded)
        display->ActivateSecondaryTool();
    const int w = picture->m_kPixels.m_iWidth, h = picture->m_kPixels.m_iHeight;
    display->SetCanvasSize(w, h, 0);
    const int cw = m_rcClient.right - m_rcClient.left, ch = m_rcClient.bottom - m_rcClient.top;
    // Exceeding the client area in one direction is enough: 1200 x 500 in 800 x 600 is fitted. A
    // smaller picture is shown at its actual size and not enlarged.
    if (w > cw || h > ch)
        display->ZoomToFit(nullptr, nullptr);
    else
    {
        const float one = 1.0f;
        display->SetZoom(&one);
    }
    // Once the new picture is the canvas: the history's base snapshot is a
    // copy of it, not of the picture it replaced.
    display->ResetHistory();
}

void CQRZVAppView::UpdateStatus(KD::CImage* picture)
{
    if (m_kHosts.m_pFrame && picture)
        m_kHosts.m_pFrame->UpdateStatusBar(
            m_kFileStatus, picture, m_kHosts.m_pDisplay ? m_kHosts.m_pDisplay->GetZoom() : 1.0f);
}

// ---------------------------------------------------------------------------
// Saving

int CQRZVAppView::CheckDiskSpace(const std::string& folder, uint64_t bytesNeeded) const
{
    // Returns 0 for enough space, 1 for too little and -1 if the free space cannot be found out.
    // Exactly the needed amount still counts as too little.
    uint64_t free = 0;
    if (!m_kFreeSpace || !m_kFreeSpace(folder, free))
        return -1;
    return free > bytesNeeded ? 0 : 1;
}

bool CQRZVAppView::SaveImage(const std::string& path)
{
    // Saves the working picture. After a false return, m_bDiskFull set to 1 means the space check
    // stopped the save; with 0 there, the save reached some other obstacle, unless this first test
    // refused it and left the earlier values.
    if (path.empty() || !m_pWorkingImage || m_bPipelineRunning)
        return false;
    m_bDiskFull = 0;
    m_nDiskCheck = 0;
    const int kind = PictureKindOfPath(path);
    const CPixelBuffer& px = m_pWorkingImage->m_kPixels;
    // Negative sides count as 0, since casting them to unsigned would give an enormous number.
    const uint64_t pixels =
        (uint64_t)std::max(px.m_iWidth, 0) * (uint64_t)std::max(px.m_iHeight, 0);
    // The fixed need of each type, and a bound on the file as written.
    uint64_t need, written;
    if (kind == PICTURE_JPEG)
    {
        // The larger of the two figures is checked later. A JPEG of 1000 x 1000 is bounded by
        // 3,065,536 bytes, so the fixed 8,388,608 decides; at 4000 x 3000 the bound of 36,065,536
        // does.
        need = 8ull << 20;
        written = pixels * 3 + 65536;
    }
    else if (kind == PICTURE_BMP)
    {
        need = 17500000;
        // 54 bytes of headers, then rows padded to a multiple of four: a width of 5 has 15 bytes
        // of pixels and takes 16.
        written = 54 + (((uint64_t)px.m_iWidth * 3 + 3) & ~3ull) * (uint64_t)px.m_iHeight;
    }
    else if (kind == PICTURE_GIF)
    {
        // One and a half bytes per pixel, because a GIF code is at most 12 bits long and stands
        // for at least one pixel.
        need = 6ull << 20;
        written = pixels * 3 / 2 + 65536;
    }
    else
        return false;
    // What the path names, links followed; what the user may not write is
    // refused before the disk is asked anything.
    SReplaceTarget target;
    if (!ResolveReplaceTarget(path, target))
        return false;
    m_nDiskCheck = CheckDiskSpace(target.m_kFolder, std::max(need, written));
    // An unknown amount of free space (-1) stops the save just as too little does; m_nDiskCheck
    // lets the caller tell the two apart.
    if (m_nDiskCheck != 0)
    {
        m_bDiskFull = 1;
        return false;
    }
    // The temporary file keeps the name's extension: the writer goes by it.
    const int replaced = ReplaceFile(
        target, Platform::LowerExtension(path),
        [this](const std::string& temp)
        { return m_kWriter && m_kWriter(m_pWorkingImage, temp, m_iJpegQuality); },
        [this, &target](uint64_t bytes)
        { return (m_nDiskCheck = CheckDiskSpace(target.m_kFolder, bytes)) == 0; });
    // The last function given to ReplaceFile repeats the space check for the byte count it is
    // handed and stores the answer in m_nDiskCheck, so a shortage found this late is reported like
    // an early one.
    if (replaced == REPLACE_NO_SPACE)
        m_bDiskFull = 1;
    return replaced == REPLACE_DONE;
}

// ---------------------------------------------------------------------------
// Start picture

bool CQRZVAppView::ReadRawPicture(KD::CImage* image, const BYTE* data, size_t size)
{
    // The data is a 16-byte header with little-endian width at 0, height at 4 and format at 12,
    // followed by rows of three bytes per pixel without padding. The value at 8 is not read.
    if (!image || !data || size < 16)
        return false;
    // Put together from single bytes, so neither the alignment of the data nor the machine's byte
    // order matters.
    auto le32 = [data](size_t at)
    {
        return (uint32_t)data[at] | ((uint32_t)data[at + 1] << 8) | ((uint32_t)data[at + 2] << 16) |
               ((uint32_t)data[at + 3] << 24);
    };
    const uint32_t w = le32(0), h = le32(4), format = le32(12);
    if (format != PF_BGR24 || w == 0 || h == 0 || (uint64_t)w * h > (uint64_t)MAX_PIXELS)
        return false;
    const uint64_t rowBytes = (uint64_t)w * 3;
    // The pixel limit was tested first, which keeps this product small. A 10 x 2 picture needs 16
    // + 60 = 76 bytes; longer data is accepted and its tail ignored.
    if (16 + rowBytes * h > size)
        return false;
    KD::CImage made;
    if (!made.Create((int)w, (int)h, PF_BGR24))
        return false;
    {
        // The lock lives only in this inner block, so it is released before the finished picture
        // is copied out.
        CBlockLock lock(made.m_kPixels.m_uiBlock);
        BYTE* pixels = lock.GetPointer(made.m_kPixels.m_pucPixels);
        if (!pixels)
            return false;
        // Copied row by row because the picture's stride may be wider than the packed rows of the
        // data.
        for (uint32_t y = 0; y < h; ++y)
            memcpy(pixels + (size_t)y * made.m_kPixels.m_iStride, data + 16 + y * rowBytes,
                   (size_t)rowBytes);
    }
    return made.CopyTo(image);
}

bool CQRZVAppView::ShowStartPicture()
{
    if (m_bPipelineRunning)
        return false;
    size_t size = 0;
    const BYTE* data = GetStartPicture(m_bWhiteboard ? IDR_START_BOARD : IDR_START_BOOK, size);
    std::unique_ptr<KD::CImage> picture(new KD::CImage);
    // Missing or too short picture data is caught in here, so the lookup above needs no check of
    // its own.
    if (!ReadRawPicture(picture.get(), data, size))
        return false;
    if (!DisplayTakes(picture.get()))
    {
        MemoryNotice();
        return false;
    }
    FreeImages();
    // Only the original slot is filled. With no working picture, SaveImage and SetPrintArea
    // refuse, and the zoom commands use the original for the status bar.
    m_pOriginalImage = picture.release();
    ShowLoadedPicture(m_pOriginalImage, false);
    return true;
}

// ---------------------------------------------------------------------------
// Showing and the pump

bool CQRZVAppView::ShowImage(int which)
{
    KD::CImage* picture = which == IMAGE_ORIGINAL  ? m_pOriginalImage
                          : which == IMAGE_RESULT  ? m_pResultImage
                          : which == IMAGE_WORKING ? m_pWorkingImage
                                                   : nullptr;
    // An empty slot or an unknown value fails without a notice; the memory message is kept for a
    // picture the display refuses.
    if (!picture)
        return false;
    if (ShowPicture(picture, true))
        return true;
    MemoryNotice();
    return false;
}

bool CQRZVAppView::ReplaceWorkingPicture(std::unique_ptr<KD::CImage> picture)
{
    if (!picture)
        return false;
    // The display takes the new picture before the old one is deleted. If it refuses, the layer is
    // not hidden, the new picture is freed on return and the old working picture stays in its
    // slot.
    if (!ShowPicture(picture.get(), false))
    {
        MemoryNotice();
        return false;
    }
    Replace(m_pWorkingImage, picture.release());
    return true;
}

bool CQRZVAppView::ShowPicture(KD::CImage* picture, bool hideWhenRefused)
{
    IDisplayTarget* display = m_kHosts.m_pDisplay;
    if (!display)
        return true;
    // While the colour dialog is open the picture is still handed over, but the redraw and the
    // removal of the primary tool are left out.
    const bool redraw = !(m_kHosts.m_pFrame && m_kHosts.m_pFrame->m_bColorDialogOpen);
    if (!display->SetImage(picture, TRUE))
    {
        if (hideWhenRefused)
            display->SetLayerHidden(TRUE, redraw ? TRUE : FALSE);
        return false;
    }
    if (redraw)
    {
        display->Redraw(nullptr);
        display->SetPrimaryTool(nullptr);
    }
    return true;
}

bool CQRZVAppView::ResetResult()
{
    if (!m_pOriginalImage)
        return false;
    // The slot is empty while only the start picture is shown, so it is filled on demand.
    if (!m_pResultImage)
        m_pResultImage = new KD::CImage;
    return CopyPicture(m_pOriginalImage, m_pResultImage);
}

const KD::CImage* CQRZVAppView::GetLastStatePicture() const
{
    // Before the first commit the last state is the original, afterwards the processed picture. If
    // Process ran again and was cancelled, the committed picture is used instead. Rotate finds the
    // result among its five slots by address, so a pointer to anything else would not be
    // recognised there.
    const IMainFrame* frame = m_kHosts.m_pFrame;
    if (!frame || !frame->m_bResultCommitted)
        return m_pOriginalImage;
    if (frame->m_bProcessRan && frame->m_bCancelled)
        return m_pCommittedImage;
    return m_pProcessedImage;
}

bool CQRZVAppView::CommitProcessed()
{
    if (!m_pProcessedImage)
        return false;
    if (!m_pWorkingImage)
        m_pWorkingImage = new KD::CImage;
    return CopyPicture(m_pProcessedImage, m_pWorkingImage);
}

void CQRZVAppView::PumpMessages()
{
    IEventPump* pump = m_kHosts.m_pPump;
    // A false from the pump is passed on with PostQuit, so that the outer message loop gets to see
    // the quit as well.
    if (pump && !pump->PumpPending(m_bPipelineRunning))
        pump->PostQuit();
}

bool CQRZVAppView::ApplyColours(KD::CImage* picture, bool always)
{
    IMainFrame* frame = m_kHosts.m_pFrame;
    // Nothing to colour, or no frame to ask, counts as success. Unless always is set, the pass is
    // skipped when the settings change nothing.
    if (!frame || !picture)
        return true;
    if (!always && !HasColorChange(frame->m_kColor))
        return true;
    return frame->ApplyColorSettings(picture);
}

// ---------------------------------------------------------------------------
// What the panel steps do to the pictures

bool CQRZVAppView::OpenPanelPictures()
{
    if (!CopyPicture(m_pOriginalImage, m_pWorkingImage))
        return false;
    const bool done = ApplyColours(m_pWorkingImage);
    // The picture is shown even if the colours failed, because the call stands left of the &&; the
    // failure still reaches the caller.
    return ShowImage(IMAGE_WORKING) && done;
}

bool CQRZVAppView::ResetPointsPictures()
{
    // The place of done matters in these steps. With the call on the left it runs in any case, so
    // each picture is reset even if an earlier one failed; written as done && call, the step is
    // skipped after a failure.
    bool done = CopyPicture(m_pProcessedImage, m_pCommittedImage);
    done = ResetResult() && done;
    done = CopyPicture(m_pOriginalImage, m_pWorkingImage) && done;
    done = ApplyColours(m_pWorkingImage) && done;
    return ShowImage(IMAGE_WORKING) && done;
}

bool CQRZVAppView::NextPictures()
{
    bool done = m_bWhiteboard ? MaskBoardRegion() : ResetResult();
    // The colours come after the mask, so they are applied to the picture as the region step left
    // it.
    done = done && ApplyColours(m_pResultImage);
    return ShowImage(IMAGE_RESULT) && done;
}

bool CQRZVAppView::ResetOptionsPictures()
{
    bool done = ResetResult();
    if (m_bWhiteboard)
        done = done && MaskBoardRegion();
    done = done && ApplyColours(m_pResultImage);
    return ShowImage(IMAGE_RESULT) && done;
}

bool CQRZVAppView::PreviousPictures()
{
    // Only the working picture goes back to the original; the result picture is not touched.
    bool done = CopyPicture(m_pOriginalImage, m_pWorkingImage);
    done = done && ApplyColours(m_pWorkingImage);
    return ShowImage(IMAGE_WORKING) && done;
}

bool CQRZVAppView::OkPictures()
{
    // The working picture takes the processed one and then the colours, while the committed
    // picture is copied straight from the processed one and misses this colour pass. The result
    // goes back to the original for the next round.
    bool done = CommitProcessed();
    done = done && ApplyColours(m_pWorkingImage);
    done = ShowImage(IMAGE_WORKING) && done;
    done = CopyPicture(m_pProcessedImage, m_pCommittedImage) && done;
    done = ResetResult() && done;
    // Set even if a copy failed, so that a dropped file still leads to the question about saving.
    m_bModified = 1;
    return done;
}

bool CQRZVAppView::CancelPictures()
{
    IMainFrame* frame = m_kHosts.m_pFrame;
    // Cancel returns to the last accepted state. Without a commit that is the original. If Process
    // has run since, the processed picture holds the discarded run, so both it and the working
    // picture are restored from the committed one; otherwise the processed picture is still valid.
    const bool committed = frame && frame->m_bResultCommitted;
    const bool ran = frame && frame->m_bProcessRan;
    bool done;
    if (!committed)
        done = CopyPicture(m_pOriginalImage, m_pWorkingImage);
    else if (ran)
        done = CopyPicture(m_pCommittedImage, m_pWorkingImage) &&
               CopyPicture(m_pCommittedImage, m_pProcessedImage);
    else
        done = CopyPicture(m_pProcessedImage, m_pWorkingImage);
    done = done && ApplyColours(m_pWorkingImage);
    return ShowImage(IMAGE_WORKING) && done;
}

bool CQRZVAppView::Rotate(bool clockwise)
{
    IMainFrame* frame = m_kHosts.m_pFrame;
    if (!m_pOriginalImage || !m_bImageLoaded || !frame)
        return false;
    if (m_bPipelineRunning)
    {
        // The turn is put in a queue and false is returned, so false here means not yet done. The
        // entry captures this view and must not be run after the view is gone.
        m_kHeld.push_back([this, clockwise]() { Rotate(clockwise); });
        return false;
    }
    // Every picture is turned into a copy first, so that a failure leaves
    // all of them (and the points) as they were.
    KD::CImage* pictures[5] = {m_pOriginalImage, m_pResultImage, m_pWorkingImage, m_pProcessedImage,
                               m_pCommittedImage};
    std::unique_ptr<KD::CImage> turned[5];
    for (int i = 0; i < 5; ++i)
    {
        // An empty slot gets no turned copy and stays empty when the slots are replaced below.
        if (!pictures[i])
            continue;
        turned[i].reset(new KD::CImage);
        if (!PixelBufferRotate90(&pictures[i]->m_kPixels, !clockwise, &turned[i]->m_kPixels))
        {
            MemoryNotice();
            return false;
        }
        // A quarter turn swaps the axes, so 300 x 150 dpi becomes 150 x 300.
        turned[i]->m_kPixels.m_iDpiX = pictures[i]->m_kPixels.m_iDpiY;
        turned[i]->m_kPixels.m_iDpiY = pictures[i]->m_kPixels.m_iDpiX;
    }
    // The working picture is made again from the turned picture of the last
    // state, with the colours; the display takes it before anything is
    // replaced, so that a turn it cannot show changes nothing.
    const KD::CImage* last = GetLastStatePicture();
    // Looks up the turned counterpart of the last state by address. If that state is empty this
    // stays null, CopyPicture fails and the return value says so.
    const KD::CImage* lastTurned = nullptr;
    for (int i = 0; i < 5; ++i)
        if (pictures[i] && pictures[i] == last)
            lastTurned = turned[i].get();
    if (!turned[2])
        turned[2].reset(new KD::CImage);
    // A failed copy or colour pass does not stop the turn; it only makes the method return false.
    // A refusal by the display does stop it.
    bool done = CopyPicture(lastTurned, turned[2].get());
    done = ApplyColours(turned[2].get(), true) && done;
    if (!DisplayTakes(turned[2].get()))
    {
        MemoryNotice();
        return false;
    }
    Replace(m_pOriginalImage, turned[0].release());
    Replace(m_pResultImage, turned[1].release());
    Replace(m_pWorkingImage, turned[2].release());
    Replace(m_pProcessedImage, turned[3].release());
    Replace(m_pCommittedImage, turned[4].release());

    frame->m_nRotateDirection = clockwise ? 1 : 0;
    // Counts net quarter turns, clockwise as positive. A fourth turn in one direction is a full
    // circle and is stored as 0, so a count that starts at 0 stays within -3..3.
    frame->m_nRotation += clockwise ? 1 : -1;
    if (frame->m_nRotation == 4 || frame->m_nRotation == -4)
        frame->m_nRotation = 0;

    if (IDisplayTarget* display = m_kHosts.m_pDisplay)
    {
        display->SetCanvasSize(m_pWorkingImage->m_kPixels.m_iWidth,
                               m_pWorkingImage->m_kPixels.m_iHeight, 0);
        display->ShowScrollBars(TRUE);
    }
    UpdateZoomCommands();
    // Areas drawn on the unturned picture no longer fit it, and m_bPrintAreaSet is cleared below
    // for the same reason.
    if (m_kHosts.m_pPrintArea)
        m_kHosts.m_pPrintArea->ClearAreas();
    // The points are turned only once all pictures have been replaced, so no failure can leave
    // them turned against an unturned picture.
    if (m_bWhiteboard)
        RotateBoardPoints();
    else
        RotateBookPoints();
    m_bModified = 1;
    m_bPrintAreaSet = 0;
    return done;
}

// ---------------------------------------------------------------------------
// Zoom and size

void CQRZVAppView::ZoomStep(int in)
{
    IDisplayTarget* display = m_kHosts.m_pDisplay;
    if (!display)
        return;
    // Any value other than 1 zooms out.
    if (in == 1)
        display->ZoomIn();
    else
        display->ZoomOut();
    UpdateZoomCommands();
    UpdateStatus(m_pWorkingImage ? m_pWorkingImage : m_pOriginalImage);
}

void CQRZVAppView::ZoomActualSize()
{
    if (IDisplayTarget* display = m_kHosts.m_pDisplay)
    {
        const float one = 1.0f;
        display->SetZoom(&one);
    }
    UpdateStatus(m_pWorkingImage ? m_pWorkingImage : m_pOriginalImage);
}

void CQRZVAppView::ZoomToFit()
{
    if (IDisplayTarget* display = m_kHosts.m_pDisplay)
        display->ZoomToFit(nullptr, nullptr);
    UpdateStatus(m_pWorkingImage ? m_pWorkingImage : m_pOriginalImage);
}

void CQRZVAppView::UpdateZoomCommands()
{
    IMainFrame* frame = m_kHosts.m_pFrame;
    IDisplayTarget* display = m_kHosts.m_pDisplay;
    if (!frame || !display)
        return;
    // Rounded to a whole percent so that tiny float errors do not matter: a zoom of 0.9999 still
    // counts as 100 and turns Actual Size off.
    const int percent = (int)(display->GetZoom() * 100.0f + 0.5f);
    frame->m_bZoomInEnabled = percent < 1600 ? 1 : 0;
    frame->m_bZoomOutEnabled = percent > 10 ? 1 : 0;
    const int zw = display->GetZoomedWidth(), zh = display->GetZoomedHeight();
    const int cw = m_rcClient.right - m_rcClient.left, ch = m_rcClient.bottom - m_rcClient.top;
    const bool larger = zw > cw || zh > ch;
    // Fitted: inside the client area and touching it in one direction.
    const bool fitted = !larger && (zw == cw || zh == ch);
    frame->m_bActualSizeEnabled = percent != 100 ? 1 : 0;
    frame->m_bFitEnabled = fitted ? 0 : 1;
    frame->m_bHandEnabled = larger ? 1 : 0;
}

void CQRZVAppView::OnSize(int width, int height)
{
    IMainFrame* frame = m_kHosts.m_pFrame;
    // Stored even before the frame exists, because ShowLoadedPicture chooses the zoom from it.
    // Negative sizes become 0.
    m_rcClient = {0, 0, std::max(width, 0), std::max(height, 0)};
    if (!frame || !frame->IsCreated())
        return;
    if (IDisplayTarget* display = m_kHosts.m_pDisplay)
    {
        display->MoveWindow(m_rcClient);
        // The client rectangle starts at 0, so right and bottom are its width and height.
        display->ShowScrollBars(display->GetZoomedWidth() > m_rcClient.right ||
                                display->GetZoomedHeight() > m_rcClient.bottom);
    }
    frame->m_rcDisplay = m_rcClient;
    if (m_bImageLoaded)
    {
        UpdateZoomCommands();
        UpdateStatus(m_pWorkingImage);
    }
    frame->RecalcLayout();
}

// ---------------------------------------------------------------------------
// Dropped files and the print area

void CQRZVAppView::OnDropFiles(const std::vector<std::string>& paths)
{
    IDocumentHost* document = m_kHosts.m_pDocument;
    IMessageService* messages = m_kHosts.m_pMessages;
    if (!document || paths.empty())
        return;
    document->BringToForeground();
    // A message box runs its own message loop, so another drop can arrive while one is open. The
    // flag makes that drop do no more than bring the window to the front.
    if (m_bDropBusy)
        return;
    const bool panelOpen = m_kHosts.m_pFrame && m_kHosts.m_pFrame->m_bPanelShown;
    if (panelOpen || m_bPipelineRunning)
    {
        m_bDropBusy = 1;
        if (messages)
            messages->ShowMessage("ID_MESSAGE_MODTHREAD", {}, "ID_TITTLE_NAME",
                                  MB_OK | MB_ICONINFORMATION);
        m_bDropBusy = 0;
        return;
    }
    // Only the first path is opened; the user is told so before that happens.
    if (paths.size() > 1 && messages)
    {
        m_bDropBusy = 1;
        messages->ShowMessage("ID_MESSAGE_FILEMOREOPEN", {}, "ID_TITTLE_NAME",
                              MB_OK | MB_ICONINFORMATION);
        m_bDropBusy = 0;
    }
    const std::string& path = paths.front();
    if (Platform::IsFolder(path))
    {
        document->OpenFileDialogAt(path);
        return;
    }
    // If SaveModified returns false, the drop ends here and the current document stays open.
    if (m_bModified && !document->SaveModified())
        return;
    // The file that is already open goes through ReopenDocument instead of being opened as another
    // document.
    if (path != document->GetPathName())
        document->OpenDocumentFile(path);
    else
        document->ReopenDocument(path);
}

bool CQRZVAppView::SetPrintArea(const RECT& area)
{
    if (!m_pWorkingImage)
        return false;
    const float w = (float)m_pWorkingImage->m_kPixels.m_iWidth;
    const float h = (float)m_pWorkingImage->m_kPixels.m_iHeight;
    if (w <= 0 || h <= 0)
        return false;
    // The warp takes corners as fractions of the picture: columns 100 to 300 of a width of 400
    // become 0.25 and 0.75.
    const float l = (float)area.left / w, t = (float)area.top / h;
    const float r = (float)area.right / w, b = (float)area.bottom / h;
    // Top-left, bottom-left, bottom-right, top-right.
    const float corners[8] = {l, t, l, b, r, b, r, t};
    std::unique_ptr<KD::CImage> cut(new KD::CImage);
    if (!PixelBufferWarpQuad(&m_pWorkingImage->m_kPixels, corners, true, &cut->m_kPixels))
    {
        // The user's earlier area is gone from the tool: Print must not use
        // its picture.
        m_bPrintAreaSet = 0;
        Replace(m_pPrintAreaImage, nullptr);
        return false;
    }
    if (m_pOriginalImage)
    {
        // The cut gets the loaded picture's resolution, so it keeps the same scale in print.
        cut->m_kPixels.m_iDpiX = m_pOriginalImage->m_kPixels.m_iDpiX;
        cut->m_kPixels.m_iDpiY = m_pOriginalImage->m_kPixels.m_iDpiY;
    }
    // Flag, area, corners and picture change together, and only after the cut has succeeded, so
    // they always describe the same area.
    m_bPrintAreaSet = 1;
    m_rcPrintArea = area;
    memcpy(m_afPrintCorners, corners, sizeof(corners));
    Replace(m_pPrintAreaImage, cut.release());
    return true;
}

LRESULT CQRZVAppView::DefWindowProc(UINT message, WPARAM, LPARAM)
{
    IPrintAreaTool* tool = m_kHosts.m_pPrintArea;
    if (message == WM_TOOL_LBUTTONDOWN)
    {
        // Pressing the button begins a new area: the layer is made visible again, as ShowPicture
        // may have hidden it, and earlier areas are dropped.
        if (m_kHosts.m_pDisplay)
            m_kHosts.m_pDisplay->SetLayerHidden(FALSE, TRUE);
        if (tool)
            tool->ClearAreas();
    }
    else if (message == WM_TOOL_LBUTTONUP && tool)
    {
        const std::vector<RECT> areas = tool->GetAreas();
        // The last area in the list is the one cut out; if the tool holds none, nothing is cut.
        if (!areas.empty())
            SetPrintArea(areas.back());
    }
    return 0;
}
