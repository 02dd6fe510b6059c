#pragma once
// The print-preview dialog: the one class the print-preview library
// exports. The program builds it, hands it the picture (and the selected
// area's picture), loads its printer settings record into it, runs it and
// takes the settings back:
//
//   CPrintPreviewDlg dlg(localization, mainWnd);
//   dlg.SetImage(IMAGE_SLOT_FULL, &picture);
//   dlg.SetImage(IMAGE_SLOT_SELECTED, &area);          // only with an area
//   dlg.SetParameter(PARAM_PRINTER_SETUP, 0, (long)&setup);
//   dlg.DoModal();
//   dlg.GetParameter(PARAM_PRINTER_SETUP, 0, (long)&setup);
//
// Pictures cross with their pixels in memory (heap or borrowed storage):
// the library has its own temporary-file store and cannot map another
// module's blocks.

#include "app/shell/UIBase.h"
#include "engine/core/Image.h"
#include "platform/win/WinTypes.h"
#include "printpreview/PrintPreviewModel.h"
#include "printpreview/PrinterSetup.h"

#include <cstddef>
#include <memory>

#define HALVESK_API __attribute__((visibility("default")))

class CKDLocalization;
class CWnd;
class ISpooler;

constexpr UINT IMAGE_SLOT_FULL = 0;
constexpr UINT IMAGE_SLOT_SELECTED = 1;
constexpr UINT IMAGE_SLOT_FULL_PREVIEW = 2;
constexpr UINT IMAGE_SLOT_SELECTED_PREVIEW = 3;
constexpr UINT IMAGE_SLOT_COUNT = 4;

// The dialog's template and its controls.
constexpr UINT IDD_PRINTPREVIEWDLG = 102;

static_assert(sizeof(long) >= sizeof(void*), "the parameter value carries an address");

class HALVESK_API CPrintPreviewDlg : public CUIBase
{
public:
    // Prints through the user's CUPS scheduler.
    CPrintPreviewDlg(CKDLocalization* pLocalization, CWnd* pParent);
    // Prints through the given spooler.
    CPrintPreviewDlg(CKDLocalization* pLocalization, CWnd* pParent,
                     std::shared_ptr<ISpooler> spooler);
    ~CPrintPreviewDlg() override;
    CPrintPreviewDlg(const CPrintPreviewDlg&) = delete;
    CPrintPreviewDlg& operator=(const CPrintPreviewDlg&) = delete;

    // Slot 0 the whole picture, slot 1 the selected area's; each with a
    // preview copy (slots 2 and 3) of at most the preview bounds, enlarged
    // when smaller. 0 for a null picture, another slot, a picture whose
    // pixels are not in memory or a copy that fails.
    BOOL SetImage(UINT nIndex, KD::CImage* pImage);
    // Slots 0 to 3; null for any other index.
    KD::CImage* GetImagePtr(UINT nIndex);
    // Whether a selected area's picture was given.
    BOOL IsCropExist();

    // Loads the caller's record into the dialog's settings, or stores them
    // into it (see CopyPrinterSetup). 0 for a null record or when the
    // settings could not be copied whole.
    BOOL SetPrintInfo(_PRINTER_SETUP* pSetup);
    BOOL GetPrintInfo(_PRINTER_SETUP* pSetup);
    // The same for index PARAM_PRINTER_SETUP with lValue the record's
    // address; 0 for any other index or a null address. nSub is not used.
    BOOL SetParameter(UINT nIndex, UINT nSub, long lValue);
    BOOL GetParameter(UINT nIndex, UINT nSub, long lValue);

    // UTF-16 text to the program's 8-bit text (UTF-8) with its terminator,
    // into at most capacity bytes; a text that does not fit is cut at a
    // character boundary, still terminated, and FALSE is answered.
    BOOL TWideCharToMultiByte(const char16_t* pszText, char* pszTarget, size_t capacity);

    // Runs the dialog. Until its window is built, it opens on the saved,
    // default or first printer with the loaded settings and prints the
    // printing area's picture at once: IDOK when printed, IDCANCEL when
    // there is no printer or printing failed (GetPrintError tells why).
    int DoModal();

    void OnChangeLanguage() override;

    CPrintPreviewModel& GetModel() { return *m_spModel; }
    const _PRINTER_SETUP& GetSettings() const { return m_kSettings; }
    EPrintError GetPrintError() const { return m_spModel->GetLastError(); }

private:
    bool BuildPreviewCopy(const KD::CImage& copy, KD::CImage& preview);
    KD::CImage* const* Slots() const { return m_apkSlots; }

    CKDLocalization* m_pLocalization;
    CWnd* m_pParent;
    std::unique_ptr<KD::CImage> m_aspImages[IMAGE_SLOT_COUNT];
    KD::CImage* m_apkSlots[IMAGE_SLOT_COUNT];
    _PRINTER_SETUP m_kSettings;
    std::unique_ptr<CPrintPreviewModel> m_spModel;
    BOOL m_bCropExist = FALSE;
};
