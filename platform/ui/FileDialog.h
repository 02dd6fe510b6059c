#pragma once
// The file dialogs, shaped as MFC's CFileDialog, over Qt's own (non-native)
// file dialog: open (OFN_FILEMUSTEXIST: the file must exist) and save
// (OFN_OVERWRITEPROMPT: replacing a file asks first, through MessageBox),
// with a filter list in MFC's form "Text|*.a;*.b|Text|*.c||", a title, an
// initial folder and file name, the filter index in and out, and a default
// extension added to a name typed without one.
//
// A subclass can extend the dialog as Win32's templates do: with a child
// area height set, an area window sits below the standard controls while
// the dialog runs; in OnInitDialog the subclass creates its window as a
// child of GetChildArea() (the area keeps its first child as large as
// itself). OnTypeChange follows every change of the type list with
// m_ofn.nFilterIndex already the new index, and the file-name box can be
// read and replaced (GetFileNameText, SetFileNameText).
//
// Tests: SetFileDialogResponder answers in place of every dialog (the
// responder sets m_ofn.strFile and m_ofn.nFilterIndex and answers IDOK or
// IDCANCEL); SetFileDialogHook is called once each real dialog is up, from
// inside its loop, so a test can type, change the type and press OK.
//
// Where this differs from Win32: paths are UTF-8 of any length (no
// 260-character buffer); filter texts show their patterns separated by
// spaces; the dialog's own texts are Qt's.

#include "platform/ui/Messages.h"
#include "platform/win/MessageBoxCodes.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CWnd;
class QWidget;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// The dialog's settings, in and out.
struct OPENFILENAME
{
    DWORD Flags = 0;
    // 1-based; out of range counts as 1.
    DWORD nFilterIndex = 1;
    std::string strInitialDir;
    std::string strTitle;
    // In: the proposed name (a path names the folder too). Out: the path.
    std::string strFile;
    // Without the dot.
    std::string strDefExt;
};

class CFileDialog
{
public:
    CFileDialog(BOOL bOpenFileDialog, const char* pszDefExt = nullptr,
                const char* pszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                const char* pszFilter = nullptr, CWnd* pParentWnd = nullptr);
    virtual ~CFileDialog();
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK with the chosen path in m_ofn.strFile, or IDCANCEL (also when no
    // widget application runs).
    virtual int DoModal();

    BOOL IsOpenDialog() const { return m_bOpen; }
    // The filter list as (text, patterns) pairs, patterns as given.
    const std::vector<std::pair<std::string, std::string>>& GetFilters() const
    {
        return m_vecFilters;
    }
    std::string GetPathName() const { return m_ofn.strFile; }
    // The name without its folder, its extension (no dot), the name
    // without its extension.
    std::string GetFileName() const;
    std::string GetFileExt() const;
    std::string GetFileTitle() const;

    // The extension (without the dot) added to a name given without one;
    // empty: none. Also while the dialog runs (a type change).
    void SetDefaultExtension(const std::string& strExt);

    // The child area's height in pixels (0: none); set before DoModal.
    void SetChildAreaHeight(int nHeight) { m_nChildAreaHeight = nHeight; }
    // The area window while the dialog runs; null otherwise.
    CWnd* GetChildArea() const;

    // While the dialog runs (empty and nothing otherwise): the file-name
    // box, the type list as the user uses it (1-based; sends the type
    // change), and the dialog's two buttons as the user presses them (OK
    // runs the checks of the flags). EndDialog ends it without checks.
    std::string GetFileNameText() const;
    void SetFileNameText(const std::string& strText);
    BOOL SelectFilter(int nIndex);
    void PressOk();
    void PressCancel();
    void EndDialog(int nResult);
    // The Qt dialog while it runs, for tests.
    QWidget* GetDialogWidget() const;

    OPENFILENAME m_ofn;

protected:
    // The dialog and its child area exist; FALSE ends it with IDCANCEL.
    virtual BOOL OnInitDialog();
    virtual void OnTypeChange();
    // The name chosen is in m_ofn.strFile; TRUE refuses it and keeps the
    // dialog open.
    virtual BOOL OnFileNameOK();
    // The dialog is closing; the child area still exists.
    virtual void OnDestroy();

private:
    friend class CQtFileDialog;
    struct SRunning;

    void OnQtFilterSelected(int nIndex);
    bool OnQtAccept(const std::string& strPath);

    bool m_bOpen;
    CWnd* m_pParentWnd;
    std::vector<std::pair<std::string, std::string>> m_vecFilters;
    int m_nChildAreaHeight = 0;
    std::unique_ptr<SRunning> m_pRunning;
};

using FileDialogResponder = std::function<int(CFileDialog& rkDialog)>;
using FileDialogHook = std::function<void(CFileDialog& rkDialog)>;

// Answers in place of every file dialog while set; answers the one it replaces.
FileDialogResponder SetFileDialogResponder(FileDialogResponder fnResponder);
// Called once each real file dialog is up; answers the one it replaces.
FileDialogHook SetFileDialogHook(FileDialogHook fnHook);
