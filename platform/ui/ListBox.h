#pragma once
// CListBox: a single-selection list of UTF-8 strings with an item value each
// (Win32's ListBox class); LBS_SORT keeps the items sorted (letter case
// ignored). With LBS_NOTIFY a selection the user makes sends LBN_SELCHANGE
// and a double click on an item LBN_DBLCLK; SetCurSel sends nothing.

#include "platform/ui/ControlWnd.h"

class QListWidget;

class CListBox : public CControlWnd
{
public:
    CListBox() = default;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int AddString(const std::string& strItem);
    int InsertString(int nIndex, const std::string& strItem);
    int DeleteString(UINT nIndex);
    void ResetContent();
    int GetCount() const;
    // -1 clears the selection; LB_ERR for -1 or a bad index.
    int SetCurSel(int nSelect);
    int GetCurSel() const;
    int GetText(int nIndex, std::string& strText) const;
    int GetTextLen(int nIndex) const;
    int FindStringExact(int nStartAfter, const std::string& strText) const;
    int SelectString(int nStartAfter, const std::string& strText);
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    DWORD_PTR GetItemData(int nIndex) const;

protected:
    UINT GetCtlColorMessage() const override { return WM_CTLCOLORLISTBOX; }

private:
    QListWidget* Widget() const;
    // Changes the program makes send no notice.
    bool m_bSettingSelection = false;
};
