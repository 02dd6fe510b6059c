#pragma once
// Gives a dialog or form a font scaled to a chosen resolution and re-lays
// the window and its controls from its dialog template, so that the layout no
// longer depends on the system font. The panels and the colour dialogs apply
// it at 96 dots per inch when they initialise.
//
// Apply reads the template's font (or "Verdana" 12 without DS_SETFONT),
// makes the font at the resolution, gives it to the window, measures the base
// units with it on the window's context, sizes the window's client area from
// the template and then moves and re-fonts the controls in template order:
// each item's control is looked for after the previous one found, and the
// first item without a control ends the re-layout. Restore gives the window
// and the matched controls their old font back.

#include "platform/ui/Font.h"
#include "platform/ui/ResourceModule.h"

#include <memory>
#include <vector>

class CWnd;

class CDialogFontScaler
{
public:
    CDialogFontScaler() = default;
    // Restores. A window that owns its scaler should restore (or be
    // destroyed) before its own members go; only a window that still exists
    // is touched.
    virtual ~CDialogFontScaler();
    CDialogFontScaler(const CDialogFontScaler&) = delete;
    CDialogFontScaler& operator=(const CDialogFontScaler&) = delete;

    // Nothing happens without a module or a window; a window scaled before
    // is restored first. A template the module lacks is logged and changes
    // nothing.
    void Apply(HINSTANCE module, CWnd* window, int templateId, double dpi);
    // Does nothing the second time.
    void Restore();

    int GetTemplateId() const { return m_iTemplateId; }
    CWnd* GetWindow() const { return m_pkWindow; }
    HINSTANCE GetModule() const { return m_hModule; }
    CFont* GetNewFont() const { return m_spkNewFont.get(); }
    CFont* GetPreviousFont() const { return m_pkPreviousFont; }
    SIZE GetBaseUnits() const { return m_kBaseUnits; }

protected:
    // The new font's text height (tmHeight) and the width of the 52 letters,
    // measured on the window's context. Tests measure in its place.
    virtual void MeasureFont(CWnd* window, CFont* font, LONG& textHeight, LONG& alphabetWidth);

private:
    // Each template item's control, in order, up to the first one missing.
    static std::vector<CWnd*> MatchControls(CWnd* window, const SDialogTemplate& dialog);

    int m_iTemplateId = 0;
    CWnd* m_pkWindow = nullptr;
    HINSTANCE m_hModule = nullptr;
    std::unique_ptr<CFont> m_spkNewFont;
    CFont* m_pkPreviousFont = nullptr;
    SIZE m_kBaseUnits = {0, 0};
};
