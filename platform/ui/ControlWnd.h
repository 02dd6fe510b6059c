#pragma once
// The base of the controls: a child window (CWnd) whose client area holds one
// Qt widget that does the control's work. What the control says goes to its
// parent at Win32's numbers (ControlMessages.h): WM_COMMAND notices, WM_NOTIFY
// records, WM_HSCROLL/WM_VSCROLL.
//
// - Mouse buttons on the widget arrive first as WM_xBUTTONDOWN/UP/DBLCLK
//   messages of the control (client points, MK_ flags), so a subclass can
//   take them; the widget's own handling (press, toggle, drag) runs only when
//   the message reaches CControlWnd::DefWindowProc.
// - Before the widget paints, the parent is asked for its colours with the
//   kind's WM_CTLCOLORxxx (wParam: a context whose text colour the parent may
//   set; lParam: the control). The answer is a CBrush* or 0: 0 is the
//   default look, a hollow brush leaves the background transparent (the
//   parent's painting shows through), a solid or pattern brush fills it.
// - Enter, Escape and Tab pressed in a control of a dialog or form go to that
//   window's dialog keys (CDialogWnd), as IsDialogMessage does on Win32.
// - The control itself paints nothing of its own: where the widget draws no
//   background, the parent shows through.
// - Text, font, showing, enabling and moving are the window's (WM_SETTEXT,
//   WM_SETFONT, ShowWindow, EnableWindow, MoveWindow).

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Wnd.h"

#include <functional>

class CControlBridge;
class QWidget;

class CControlWnd : public CWnd
{
public:
    ~CControlWnd() override;

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The Qt widget doing the work, for tests and the layer.
    QWidget* GetControlWidget() const;

protected:
    friend class CControlBridge;

    CControlWnd() = default;

    // Creates the child window in the class (one of the layer's control
    // classes, registered on first use) and gives it the widget that
    // makeWidget builds inside the client area. FALSE without a created
    // parent.
    BOOL CreateControl(const char* pszClassName, const std::string& strText, DWORD dwStyle,
                       const RECT& rect, CWnd* pParentWnd, UINT nID,
                       const std::function<QWidget*(QWidget* pClient)>& fnMakeWidget);

    // The colour message of the kind; 0 asks nothing.
    virtual UINT GetCtlColorMessage() const { return WM_CTLCOLORSTATIC; }
    // The window text changed (WM_SETTEXT): show it in the widget.
    virtual void OnTextChanged(const std::string& strText) {}
    // The widget was shown, enabled, disabled or resized.
    virtual void OnWidgetLookChanged() {}
    // Whether clicks pass through to the window below (statics without
    // SS_NOTIFY, group boxes), as Win32's transparent hit test.
    void SetClickThrough(bool bThrough);

    // WM_COMMAND (id, code) to the parent with this control in lParam.
    void NotifyParent(UINT nCode);
    // WM_NOTIFY to the parent; hdr is filled in with this control.
    LRESULT SendNotify(NMHDR* pHeader, UINT nCode);
    // Runs fn from the event loop soon, unless the control is gone by then.
    void PostToWidget(std::function<void()> fn);
    // fn, made to run only while the control and its window live: Qt may
    // still signal while it takes a widget apart. Every callback a control
    // connects to its widget goes through it.
    std::function<void()> Guard(std::function<void()> fn) const;
    // Answers, when called later, whether the control and its window live.
    std::function<bool()> AliveCheck() const;
    // Keeps the text in step with the widget without a WM_SETTEXT round trip
    // (the user typed).
    void StoreTextFromWidget(const std::string& strText);

private:
    CControlBridge* m_pBridge = nullptr;
    // Set when a mouse message reached DefWindowProc: the widget may handle it.
    bool m_bMouseDefault = false;
};

// The window class names of the controls, as Win32 names them.
constexpr const char* WC_BUTTON = "Button";
constexpr const char* WC_STATIC = "Static";
constexpr const char* WC_EDIT = "Edit";
constexpr const char* WC_COMBOBOX = "ComboBox";
constexpr const char* WC_LISTBOX = "ListBox";
constexpr const char* TRACKBAR_CLASS = "msctls_trackbar32";
constexpr const char* PROGRESS_CLASS = "msctls_progress32";
constexpr const char* UPDOWN_CLASS = "msctls_updown32";
constexpr const char* TOOLTIPS_CLASS = "tooltips_class32";

// Win32's "&x" mnemonics in a text shown as it stands: "&&" becomes "&" and
// a lone "&" is dropped.
std::string StripMnemonics(const std::string& strText);
