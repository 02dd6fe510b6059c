// The print-preview dialog's window: opening, the controls' handlers, the
// preview, printing, the texts and their font.
#include "printpreview/PrintPreviewDlg.h"

#include "engine/core/PictureTypes.h"
#include "localization/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SystemVersion.h"
#include "platform/ui/TextDC.h"
#include "printpreview/HalveskResources.h"

#include <cstdio>
#include <initializer_list>
#include <iterator>

namespace
{
// The controls that show a text of the language table, in the order the
// texts are set.
constexpr UINT TEXT_CONTROLS[] = {
    IDC_BUTTON_PRINT,   IDC_BUTTON_PAGE_SETTING, IDC_BUTTON_CLEAR,      IDC_BUTTON_IMPORT_IMAGE,
    IDC_GROUP_PREVIEW,  IDC_GROUP_PAPER,         IDC_GROUP_ORIENTATION, IDC_GROUP_SCALING,
    IDC_GROUP_COPIES,   IDC_GROUP_PRINTINGAREA,  IDC_LABEL_SIZE,        IDC_LABEL_SOURCE,
    IDC_RADIO_PORTRAIT, IDC_RADIO_LANDSCAPE,     IDC_RADIO_SCALE_OFF,   IDC_RADIO_FPS,
    IDC_RADIO_FSP,      IDC_RADIO_ALL,           IDC_RADIO_SA,          (UINT)IDCANCEL,
};

// The controls of the Japanese font rule; the two lists come last, as they
// keep the template's font except on Windows 2000.
constexpr UINT JAPANESE_FONT_CONTROLS[] = {
    IDC_GROUP_PREVIEW,      IDC_GROUP_PAPER,         IDC_LABEL_SIZE,      IDC_LABEL_SOURCE,
    IDC_GROUP_ORIENTATION,  IDC_RADIO_PORTRAIT,      IDC_RADIO_LANDSCAPE, IDC_GROUP_SCALING,
    IDC_RADIO_SCALE_OFF,    IDC_RADIO_FPS,           IDC_RADIO_FSP,       IDC_GROUP_COPIES,
    IDC_GROUP_PRINTINGAREA, IDC_RADIO_ALL,           IDC_RADIO_SA,        IDC_BUTTON_PRINT,
    (UINT)IDCANCEL,         IDC_BUTTON_PAGE_SETTING, IDC_COMBO_SIZE,      IDC_COMBO_SOURCE,
};
// Counts the two combo boxes at the tail of JAPANESE_FONT_CONTROLS. UpdateText subtracts it from
// the table's length, so a control added after them would change which ones are left out.
constexpr size_t JAPANESE_FONT_LISTS = 2;

constexpr const char* JAPANESE = "JAPANESE";

// points x pixels per inch / 72, rounded as MulDiv rounds.
LONG PointsToPixels(int points, int dpi)
{
    // Doubling both sides adds the half before the division without fractions: 9 points at 100 dpi
    // is 12.5, computed as (1800 + 72) / 144 = 13. At 96 dpi the same 9 points give 12. The
    // product is widened first so it cannot overflow an int. The rounding holds for positive
    // input.
    return (LONG)(((long long)points * dpi * 2 + 72) / 144);
}
} // namespace

// Looks the key up in the language table when the dialog was given one, else in the built-in
// fallback texts, so messages can be shown without a localization.
std::string CPrintPreviewDlg::Text(const char* key) const
{
    if (m_pLocalization)
        return m_pLocalization->GetString(key);
    return HalveskFallbackText(key);
}

bool CPrintPreviewDlg::HasPrinter()
{
    return m_spModel->GetPrintJob().GetPrinterAccess().HasPrinter();
}

INT_PTR CPrintPreviewDlg::DoModal()
{
    // The template is the library's own, whatever module the caller made
    // current in its build of the window layer.
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(GetHalveskModule());
    const INT_PTR result = CDialog::DoModal();
    // Put back once the dialog has closed, so the caller's later resource lookups go to its own
    // module again.
    AfxSetResourceHandle(previous);
    return result;
}

