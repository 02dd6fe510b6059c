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
// The dialog runs on template 102 of the library's own resources
// (HalveskResources.h) in the library's own build of the window layer; its
// decisions are CPrintPreviewModel's, its controls show them. "Print
// Setting" opens the page-setting dialog (CPrintDlg) on the template of
// libQuorrel.so, found beside the library.
//
// Pictures cross with their pixels in memory (heap or borrowed storage):
// the library has its own temporary-file store and cannot map another
// module's blocks.

#include "engine/core/Image.h"
#include "localization/UIBase.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Font.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/Static.h"
#include "platform/win/WinTypes.h"
#include "printpreview/PrintPreviewModel.h"
#include "printpreview/PrinterSetup.h"

#include <cstddef>
#include <memory>
#include <string>

#define HALVESK_API __attribute__((visibility("default")))

class CKDLocalization;
class CWnd;
class ISpooler;

constexpr UINT IMAGE_SLOT_FULL = 0;
constexpr UINT IMAGE_SLOT_SELECTED = 1;
constexpr UINT IMAGE_SLOT_FULL_PREVIEW = 2;
constexpr UINT IMAGE_SLOT_SELECTED_PREVIEW = 3;
constexpr UINT IMAGE_SLOT_COUNT = 4;

static_assert(sizeof(long) >= sizeof(void*), "the parameter value carries an address");

class HALVESK_API CPrintPreviewDlg : public CDialog, public CUIBase
{
public:
    // Prints through the user's CUPS scheduler.
    CPrintPreviewDlg(CKDLocalization* localization, CWnd* parent);
    // Prints through the given spooler.
    CPrintPreviewDlg(CKDLocalization* localization, CWnd* parent,
                     std::shared_ptr<ISpooler> spooler);
    ~CPrintPreviewDlg() override;
    CPrintPreviewDlg(const CPrintPreviewDlg&) = delete;
    CPrintPreviewDlg& operator=(const CPrintPreviewDlg&) = delete;

    // Slot 0 the whole picture, slot 1 the selected area's; each with a
    // preview copy (slots 2 and 3) of at most the preview bounds, enlarged
    // when smaller. The copies are kept in temporary-file storage, or on
    // the heap where that storage cannot take them. 0 for a null picture,
    // another slot, a picture whose pixels are not in memory or a copy that
    // no storage takes (the slot keeps what it held).
    BOOL SetImage(UINT index, KD::CImage* image);
    // Slots 0 to 3; null for any other index.
    KD::CImage* GetImagePtr(UINT index);
    // Whether a selected area's picture was given.
    BOOL IsCropExist();

    // Loads the caller's record into the dialog's settings, or stores them
    // into it (see CopyPrinterSetup). 0 for a null record or when the
    // settings could not be copied whole.
    BOOL SetPrintInfo(_PRINTER_SETUP* setup);
    BOOL GetPrintInfo(_PRINTER_SETUP* setup);
    // The same for index PARAM_PRINTER_SETUP with value the record's
    // address; 0 for any other index or a null address. sub is not used.
    BOOL SetParameter(UINT index, UINT sub, long value);
    BOOL GetParameter(UINT index, UINT sub, long value);

    // UTF-16 text to the program's 8-bit text (UTF-8) with its terminator,
    // into at most capacity bytes; a text that does not fit is cut at a
    // character boundary, still terminated, and FALSE is answered.
    BOOL TWideCharToMultiByte(const char16_t* wide, char* target, size_t capacity);

    // Runs the dialog modally on the library's template: IDOK when it
    // printed; IDCANCEL when it was closed, printing failed or there is no
    // printer (each failure told to the user first; GetPrintError says why).
    INT_PTR DoModal() override;

    // The texts of the controls and the title from the language table.
    void OnChangeLanguage() override;

    // Where libQuorrel.so is looked for: the folder the library was loaded
    // from, which is the program's.
    void SetModuleFolder(const std::string& folder) { m_strModuleFolder = folder; }
    const std::string& GetModuleFolder() const { return m_strModuleFolder; }

    CPrintPreviewModel& GetModel() { return *m_spModel; }
    const _PRINTER_SETUP& GetSettings() const { return m_kSettings; }
    EPrintError GetPrintError() const { return m_spModel->GetLastError(); }
    // The preview area in client pixels and the picture shown there.
    const RECT& GetPreviewRect() const { return m_rcPreview; }
    CStatic& GetPreviewWnd() { return m_wndPreview; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnDestroy() override;

    void OnButtonClear();
    void OnButtonImportImage();
    void OnButtonPageSetting();
    void OnButtonPrint();
    void OnChangeEditCopies();
    void OnFirstPrinterChange();
    void OnPreviewChange();
    void OnPrinterChange();
    void OnRadioAll();
    void OnRadioFps();
    void OnRadioFsp();
    void OnRadioLandscape();
    void OnRadioPortrait();
    void OnRadioSa();
    void OnRadioScaleOff();
    void OnSelchangeComboSize();
    void OnSelchangeComboSource();
    // The font rule of the Japanese texts.
    void UpdateText();

private:
    bool BuildPreviewCopy(const KD::CImage& copy, KD::CImage& preview);
    // The handlers of the controls (this layer's message map).
    void MapMessages();
    // Shows the model's choices: both lists, orientation, copies, scaling,
    // printing area and what can be pressed.
    void ShowChoices();
    void ClearPreview();
    // A text of the language table; without one, the message's English.
    std::string Text(const char* key) const;
    bool HasPrinter();

    CKDLocalization* m_pLocalization;
    std::shared_ptr<ISpooler> m_spSpooler;
    std::unique_ptr<KD::CImage> m_aspImages[IMAGE_SLOT_COUNT];
    KD::CImage* m_apkSlots[IMAGE_SLOT_COUNT];
    _PRINTER_SETUP m_kSettings;
    std::unique_ptr<CPrintPreviewModel> m_spModel;
    bool m_bCropExist = false;
    std::string m_strModuleFolder;

    CComboBox m_cbSource;
    CComboBox m_cbSize;
    CSpinButtonCtrl m_spinCopies;
    CEdit m_editCopies;
    CStatic m_wndPreview;
    RECT m_rcPreview = {0, 0, 0, 0};
    std::unique_ptr<CBitmap> m_hPreviewBitmap;
    CFont m_font;
    // Set while the controls are being filled: their notices are not the
    // user's.
    bool m_bShowingChoices = false;
};
