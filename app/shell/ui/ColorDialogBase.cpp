/*
 * Runs the colour dialogs: sliders and tone buttons feed a model, and the model's recoloured
 * picture is shown in an embedded display window. OnInitDialog scales the layout, wires the
 * controls and builds the preview; after that a slider's draw notice, a tone button or Reset leads
 * to RebuildAndShowPreview. The model's kind decides which sliders and buttons exist, so the code
 * here loops over its lists instead of naming controls. The language table is listened to from
 * construction until the window is destroyed.
 */
#include "app/shell/ui/ColorDialogBase.h"

#include "app/res/ResourceIds.h"
#include "app/shell/ui/DisplayWnd.h"
#include "app/shell/ui/JapaneseControlFont.h"
#include "engine/core/Image.h"
#include "localization/Localization.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/SystemVersion.h"

#include <string>

namespace
{
// The controls are laid out for this resolution whatever the system's.
constexpr double LAYOUT_DPI = 96.0;
// The preview window keeps no undo steps of its own.
constexpr int PREVIEW_UNDO_LIMIT = 1;
// The Japanese fonts: on Windows 2000 the system's user-interface face,
// elsewhere a face that shows the Latin digits well.
constexpr const char* JAPANESE_FACE_50 = "MS UI Gothic";
constexpr int JAPANESE_POINTS_50 = 10;
constexpr const char* JAPANESE_FACE = "Verdana";
constexpr int JAPANESE_POINTS = 9;
} // namespace

// The source is kept as a bare pointer and first used in OnInitDialog, so the caller must keep the
// picture alive while the dialog runs.
CColorDialogBase::CColorDialogBase(CColorDialogModel::EKind kind, UINT templateId,
                                   KD::CImage* source, CWnd* parent, CKDLocalization* table)
    : CDialog(templateId, parent), m_kModel(kind), m_uiTemplateId(templateId), m_pSource(source),
      m_pTable(table)
{
    if (m_pTable)
    {
        m_pTable->AddListener(this);
        m_bListening = true;
    }
}

CColorDialogBase::~CColorDialogBase()
{
    // The window goes first, while the members that OnDestroy uses still exist.
    if (IsWindow())
        DestroyWindow();
    LeaveLanguageTable();
}

// Reached from both OnDestroy and the destructor; the flag makes the second call do nothing.
void CColorDialogBase::LeaveLanguageTable()
{
    if (m_bListening && m_pTable)
        m_pTable->RemoveListener(this);
    m_bListening = false;
}

BOOL CColorDialogBase::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Scaling comes before the preview is made, because the preview takes its size from an already
    // scaled control.
    m_kScaler.Apply(AfxFindResourceHandle(m_uiTemplateId, RT_DIALOG), this, (int)m_uiTemplateId,
                    LAYOUT_DPI);

    for (const SColorSlider& s : m_kModel.GetSliders())
    {
        if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(s.m_iSlider)))
        {
            slider->SetRange(CColorDialogModel::SLIDER_MIN, CColorDialogModel::SLIDER_MAX);
            slider->SetTicFreq(1);
            // The position comes from the model, so values set before the dialog opens are shown.
            // The text beside it says "0" until the slider's first draw notice writes the real
            // number.
            slider->SetPos(m_kModel.m_kValues.*(s.m_pField));
        }
        SetDlgItemText(s.m_iValueText, "0");
        const int sliderId = s.m_iSlider;
        // A slider redraws itself whenever its thumb moves, so this one notice covers mouse,
        // keyboard and SetPos alike. The zero result asks for the default drawing. Only the id is
        // captured, not the loop's reference.
        SetNotifyHandler(sliderId, NM_CUSTOMDRAW,
                         [this, sliderId](NMHDR*, LRESULT* result)
                         {
                             OnSliderDrawn(sliderId);
                             *result = 0;
                         });
    }
    for (const SToneRadio& r : m_kModel.GetToneRadios())
    {
        const int radioId = r.m_iRadio;
        SetCommandHandler(radioId, BN_CLICKED,
                          [this, radioId]
                          {
                              m_kModel.SelectToneRadio(radioId);
                              RebuildAndShowPreview();
                          });
    }
    ShowToneRadio();
    SetCommandHandler(IDC_BUTTON_RESET, BN_CLICKED, [this] { OnReset(); });

    // The preview: the reduced source in a display window over the grey
    // rectangle, fitted when larger than the window.
    if (CWnd* area = GetDlgItem(IDC_COLOR_PREVIEW))
    {
        RECT rect;
        area->GetWindowRect(&rect);
        // GetWindowRect answers in screen coordinates, while a child window is placed in its
        // parent's client coordinates.
        ScreenToClient(&rect);
        // The model needs the preview's size to make the reduced picture, so this precedes
        // GetReduced.
        m_kModel.SetSource(m_pSource, rect.right - rect.left, rect.bottom - rect.top);
        const COLORREF background = PREVIEW_BACKGROUND;
        m_spPreview = std::make_unique<CDisplayWnd>(this, rect, &background, PREVIEW_UNDO_LIMIT);
        if (KD::CImage* reduced = m_kModel.GetReduced())
        {
            m_spPreview->SetImage(reduced, TRUE);
            m_spPreview->SetCanvasSize(reduced->m_kPixels.m_iWidth, reduced->m_kPixels.m_iHeight,
                                       0);
            FitPreview();
        }
    }

    SetTexts();
    ApplyJapaneseFonts();
    return TRUE;
}

