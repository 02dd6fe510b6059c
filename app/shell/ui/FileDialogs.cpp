/*
 * Copies each request into a dialog on the stack, runs it modally and hands the choice back
 * through the reference argument. A path counts only after IDOK with a non-empty name, so when a
 * method answers false the caller's path is as it was.
 */
#include "app/shell/ui/FileDialogs.h"

#include "app/shell/ui/SaveAsFileDialog.h"
#include "platform/ui/FileDialog.h"

bool CFileDialogs::RunOpenDialog(const SOpenDialogRequest& request, std::string& path)
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                       request.m_kFilter.c_str(), m_pOwner);
    dialog.m_ofn.strTitle = request.m_kTitle;
    dialog.m_ofn.strInitialDir = request.m_kInitialFolder;
    if (dialog.DoModal() != IDOK || dialog.GetPathName().empty())
        return false;
    path = dialog.GetPathName();
    return true;
}

bool CFileDialogs::RunSaveAsDialog(SSaveAsRequest& request)
{
    SAVEASFILE dialog(FALSE, nullptr, request.m_kPath.c_str(),
                      OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, request.m_kFilter.c_str(), m_pOwner,
                      m_kTexts);
    dialog.m_ofn.strTitle = request.m_kTitle;
    dialog.m_ofn.nFilterIndex = (DWORD)request.m_iFilterIndex;
    dialog.m_nJpegQuality = request.m_iQuality;
    const bool confirmed = dialog.DoModal() == IDOK && !dialog.GetPathName().empty();
    // The quality chosen stays, also when the dialog was cancelled.
    request.m_iQuality = dialog.m_nJpegQuality;
    if (!confirmed)
        return false;
    request.m_kPath = dialog.GetPathName();
    // The user may have switched the filter in the dialog, so its index goes back with the path,
    // and like the path only on confirmation.
    request.m_iFilterIndex = (int)dialog.m_ofn.nFilterIndex;
    return true;
}
