/*
 * Keeps a record for each toolbar button and turns a text mode and an icon mode into styles,
 * labels and sizes of the control. SetButtonInfo has to run after the buttons exist, since it
 * builds the records from them. The mode setters store the mode, apply it and, when asked, lay out
 * the bar and its frame again. Icon modes and colour changes both lead to LoadScaledBitmap, which
 * counts pictures from the records and remaps with the colours read last.
 */
#include "app/shell/ui/ToolBarEx.h"

#include "platform/ui/ResourceModule.h"
#include "platform/ui/SystemMetrics.h"

#include <algorithm>

namespace
{
// Flags for the one-byte style in the records. The control itself is driven with the TBBS_ styles,
// so both have to be kept in step.
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_CHECK = 0x02;
constexpr BYTE BTNS_SHOWTEXT = 0x40;
} // namespace

CToolBarEx::CToolBarEx()
{
    ReadColors();
}

CToolBarEx::~CToolBarEx() = default;

void CToolBarEx::ReadColors()
{
    m_kColors.m_kText = GetSysColor(COLOR_BTNTEXT);
    m_kColors.m_kShadow = GetSysColor(COLOR_BTNSHADOW);
    m_kColors.m_kFace = GetSysColor(COLOR_BTNFACE);
    m_kColors.m_kHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
}

void CToolBarEx::SetButtonInfo(int extra)
{
    m_kButtonInfo.clear();
    const int count = GetCount();
    int image = 0;
    for (int i = 0; i < count; ++i)
    {
        TOOLBAR_BUTTON_INFO info;
        const UINT style = GetButtonStyle(i);
        info.idCommand = GetItemID(i);
        info.fsStyle = (style & TBBS_SEPARATOR)  ? TBSTYLE_SEP
                       : (style & TBBS_CHECKBOX) ? TBSTYLE_CHECK
                                                 : 0;
        // Separators use up no picture: button, separator, button gives 0, -1, 1.
        info.iBitmap = (style & TBBS_SEPARATOR) ? -1 : image++;
        m_kButtonInfo.push_back(info);
    }
    // The extra records keep command 0, so they add nothing to the bitmap's width; a negative
    // extra counts as 0.
    m_kButtonInfo.resize(m_kButtonInfo.size() + (size_t)std::max(0, extra));
    m_iButtonsWhenBuilt = count;
    // The mode's enhancement button is labelled with the mode's title.
    if (TOOLBAR_LABEL_INDEX < count)
    {
        std::string commandString;
        if (AfxLoadString(GetItemID(TOOLBAR_LABEL_INDEX), commandString))
            m_kButtonInfo[TOOLBAR_LABEL_INDEX].strLabel = ToolBarButtonLabel(commandString);
    }
    SetTextOptions(TEXT_MODE_NONE, TRUE);
    SetIconOptions(ICON_MODE_SMALL, TRUE);
}

const TOOLBAR_BUTTON_INFO* CToolBarEx::GetButtonInfo(int index) const
{
    return index >= 0 && index < (int)m_kButtonInfo.size() ? &m_kButtonInfo[(size_t)index]
                                                           : nullptr;
}

void CToolBarEx::SetButtonLabel(int index, const std::string& label)
{
    if (index < 0 || index >= (int)m_kButtonInfo.size())
        return;
    // Stored in every mode, so a label set while texts are hidden appears once a mode shows it.
    m_kButtonInfo[(size_t)index].strLabel = label;
    ApplyTextMode();
    Recalc();
}

// Asked only in the mode with labels to the right; an override can limit that mode to some
// commands.
BOOL CToolBarEx::HasButtonText(UINT)
{
    return TRUE;
}

void CToolBarEx::SetTextOptions(int mode, BOOL recalc)
{
    m_iTextMode = mode;
    ApplyTextMode();
    if (recalc)
        Recalc();
}

