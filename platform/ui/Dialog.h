#pragma once
// CDialog: a dialog from a template, modal or modeless.
//
// - Modal (DoModal): the template is looked for by id in the current
//   resource module, then in the program's (AfxFindResourceHandle), or given
//   in memory (InitModalIndirect). The window is made hidden, gets
//   WM_INITDIALOG (OnInitDialog), is centred over its parent and shown
//   application-modal, and a nested event loop runs until EndDialog; the
//   window is then destroyed and DoModal answers EndDialog's code. Enter and
//   Escape reach OnOK and OnCancel through IDOK and IDCANCEL, and so does
//   closing the window (IDCANCEL). EndDialog inside OnInitDialog ends it
//   before it is shown. A missing template answers -1 with the reason
//   logged (GetCreateError) and shows nothing.
// - Modeless (Create, CreateIndirect): a child of the parent when the
//   template has WS_CHILD (a pane, an extra area of another dialog), else a
//   top-level window shown when the template has WS_VISIBLE.
// - Tests drive modal dialogs through the modal hook: called once for each
//   modal dialog when it is up, from inside its loop; it may click, read,
//   type and end the dialog (or leave that to later events).

#include "platform/ui/DialogWnd.h"
#include "platform/ui/ResourceModule.h"

#include <functional>
#include <string>

class QEventLoop;

class CDialog : public CDialogWnd
{
public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // A template in memory for the next DoModal; it must outlive the dialog.
    BOOL InitModalIndirect(const SDialogTemplate* pTemplate, CWnd* pParentWnd = nullptr);
    virtual INT_PTR DoModal();
    // Ends a modal dialog with the code (a modeless one is hidden).
    void EndDialog(int nResult);

    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(const SDialogTemplate* pTemplate, CWnd* pParentWnd = nullptr);

    // Default: the data exchange into the controls, and the focus to the
    // first tab stop (answer TRUE).
    virtual BOOL OnInitDialog();
    // Default: UpdateData, and EndDialog(IDOK) when it succeeded.
    virtual void OnOK();
    // Default: EndDialog(IDCANCEL).
    virtual void OnCancel();

    UINT GetTemplateIdRequested() const { return m_nIDTemplate; }
    bool IsInModalLoop() const { return m_pLoop != nullptr; }
    // EndDialog was called since the last DoModal began.
    bool HasEnded() const { return m_bEnded; }
    // Why the last DoModal or Create failed.
    const std::string& GetCreateError() const { return m_strCreateError; }

    using ModalHook = std::function<void(CDialog* pDialog)>;
    // Answers the hook it replaces.
    static ModalHook SetModalHook(ModalHook fnHook);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    const SDialogTemplate* FindTemplate();
    void CenterOver(CWnd* pParent);

    UINT m_nIDTemplate = 0;
    const SDialogTemplate* m_pIndirect = nullptr;
    CWnd* m_pParentWnd = nullptr;
    QEventLoop* m_pLoop = nullptr;
    bool m_bEnded = false;
    int m_nModalResult = -1;
    std::string m_strCreateError;
};
