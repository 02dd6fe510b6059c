/*
 * Keeps the record a colour dialog edits and the pictures of its preview. SetSource shrinks the
 * source once, and RebuildPreview starts from that reduced copy each time, so repeated adjustments
 * do not add up. Control ids reach the record's fields through the tables below, picked by the
 * dialog's kind. Changing a value leaves the preview as it is until RebuildPreview is called.
 */
#include "app/enhance/ColorDialogModel.h"

#include "app/res/ResourceIds.h"
#include "engine/core/Image.h"

#include <algorithm>

namespace
{
// The member pointers let one lookup read, write and reset any field. The tables are static, so
// spans and pointers into them stay valid after the model is gone.
const SColorSlider kLevelSliders[] = {
    {IDC_SLIDER_ACL_BT, IDC_VALUE_ACL_BT, IDC_STATIC_ACL_BT, "IDC_STATIC_ACL_BT",
     &ColorAdjustment::m_iBrightness},
    {IDC_SLIDER_ACL_CT, IDC_VALUE_ACL_CT, IDC_STATIC_ACL_CT, "IDC_STATIC_ACL_CT",
     &ColorAdjustment::m_iContrast},
    {IDC_SLIDER_ACL_HUE, IDC_VALUE_ACL_HUE, IDC_STATIC_ACL_HUE, "IDC_STATIC_ACL_HUE",
     &ColorAdjustment::m_iHue},
    {IDC_SLIDER_ACL_SAT, IDC_VALUE_ACL_SAT, IDC_STATIC_ACL_SAT, "IDC_STATIC_ACL_SAT",
     &ColorAdjustment::m_iSaturation},
};

const SColorSlider kBalanceSliders[] = {
    {IDC_SLIDER_ACB_CR, IDC_VALUE_ACB_CR, IDC_STATIC_ACBCR, "IDC_STATIC_ACBCR",
     &ColorAdjustment::m_iCyanRed},
    {IDC_SLIDER_ACB_MG, IDC_VALUE_ACB_MG, IDC_STATIC_ACB_MG, "IDC_STATIC_ACB_MG",
     &ColorAdjustment::m_iMagentaGreen},
    {IDC_SLIDER_ACB_YB, IDC_VALUE_ACB_YB, IDC_STATIC_ACB_YB, "IDC_STATIC_ACB_YB",
     &ColorAdjustment::m_iYellowBlue},
};

const SToneRadio kToneRadios[] = {
    {IDC_RADIO_HIGHLIGHTS, "IDC_RADIO_HIGHLIGHTS", TONE_RANGE_HIGHLIGHTS},
    {IDC_RADIO_MIDTONES, "IDC_RADIO_MIDTONES", TONE_RANGE_MIDTONES},
    {IDC_RADIO_SHADOWS, "IDC_RADIO_SHADOWS", TONE_RANGE_SHADOWS},
};
} // namespace

CColorDialogModel::CColorDialogModel(EKind kind, IColorOperations* operations)
    : m_eKind(kind), m_pOperations(operations ? operations : &EngineColorOperations())
{
    // With no range the balance step is skipped and GetToneRadio returns 0, until a radio is
    // chosen, Reset selects the midtones or the record is overwritten.
    if (kind == KIND_BALANCE)
        m_kValues.m_iToneRange = TONE_RANGE_NONE;
}

CColorDialogModel::~CColorDialogModel() = default;

std::span<const SColorSlider> CColorDialogModel::GetSliders() const
{
    if (m_eKind == KIND_LEVEL)
        return kLevelSliders;
    return kBalanceSliders;
}

std::span<const SToneRadio> CColorDialogModel::GetToneRadios() const
{
    if (m_eKind == KIND_BALANCE)
        return kToneRadios;
    // The empty span makes SelectToneRadio return false and GetToneRadio return 0 for the level
    // dialog.
    return {};
}

