#pragma once
// Dialog data exchange as MFC does it: DoDataExchange lists, one call per
// control, how a member and a control correspond; UpdateData(FALSE) runs it
// to fill the controls from the members, UpdateData(TRUE) to read them back.
// A field that cannot be read (a number field holding no number) tells the
// user, gives the field the focus and fails the exchange; the calls after it
// do nothing. Ids the window lacks are skipped.

#include "platform/ui/DialogWnd.h"

#include <string>

class CDataExchange
{
public:
    CDataExchange(CDialogWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
    {
    }

    // Marks the exchange failed at the control.
    void Fail(int nIDC);
    bool HasFailed() const { return m_bFailed; }
    int GetFailedId() const { return m_nFailedId; }

    BOOL m_bSaveAndValidate;
    CDialogWnd* m_pDlgWnd;

private:
    bool m_bFailed = false;
    int m_nFailedId = 0;
};

// The member object becomes the control nIDC: it takes the place, rectangle,
// style, text, font and check state of the control the template made, which
// goes. Nothing when it is that control already.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// A check box's state (BST_ values).
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The index of the checked button in the radio group that starts at nIDC
// (up to the next WS_GROUP), -1 when none; loading checks that index only.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// A trackbar's position.
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value);
// A number field: reading fails with "Please enter an integer." when the
// text is no number.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