// Runs in both directions: on loading, the model's values go to the controls; on saving, the radio
// indexes go back through the model's setters. The locals stand between them so that a setter can
// still correct a value, as SetPrintArea does for a selected area without a picture.
void CPrintPreviewDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_COMBO_SOURCE, m_cbSource);
    DDX_Control(pDX, IDC_COMBO_SIZE, m_cbSize);
    // The field before its up-down, which takes it as its buddy.
    DDX_Control(pDX, IDC_EDIT_COPIES, m_editCopies);
    DDX_Control(pDX, IDC_SPIN_COPIES, m_spinCopies);
    // The radio groups by index: printing area and scaling are their
    // values, orientation is portrait (1) or landscape (2).
    CPrintPreviewModel& model = *m_spModel;
    int area = model.m_nPrintArea;
    // Turns the model's orientation into a zero-based radio index. An orientation not chosen yet,
    // 0, shows as portrait.
    int orientation = model.m_nOrientation == DMORIENT_LANDSCAPE ? 1 : 0;
    int scaling = model.m_nScaling;
    DDX_Radio(pDX, IDC_RADIO_ALL, area);
    DDX_Radio(pDX, IDC_RADIO_PORTRAIT, orientation);
    DDX_Radio(pDX, IDC_RADIO_SCALE_OFF, scaling);
    if (pDX->m_bSaveAndValidate)
    {
        model.SetPrintArea(area);
        model.SetOrientation(orientation == 1 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
        // DDX_Radio answers -1 when no button of the group is checked; that reads as scaling off.
        // The two setters above turn -1 into portrait and the whole area.
        model.SetScaling(scaling < 0 ? SCALING_OFF : scaling);
    }
}

// Opens the model first, since everything later shows its state. The order after that matters: the
// preview window must exist before OnPreviewChange, and the texts are set before UpdateText
// changes their font.
BOOL CPrintPreviewDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CPrintPreviewModel& model = *m_spModel;
    if (!model.Open(m_kSettings, m_bCropExist))
    {
        // No printer at all, or a scheduler that does not answer. The dialog
        // is not shown yet: the box goes over the window it opens over.
        MessageBox(GetParent(), Text(CPrintPreviewModel::ErrorKey(model.GetLastError())),
                   LoadHalveskString(IDS_PRODUCT_NAME), MB_OK | MB_ICONINFORMATION);
        // Leaves before the preview window and the handlers are set up, so a failed opening ends
        // as a cancelled dialog.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    EnableDlgItem(IDC_RADIO_SA, m_bCropExist);

    // The preview area: inside the frame of control 1019.
    RECT frame;
    GetDlgItem(IDC_STATIC_PREVIEW)->GetWindowRect(&frame);
    // One pixel in on each side keeps the preview from covering the frame's border.
    frame.left += 1;
    frame.top += 1;
    frame.right -= 1;
    frame.bottom -= 1;
    // GetWindowRect answers screen coordinates, while a child window is placed in its parent's
    // client coordinates.
    ScreenToClient(&frame);
    m_rcPreview = frame;
    m_wndPreview.Create(std::string(), WS_CHILD | WS_VISIBLE | SS_BITMAP, m_rcPreview, this,
                        0xFFFF);

    // The range is set before ShowChoices sets the position, so that a saved count up to 999 fits.
    m_spinCopies.SetRange32(CPrintPreviewModel::MIN_COPIES, CPrintPreviewModel::MAX_COPIES);
    MapMessages();
    OnFirstPrinterChange();
    OnPreviewChange();
    OnChangeLanguage();
    UpdateText();
    return TRUE;
}

