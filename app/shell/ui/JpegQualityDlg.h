#pragma once
// The JPEG-quality dialog: a slider from 0 to 100 with the position shown
// beside it. The caller sets m_nQuality before DoModal and reads it after;
// the slider's position becomes the quality as it is shown. A number typed
// into the box moves the slider there (within its range), so the box never
// shows a quality other than the one the dialog gives back.

#include "app/shell/ui/DialogTexts.h"
#include "localization/UIBase.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Font.h"

class CJpegQualityDlg : public CDialog, public CUIBase
{
public:
    static constexpr int MIN_QUALITY = 0;
    static constexpr int MAX_QUALITY = 100;

    CJpegQualityDlg(CWnd* parent, const SDialogTexts& texts);
    ~CJpegQualityDlg() override;

    // Texts are taken once, when the dialog initialises.
    void OnChangeLanguage() override {}

    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_nQuality = MAX_QUALITY;

protected:
    void OnDestroy() override;

private:
    void ShowPosition();
    void OnQualityTyped();

    SDialogTexts m_kTexts;
    CFont m_kFont;
    bool m_bListening = false;
    // The box is being set from the slider, not typed into.
    bool m_bShowingPosition = false;
};
