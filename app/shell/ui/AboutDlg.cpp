/*
 * Shows the modal About box and closes it on a key or a click. RunAboutBox reads the build and
 * keeps the frame's flag up while the dialog lives; the constructor prepares the picture and text
 * before the window exists. The dialog listens to the language table from construction to
 * destruction, so the table must outlive it.
 */
#include "app/shell/ui/AboutDlg.h"

#include "app/res/ResourceIds.h"
#include "app/shell/MachineValues.h"
#include "app/shell/MainFrameCore.h"
#include "app/shell/ui/JapaneseControlFont.h"
#include "localization/Localization.h"
#include "platform/win/SettingsStore.h"

CAboutDlg::CAboutDlg(CKDLocalization* table, CWnd* parent, bool whiteboard,
                     const std::string& productBuild)
    : CSkinDialog(parent), m_pTable(table)
{
    if (m_pTable)
        m_pTable->AddListener(this);
    SetBackground(whiteboard ? IDB_ABOUT_BOARD : IDB_ABOUT_BOOK);
    m_pItem = AddTextItem();
    const std::string text = m_pTable ? m_pTable->GetString(DESCRIPTOR_KEY) : std::string();
    m_pItem->Parse(Unquote(text));
    const bool japanese = m_pTable && m_pTable->GetLanguage() == "JAPANESE";
    CreateJapaneseControlFont(m_pItem->m_kFont, japanese);
    // The build goes in after parsing, so its characters cannot be taken for parts of the
    // descriptor.
    m_pItem->ReplacePlaceholder(BUILD_PLACEHOLDER, productBuild);
}

CAboutDlg::~CAboutDlg()
{
    if (m_pTable)
        m_pTable->RemoveListener(this);
}

std::string CAboutDlg::Unquote(const std::string& text)
{
    // A lone quote is both first and last character; the size test keeps it as text.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

BOOL CAboutDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    // The box has no controls: it takes the keys itself.
    SetFocus();
    // FALSE tells the dialog manager that the focus has been set here and must not be moved.
    return FALSE;
}

LRESULT CAboutDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // Ends the box before the dialog's own keys (Escape, Enter) could
        // give it another answer.
        EndDialog(0);
        return 0;
    default:
        return CSkinDialog::WindowProc(message, wParam, lParam);
    }
}

void RunAboutBox(CMainFrameCore& frame, CWnd* frameWindow, CKDLocalization* table,
                 const std::string& machineSettings)
{
    CSettingsStore machine(
        machineSettings.empty() ? CSettingsStore::GetMachinePath() : machineSettings, true);
    const std::string build = ReadProductBuild(machine, CSettingsStore::PRODUCT_KEY);
    frame.m_bAboutOpen = 1;
    {
        CAboutDlg about(table, frameWindow, frame.IsWhiteboardMode(), build);
        about.DoModal();
    }
    frame.m_bAboutOpen = 0;
}