void CPrintPreviewDlg::MapMessages()
{
    SetCommandHandler(IDC_BUTTON_PAGE_SETTING, BN_CLICKED, [this] { OnButtonPageSetting(); });
    SetCommandHandler(IDC_BUTTON_IMPORT_IMAGE, BN_CLICKED, [this] { OnButtonImportImage(); });
    SetCommandHandler(IDC_BUTTON_CLEAR, BN_CLICKED, [this] { OnButtonClear(); });
    SetCommandHandler(IDC_RADIO_PORTRAIT, BN_CLICKED, [this] { OnRadioPortrait(); });
    SetCommandHandler(IDC_RADIO_LANDSCAPE, BN_CLICKED, [this] { OnRadioLandscape(); });
    SetCommandHandler(IDC_RADIO_SCALE_OFF, BN_CLICKED, [this] { OnRadioScaleOff(); });
    SetCommandHandler(IDC_RADIO_FPS, BN_CLICKED, [this] { OnRadioFps(); });
    SetCommandHandler(IDC_RADIO_FSP, BN_CLICKED, [this] { OnRadioFsp(); });
    SetCommandHandler(IDC_RADIO_ALL, BN_CLICKED, [this] { OnRadioAll(); });
    SetCommandHandler(IDC_RADIO_SA, BN_CLICKED, [this] { OnRadioSa(); });
    SetCommandHandler(IDC_BUTTON_PRINT, BN_CLICKED, [this] { OnButtonPrint(); });
    SetCommandHandler(IDC_COMBO_SIZE, CBN_SELCHANGE, [this] { OnSelchangeComboSize(); });
    SetCommandHandler(IDC_COMBO_SOURCE, CBN_SELCHANGE, [this] { OnSelchangeComboSource(); });
    SetCommandHandler(IDC_EDIT_COPIES, EN_CHANGE, [this] { OnChangeEditCopies(); });
}

// Copies the model's lists, selections and numbers into the controls. It only reads the model's
// choices, so it can be called again whenever they were refilled.
void CPrintPreviewDlg::ShowChoices()
{
    CPrintPreviewModel& model = *m_spModel;
    // Filling the controls can raise the same change notifications as the user does. While this is
    // set, the combo and copies handlers return at once, so half-filled controls are not read back
    // into the model.
    m_bShowingChoices = true;
    auto fill =
        [](CComboBox& combo, const std::vector<std::string>& names, bool enabled, int selection)
    {
        combo.ResetContent();
        for (const std::string& name : names)
            combo.AddString(name);
        combo.EnableWindow(enabled);
        // A selection of -1 leaves the combo with no entry chosen.
        combo.SetCurSel(selection);
    };
    fill(m_cbSource, model.m_astrSources, model.m_bSourceEnabled, model.m_nSourceSelection);
    fill(m_cbSize, model.m_astrSizes, model.m_bSizeEnabled, model.m_nSizeSelection);
    m_spinCopies.SetPos32(model.m_nCopies);
    // Loads the three radio groups through DoDataExchange.
    UpdateData(FALSE);
    // Without a readable printer there is nothing to print or measure.
    EnableDlgItem(IDC_BUTTON_PRINT, HasPrinter());
    m_bShowingChoices = false;
}

void CPrintPreviewDlg::OnFirstPrinterChange()
{
    // The model chose by the saved names, the saved numbers and the
    // printer's settings when it opened.
    ShowChoices();
}

void CPrintPreviewDlg::OnPrinterChange()
{
    // The model chose by what the new printer's settings name.
    ShowChoices();
}

void CPrintPreviewDlg::ClearPreview()
{
    // The window lets go of the bitmap before it is destroyed; the other order would leave it
    // drawing a dead handle.
    m_wndPreview.SetBitmap(nullptr);
    m_hPreviewBitmap.reset();
}

// Renders the page again from the model's current choices and shows it. The radio and combo
// handlers call this after storing their choice, so the model has to be updated first.
void CPrintPreviewDlg::OnPreviewChange()
{
    if (!m_wndPreview.IsWindow())
        return;
    CPrintPreviewModel& model = *m_spModel;
    const KD::CImage* drawn =
        m_apkSlots[model.m_nPrintArea == PRINT_AREA_SELECTED ? IMAGE_SLOT_SELECTED_PREVIEW
                                                             : IMAGE_SLOT_FULL_PREVIEW];
    // With no preview picture for this area, whatever was shown before stays on screen. A failure
    // further down clears the preview instead.
    if (!drawn || drawn->m_kPixels.m_iHeight <= 0)
        return;
    if (!model.RefreshPreview(m_apkSlots, m_rcPreview))
    {
        // The printer cannot be measured: no page to show.
        ClearPreview();
        return;
    }
    const CPixelBuffer& page = model.GetPreviewImage().m_kPixels;
    auto bitmap = std::make_unique<CBitmap>();
    // The depth is passed in bits: 3 bytes per pixel make 24.
    if (!bitmap->CreateFromRows(page.m_pucPixels, page.m_iWidth, page.m_iHeight, page.m_iStride,
                                page.m_iBytesPerPixel * 8))
    {
        ClearPreview();
        return;
    }
    // The window gets the new bitmap before the assignment below destroys the old one, so it never
    // refers to a deleted bitmap.
    m_wndPreview.SetBitmap(bitmap.get());
    m_hPreviewBitmap = std::move(bitmap);
    const POINT at = model.GetPreviewPosition();
    // The window takes the size of the page and is centred by the model. m_rcPreview keeps the
    // whole area, which the next refresh measures against.
    m_wndPreview.MoveWindow(at.x, at.y, page.m_iWidth, page.m_iHeight, TRUE);
}