const SColorSlider* CColorDialogModel::FindSlider(int sliderId) const
{
    for (const SColorSlider& slider : GetSliders())
        if (slider.m_iSlider == sliderId)
            return &slider;
    return nullptr;
}

float CColorDialogModel::PreviewScale(int width, int height, int areaWidth, int areaHeight)
{
    // One short side is enough: 2000 x 300 in a 400 x 400 area keeps its full size. The zero tests
    // also protect the divisions below.
    if (width < areaWidth || height < areaHeight || width <= 0 || height <= 0)
        return 1.0f;
    // A 1000 x 2000 picture in a 400 x 500 area gives 500 / 2000 = 0.25, hence 250 x 500.
    if (width < height)
        return (float)areaHeight / (float)height;
    return (float)areaWidth / (float)width;
}

void CColorDialogModel::ReducedSize(int width, int height, int areaWidth, int areaHeight,
                                    int& outWidth, int& outHeight)
{
    const float scale = PreviewScale(width, height, areaWidth, areaHeight);
    // A side that would vanish keeps one pixel.
    outWidth = std::max(1, (int)(scale * (float)width));
    outHeight = std::max(1, (int)(scale * (float)height));
}

bool CColorDialogModel::SetSource(KD::CImage* source, int areaWidth, int areaHeight)
{
    // The pointer is borrowed, not owned, and is kept even when the call fails. The old copies go
    // first, so a failure leaves no picture of an earlier source.
    m_pSource = source;
    m_spReduced.reset();
    m_spPreview.reset();
    if (!source || !source->HasPixels())
        return false;
    int width = 0, height = 0;
    ReducedSize(source->m_kPixels.m_iWidth, source->m_kPixels.m_iHeight, areaWidth, areaHeight,
                width, height);
    auto reduced = std::make_unique<KD::CImage>();
    if (!source->Resize(width, height, reduced.get()))
        return false;
    m_spReduced = std::move(reduced);
    return true;
}

bool CColorDialogModel::RebuildPreview()
{
    if (!m_spReduced)
        return false;
    auto preview = std::make_unique<KD::CImage>();
    // If the copy fails the previous preview stays, unlike after a failed colour step.
    if (!m_spReduced->CopyTo(preview.get()))
        return false;
    const bool done = ApplyColorAdjustment(m_kValues, preview.get(), *m_pOperations);
    // Even a preview whose colours failed shows what was done to it.
    m_spPreview = std::move(preview);
    return done;
}

bool CColorDialogModel::SetSliderValue(int sliderId, int value)
{
    const SColorSlider* slider = FindSlider(sliderId);
    if (!slider)
        return false;
    // A value of 150 is stored as 100.
    m_kValues.*(slider->m_pField) = std::clamp(value, SLIDER_MIN, SLIDER_MAX);
    return true;
}

int CColorDialogModel::GetSliderValue(int sliderId) const
{
    const SColorSlider* slider = FindSlider(sliderId);
    // An unknown id also gives 0, a valid slider value; FindSlider tells the two apart.
    return slider ? m_kValues.*(slider->m_pField) : 0;
}

bool CColorDialogModel::SelectToneRadio(int radioId)
{
    for (const SToneRadio& radio : GetToneRadios())
        if (radio.m_iRadio == radioId)
        {
            m_kValues.m_iToneRange = radio.m_iToneRange;
            return true;
        }
    return false;
}

int CColorDialogModel::GetToneRadio() const
{
    for (const SToneRadio& radio : GetToneRadios())
        if (radio.m_iToneRange == m_kValues.m_iToneRange)
            return radio.m_iRadio;
    return 0;
}

void CColorDialogModel::Reset()
{
    // Values belonging to the other dialog are kept.
    for (const SColorSlider& slider : GetSliders())
        m_kValues.*(slider.m_pField) = 0;
    if (m_eKind == KIND_BALANCE)
        m_kValues.m_iToneRange = TONE_RANGE_MIDTONES;
}
