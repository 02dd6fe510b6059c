/*
 * Turns a dialog template's units into pixels with base units measured from a newly made font,
 * then moves and re-fonts the window and its controls. The windows use the font that m_spkNewFont
 * owns, so Restore gives them the old one before freeing it. A non-null m_pkWindow marks a scaling
 * in force. The controls are not remembered but matched again from the template when restoring.
 */
#include "app/shell/ui/DialogFontScaler.h"

#include "platform/ui/PaintDC.h"
#include "platform/ui/UiLog.h"
#include "platform/ui/Wnd.h"

#include <string>
#include <vector>

CDialogFontScaler::~CDialogFontScaler()
{
    Restore();
}

void CDialogFontScaler::MeasureFont(CWnd* window, CFont* font, LONG& textHeight,
                                    LONG& alphabetWidth)
{
    // Height and width both depend on the selected font, so it is selected before either is
    // measured.
    CClientDC dc(window);
    dc.SelectObject(font);
    TEXTMETRIC metrics;
    dc.GetTextMetrics(&metrics);
    textHeight = metrics.tmHeight;
    alphabetWidth = dc.GetTextExtent(DIALOG_BASE_ALPHABET).cx;
}

std::vector<CWnd*> CDialogFontScaler::MatchControls(CWnd* window, const SDialogTemplate& dialog)
{
    std::vector<CWnd*> matched;
    const std::vector<CWnd*> children = window->GetChildren();
    size_t next = 0;
    for (UINT i = 0; dialog.pItems != nullptr && i < dialog.nItems; ++i)
    {
        // The search goes on after the control found for the previous item,
        // so that repeated ids (the statics' -1) pair up in order.
        size_t found = next;
        while (found < children.size() &&
               children[found]->GetDlgCtrlID() != (int)dialog.pItems[i].nId)
            ++found;
        // A gap is not allowed, because Apply takes matched[i] to belong to pItems[i]. With items
        // 5, 7, 9 and children 5, 9, the search for 7 runs off the end and just the control 5 is
        // returned.
        if (found == children.size())
            break;
        matched.push_back(children[found]);
        next = found + 1;
    }
    return matched;
}

void CDialogFontScaler::Apply(HINSTANCE module, CWnd* window, int templateId, double dpi)
{
    if (module == nullptr || window == nullptr || !window->IsWindow())
        return;
    // Without this, GetFont below could return the scaler's own font as the previous one, and
    // make_unique would already have destroyed it.
    if (m_pkWindow != nullptr)
        Restore();
    const SDialogTemplate* dialog = FindDialogTemplate(module, (UINT)templateId);
    if (dialog == nullptr)
    {
        UiLogError("font scaler: dialog template " + std::to_string(templateId) + " not found");
        return;
    }
    m_iTemplateId = templateId;
    m_hModule = module;
    m_pkWindow = window;

    m_spkNewFont = std::make_unique<CFont>();
    CreateTemplateFont(*m_spkNewFont, *dialog, dpi);
    m_pkPreviousFont = window->GetFont();
    window->SetFont(m_spkNewFont.get(), TRUE);

    LONG textHeight = 0;
    LONG alphabetWidth = 0;
    MeasureFont(window, m_spkNewFont.get(), textHeight, alphabetWidth);
    m_kBaseUnits = DialogBaseUnitsFromMetrics(textHeight, alphabetWidth);
    const int bx = m_kBaseUnits.cx;
    const int by = m_kBaseUnits.cy;

    // The client area from the template, kept at the window's top-left. The
    // window rectangle of this layer is its client area with its own scroll
    // bars: the frame and caption lie outside it, so nothing is added.
    RECT place;
    // GetWindowRect answers in screen coordinates, while MoveWindow places a child relative to its
    // parent; unconverted, a child would jump by the parent's position on the screen.
    window->GetWindowRect(&place);
    if ((window->GetStyle() & WS_CHILD) && window->GetParent() != nullptr)
        window->GetParent()->ScreenToClient(&place);
    window->MoveWindow(place.left, place.top, DialogUnitsToPixelsX(dialog->cx, bx),
                       DialogUnitsToPixelsY(dialog->cy, by), TRUE);

    const std::vector<CWnd*> controls = MatchControls(window, *dialog);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const SDialogItemTemplate& item = dialog->pItems[i];
        controls[i]->MoveWindow(DialogUnitsToPixelsX(item.x, bx), DialogUnitsToPixelsY(item.y, by),
                                DialogUnitsToPixelsX(item.cx, bx),
                                DialogUnitsToPixelsY(item.cy, by), TRUE);
        controls[i]->SetFont(m_spkNewFont.get(), TRUE);
    }
}

void CDialogFontScaler::Restore()
{
    if (m_pkWindow == nullptr)
        return;
    if (m_pkWindow->IsWindow())
    {
        m_pkWindow->SetFont(m_pkPreviousFont, TRUE);
        if (const SDialogTemplate* dialog = FindDialogTemplate(m_hModule, (UINT)m_iTemplateId))
        {
            for (CWnd* control : MatchControls(m_pkWindow, *dialog))
                control->SetFont(m_pkPreviousFont, TRUE);
        }
    }
    // The font goes after the windows have stopped using it. Clearing m_pkWindow makes a later
    // call, such as the destructor's, return at once.
    m_spkNewFont.reset();
    m_pkPreviousFont = nullptr;
    m_pkWindow = nullptr;
}