void CPrintPreviewDlg::OnRadioPortrait()
{
    m_spModel->SetOrientation(DMORIENT_PORTRAIT);
    // Checks the last-named button and clears the others between the first two, so the ids of a
    // group have to be consecutive.
    CheckRadioButton(IDC_RADIO_PORTRAIT, IDC_RADIO_LANDSCAPE, IDC_RADIO_PORTRAIT);
    OnPreviewChange();
}

void CPrintPreviewDlg::OnRadioLandscape()
{
    m_spModel->SetOrientation(DMORIENT_LANDSCAPE);
    CheckRadioButton(IDC_RADIO_PORTRAIT, IDC_RADIO_LANDSCAPE, IDC_RADIO_LANDSCAPE);
    OnPreviewChange();
}

void CPrintPreviewDlg::OnRadioScaleOff()
{
    m_spModel->SetScaling(SCALING_OFF);
    CheckRadioButton(IDC_RADIO_SCALE_OFF, IDC_RADIO_FSP, IDC_RADIO_SCALE_OFF);
    OnPreviewChange();
}

void CPrintPreviewDlg::OnRadioFps()
{
    m_spModel->SetScaling(SCALING_FIT_TO_PAPER);
    CheckRadioButton(IDC_RADIO_SCALE_OFF, IDC_RADIO_FSP, IDC_RADIO_FPS);
    OnPreviewChange();
}

void CPrintPreviewDlg::OnRadioFsp()
{
    m_spModel->SetScaling(SCALING_FULL_SIZE_PHOTO);
    CheckRadioButton(IDC_RADIO_SCALE_OFF, IDC_RADIO_FSP, IDC_RADIO_FSP);
    OnPreviewChange();
}

void CPrintPreviewDlg::OnRadioAll()
{
    m_spModel->SetPrintArea(PRINT_AREA_ALL);
    CheckRadioButton(IDC_RADIO_ALL, IDC_RADIO_SA, IDC_RADIO_ALL);
    OnPreviewChange();
}

void CPrintPreviewDlg::OnRadioSa()
{
    m_spModel->SetPrintArea(PRINT_AREA_SELECTED);
    // The model may refuse the selected area when there is no such picture, so the button checked
    // follows what it stored, not what was clicked.
    CheckRadioButton(IDC_RADIO_ALL, IDC_RADIO_SA,
                     m_spModel->m_nPrintArea == PRINT_AREA_SELECTED ? IDC_RADIO_SA : IDC_RADIO_ALL);
    OnPreviewChange();
}

// Serves both combos: each change stores both selections, then draws the page once. No entry
// chosen reads as -1, and the model then leaves that setting of the printer as it is.
void CPrintPreviewDlg::OnSelchangeComboSize()
{
    if (m_bShowingChoices)
        return;
    m_spModel->SelectSize(m_cbSize.GetCurSel());
    m_spModel->SelectSource(m_cbSource.GetCurSel());
    OnPreviewChange();
}

void CPrintPreviewDlg::OnSelchangeComboSource()
{
    OnSelchangeComboSize();
}

// The model answers the count it accepted, and the up-down is set to that: "1500" becomes 999, "0"
// and "abc" become 1. The preview is not drawn again.
void CPrintPreviewDlg::OnChangeEditCopies()
{
    if (m_bShowingChoices)
        return;
    const int copies = m_spModel->SetCopiesText(m_editCopies.GetWindowText());
    m_spinCopies.SetPos32(copies);
}

