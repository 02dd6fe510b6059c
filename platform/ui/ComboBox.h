#pragma once
// CComboBox: Win32's drop-down list (CBS_DROPDOWNLIST) or drop-down combo
// with an edit field (CBS_DROPDOWN). Items are UTF-8 strings with an item
// value each; CBS_SORT keeps them sorted (letter case ignored). A selection
// the user makes sends CBN_SELCHANGE; SetCurSel sends nothing. The window's
// height in the template is the height of the open list, as on Win32: only
// the closed field, at its natural height, shows and takes clicks.

#include "platform/ui/ControlWnd.h"

class QComboBox;

class CComboBox : public CControlWnd
{
public:
    CComboBox() = default;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Each answers the index of the new item, or CB_ERR.
    int AddString(const std::string& strItem);
    int InsertString(int nIndex, const std::string& strItem);
    // Answers the count left, or CB_ERR for a bad index.
    int DeleteString(UINT nIndex);
    void ResetContent();
    int GetCount() const;

    // -1 clears the selection; answers the index, or CB_ERR (also for -1).
    int SetCurSel(int nSelect);
    int GetCurSel() const;
    // FALSE (text untouched) for a bad index.
    BOOL GetLBText(int nIndex, std::string& strText) const;
    int GetLBTextLen(int nIndex) const;
    // The first item after nStartAfter (-1: from the start) whose text is
    // the given one, letter case ignored; CB_ERR when none.
    int FindStringExact(int nStartAfter, const std::string& strText) const;
    int SelectString(int nStartAfter, const std::string& strText);
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    DWORD_PTR GetItemData(int nIndex) const;

protected:
    UINT GetCtlColorMessage() const override { return WM_CTLCOLORLISTBOX; }
    void OnTextChanged(const std::string& strText) override;
    void OnWidgetLookChanged() override;

private:
    QComboBox* Widget() const;
};
