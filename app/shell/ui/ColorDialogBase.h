#pragma once
// What the colour level and colour balance dialogs share: the template's
// controls re-laid at 96 dots per inch, the sliders over -100..100, the
// live preview in a display window made over the grey rectangle, the
// language texts, the Japanese fonts, Reset and Ok. Each slider's handler
// runs on its custom-draw notice, so it follows every move and every
// SetPos; Ok reads the sliders once more so that the values taken are
// those the dialog shows. The record's values and the preview's arithmetic
// are the model's (CColorDialogModel).

#include "app/enhance/ColorDialogModel.h"
#include "app/shell/ui/DialogFontScaler.h"
#include "localization/UIBase.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Font.h"

#include <memory>
#include <vector>

class CDisplayWnd;
class CKDLocalization;
namespace KD
{
class CImage;
}

class CColorDialogBase : public CDialog, public CUIBase
{
public:
    // The preview window's background, where the picture does not reach.
    static constexpr COLORREF PREVIEW_BACKGROUND = RGB(128, 128, 128);

    ~CColorDialogBase() override;

    // The eight values: the frame writes them before DoModal and reads them
    // after Ok.
    const ColorAdjustment& GetValues() const { return m_kModel.m_kValues; }
    void SetValues(const ColorAdjustment& values) { m_kModel.m_kValues = values; }

    CColorDialogModel& GetModel() { return m_kModel; }
    // The preview window while the dialog is up.
    CDisplayWnd* GetPreviewWnd() const { return m_spPreview.get(); }
    CFont* GetJapaneseFont() { return m_kJapaneseFont.IsCreated() ? &m_kJapaneseFont : nullptr; }

    void OnChangeLanguage() override;

protected:
    // table: the language table the texts come from (none: the template's
    // texts stay).
    CColorDialogBase(CColorDialogModel::EKind kind, UINT templateId, KD::CImage* source,
                     CWnd* parent, CKDLocalization* table);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;

    // A slider was drawn: its value is taken, the preview rebuilt and the
    // value shown.
    void OnSliderDrawn(int sliderId);
    // The preview afresh from the reduced source, shown with the canvas
    // resized to it.
    void RebuildAndShowPreview();
    // The level dialog fits the preview again after every change.
    virtual bool RefitsAfterChange() const = 0;
    // Reset: the sliders to 0 (and, for the balance dialog, the midtones).
    void OnReset();
    // The controls the Japanese font goes to, Reset last.
    virtual std::vector<int> JapaneseFontControls() const;

    CColorDialogModel m_kModel;

private:
    void SetTexts();
    void ApplyJapaneseFonts();
    void ShowToneRadio();
    // Fit when the canvas is larger than the window, else 100 %.
    void FitPreview();
    void LeaveLanguageTable();

    UINT m_uiTemplateId;
    // The picture the dialog was given; its reduced copy is made once the
    // preview area's size is known.
    KD::CImage* m_pSource;
    CKDLocalization* m_pTable;
    bool m_bListening = false;
    CDialogFontScaler m_kScaler;
    std::unique_ptr<CDisplayWnd> m_spPreview;
    CFont m_kJapaneseFont;
};