void CToolBarEx::ApplyTextMode()
{
    if (m_iTextMode == TEXT_MODE_RIGHT)
    {
        // The list style puts labels beside the icons, and with mixed buttons only those flagged
        // to show text display it. The other modes must clear both.
        ModifyToolBarStyle(0, TBSTYLE_LIST);
        SetExtendedStyle(GetExtendedStyle() | TBSTYLE_EX_MIXEDBUTTONS);
    }
    else
    {
        ModifyToolBarStyle(TBSTYLE_LIST, 0);
        SetExtendedStyle(GetExtendedStyle() & ~TBSTYLE_EX_MIXEDBUTTONS);
    }
    // The buttons may have changed since the records were built, and extra records have no button,
    // so the loop stops at the shorter of the two.
    const int count = std::min(GetCount(), (int)m_kButtonInfo.size());
    for (int i = 0; i < count; ++i)
    {
        TOOLBAR_BUTTON_INFO& info = m_kButtonInfo[(size_t)i];
        // Only buttons still on the toolbar, and no separators.
        if (GetItemID(i) != info.idCommand || (GetButtonStyle(i) & TBBS_SEPARATOR))
            continue;
        bool shown = false;
        if (m_iTextMode == TEXT_MODE_UNDER)
            shown = !info.strLabel.empty();
        else if (m_iTextMode == TEXT_MODE_RIGHT)
            shown = HasButtonText(info.idCommand) && !info.strLabel.empty();
        info.iString = shown ? i : -1;
        // The flag is cleared first and set again only for a label on the right, so none is left
        // over from an earlier mode.
        UINT style = GetButtonStyle(i) & ~TBBS_SHOWTEXT;
        if (shown && m_iTextMode == TEXT_MODE_RIGHT)
        {
            style |= TBBS_SHOWTEXT;
            info.fsStyle |= BTNS_SHOWTEXT;
        }
        else
            info.fsStyle &= (BYTE)~BTNS_SHOWTEXT;
        SetButtonStyle(i, style);
        // An empty text takes away the label that an earlier mode had put on the button.
        SetButtonText(i, shown ? info.strLabel : std::string());
    }
    SetMaxTextRows(m_iTextMode == TEXT_MODE_NONE ? 0 : 1);
}

void CToolBarEx::SetIconOptions(int mode, BOOL recalc)
{
    m_iIconMode = mode;
    ApplyIconMode();
    if (recalc)
        Recalc();
}

void CToolBarEx::SetCustomIconSize(int width, int height)
{
    // The size has to be stored first, because applying the custom mode reads it.
    m_kCustomSize = SIZE{width, height};
    SetIconOptions(ICON_MODE_CUSTOM, TRUE);
}

void CToolBarEx::ApplyIconMode()
{
    // The icon size is set below even when no bitmap could be rebuilt.
    LoadScaledBitmap();
    SetBitmapSize(ToolBarIconSize(m_iIconMode, m_kCustomSize));
    // Toggling the text rows forces the buttons to be laid out again.
    const int rows = GetMaxTextRows();
    // 0 goes to 1 and back, any other value to 0 and back, so the limit really changes each time.
    SetMaxTextRows(rows == 0 ? 1 : 0);
    SetMaxTextRows(rows);
}

void CToolBarEx::Recalc()
{
    SizeToButtons();
    // A bar whose parent is not a frame is only sized to its buttons.
    if (auto* frame = dynamic_cast<CFrameWnd*>(GetParent()))
    {
        frame->RecalcLayout();
        OnUpdateCmdUI(frame);
    }
}

// Each early return leaves the bitmap of the last successful rebuild in place.
bool CToolBarEx::LoadScaledBitmap()
{
    int commandButtons = 0;
    for (const TOOLBAR_BUTTON_INFO& info : m_kButtonInfo)
        if (info.idCommand != 0)
            ++commandButtons;
    const SIZE size = ToolBarBitmapSize(commandButtons, m_iIconMode, m_kCustomSize);
    const UINT id = GetResourceId();
    const SBitmapResource* resource =
        id ? FindBitmapResource(AfxFindResourceHandle(id, RT_BITMAP), id) : nullptr;
    if (!resource)
        return false;
    // A BMP file is read with its colour table; other formats decode to
    // true colour.
    SDib dib;
    if (!ReadDib(resource->pData, resource->nSize, dib))
    {
        CBitmap decoded;
        if (!decoded.LoadFromMemory(resource->pData, resource->nSize))
            return false;
        dib.m_iWidth = decoded.GetWidth();
        dib.m_iHeight = decoded.GetHeight();
        dib.m_iBitCount = 24;
        dib.m_kPixels.resize((size_t)dib.m_iWidth * dib.m_iHeight * 3);
        // Copied row by row because the source stride may hold padding, while the target is
        // packed: 5 pixels take exactly 15 bytes.
        for (int y = 0; y < dib.m_iHeight; ++y)
            std::copy_n(decoded.GetBits() + (size_t)y * decoded.GetStride(), dib.m_iWidth * 3,
                        dib.m_kPixels.begin() + (ptrdiff_t)y * dib.m_iWidth * 3);
    }
    std::vector<BYTE> rows;
    int stride = 0;
    if (!ScaleToolBarBitmap(dib, size.cx, size.cy, m_kColors, rows, stride))
        return false;
    return m_kScaledBitmap.CreateFromRows(rows.data(), size.cx, size.cy, stride, 24) != FALSE;
}

void CToolBarEx::OnSysColorChange()
{
    // The colours come first, since applying the icon mode rebuilds the bitmap from them.
    ReadColors();
    SetIconOptions(m_iIconMode, TRUE);
}

LRESULT CToolBarEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SYSCOLORCHANGE:
        OnSysColorChange();
        return 0;
    case WM_LBUTTONDBLCLK:
        // No customisation dialog opens from the bar.
        return 0;
    default:
        return CToolBar::WindowProc(message, wParam, lParam);
    }
}