// Prints with the current choices and then closes the dialog either way: IDOK after a print,
// IDCANCEL after a failure was shown. Only a missing printer leaves it open.
void CPrintPreviewDlg::OnButtonPrint()
{
    if (!HasPrinter())
        return;
    CPrintPreviewModel& model = *m_spModel;
    bool printed = false;
    {
        // The inner block ends the wait cursor before the dialog closes or the message box
        // appears.
        CWaitCursor wait;
        printed = model.Print(m_apkSlots);
    }
    if (printed)
    {
        EndDialog(IDOK);
        return;
    }
    // What failed, under the general text.
    std::string text = Text("IDS_PD_PRINT_ERR");
    const std::string reason = Text(CPrintPreviewModel::ErrorKey(model.GetLastError()));
    // The reason goes on its own line; when there is none, the general text stands alone.
    if (!reason.empty())
        text += "\n" + reason;
    MessageBox(this, text, Text("ID_TITTLE_NAME"), MB_OK | MB_ICONEXCLAMATION);
    EndDialog(IDCANCEL);
}

void CPrintPreviewDlg::OnButtonImportImage()
{
    CFileDialog dialog(TRUE, nullptr, nullptr,
                       OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                       PictureImportFilter(), this);
    dialog.m_ofn.strTitle = "Select an input image...";
    // Cancelling the file dialog changes nothing.
    if (dialog.DoModal() != IDOK)
        return;
    const std::string path = dialog.m_ofn.strFile;
    KD::CImage picture(PS_HEAP);
    if (!picture.LoadFile(path.c_str()))
    {
        fputs("[KD CPrintPreviewDlg] Load Image Fail.\n", stderr);
        return;
    }
    // The next preview refresh clears the job again.
    m_spModel->GetPrintJob().AddImage(&picture, path);
}

void CPrintPreviewDlg::OnButtonClear() {}

void CPrintPreviewDlg::OnDestroy()
{
    CDialog::OnDestroy();
}

// The keys come from the dialog template, not from this file: each control in TEXT_CONTROLS is
// looked up there, and one without a key keeps its present text. Without a localization the
// template's texts stay.
void CPrintPreviewDlg::OnChangeLanguage()
{
    if (!m_pLocalization || !IsWindow())
        return;
    const SDialogTemplate* dialog = GetTemplate();
    if (!dialog)
        return;
    for (UINT id : TEXT_CONTROLS)
    {
        const SDialogItemTemplate* item = dialog->FindItem(id);
        if (item && item->pszTextKey)
            SetDlgItemText((int)id, m_pLocalization->GetString(item->pszTextKey));
    }
    if (dialog->pszCaptionKey)
        SetWindowText(m_pLocalization->GetString(dialog->pszCaptionKey));
}

void CPrintPreviewDlg::UpdateText()
{
    if (!m_pLocalization || !IsWindow() || m_pLocalization->GetLanguage() != JAPANESE)
        return;
    CTextDC display;
    const int dpi = display.GetDeviceCaps(LOGPIXELSY);
    // Windows 2000 has its own Japanese face, for the lists too.
    const bool windows50 = IsSystemVersion50();
    const char* face = windows50 ? "MS UI Gothic" : "Verdana";
    const int points = windows50 ? 10 : 9;
    // The font of an earlier call is dropped first, so the member can take a new one. It is a
    // member because controls keep using the handle they are given and do not copy it.
    m_font.DeleteObject();
    // A negative height asks for the height of the characters rather than of the line cell: 9
    // points at 96 dpi pass -12.
    if (!m_font.CreateFont(-PointsToPixels(points, dpi), 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0,
                           face))
        return;
    // All 20 controls on Windows 2000, otherwise the first 18, which leaves out the two combos.
    const size_t count = std::size(JAPANESE_FONT_CONTROLS) - (windows50 ? 0 : JAPANESE_FONT_LISTS);
    for (size_t i = 0; i < count; ++i)
    {
        if (CWnd* control = GetDlgItem((int)JAPANESE_FONT_CONTROLS[i]))
            control->SetFont(&m_font, TRUE);
    }
}
