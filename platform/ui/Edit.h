#pragma once
// CEdit: a one-line edit box (Win32's Edit class without ES_MULTILINE).
// ES_READONLY shows the text without letting it be changed, ES_NUMBER takes
// digits only, ES_PASSWORD hides the characters, ES_CENTER and ES_RIGHT align.
// Every change of the text, typed or set, sends EN_CHANGE to the parent;
// gaining and losing the focus send EN_SETFOCUS and EN_KILLFOCUS.

#include "platform/ui/ControlWnd.h"

class QLineEdit;

class CEdit : public CControlWnd
{
public:
    CEdit() = default;

    // strText is the first text, set without EN_CHANGE as a template's is.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                const std::string& strText = std::string());

    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    // At most nMax characters (0: no limit of ours).
    void SetLimitText(UINT nMax);
    // Selects characters nStart up to nEnd (-1: to the end; nStart -1: none).
    void SetSel(int nStart, int nEnd);
    void GetSel(int& nStart, int& nEnd) const;
    // Replaces the selection (the caret when none) with the text.
    void ReplaceSel(const std::string& strText);

protected:
    UINT GetCtlColorMessage() const override;
    void OnTextChanged(const std::string& strText) override;

private:
    QLineEdit* Widget() const;
    bool m_bSettingText = false;
};
