#pragma once
// CButton: the Button class of Win32 by style. BS_PUSHBUTTON and
// BS_DEFPUSHBUTTON are push buttons (the default one is drawn as such);
// BS_CHECKBOX, BS_AUTOCHECKBOX, BS_3STATE and BS_AUTO3STATE check boxes;
// BS_RADIOBUTTON and BS_AUTORADIOBUTTON radio buttons; BS_GROUPBOX a framed
// title that lets clicks through. A click sends BN_CLICKED to the parent
// after an automatic button has changed its state: an auto check box toggles
// (an auto three-state one goes unchecked, checked, indeterminate), an auto
// radio button checks itself and unchecks the other radio buttons of its
// group. A group runs from a sibling with WS_GROUP up to the next one with
// WS_GROUP, in creation order. SetCheck sends nothing.

#include "platform/ui/ControlWnd.h"

#include <vector>

class QAbstractButton;

class CButton : public CControlWnd
{
public:
    CButton() = default;

    BOOL Create(const std::string& strCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID);

    // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE (buttons that cannot
    // be checked answer BST_UNCHECKED and ignore SetCheck).
    int GetCheck() const;
    void SetCheck(int nCheck);
    // BST_PUSHED while the button is held down, with its check state.
    UINT GetState() const;
    // Draws the button pushed or not (the press look only).
    void SetState(BOOL bHighlight);
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    // Changes the kind-independent look: BS_DEFPUSHBUTTON and back.
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);

    bool IsPushButton() const;
    bool IsCheckBox() const;
    bool IsRadioButton() const;
    bool IsGroupBox() const;
    // Presses the button as the user does (state change, then BN_CLICKED).
    void Click();

protected:
    UINT GetCtlColorMessage() const override;
    void OnTextChanged(const std::string& strText) override;

private:
    friend class CQtCheckBox;
    friend class CQtRadioButton;

    DWORD Kind() const { return GetStyle() & BS_TYPEMASK; }
    QAbstractButton* Widget() const;
    // The automatic state change of a click.
    void OnAutoCheck();
    // The radio buttons of this button's group, itself included.
    std::vector<CButton*> RadioGroup();
};
