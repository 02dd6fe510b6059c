/*
 * Runs a Qt file dialog behind an MFC-shaped interface. DoModal either hands the whole dialog to
 * an installed responder or builds a CQtFileDialog from m_ofn, runs its loop and writes the chosen
 * path and filter index back to m_ofn. While it runs, m_pRunning holds the live parts, and the
 * methods that act on the dialog do nothing or answer empty without it. OK passes through
 * CQtFileDialog::accept to OnQtAccept, which applies the flags and then asks the subclass through
 * OnFileNameOK.
 */
#include "platform/ui/FileDialog.h"

#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndClass.h"
#include "platform/win/PathParts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace
{
// A static inside the function is built at first use, so the responder can be set during another
// file's static initialisation. Hook below works the same way.
FileDialogResponder& Responder()
{
    static FileDialogResponder fnResponder;
    return fnResponder;
}

FileDialogHook& Hook()
{
    static FileDialogHook fnHook;
    return fnHook;
}

// Strips only spaces and tabs, and a blank string gives an empty one. For "  a b " the first kept
// position is 2 and the last 4, so 3 characters remain: "a b".
std::string Trim(const std::string& str)
{
    const size_t nBegin = str.find_first_not_of(" \t");
    if (nBegin == std::string::npos)
        return std::string();
    const size_t nEnd = str.find_last_not_of(" \t");
    return str.substr(nBegin, nEnd - nBegin + 1);
}

// "Text|*.a;*.b|Text|*.c||" as (text, patterns) pairs; a text without
// patterns at the end is dropped.
std::vector<std::pair<std::string, std::string>> ParseFilter(const char* pszFilter)
{
    std::vector<std::pair<std::string, std::string>> vecFilters;
    if (pszFilter == nullptr)
        return vecFilters;
    std::vector<std::string> vecParts;
    std::string strPart;
    // Each bar closes a part, so "Text|*.a|Text|*.c||" gives five parts, the last one empty. The
    // pairing loop below needs two parts for each step and therefore stops before that fifth part.
    for (const char* p = pszFilter; *p != '\0'; ++p)
    {
        if (*p == '|')
        {
            vecParts.push_back(strPart);
            strPart.clear();
        }
        else
            strPart += *p;
    }
    if (!strPart.empty())
        vecParts.push_back(strPart);
    for (size_t i = 0; i + 1 < vecParts.size(); i += 2)
    {
        // An empty text ("||") ends the list.
        if (vecParts[i].empty())
            break;
        vecFilters.emplace_back(vecParts[i], vecParts[i + 1]);
    }
    return vecFilters;
}

// Qt reads a filter's patterns from the last parentheses of its text,
// separated by spaces: the text keeps its words and shows the patterns so.
QString ToQtFilter(const std::pair<std::string, std::string>& rkFilter)
{
    std::string strPatterns;
    size_t nAt = 0;
    const std::string& strList = rkFilter.second;
    // The bound is <= so that an empty list or a trailing semicolon still gives a valid substr,
    // which is then skipped as blank. "*.a; *.b" becomes "*.a *.b".
    while (nAt <= strList.size())
    {
        size_t nEnd = strList.find(';', nAt);
        if (nEnd == std::string::npos)
            nEnd = strList.size();
        const std::string strOne = Trim(strList.substr(nAt, nEnd - nAt));
        if (!strOne.empty())
            strPatterns += (strPatterns.empty() ? "" : " ") + strOne;
        nAt = nEnd + 1;
    }
    std::string strText = Trim(rkFilter.first);
    // A closing group in the text is cut off first so that the patterns do not show twice: "Text
    // (*.a)" with "*.a" gives "Text (*.a)" again. The cut is made whatever the parentheses hold.
    if (!strText.empty() && strText.back() == ')')
    {
        const size_t nOpen = strText.rfind('(');
        if (nOpen != std::string::npos)
            strText = Trim(strText.substr(0, nOpen));
    }
    return ToQString(strText + " (" + strPatterns + ")");
}

// The area below the standard controls; its first child fills it.
class CChildAreaHost : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // WM_SIZE packs the width in the low word and the height in the high word, so 0x00640190
        // is 400 wide and 100 high. Only the first child follows; further children keep their
        // place.
        if (message == WM_SIZE)
        {
            const std::vector<CWnd*> vecChildren = GetChildren();
            if (!vecChildren.empty())
                vecChildren.front()->MoveWindow(0, 0, LOWORD((uintptr_t)lParam),
                                                HIWORD((uintptr_t)lParam));
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
} // namespace

// Qt's dialog with the checks of the flags on OK.
class CQtFileDialog : public QFileDialog
{
public:
    // pOwner is kept as a plain pointer. It stays valid because DoModal of that same owner deletes
    // this dialog before it returns.
    CQtFileDialog(CFileDialog* pOwner, QWidget* pParent) : QFileDialog(pParent), m_pOwner(pOwner) {}

    // Runs for the dialog's OK and for PressOk. Returning without calling the base class keeps the
    // dialog open, which is how a refused name lets the user try again.
    void accept() override
    {
        const QStringList kFiles = selectedFiles();
        if (kFiles.isEmpty())
            return;
        const QFileInfo kInfo(kFiles.front());
        // A folder typed or chosen is opened, as Qt does.
        if (!kInfo.exists() || !kInfo.isDir())
        {
            if (!m_pOwner->OnQtAccept(FromQString(kFiles.front())))
                return;
        }
        QFileDialog::accept();
    }

    // Names QFileDialog::accept explicitly to bypass the override above, so neither the flags nor
    // OnFileNameOK are consulted. Qt's own handling in accept still applies.
    void EndWithoutChecks(bool bAccepted)
    {
        if (bAccepted)
            QFileDialog::accept();
        else
            reject();
    }

private:
    CFileDialog* m_pOwner;
};

// Exists only from the set-up in DoModal to its end, so a non-null m_pRunning means that a dialog
// is running. qtFilters has the order of m_vecFilters, and its positions plus 1 are the values of
// nFilterIndex.
struct CFileDialog::SRunning
{
    QPointer<CQtFileDialog> pDialog;
    std::unique_ptr<CChildAreaHost> pArea;
    QStringList qtFilters;
};

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char* pszDefExt, const char* pszFileName,
                         DWORD dwFlags, const char* pszFilter, CWnd* pParentWnd)
    : m_bOpen(bOpenFileDialog != FALSE), m_pParentWnd(pParentWnd),
      m_vecFilters(ParseFilter(pszFilter))
{
    m_ofn.Flags = dwFlags;
    if (pszDefExt != nullptr)
        m_ofn.strDefExt = pszDefExt;
    // Callers may write ".txt" or "txt"; one leading dot is dropped so that strDefExt keeps its
    // form without the dot.
    if (!m_ofn.strDefExt.empty() && m_ofn.strDefExt.front() == '.')
        m_ofn.strDefExt.erase(0, 1);
    if (pszFileName != nullptr)
        m_ofn.strFile = pszFileName;
}

