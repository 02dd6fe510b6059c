/*
 * Takes pictures and a printer settings record from the program, keeps its own copies, and hands
 * the settings back on request. A picture stored by SetImage also yields a 24-bit copy scaled to
 * the preview bounds, two slots further on. The parameter calls check their index and pass the
 * record's address to SetPrintInfo or GetPrintInfo, which copy in opposite directions. The dialog
 * owns the slots and the device mode block of its settings, and listens to the localization object
 * from construction to destruction.
 */
#include "printpreview/PrintPreviewDlg.h"

#include "localization/Localization.h"
#include "platform/spooler/CupsSpooler.h"
#include "platform/win/ModuleFolderPath.h"
#include "platform/win/TextUtf16.h"
#include "printpreview/HalveskResources.h"
#include "printpreview/PrinterSetupExchange.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace
{
constexpr uint32_t WHITE = 0x00FFFFFF;
// The slots' pictures go to temporary-file storage, so that the heap holds
// one copy of a large photo fewer while the dialog is up; where that
// storage cannot take them, to the heap (PixelBufferStore).
constexpr int SLOT_STORAGE = PS_TEMPFILE;

// atoi gives 0 for a text that does not start with a number, and BuildPreviewCopy turns such a
// bound down.
int StringResourceToInt(UINT id)
{
    return atoi(LoadHalveskString(id).c_str());
}

// The dialog's member settings start empty: no saved settings yet.
_PRINTER_SETUP EmptyMemberSettings()
{
    _PRINTER_SETUP settings;
    settings.nCopies = 0;
    settings.nPrintArea = -1;
    settings.nOrientation = 0;
    settings.nScaling = -1;
    settings.nReserved1 = settings.nReserved2 = settings.nReserved3 = 0;
    settings.bDevModeValid = 0;
    // This has to be null from the start, because the destructor frees the pointer whether or not
    // settings were loaded.
    settings.pDevMode = nullptr;
    return settings;
}

// The folder the library's code was loaded from (the program's, as the
// program loads the library from there); the program's folder when this
// code is built into a program.
std::string LibraryFolder()
{
    Dl_info info;
    // dladdr names the module that contains this function. A name that is not an absolute path
    // cannot give a folder and falls through to the program's.
    if (dladdr((void*)&LibraryFolder, &info) && info.dli_fname && info.dli_fname[0] == '/')
    {
        const std::string path = info.dli_fname;
        // The closing slash is kept, since OnButtonPageSetting appends the file name directly.
        return path.substr(0, path.rfind('/') + 1);
    }
    return GetModuleFolderPath();
}
} // namespace

CPrintPreviewDlg::CPrintPreviewDlg(CKDLocalization* localization, CWnd* parent)
    : CPrintPreviewDlg(localization, parent, std::make_shared<CCupsSpooler>())
{
}

// The spooler is copied into m_spSpooler before it is moved into the model. Members are
// initialised in the order of their declaration, so m_spSpooler must stay declared ahead of
// m_spModel, or it would be left null.
CPrintPreviewDlg::CPrintPreviewDlg(CKDLocalization* localization, CWnd* parent,
                                   std::shared_ptr<ISpooler> spooler)
    : CDialog(IDD_PRINTPREVIEWDLG, parent), m_pLocalization(localization), m_spSpooler(spooler),
      m_kSettings(EmptyMemberSettings()),
      m_spModel(std::make_unique<CPrintPreviewModel>(std::move(spooler))),
      m_strModuleFolder(LibraryFolder())
{
    for (UINT i = 0; i < IMAGE_SLOT_COUNT; ++i)
    {
        m_aspImages[i] = std::make_unique<KD::CImage>(SLOT_STORAGE);
        // These plain pointers refer to the objects owned by m_aspImages; SetImage refills those
        // objects in place, so the pointers stay valid.
        m_apkSlots[i] = m_aspImages[i].get();
    }
    if (m_pLocalization)
        m_pLocalization->AddListener(this);
}

// The listener is removed before the window is torn down, so that the localization object cannot
// call a dialog that is going away.
CPrintPreviewDlg::~CPrintPreviewDlg()
{
    free(m_kSettings.pDevMode);
    // Handlers that run while the window is destroyed then find no freed address here.
    m_kSettings.pDevMode = nullptr;
    if (m_pLocalization)
        m_pLocalization->RemoveListener(this);
    // The window goes before the controls and the bitmap it shows.
    if (IsWindow())
        DestroyWindow();
    // The font goes after the window, whose controls may still be using it.
    m_font.DeleteObject();
}

// Fits the picture into the bounds held as string resources, keeping its proportions, and enlarges
// it when it is smaller. On false the caller decides what becomes of the old preview.
bool CPrintPreviewDlg::BuildPreviewCopy(const KD::CImage& copy, KD::CImage& preview)
{
    const int boundW = StringResourceToInt(IDS_PREVIEW_WIDTH);
    const int boundH = StringResourceToInt(IDS_PREVIEW_HEIGHT);
    const int w = copy.m_kPixels.m_iWidth, h = copy.m_kPixels.m_iHeight;
    if (boundW <= 0 || boundH <= 0 || w <= 0 || h <= 0)
        return false;
    // The smaller of the two quotients; the height's, kept in single
    // precision, when they are equal.
    const double scaleW = (double)boundW / w;
    const float scaleH = (float)boundH / (float)h;
    const double scale = scaleW < scaleH ? scaleW : scaleH;
    // With bounds of 400 by 300, a 1600 by 900 picture has the quotients 0.25 and 0.333 and
    // becomes 400 by 225. A strip of 1 by 2000 comes out 0 wide and is refused below.
    const int previewW = (int)(w * scale), previewH = (int)(h * scale);
    if (previewW <= 0 || previewH <= 0)
        return false;
    KD::CImage rows(PS_HEAP);
    const KD::CImage* source = &copy;
    // The resize writes into a 24-bit buffer, so another format is converted first. The converted
    // rows live in a local that must outlast the store call at the end.
    if (copy.m_kPixels.m_iFormat != PF_BGR24)
    {
        if (!const_cast<KD::CImage&>(copy).ConvertFormat(PF_BGR24, &rows))
            return false;
        source = &rows;
    }
    CPixelBuffer* pixels = const_cast<CPixelBuffer*>(&source->m_kPixels);
    // The lambda builds the preview completely, from creation to resize, so it does not depend on
    // which storage the buffer ends up in.
    return PixelBufferStore(&preview.m_kPixels, SLOT_STORAGE, previewW, previewH, PF_BGR24,
                            [pixels, previewW, previewH](CPixelBuffer* made)
                            {
                                return PixelBufferCreate(made, previewW, previewH, PF_BGR24,
                                                         WHITE) &&
                                       PixelBufferResize(pixels, previewW, previewH, made);
                            });
}

