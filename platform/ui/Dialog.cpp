/*
 * Runs a dialog from template to result, either in a nested Qt event loop or modeless. Both ways
 * build the hidden window with CreateFromTemplate and then send WM_INITDIALOG, which DefWindowProc
 * turns into OnInitDialog, so the controls exist before data reaches them. Button commands pass
 * the handlers of the base class first and otherwise lead through OnOK or OnCancel to EndDialog.
 * EndDialog stores the result and the ended flag and quits the loop if there is one; DoModal then
 * destroys the window and answers the stored result.
 */
#include "platform/ui/Dialog.h"

#include "platform/ui/UiLog.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <utility>

namespace
{
CDialog::ModalHook& Hook()
{
    // Built on first use, so a hook can be set even while other static objects are being
    // constructed.
    static CDialog::ModalHook fnHook;
    return fnHook;
}
} // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

CDialog::~CDialog()
{
    if (m_pLoop != nullptr)
        m_pLoop->exit(-1);
    if (IsWindow())
        DestroyWindow();
}

CDialog::ModalHook CDialog::SetModalHook(ModalHook fnHook)
{
    return std::exchange(Hook(), std::move(fnHook));
}

BOOL CDialog::InitModalIndirect(const SDialogTemplate* pTemplate, CWnd* pParentWnd)
{
    if (pTemplate == nullptr)
        return FALSE;
    m_pIndirect = pTemplate;
    m_nIDTemplate = pTemplate->nId;
    if (pParentWnd != nullptr)
        m_pParentWnd = pParentWnd;
    return TRUE;
}

const SDialogTemplate* CDialog::FindTemplate()
{
    // A template given in memory wins over the id, which is why Create clears m_pIndirect before
    // it comes here.
    if (m_pIndirect != nullptr)
        return m_pIndirect;
    HINSTANCE hModule = AfxFindResourceHandle(m_nIDTemplate, RT_DIALOG);
    const SDialogTemplate* pTemplate =
        hModule != nullptr ? FindDialogTemplate(hModule, m_nIDTemplate) : nullptr;
    if (pTemplate == nullptr)
    {
        m_strCreateError = "dialog template " + std::to_string(m_nIDTemplate) + " not found";
        UiLogError(m_strCreateError);
    }
    return pTemplate;
}

void CDialog::CenterOver(CWnd* pParent)
{
    QWidget* pWidget = GetWidget();
    if (pWidget == nullptr)
        return;
    QRect rcArea;
    if (pParent != nullptr && pParent->GetWidget() != nullptr)
    {
        QWidget* pOwner = pParent->GetWidget()->window();
        rcArea = QRect(pOwner->mapToGlobal(QPoint(0, 0)), pOwner->size());
    }
    else if (QScreen* pScreen = QGuiApplication::primaryScreen())
        rcArea = pScreen->availableGeometry();
    // For an owner 800 wide at x 100 and a dialog 300 wide, x is 100 + (800 - 300) / 2 = 350. A
    // dialog larger than the area sticks out equally on both sides.
    const int x = rcArea.x() + (rcArea.width() - pWidget->width()) / 2;
    const int y = rcArea.y() + (rcArea.height() - pWidget->height()) / 2;
    MoveWindow(x, y, pWidget->width(), pWidget->height(), FALSE);
}

INT_PTR CDialog::DoModal()
{
    if (IsWindow() || m_pLoop != nullptr)
        return -1;
    m_strCreateError.clear();
    const SDialogTemplate* pTemplate = FindTemplate();
    if (pTemplate == nullptr)
        return -1;
    // Reset before the window is made, because OnInitDialog may already call EndDialog. The result
    // stays -1 if the window goes without it.
    m_bEnded = false;
    m_nModalResult = -1;
    if (!CreateFromTemplate(*pTemplate, m_pParentWnd, false, 0))
    {
        m_strCreateError = "dialog " + std::to_string(pTemplate->nId) + " could not be created";
        return -1;
    }
    SendMessage(WM_INITDIALOG, 0, 0);
    if (!m_bEnded && IsWindow())
    {
        CenterOver(m_pParentWnd);
        GetWidget()->setWindowModality(Qt::ApplicationModal);
        ShowWindow(SW_SHOW);
        QEventLoop kLoop;
        m_pLoop = &kLoop;
        // Queued, so the hook runs once exec is processing events. With kLoop as the context
        // object, the call is dropped if the loop dies first.
        QMetaObject::invokeMethod(
            &kLoop,
            [this]()
            {
                ModalHook fnHook = Hook();
                if (fnHook && m_pLoop != nullptr && !m_bEnded)
                    fnHook(this);
            },
            Qt::QueuedConnection);
        // Showing the window can already have ended the dialog, and an exit given before exec has
        // no effect, so exec would not return.
        if (!m_bEnded)
            kLoop.exec();
        m_pLoop = nullptr;
    }
    if (IsWindow())
        DestroyWindow();
    ReleaseControls();
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    m_bEnded = true;
    // Without a loop only a visible top-level window is hidden; a child pane stays as it is.
    if (m_pLoop != nullptr)
        m_pLoop->exit(nResult);
    else if (IsWindow() && IsWindowVisible() && !(GetStyle() & WS_CHILD))
        ShowWindow(SW_HIDE);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    m_pIndirect = nullptr;
    m_strCreateError.clear();
    const SDialogTemplate* pTemplate = FindTemplate();
    return pTemplate != nullptr && CreateIndirect(pTemplate, pParentWnd);
}

BOOL CDialog::CreateIndirect(const SDialogTemplate* pTemplate, CWnd* pParentWnd)
{
    if (pTemplate == nullptr || IsWindow())
        return FALSE;
    m_pParentWnd = pParentWnd;
    m_bEnded = false;
    if (!CreateFromTemplate(*pTemplate, pParentWnd, false, pTemplate->nId))
    {
        m_strCreateError = "dialog " + std::to_string(pTemplate->nId) + " could not be created";
        return FALSE;
    }
    SendMessage(WM_INITDIALOG, 0, 0);
    // The WM_INITDIALOG handling may have destroyed the window.
    if (!IsWindow())
        return FALSE;
    if ((pTemplate->dwStyle & WS_VISIBLE) && !m_bEnded)
    {
        if (!(GetStyle() & WS_CHILD))
            CenterOver(pParentWnd);
        ShowWindow(SW_SHOW);
    }
    return TRUE;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A handler set for IDOK or IDCANCEL therefore replaces OnOK or OnCancel.
    if (CDialogWnd::OnCommand(wParam, lParam))
        return TRUE;
    if (HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    switch (LOWORD(wParam))
    {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
    {
        const BOOL bFocus = OnInitDialog();
        // FALSE from OnInitDialog means that it placed the focus itself.
        if (bFocus && IsWindow())
            GotoDlgCtrl(GetNextDlgTabItem(nullptr));
        return bFocus;
    }
    case WM_CLOSE:
        // Closing the window is Cancel, as the Escape key is.
        HandleDialogKey(VK_ESCAPE, false, nullptr);
        return 0;
    case WM_DESTROY:
        // A dialog destroyed from outside still ends its loop.
        if (m_pLoop != nullptr && !m_bEnded)
            m_pLoop->exit(m_nModalResult);
        return CDialogWnd::DefWindowProc(message, wParam, lParam);
    default:
        return CDialogWnd::DefWindowProc(message, wParam, lParam);
    }
}