// Takes the thumb's position into the model and rebuilds the preview. The number shown is read
// back from the model, so it states the value the model really holds.
void CColorDialogBase::OnSliderDrawn(int sliderId)
{
    const auto* slider = static_cast<const CSliderCtrl*>(GetDlgItem(sliderId));
    const SColorSlider* s = m_kModel.FindSlider(sliderId);
    if (!slider || !s)
        return;
    m_kModel.SetSliderValue(sliderId, slider->GetPos());
    RebuildAndShowPreview();
    SetDlgItemText(s->m_iValueText, std::to_string(m_kModel.GetSliderValue(sliderId)));
}

void CColorDialogBase::RebuildAndShowPreview()
{
    // Notices can come before the preview exists or when there is no picture to reduce; the values
    // are then kept in the model without being shown.
    if (!m_spPreview || !m_kModel.GetReduced())
        return;
    m_kModel.RebuildPreview();
    KD::CImage* preview = m_kModel.GetPreview();
    if (!preview)
        return;
    // A preview the window cannot keep is not shown at all: the one before
    // would show colours the sliders no longer say.
    if (!m_spPreview->SetImage(preview, TRUE))
        m_spPreview->SetLayerHidden(TRUE, FALSE);
    m_spPreview->SetCanvasSize(preview->m_kPixels.m_iWidth, preview->m_kPixels.m_iHeight, 0);
    if (RefitsAfterChange())
        FitPreview();
}

void CColorDialogBase::FitPreview()
{
    if (!m_spPreview)
        return;
    const CPixelBuffer* canvas = nullptr;
    // Before the first rebuild there may be no recoloured picture yet, so the reduced one gives
    // the size.
    if (KD::CImage* picture = m_kModel.GetPreview() ? m_kModel.GetPreview() : m_kModel.GetReduced())
        canvas = &picture->m_kPixels;
    if (!canvas)
        return;
    RECT client;
    m_spPreview->GetClientRect(&client);
    // A client rectangle starts at 0, so right and bottom are its width and height. One side too
    // large is enough: in 200 by 150, a picture of 180 by 160 is fitted, while one of 180 by 150
    // stays at actual size and is not enlarged.
    if (canvas->m_iWidth > client.right || canvas->m_iHeight > client.bottom)
        m_spPreview->ZoomToFit(nullptr, nullptr);
    else
    {
        const float actual = 1.0f;
        m_spPreview->SetZoom(&actual);
    }
}

void CColorDialogBase::OnReset()
{
    // The values at once, so that an Ok right after sees them; the sliders'
    // own notices then take the same zeros.
    m_kModel.Reset();
    for (const SColorSlider& s : m_kModel.GetSliders())
        if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(s.m_iSlider)))
            slider->SetPos(0);
    ShowToneRadio();
    RebuildAndShowPreview();
}

