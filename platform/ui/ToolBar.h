#pragma once
// CToolBar: the frame's control bar of command buttons, MFC-shaped, over a
// Qt tool bar. Buttons come from a toolbar resource (command ids, 0 for a
// separator) or from an id array; their pictures from image lists (normal
// and disabled) or the resource's own bitmap. A button press sends
// WM_COMMAND (id, 0) to the bar's parent, so it meets the frame's enabling
// pass like a menu item or a key. The buttons' enabled and check states come
// from that same pass (OnUpdateCmdUI), run after every press, whenever the
// frame asks, and on a short timer in place of the framework's idle update.
//
// Where it differs from Win32's toolbar:
// - Tips are kept per command (SetToolTipText) and shown by Qt when the
//   mouse rests on a button; there is no separate tooltip window to relay to.
// - A check button's state is the frame's: Qt's own toggle on a click is put
//   back before the command is sent, and the next pass sets it.
// - The bar is docked by the frame (CFrameWnd::AddControlBar) at the height
//   of its buttons; it never floats and is never customised, so a double
//   click does nothing.

#include "platform/ui/ControlWnd.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/ImageList.h"

#include <memory>
#include <string>
#include <vector>

class QAction;
class QToolBar;

// The bar's id in its frame.
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;

// Button styles (GetButtonStyle, SetButtonStyle).
constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_CHECKBOX = 0x0002;
// The label shows in a bar with mixed buttons (BTNS_SHOWTEXT).
constexpr UINT TBBS_SHOWTEXT = 0x0040;

// Control styles (CreateEx, ModifyToolBarStyle) and the extended one.
constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr DWORD TBSTYLE_LIST = 0x1000;
constexpr DWORD TBSTYLE_EX_MIXEDBUTTONS = 0x0008;

// Bar styles (CreateEx); the alignment is FrameWnd.h's CBRS_ALIGN_.
constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0040;

// A toolbar resource: the size of one picture in its bitmap (the bitmap of
// the same id) and the buttons' command ids, 0 for a separator.
struct SToolBarTemplate
{
    UINT nId = 0;
    SIZE sizeImage = {16, 15};
    std::vector<UINT> vecIds;
};
// Registers (or replaces) a toolbar resource by its id.
void RegisterToolBarTemplate(const SToolBarTemplate& rkToolBar);
const SToolBarTemplate* FindToolBarTemplate(UINT nId);

class CToolBar : public CControlWnd
{
public:
    CToolBar();
    ~CToolBar() override;

    // A bar docked at the top (CBRS_ALIGN_BOTTOM: the bottom) of the parent
    // frame; rcBorders gives the space left of, above, right of and below
    // the buttons. FALSE without a created frame.
    BOOL CreateEx(CFrameWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                  const RECT& rcBorders = RECT{0, 0, 0, 0}, UINT nID = AFX_IDW_TOOLBAR);

    // The buttons of a toolbar resource and its bitmap (when the module has
    // it) as the pictures; FALSE when the resource is unknown.
    BOOL LoadToolBar(UINT nIDResource);
    UINT GetResourceId() const { return m_nIDResource; }
    // Buttons from command ids (0: separator); pictures are given in order
    // to the buttons that are not separators.
    BOOL SetButtons(const UINT* pIDArray, int nIDCount);

    int GetCount() const { return (int)m_vecButtons.size(); }
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nID) const;
    // The button's rectangle in the bar's client area (empty for an index
    // outside the bar).
    void GetItemRect(int nIndex, RECT* pRect) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    BOOL SetButtonText(int nIndex, const std::string& strText);
    std::string GetButtonText(int nIndex) const;

    // Labels: TBSTYLE_LIST puts them right of the pictures (else under),
    // TBSTYLE_EX_MIXEDBUTTONS shows only those of TBBS_SHOWTEXT buttons, and
    // 0 text rows shows none.
    void ModifyToolBarStyle(DWORD dwRemove, DWORD dwAdd);
    DWORD GetToolBarStyle() const { return m_dwCtrlStyle; }
    void SetExtendedStyle(DWORD dwExStyle);
    DWORD GetExtendedStyle() const { return m_dwExStyle; }
    void SetMaxTextRows(int nRows);
    int GetMaxTextRows() const { return m_nMaxTextRows; }
    // Whether the button's label shows now.
    bool IsButtonTextShown(int nIndex) const;

    // The pictures: normal and disabled image lists (copied), and the size
    // at which pictures show.
    void SetImageList(const CImageList* pImageList);
    void SetDisabledImageList(const CImageList* pImageList);
    void SetBitmapSize(SIZE sizeImage);
    SIZE GetBitmapSize() const { return m_sizeImage; }

    // Tips by command id.
    void SetToolTipText(UINT nID, const std::string& strText);
    std::string GetToolTipText(UINT nID) const;

    // The enabling pass over the buttons: the target frame answers for each
    // command as it does for menu items.
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler = TRUE);
    bool IsButtonEnabled(int nIndex) const;
    bool IsButtonChecked(int nIndex) const;

    // The size the bar needs for its buttons, and re-docking at it.
    SIZE CalcFixedLayout() const;
    void SizeToButtons();

    // The Qt button of a button index (null for a separator), for tests.
    QWidget* GetButtonWidget(int nIndex) const;

protected:
    // A button was pressed: WM_COMMAND to the parent, then the enabling
    // pass. Overridable for bars that do more.
    virtual void OnButtonPressed(int nIndex);

private:
    struct SButton
    {
        UINT nID = 0;
        UINT nStyle = TBBS_BUTTON;
        int iImage = -1;
        std::string strText;
        std::string strTip;
        bool bEnabled = true;
        bool bChecked = false;
        QAction* pAction = nullptr;
    };
    class CButtonCmdUI;

    QToolBar* Bar() const;
    void Rebuild();
    void ApplyIcons();
    void ApplyTexts();
    void OnIdle();

    std::vector<SButton> m_vecButtons;
    UINT m_nIDResource = 0;
    DWORD m_dwCtrlStyle = TBSTYLE_FLAT;
    DWORD m_dwExStyle = 0;
    DWORD m_dwBarStyle = 0;
    int m_nMaxTextRows = 1;
    RECT m_rcBorders = {0, 0, 0, 0};
    SIZE m_sizeImage = {16, 15};
    CImageList m_kImages;
    CImageList m_kDisabledImages;
    bool m_bUpdating = false;
};
