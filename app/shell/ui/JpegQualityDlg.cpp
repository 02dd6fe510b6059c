#include "app/shell/ui/JpegQualityDlg.h"

#include "app/res/ResourceIds.h"
#include "app/shell/ui/JapaneseControlFont.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SliderCtrl.h"

#include <algorithm>
#include <string>

namespace
{
// "100" is the longest quality.
constexpr UINT QUALITY_DIGITS = 3;
} // namespace

CJpegQualityDlg::CJpegQualityDlg(CWnd* parent, const SDialogTexts& texts)
    : CDialog(IDD_JPEGQUALITY, parent), m_kTexts(texts)
{
}

CJpegQualityDlg::~CJpegQualityDlg()
{
    if (m_bListening && m_kTexts.m_pTable)
        m_kTexts.m_pTable->RemoveListener(this);
}

BOOL CJpegQualityDlg::OnInitDialog()
{
    const BOOL focus = CDialog::OnInitDialog();
    ApplyJapaneseControlFont(this, m_kFont, m_kTexts.m_bJapanese,
                             {(int)IDC_STATIC_IMAGE_QUALITY, (int)IDC_STATIC_BEST_COMPRESSION,
                              (int)IDC_STATIC_BEST_QUALITY, IDOK, IDCANCEL});
    if (m_kTexts.m_pTable)
    {
        m_kTexts.m_pTable->AddListener(this);
        m_bListening = true;
        // Every item that names a key, and the caption.
        if (const SDialogTemplate* dlg = GetTemplate())
        {
            for (UINT i = 0; i < dlg->nItems; ++i)
            {
                const std::string text = m_kTexts.Text(dlg->pItems[i].pszTextKey);
                if (!text.empty())
                    SetDlgItemText((int)dlg->pItems[i].nId, text);
            }
            const std::string caption = m_kTexts.Text(dlg->pszCaptionKey);
            if (!caption.empty())
                SetWindowText(caption);
        }
    }
    m_nQuality = std::clamp(m_nQuality, MIN_QUALITY, MAX_QUALITY);
    if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_SLIDER_JPEGQUALITY)))
    {
        slider->SetRange(MIN_QUALITY, MAX_QUALITY);
        slider->SetTicFreq(10);
        slider->SetPos(m_nQuality);
    }
    // The slider tells each change of its position; the box and the quality
    // follow it.
    SetNotifyHandler(IDC_SLIDER_JPEGQUALITY, NM_CUSTOMDRAW,
                     [this](NMHDR*, LRESULT* result)
                     {
                         ShowPosition();
                         if (result)
                             *result = 0;
                     });
    if (auto* box = dynamic_cast<CEdit*>(GetDlgItem(IDC_EDIT_JPEGQUALITY)))
        box->SetLimitText(QUALITY_DIGITS);
    SetCommandHandler(IDC_EDIT_JPEGQUALITY, EN_CHANGE, [this] { OnQualityTyped(); });
    ShowPosition();
    return focus;
}

void CJpegQualityDlg::ShowPosition()
{
    auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_SLIDER_JPEGQUALITY));
    if (!slider)
        return;
    m_nQuality = slider->GetPos();
    // Only a different text is set, so that the caret of a user typing the
    // same number stays where it is.
    const std::string shown = std::to_string(m_nQuality);
    if (GetDlgItemText(IDC_EDIT_JPEGQUALITY) == shown)
        return;
    m_bShowingPosition = true;
    SetDlgItemText(IDC_EDIT_JPEGQUALITY, shown);
    m_bShowingPosition = false;
}

void CJpegQualityDlg::OnQualityTyped()
{
    if (m_bShowingPosition)
        return;
    auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_SLIDER_JPEGQUALITY));
    BOOL isNumber = FALSE;
    const UINT typed = GetDlgItemInt(IDC_EDIT_JPEGQUALITY, &isNumber, FALSE);
    // An empty box (the user deleting to type anew) leaves the slider where
    // it is.
    if (!slider || !isNumber)
        return;
    slider->SetPos(std::clamp((int)std::min<UINT>(typed, MAX_QUALITY), MIN_QUALITY, MAX_QUALITY));
    // At once, not at the slider's notice: Enter may follow the last key.
    ShowPosition();
}

void CJpegQualityDlg::OnOK()
{
    // A move whose notice has not arrived yet still counts.
    ShowPosition();
    CDialog::OnOK();
}

void CJpegQualityDlg::OnDestroy()
{
    if (m_bListening && m_kTexts.m_pTable)
        m_kTexts.m_pTable->RemoveListener(this);
    m_bListening = false;
    CDialog::OnDestroy();
}