// Callers can fill slots 0 and 1 alone; 2 and 3 are derived here. The full copy is replaced first
// and the preview is then made from it, not from the caller's picture.
BOOL CPrintPreviewDlg::SetImage(UINT index, KD::CImage* image)
{
    if (!image || (index != IMAGE_SLOT_FULL && index != IMAGE_SLOT_SELECTED))
        return FALSE;
    // Another module's temporary-file blocks are not in our block store.
    const CPixelBuffer& pixels = image->m_kPixels;
    if (pixels.m_sStorage == PS_TEMPFILE || !pixels.m_pucPixels)
        return FALSE;
    KD::CImage& slot = *m_aspImages[index];
    if (!PixelBufferStore(&slot.m_kPixels, SLOT_STORAGE, pixels.m_iWidth, pixels.m_iHeight,
                          pixels.m_iFormat,
                          [&pixels](CPixelBuffer* made) { return PixelBufferCopy(made, &pixels); }))
        return FALSE;
    // The resolution is carried over separately from the pixels, here and for the preview below.
    slot.m_kPixels.m_iDpiX = pixels.m_iDpiX;
    slot.m_kPixels.m_iDpiY = pixels.m_iDpiY;
    // The offset of 2 leads from slot 0 to 2 and from 1 to 3; the index test above keeps it inside
    // the array.
    KD::CImage& preview = *m_aspImages[index + IMAGE_SLOT_FULL_PREVIEW];
    // No preview rather than the last picture's.
    if (!BuildPreviewCopy(slot, preview))
        PixelBufferDestroy(&preview.m_kPixels);
    else
    {
        preview.m_kPixels.m_iDpiX = slot.m_kPixels.m_iDpiX;
        preview.m_kPixels.m_iDpiY = slot.m_kPixels.m_iDpiY;
    }
    // Reached once the full copy is stored, even if its preview could not be made: a missing
    // preview does not count as failure.
    if (index == IMAGE_SLOT_SELECTED)
        m_bCropExist = true;
    return TRUE;
}

// The picture stays the dialog's property. The index is unsigned, so one comparison covers the
// range.
KD::CImage* CPrintPreviewDlg::GetImagePtr(UINT index)
{
    return index < IMAGE_SLOT_COUNT ? m_aspImages[index].get() : nullptr;
}

BOOL CPrintPreviewDlg::IsCropExist()
{
    return m_bCropExist;
}

BOOL CPrintPreviewDlg::SetPrintInfo(_PRINTER_SETUP* setup)
{
    // The first argument of CopyPrinterSetup is the target: here the dialog's settings, in
    // GetPrintInfo the caller's record.
    return setup && CopyPrinterSetup(m_kSettings, *setup) ? TRUE : FALSE;
}

BOOL CPrintPreviewDlg::GetPrintInfo(_PRINTER_SETUP* setup)
{
    return setup && CopyPrinterSetup(*setup, m_kSettings) ? TRUE : FALSE;
}

BOOL CPrintPreviewDlg::SetParameter(UINT index, UINT, long value)
{
    if (index != PARAM_PRINTER_SETUP)
        return FALSE;
    // A value of 0 turns into a null pointer, which SetPrintInfo answers with FALSE.
    return SetPrintInfo(reinterpret_cast<_PRINTER_SETUP*>(value));
}

BOOL CPrintPreviewDlg::GetParameter(UINT index, UINT, long value)
{
    if (index != PARAM_PRINTER_SETUP)
        return FALSE;
    return GetPrintInfo(reinterpret_cast<_PRINTER_SETUP*>(value));
}

// Converts the whole text first and cuts afterwards, so that the two lengths can be compared to
// tell whether it fitted.
BOOL CPrintPreviewDlg::TWideCharToMultiByte(const char16_t* wide, char* target, size_t capacity)
{
    if (!target || capacity == 0)
        return FALSE;
    // Terminated before the source is checked, so that a null source leaves an empty text.
    target[0] = 0;
    if (!wide)
        return FALSE;
    size_t length = 0;
    while (wide[length])
        ++length;
    const std::string text = Utf16ToUtf8(wide, length);
    // One byte is reserved for the terminator; capacity 0 was refused above, so the subtraction
    // cannot wrap. With capacity 4, a text of characters taking 1, 2 and 2 bytes is cut to 3
    // bytes, and FALSE follows because 3 is not 5.
    const std::string fit = Utf8Prefix(text, capacity - 1);
    memcpy(target, fit.data(), fit.size());
    target[fit.size()] = 0;
    return fit.size() == text.size() ? TRUE : FALSE;
}
