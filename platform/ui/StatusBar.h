#pragma once
// CStatusBar: the frame's bar along its bottom edge, shaped as MFC's. A row
// of panes, each named by an indicator id, with a width (the room its text
// gets, borders aside), a style (SBPS_) and a text; an icon may stand at a
// pane's left and an owner-drawn pane is drawn by DrawItem.
//
// - Create makes the bar a child of its parent with the id and, when the
//   parent is a CFrameWnd, docks it at the frame's bottom; the bar's height
//   is its font's text height with the borders, never below SetMinHeight.
// - SetIndicators replaces the panes (a pane's first text is the string
//   resource of its id, when there is one; ID_SEPARATOR has none).
// - Panes are laid out from the left, each its width plus the borders with a
//   small gap; an SBPS_STRETCH pane takes the width left over.
// - Where it differs from Win32: icons are bitmap resources (CBitmap) drawn
//   with pure magenta (RGB 255, 0, 255) as their transparent colour; there is
//   no size grip.

#include "platform/ui/Wnd.h"

#include <memory>
#include <string>
#include <vector>

class CBitmap;
class CDC;

// Pane styles, at MFC's values.
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_OWNERDRAW = 0x1000;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;

constexpr UINT ID_SEPARATOR = 0;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;

// What DrawItem gets for an owner-drawn pane: the pane's inside (borders
// excluded) and a context over the bar's paint buffer.
struct DRAWITEMSTRUCT
{
    UINT CtlID = 0;
    UINT itemID = 0; // the pane's index
    CDC* pDC = nullptr;
    RECT rcItem = {0, 0, 0, 0};
};

class CStatusBar : public CWnd
{
public:
    // Pixels around a pane's text: its border line and one of space.
    static constexpr int CX_PANE_EDGE = 2;
    static constexpr int CY_PANE_EDGE = 2;
    // Between two panes, and above the panes.
    static constexpr int CX_PANE_GAP = 2;
    static constexpr int CY_TOP_BORDER = 2;
    static constexpr COLORREF ICON_TRANSPARENT = 0x00FF00FF;

    CStatusBar();
    ~CStatusBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                UINT nID = AFX_IDW_STATUS_BAR);

    // FALSE (panes unchanged) for a negative count or a missing array.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    int GetCount() const { return (int)m_vecPanes.size(); }
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    // The pane's rectangle in the bar's client area, borders included.
    void GetItemRect(int nIndex, RECT* pRect) const;

    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);
    BOOL SetPaneText(int nIndex, const std::string& strText, BOOL bUpdate = TRUE);
    std::string GetPaneText(int nIndex) const;
    // The bitmap resource shown at the pane's left (0: none); FALSE when the
    // index or the bitmap does not exist (the pane then shows none).
    BOOL SetPaneIcon(int nIndex, UINT nIDBitmap);
    UINT GetPaneIcon(int nIndex) const;

    // The pixel width of a text in the bar's font.
    int GetTextWidth(const std::string& strText);

    void SetMinHeight(int nHeight);
    int GetMinHeight() const { return m_nMinHeight; }
    // The height the bar asks of its frame.
    int CalcHeight();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Draws an owner-drawn pane; the default draws nothing.
    virtual void DrawItem(DRAWITEMSTRUCT* pDrawItem);
    virtual void OnPaint();

private:
    struct SPane
    {
        UINT nID = ID_SEPARATOR;
        UINT nStyle = SBPS_NORMAL;
        int cxWidth = 0;
        std::string strText;
        UINT nIcon = 0;
        std::shared_ptr<CBitmap> pIcon;
        RECT rc = {0, 0, 0, 0};
    };

    bool IsValidIndex(int nIndex) const { return nIndex >= 0 && nIndex < GetCount(); }
    void LayoutPanes();
    void UpdateFrameHeight();
    void DrawIcon(CDC& dc, const CBitmap& rkIcon, const RECT& rcInside) const;

    std::vector<SPane> m_vecPanes;
    int m_nMinHeight = 0;
};
