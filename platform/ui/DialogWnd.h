#pragma once
// CDialogWnd: what a dialog (CDialog) and a form (CFormView) share: a window
// whose controls come from a dialog template, with MFC's dialog-item helpers
// and Win32's dialog manners.
//
// - The template's items become controls in template order (CButton,
//   CStatic, CEdit, CComboBox, CListBox, CSliderCtrl, CProgressCtrl,
//   CSpinButtonCtrl, or a CWnd of a registered class), owned by the window,
//   placed in pixels by the base units of the template's font, each given
//   that font. GetDlgItem answers the control (null for an id the template
//   does not hold), so `static_cast<CButton*>(GetDlgItem(id))` is sound for a
//   button's id. DDX_Control puts a member object in place of the control
//   the template made (DataExchange.h).
// - Messages reach overridable handlers: WM_COMMAND OnCommand (which runs the
//   handlers set with SetCommandHandler), WM_NOTIFY OnNotify (handlers set
//   with SetNotifyHandler), WM_HSCROLL/WM_VSCROLL OnHScroll/OnVScroll (the
//   control in pScrollBar, null for the window's own bars), WM_CTLCOLORxxx
//   OnCtlColor (its answer, a CBrush* or null, goes back to the control),
//   WM_PAINT OnPaint, WM_SIZE OnSize, WM_LBUTTONDOWN/DBLCLK OnLButtonDown/
//   OnLButtonDblClk, WM_DESTROY OnDestroy. A handler set with
//   SetMessageHandler, or an override of WindowProc, comes before all of it.
// - The background is erased with the brush OnCtlColor gives for
//   CTLCOLOR_DLG, else the dialog colour.
// - Keys: Enter sends the command of the focused push button, else of the
//   default push button (BS_DEFPUSHBUTTON), else IDOK; Escape sends
//   IDCANCEL; Tab and Shift+Tab move the focus among the visible, enabled
//   WS_TABSTOP controls. A disabled button's command is not sent.

#include "platform/gdi/Brush.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Font.h"
#include "platform/ui/Wnd.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDataExchange;

class CDialogWnd : public CWnd
{
public:
    ~CDialogWnd() override;

    // Dialog items by id; missing ids change nothing and answer 0 or FALSE.
    void SetDlgItemText(int nID, const std::string& strText);
    std::string GetDlgItemText(int nID) const;
    int GetDlgItemText(int nID, std::string& strText) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    // The item's text as a number (leading and trailing blanks allowed);
    // *pTranslated says whether it was one.
    UINT GetDlgItemInt(int nID, BOOL* pTranslated = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    // Checks nIDCheckButton and unchecks every other button whose id lies in
    // nIDFirstButton..nIDLastButton.
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    // The first checked button with an id in the range, 0 when none.
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;
    BOOL EnableDlgItem(int nID, BOOL bEnable = TRUE);
    BOOL ShowDlgItem(int nID, int nCmdShow);
    // The next (or previous) control in the group of pCtl, wrapping round.
    CWnd* GetNextDlgGroupItem(CWnd* pCtl, BOOL bPrevious = FALSE) const;
    // The next (or previous) visible, enabled WS_TABSTOP control.
    CWnd* GetNextDlgTabItem(CWnd* pCtl, BOOL bPrevious = FALSE) const;
    // Focus to a control, as the dialog manager does (a push button becomes
    // the default one).
    void GotoDlgCtrl(CWnd* pCtl);

    // Data exchange: DoDataExchange in the direction asked; FALSE when a
    // field could not be read (the user was told and the field has the
    // focus).
    virtual BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX) {}

    // Handlers of WM_COMMAND (id, notice code) and WM_NOTIFY (id, code), the
    // message map of this layer. An empty handler removes one.
    void SetCommandHandler(UINT nID, UINT nCode, std::function<void()> fnHandler);
    void SetNotifyHandler(UINT nID, UINT nCode,
                          std::function<void(NMHDR* pHeader, LRESULT* pResult)> fnHandler);

    // The template the window was made from, its font and base units.
    const SDialogTemplate* GetTemplate() const { return m_pTemplate; }
    UINT GetTemplateId() const { return m_pTemplate != nullptr ? m_pTemplate->nId : 0; }
    CFont* GetDialogFont() { return m_font.IsCreated() ? &m_font : nullptr; }
    SIZE GetBaseUnits() const { return m_baseUnits; }
    // A rectangle in dialog units (left, top, right, bottom) to pixels.
    void MapDialogRect(RECT* pRect) const;

    // The keys of the dialog manager (Enter, Escape, Tab); pFrom is the
    // control that had the key, null for the window itself. TRUE when used.
    virtual bool HandleDialogKey(int nVirtKey, bool bShift, CWnd* pFrom);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The colour of a dialog's face.
    static constexpr COLORREF DIALOG_FACE = RGB(240, 240, 240);

protected:
    friend void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

    CDialogWnd() = default;

    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) {}
    virtual void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) {}
    // Null: the default look.
    virtual CBrush* OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) { return nullptr; }
    virtual void OnPaint();
    virtual void OnSize(UINT nType, int cx, int cy) {}
    virtual void OnLButtonDown(UINT nFlags, POINT point) {}
    virtual void OnLButtonDblClk(UINT nFlags, POINT point) {}
    virtual void OnDestroy() {}

    // Builds the window and its controls from a template: a WS_CHILD
    // template (or bChild) makes a child of the parent at the template's
    // position; any other a top-level window owned by the parent, hidden,
    // for the caller to place and show. A style and rectangle given replace
    // the template's (a form in a pane). FALSE, logged, when the window or a
    // control cannot be made.
    BOOL CreateFromTemplate(const SDialogTemplate& rkTemplate, CWnd* pParentWnd, bool bChild,
                            UINT nID, const DWORD* pStyle = nullptr, const RECT* pRect = nullptr);
    // Forgets the controls the template made (their windows are gone).
    void ReleaseControls();

private:
    CWnd* MakeControl(const SDialogItemTemplate& rkItem, const RECT& rect);
    // DDX_Control: rControl takes the place of the template's control nIDC.
    bool ReplaceControl(int nIDC, CWnd& rControl);
    CWnd* DefaultButton() const;

    const SDialogTemplate* m_pTemplate = nullptr;
    CFont m_font;
    SIZE m_baseUnits = {0, 0};
    std::vector<std::unique_ptr<CWnd>> m_vecControls;
    std::map<std::pair<UINT, UINT>, std::function<void()>> m_mapCommands;
    std::map<std::pair<UINT, UINT>, std::function<void(NMHDR*, LRESULT*)>> m_mapNotifies;
};

// The class of dialog windows (Win32's "#32770"); the face colour erases.
constexpr const char* DIALOG_WND_CLASS = "#32770";