void CColorDialogBase::ShowToneRadio()
{
    const auto radios = m_kModel.GetToneRadios();
    if (radios.empty())
        return;
    // Zero stands for no tonal range chosen. CheckRadioButton always checks one button of its
    // range, so in that case each is cleared by hand. The range call also relies on the ids from
    // first to last belonging to this group alone.
    const int checked = m_kModel.GetToneRadio();
    if (checked != 0)
        CheckRadioButton(radios.front().m_iRadio, radios.back().m_iRadio, checked);
    else
        for (const SToneRadio& r : radios)
            CheckDlgButton(r.m_iRadio, BST_UNCHECKED);
}

void CColorDialogBase::OnOK()
{
    // The model otherwise learns a position only when the slider is drawn; reading them all again
    // catches a move that has not been painted yet.
    for (const SColorSlider& s : m_kModel.GetSliders())
        if (auto* slider = static_cast<const CSliderCtrl*>(GetDlgItem(s.m_iSlider)))
            m_kModel.SetSliderValue(s.m_iSlider, slider->GetPos());
    CDialog::OnOK();
}

void CColorDialogBase::OnDestroy()
{
    // The preview window was given the model's pictures, so it goes before the model lets go of
    // its source.
    m_spPreview.reset();
    m_kModel.SetSource(nullptr, 0, 0);
    LeaveLanguageTable();
    CDialog::OnDestroy();
}

void CColorDialogBase::OnChangeLanguage()
{
    // The table may report a change before the window exists; OnInitDialog then sets the texts
    // itself.
    if (IsWindow())
        SetTexts();
}

void CColorDialogBase::SetTexts()
{
    // Texts come from the table only when a language file was read into it.
    if (!m_pTable || m_pTable->GetEntryCount() == 0)
        return;
    const SDialogTemplate* dialog = GetTemplate();
    if (!dialog)
        return;
    if (dialog->pszCaptionKey)
        SetWindowText(m_pTable->GetString(dialog->pszCaptionKey));
    for (UINT i = 0; i < dialog->nItems; ++i)
    {
        const SDialogItemTemplate& item = dialog->pItems[i];
        // An item without a key keeps the text of its template.
        if (item.pszTextKey)
            SetDlgItemText((int)item.nId, m_pTable->GetString(item.pszTextKey));
    }
}

// The number texts beside the sliders are left out, so they keep the dialog's own font.
std::vector<int> CColorDialogBase::JapaneseFontControls() const
{
    std::vector<int> ids;
    for (const SColorSlider& s : m_kModel.GetSliders())
        ids.push_back(s.m_iLabel);
    for (const SToneRadio& r : m_kModel.GetToneRadios())
        ids.push_back(r.m_iRadio);
    ids.push_back(IDOK);
    ids.push_back(IDCANCEL);
    ids.push_back(IDC_BUTTON_RESET);
    return ids;
}

void CColorDialogBase::ApplyJapaneseFonts()
{
    if (!m_pTable || m_pTable->GetLanguage() != "JAPANESE")
        return;
    const bool windows50 = IsSystemVersion50();
    const int points = windows50 ? JAPANESE_POINTS_50 : JAPANESE_POINTS;
    // MulDiv(points, pixels per inch, 72): the product over 72, rounded.
    const long long dpi = GetDisplayLogPixelsY();
    // Doubling both parts and adding 72 rounds to the nearest pixel in whole numbers: 10 points at
    // 120 dpi give (2400 + 72) / 144 = 17, for an exact 16.67.
    const LONG height = (LONG)((points * dpi * 2 + 72) / 144);
    m_kJapaneseFont.DeleteObject();
    // A negative height asks for the character height without the internal leading. If the font
    // cannot be made, the controls keep the one they have.
    if (!m_kJapaneseFont.CreateFont(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0,
                                    windows50 ? JAPANESE_FACE_50 : JAPANESE_FACE))
        return;
    // Controls only borrow a font, which is why it is a member and not a local: it must last as
    // long as they use it.
    for (int id : JapaneseFontControls())
        if (CWnd* control = GetDlgItem(id))
            control->SetFont(&m_kJapaneseFont, TRUE);
}
