#pragma once
// The Compare button of both panels as a control: a push button whose
// left-button messages reach CCompareButton first (the press and the release
// are told to the main window before the button is drawn pressed or
// released) and then the button's own handling, as subclassing the panel's
// Compare control does. A press that loses the mouse to another window ends
// as a release would, so the result picture comes back.

#include "app/enhance/CompareButton.h"
#include "platform/ui/Button.h"

class CCompareButtonCtrl : public CButton
{
public:
    explicit CCompareButtonCtrl(CCompareButton::MainWindowQuery mainWindow);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool IsPressed() const { return m_kButton.IsPressed(); }

private:
    CCompareButton m_kButton;
};