CFileDialog::~CFileDialog() = default;

std::string CFileDialog::GetFileName() const
{
    return Platform::FileNameOf(m_ofn.strFile);
}

std::string CFileDialog::GetFileExt() const
{
    // The extension is taken with its dot, which substr(1) removes: ".txt" answers "txt".
    // GetFileTitle subtracts the whole length, dot included, so "a.txt" answers "a".
    const std::string strExtension = Platform::ExtensionOf(m_ofn.strFile);
    return strExtension.empty() ? strExtension : strExtension.substr(1);
}

std::string CFileDialog::GetFileTitle() const
{
    const std::string strName = GetFileName();
    return strName.substr(0, strName.size() - Platform::ExtensionOf(strName).size());
}

int CFileDialog::DoModal()
{
    // Asked before the application check, so a responder also works without a QApplication.
    // Whatever it answers other than IDOK counts as IDCANCEL.
    if (Responder())
        return Responder()(*this) == IDOK ? IDOK : IDCANCEL;
    // A second DoModal on an object whose dialog is still running is turned away here; it would
    // otherwise replace the m_pRunning that the outer call still uses.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr || m_pRunning)
        return IDCANCEL;

    // The top-level window is taken as parent even when m_pParentWnd is a control inside it, since
    // the dialog belongs to the whole window.
    QWidget* pParent = nullptr;
    if (m_pParentWnd != nullptr && m_pParentWnd->GetWidget() != nullptr)
        pParent = m_pParentWnd->GetWidget()->window();
    m_pRunning = std::make_unique<SRunning>();
    auto* pDialog = new CQtFileDialog(this, pParent);
    m_pRunning->pDialog = pDialog;
    // The lookups of "fileNameEdit" and "fileTypeCombo" and the grid layout used for the child
    // area exist only in Qt's own dialog, not in the system's.
    pDialog->setOption(QFileDialog::DontUseNativeDialog);
    // The overwrite question is ours, through MessageBox.
    pDialog->setOption(QFileDialog::DontConfirmOverwrite);
    pDialog->setAcceptMode(m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // AnyFile also lets a name through that does not exist yet. Whether it must exist is decided
    // in OnQtAccept from the flags.
    pDialog->setFileMode(QFileDialog::AnyFile);
    pDialog->setWindowTitle(ToQString(!m_ofn.strTitle.empty() ? m_ofn.strTitle
                                      : m_bOpen               ? std::string("Open")
                                                              : std::string("Save As")));
    if (!m_ofn.strDefExt.empty())
        pDialog->setDefaultSuffix(ToQString(m_ofn.strDefExt));
    for (const auto& rkFilter : m_vecFilters)
        m_pRunning->qtFilters.push_back(ToQtFilter(rkFilter));
    if (!m_pRunning->qtFilters.isEmpty())
    {
        pDialog->setNameFilters(m_pRunning->qtFilters);
        DWORD nIndex = m_ofn.nFilterIndex;
        // With three filters, 0 and 4 both become 1. The corrected index is written back, so
        // OnInitDialog already sees the filter that is really selected.
        if (nIndex < 1 || nIndex > (DWORD)m_pRunning->qtFilters.size())
            nIndex = 1;
        m_ofn.nFilterIndex = nIndex;
        pDialog->selectNameFilter(m_pRunning->qtFilters[(int)nIndex - 1]);
    }
    // A proposed name with a folder starts there, else the initial folder.
    const QFileInfo kProposed(ToQString(m_ofn.strFile));
    // "a.txt" has no slash and leaves the choice to strInitialDir, while "/tmp/a.txt" starts in
    // /tmp if that folder exists. Only the name part goes to selectFile below, so the folder set
    // here stays.
    if (m_ofn.strFile.find('/') != std::string::npos && kProposed.dir().exists())
        pDialog->setDirectory(kProposed.dir());
    else if (!m_ofn.strInitialDir.empty())
        pDialog->setDirectory(ToQString(m_ofn.strInitialDir));
    if (!m_ofn.strFile.empty())
        pDialog->selectFile(kProposed.fileName());
    QObject::connect(pDialog, &QFileDialog::filterSelected, pDialog,
                     [this](const QString& rkFilter)
                     {
                         if (m_pRunning)
                             OnQtFilterSelected((int)m_pRunning->qtFilters.indexOf(rkFilter));
                     });

    if (m_nChildAreaHeight > 0)
    {
        auto pArea = std::make_unique<CChildAreaHost>();
        // What the caller's window leaves shows the dialog's own colour.
        const COLORREF kFace = GetSysColor(COLOR_BTNFACE);
        // The width of 100 is only a start value; the grid layout sets the real one. If Create
        // fails, the dialog runs without an area and GetChildArea answers null.
        if (pArea->Create(AfxRegisterWndClass(0, nullptr, &kFace), "", WS_OVERLAPPED,
                          RECT{0, 0, 100, m_nChildAreaHeight}, nullptr, 0))
        {
            QWidget* pAreaWidget = pArea->GetWidget();
            // Changing the parent turns the area from a window of its own into a part of the
            // dialog and also hides it, so ShowWindow has to come afterwards.
            pAreaWidget->setParent(pDialog, Qt::Widget);
            pAreaWidget->setMinimumHeight(m_nChildAreaHeight);
            // rowCount() is one past the last row, so the area gets a new row at the bottom,
            // across every column.
            if (auto* pGrid = qobject_cast<QGridLayout*>(pDialog->layout()))
                pGrid->addWidget(pAreaWidget, pGrid->rowCount(), 0, 1, pGrid->columnCount());
            pArea->ShowWindow(SW_SHOW);
            m_pRunning->pArea = std::move(pArea);
        }
    }

    int nResult = IDCANCEL;
    // A FALSE from OnInitDialog skips the loop but not the cleanup, so OnDestroy is still called
    // and the result stays IDCANCEL.
    if (OnInitDialog())
    {
        if (Hook())
        {
            // The hook is copied, so replacing it before the timer fires does not affect this
            // dialog. The timer with delay 0 fires once exec() runs its loop; with pDialog as its
            // context it is dropped if the dialog goes first.
            FileDialogHook fnHook = Hook();
            QTimer::singleShot(0, pDialog,
                               [this, fnHook]()
                               {
                                   if (m_pRunning)
                                       fnHook(*this);
                               });
        }
        CModalCursorScope kCursor;
        const int nQtResult = pDialog->exec();
        // EndDialog(IDOK) arrives here too, without OnQtAccept having stored a name, so the path
        // is read from the dialog itself. With no filters indexOf answers -1 and nFilterIndex
        // keeps its value.
        if (nQtResult == QDialog::Accepted && !pDialog->selectedFiles().isEmpty())
        {
            m_ofn.strFile = FromQString(pDialog->selectedFiles().front());
            const int nFilter = (int)m_pRunning->qtFilters.indexOf(pDialog->selectedNameFilter());
            if (nFilter >= 0)
                m_ofn.nFilterIndex = (DWORD)nFilter + 1;
            nResult = IDOK;
        }
    }
    // The order matters: OnDestroy may still use the child area, and the area's window goes before
    // the dialog, because deleting the dialog would delete the area's widget as its child.
    // m_pRunning is cleared last, once nothing refers to it.
    OnDestroy();
    if (m_pRunning->pArea)
        m_pRunning->pArea->DestroyWindow();
    m_pRunning->pArea.reset();
    delete pDialog;
    m_pRunning.reset();
    return nResult;
}

void CFileDialog::SetDefaultExtension(const std::string& strExt)
{
    m_ofn.strDefExt = strExt;
    if (!m_ofn.strDefExt.empty() && m_ofn.strDefExt.front() == '.')
        m_ofn.strDefExt.erase(0, 1);
    if (m_pRunning && m_pRunning->pDialog)
        m_pRunning->pDialog->setDefaultSuffix(ToQString(m_ofn.strDefExt));
}

CWnd* CFileDialog::GetChildArea() const
{
    // Null as well when no area height was set, so a subclass has to check the answer in
    // OnInitDialog.
    return m_pRunning ? m_pRunning->pArea.get() : nullptr;
}

std::string CFileDialog::GetFileNameText() const
{
    // The box is found by the object name Qt gives it inside its dialog. If that name is not
    // found, the text reads as empty and SetFileNameText changes nothing.
    QWidget* pDialog = GetDialogWidget();
    auto* pEdit = pDialog != nullptr ? pDialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    return pEdit != nullptr ? FromQString(pEdit->text()) : std::string();
}

void CFileDialog::SetFileNameText(const std::string& strText)
{
    QWidget* pDialog = GetDialogWidget();
    auto* pEdit = pDialog != nullptr ? pDialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    if (pEdit == nullptr)
        return;
    // The box decides, as when the user types: Qt keeps files selected in
    // the list when the box changes without the focus, and a selection
    // would win over the name on OK.
    for (auto* pView : pDialog->findChildren<QAbstractItemView*>())
        pView->clearSelection();
    pEdit->setText(ToQString(strText));
}

BOOL CFileDialog::SelectFilter(int nIndex)
{
    QWidget* pDialog = GetDialogWidget();
    auto* pCombo = pDialog != nullptr ? pDialog->findChild<QComboBox*>("fileTypeCombo") : nullptr;
    if (pCombo == nullptr || nIndex < 1 || nIndex > pCombo->count())
        return FALSE;
    // setCurrentIndex alone does not emit the signals of a user's choice, so they are emitted by
    // hand below. The dialog's filterSelected then leads to OnQtFilterSelected and OnTypeChange.
    // nIndex is 1-based, the combo box 0-based.
    pCombo->setCurrentIndex(nIndex - 1);
    // As a choice of the user's, in the combo box's order: the dialog
    // applies the filter, then reports it.
    Q_EMIT pCombo->activated(nIndex - 1);
    Q_EMIT pCombo->textActivated(pCombo->itemText(nIndex - 1));
    return TRUE;
}

void CFileDialog::PressOk()
{
    // accept is virtual, so this runs CQtFileDialog's checks and may open a message box before it
    // returns; the dialog can still be open afterwards.
    if (m_pRunning && m_pRunning->pDialog)
        m_pRunning->pDialog->accept();
}

void CFileDialog::PressCancel()
{
    if (m_pRunning && m_pRunning->pDialog)
        m_pRunning->pDialog->reject();
}

void CFileDialog::EndDialog(int nResult)
{
    // Every result other than IDOK ends the dialog as cancelled.
    if (m_pRunning && m_pRunning->pDialog)
        m_pRunning->pDialog->EndWithoutChecks(nResult == IDOK);
}

QWidget* CFileDialog::GetDialogWidget() const
{
    // The QPointer turns null by itself if Qt destroys the dialog, so callers get null and not a
    // dangling pointer.
    return m_pRunning ? m_pRunning->pDialog.data() : nullptr;
}

BOOL CFileDialog::OnInitDialog()
{
    return TRUE;
}

void CFileDialog::OnTypeChange() {}

BOOL CFileDialog::OnFileNameOK()
{
    // FALSE accepts the name. A subclass answers TRUE to refuse it.
    return FALSE;
}

void CFileDialog::OnDestroy() {}

void CFileDialog::OnQtFilterSelected(int nIndex)
{
    // indexOf answers -1 for a text that is not in the list; the index and the subclass are then
    // left alone.
    if (nIndex < 0)
        return;
    m_ofn.nFilterIndex = (DWORD)nIndex + 1;
    OnTypeChange();
}

bool CFileDialog::OnQtAccept(const std::string& strPath)
{
    const QFileInfo kInfo(ToQString(strPath));
    const std::string strTitle = FromQString(GetDialogWidget()->windowTitle());
    CWnd* pOwner = m_pParentWnd;
    // Either flag requires the folder, and it is checked before the file so that the message names
    // what is really missing. Each failed check returns false, which keeps the dialog open.
    if ((m_ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !kInfo.dir().exists())
    {
        MessageBox(pOwner,
                   FromQString(kInfo.absolutePath()) +
                       "\nThe folder does not exist.\nCheck the path and try again.",
                   strTitle, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (m_bOpen && (m_ofn.Flags & OFN_FILEMUSTEXIST) && !kInfo.exists())
    {
        MessageBox(pOwner,
                   FromQString(kInfo.fileName()) +
                       "\nFile not found.\nCheck the file name and try again.",
                   strTitle, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!m_bOpen && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && kInfo.exists())
    {
        if (MessageBox(pOwner,
                       FromQString(kInfo.fileName()) +
                           " already exists.\nDo you want to replace it?",
                       strTitle, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return false;
    }
    // OnFileNameOK reads the candidate from m_ofn.strFile, so it is stored before the call. On a
    // refusal the earlier name is put back, so a later Cancel does not leave the refused path
    // behind.
    const std::string strKept = m_ofn.strFile;
    m_ofn.strFile = strPath;
    if (OnFileNameOK())
    {
        m_ofn.strFile = strKept;
        return false;
    }
    return true;
}

FileDialogResponder SetFileDialogResponder(FileDialogResponder fnResponder)
{
    // Passing the returned function back in restores the earlier state, which lets a test nest its
    // responder. An empty function switches the replacement off.
    return std::exchange(Responder(), std::move(fnResponder));
}

FileDialogHook SetFileDialogHook(FileDialogHook fnHook)
{
    return std::exchange(Hook(), std::move(fnHook));
}
