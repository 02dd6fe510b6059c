/*
 * Shows a file's details in a status bar that starts as one stretched, owner-drawn pane and
 * switches once to six: an icon, then five texts. EnsureFilePanes must succeed before ShowFields
 * has any effect; the fields shown last are kept so that Refresh can measure their texts again.
 */
#include "app/shell/ui/MainStatusBar.h"

BOOL CMainStatusBar::Create(CWnd* parent, IStatusBarDraw* owner)
{
    m_pOwner = owner;
    static const UINT onePane[] = {ID_SEPARATOR};
    if (!CStatusBar::Create(parent, WS_CHILD | WS_VISIBLE, STATUS_BAR_ID) ||
        !SetIndicators(onePane, 1))
        return FALSE;
    SetPaneInfo(0, ID_SEPARATOR, SBPS_NOBORDERS | SBPS_STRETCH | SBPS_OWNERDRAW, 0);
    return TRUE;
}

bool CMainStatusBar::EnsureFilePanes()
{
    if (m_bFilePanes)
        return true;
    static const UINT filePanes[FILE_PANE_COUNT] = {ID_INDICATOR_ICON, ID_INDICATOR_TEXT,
                                                    ID_INDICATOR_TEXT, ID_INDICATOR_TEXT,
                                                    ID_INDICATOR_TEXT, ID_INDICATOR_TEXT};
    // The flag is set only after success, so a call made before the window exists fails and a
    // later one tries again.
    if (!IsWindow() || !SetIndicators(filePanes, FILE_PANE_COUNT))
        return false;
    m_bFilePanes = true;
    return true;
}

void CMainStatusBar::ShowFields(const SStatusFields& fields)
{
    if (!m_bFilePanes)
        return;
    m_kFields = fields;
    m_bHasFields = true;
    SetPaneInfo(0, ID_INDICATOR_ICON, SBPS_NOBORDERS | SBPS_OWNERDRAW, ICON_PANE_WIDTH);
    const struct
    {
        const std::string& text;
        UINT style;
    } panes[] = {
        {fields.m_kName, SBPS_NOBORDERS}, {fields.m_kSize, SBPS_NORMAL},
        {fields.m_kPicture, SBPS_NORMAL}, {fields.m_kTime, SBPS_NORMAL},
        {fields.m_kZoom, SBPS_STRETCH},
    };
    // Pane 0 holds the icon, so the name goes to pane 1 and the zoom to pane 5.
    int index = 1;
    for (const auto& pane : panes)
    {
        SetPaneInfo(index, ID_INDICATOR_TEXT, pane.style, GetTextWidth(pane.text));
        SetPaneText(index, pane.text);
        ++index;
    }
    SetPaneIcon(0, fields.m_uiIcon);
}

void CMainStatusBar::Refresh()
{
    // The copy keeps the argument from being m_kFields itself, which ShowFields assigns to.
    if (m_bFilePanes && m_bHasFields)
        ShowFields(SStatusFields(m_kFields));
    else
        Invalidate(TRUE);
}

void CMainStatusBar::DrawItem(DRAWITEMSTRUCT* pDrawItem)
{
    if (m_pOwner)
        m_pOwner->DrawStatusPane(pDrawItem);
}
