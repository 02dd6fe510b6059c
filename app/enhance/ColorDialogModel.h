#pragma once
// What the two colour dialogs compute, apart from their windows: the
// values of the colour settings record they edit, which slider and which
// radio button edits which value, Reset, and the live preview (a reduced
// copy of the source picture and the preview built from it with the whole
// record).

#include "app/enhance/ColorAdjustment.h"

#include <memory>
#include <span>

namespace KD
{
class CImage;
}

// One slider of a colour dialog: its control, the text that shows its
// value, its label with the label's language key, and the record's field.
struct SColorSlider
{
    int m_iSlider;
    int m_iValueText;
    int m_iLabel;
    const char* m_pcLabelKey;
    int32_t ColorAdjustment::*m_pField;
};

// One tonal-range radio button of the balance dialog.
struct SToneRadio
{
    int m_iRadio;
    const char* m_pcKey;
    int32_t m_iToneRange;
};

class CColorDialogModel
{
public:
    enum EKind
    {
        KIND_LEVEL,
        KIND_BALANCE,
    };
    // Both dialogs' sliders run over this range.
    static constexpr int SLIDER_MIN = -100;
    static constexpr int SLIDER_MAX = 100;

    // operations: the image operations the preview is built with (the
    // engine's when null).
    explicit CColorDialogModel(EKind kind, IColorOperations* operations = nullptr);
    ~CColorDialogModel();
    CColorDialogModel(const CColorDialogModel&) = delete;
    CColorDialogModel& operator=(const CColorDialogModel&) = delete;

    EKind GetKind() const { return m_eKind; }
    std::span<const SColorSlider> GetSliders() const;
    // The balance dialog's radios (none for the level dialog).
    std::span<const SToneRadio> GetToneRadios() const;
    const SColorSlider* FindSlider(int sliderId) const;

    // The preview scale rule: 1 when the picture is narrower or lower than
    // the preview area; otherwise the area's height over the picture's
    // height for a picture taller than wide, else the area's width over
    // the picture's width.
    static float PreviewScale(int width, int height, int areaWidth, int areaHeight);
    // The reduced copy's size: the scaled sides, truncated, at least 1.
    static void ReducedSize(int width, int height, int areaWidth, int areaHeight, int& outWidth,
                            int& outHeight);

    // Makes the reduced copy of source for a preview area of the size and
    // forgets an earlier preview. False (no preview) when there is no
    // source or the copy cannot be made.
    bool SetSource(KD::CImage* source, int areaWidth, int areaHeight);
    // The preview afresh: a copy of the reduced source with the whole
    // record applied. False when there is no reduced copy or a step failed.
    bool RebuildPreview();

    // A slider moved: its field takes the value (kept inside the slider's
    // range). False for a control that is not one of this dialog's sliders.
    bool SetSliderValue(int sliderId, int value);
    int GetSliderValue(int sliderId) const;
    // A tonal-range radio was chosen. False for another control.
    bool SelectToneRadio(int radioId);
    // The radio of the record's tonal range; 0 when none.
    int GetToneRadio() const;
    // Reset: the dialog's sliders to 0; the balance dialog also goes back
    // to the midtones, so that the radio it shows is the range in use.
    void Reset();

    KD::CImage* GetSource() const { return m_pSource; }
    KD::CImage* GetReduced() const { return m_spReduced.get(); }
    KD::CImage* GetPreview() const { return m_spPreview.get(); }

    // The eight values; the frame writes them before the dialog shows and
    // reads them back after Ok.
    ColorAdjustment m_kValues;

private:
    EKind m_eKind;
    IColorOperations* m_pOperations;
    KD::CImage* m_pSource = nullptr;
    std::unique_ptr<KD::CImage> m_spReduced;
    std::unique_ptr<KD::CImage> m_spPreview;
};
