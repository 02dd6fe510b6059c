/*
 * Runs the setup dialog as a shell over m_kModel: events from the controls are passed to the
 * model, and the controls are filled from what the model holds. DoModal must find a template
 * before any window exists; OnInitDialog then opens the model on the blocks in m_pd, attaches the
 * handlers and shows the first printer. The block pointers in m_pd are replaced in OnOK, so
 * cancelling leaves them as they were.
 */
#include "printpreview/PrintDlg.h"

#include "localization/Localization.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"
#include "printpreview/HalveskResources.h"
#include "printpreview/PrintPreviewModel.h"
#include "printpreview/quorrel/QuorrelIds.h"

CPrintDlg::CPrintDlg(BOOL printSetupOnly, DWORD flags, CWnd* parentWnd,
                     std::shared_ptr<ISpooler> spooler, CKDLocalization* localization)
    : CDialog(IDD_PRINTSETUP, parentWnd), m_pLocalization(localization),
      m_kModel(std::move(spooler))
{
    // The setup bit is added to the caller's flags: PD_USEDEVMODECOPIES with TRUE gives
    // 0x00040040.
    m_pd.Flags = flags | (printSetupOnly ? PD_PRINTSETUP : 0);
}

CPrintDlg::~CPrintDlg() = default;

INT_PTR CPrintDlg::DoModal()
{
    // The flag decides both the template's number and its module, so a caller that sets it must
    // fill nSetupTemplate and hInstance as well.
    const UINT id =
        (m_pd.Flags & PD_ENABLESETUPTEMPLATE) ? m_pd.nSetupTemplate : (UINT)IDD_PRINTSETUP;
    HINSTANCE module = (m_pd.Flags & PD_ENABLESETUPTEMPLATE) ? m_pd.hInstance
                                                             : AfxFindResourceHandle(id, RT_DIALOG);
    const SDialogTemplate* setup = module ? FindDialogTemplate(module, id) : nullptr;
    // A missing module, a missing template and a refused one all end here, before the base class
    // opens a window.
    if (!setup || !InitModalIndirect(setup))
        return -1;
    return CDialog::DoModal();
}

void CPrintDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_PS_COMBO_PRINTER, m_cbPrinter);
    DDX_Control(pDX, IDC_PS_COMBO_SIZE, m_cbSize);
    DDX_Control(pDX, IDC_PS_COMBO_SOURCE, m_cbSource);
    // The field before its up-down, which takes it as its buddy.
    DDX_Control(pDX, IDC_PS_EDIT_COPIES, m_editCopies);
    DDX_Control(pDX, IDC_PS_SPIN_COPIES, m_spinCopies);
}

BOOL CPrintDlg::OnInitDialog()
{
    // The base class runs DoDataExchange, which attaches the combo, edit and spin members; they
    // can't be used before this call.
    CDialog::OnInitDialog();
    ApplyLanguage();
    if (!m_kModel.Open(m_pd.hDevMode, m_pd.hDevNames, m_pd.nDevNamesBytes))
    {
        const char* key = CPrintPreviewModel::ErrorKey(m_kModel.GetLastError());
        const std::string text = m_pLocalization ? m_pLocalization->GetString(key)
                                                 : std::string(HalveskFallbackText(key));
        // Not shown yet: the box goes over the window it opens over.
        MessageBox(GetParent(), text, LoadHalveskString(IDS_PRODUCT_NAME),
                   MB_OK | MB_ICONINFORMATION);
        // Ends the dialog before its handlers are attached or its lists filled; DoModal then
        // returns IDCANCEL.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Attached only once the model is open, because the handlers act on it directly.
    SetCommandHandler(IDC_PS_COMBO_PRINTER, CBN_SELCHANGE, [this] { OnSelchangePrinter(); });
    SetCommandHandler(IDC_PS_COMBO_SIZE, CBN_SELCHANGE, [this] { OnSelchangeSize(); });
    SetCommandHandler(IDC_PS_COMBO_SOURCE, CBN_SELCHANGE, [this] { OnSelchangeSource(); });
    SetCommandHandler(IDC_PS_RADIO_PORTRAIT, BN_CLICKED,
                      [this] { OnRadioOrientation(DMORIENT_PORTRAIT); });
    SetCommandHandler(IDC_PS_RADIO_LANDSCAPE, BN_CLICKED,
                      [this] { OnRadioOrientation(DMORIENT_LANDSCAPE); });
    SetCommandHandler(IDC_PS_EDIT_COPIES, EN_CHANGE, [this] { OnChangeCopies(); });

    // The combo's index is later given to SelectPrinter unchanged, so the list has to keep the
    // model's order.
    for (const std::string& name : m_kModel.m_astrPrinters)
        m_cbPrinter.AddString(name);
    // The range comes before ShowPrinter sets the position, since an up-down control keeps its
    // position within its range.
    m_spinCopies.SetRange32(CPrintSetupModel::MIN_COPIES, CPrintSetupModel::MAX_COPIES);
    // Without device-mode copies the copies are not this dialog's.
    if (!(m_pd.Flags & PD_USEDEVMODECOPIES))
    {
        for (UINT id : {IDC_PS_LABEL_COPIES, IDC_PS_EDIT_COPIES, IDC_PS_SPIN_COPIES})
            ShowDlgItem((int)id, SW_HIDE);
    }
    ShowPrinter();
    return TRUE;
}

void CPrintDlg::ApplyLanguage()
{
    const SDialogTemplate* setup = GetTemplate();
    if (!setup || !m_pLocalization)
        return;
    // A key the table lacks keeps the template's text.
    auto text = [this](const char* key, std::string& out)
    {
        // A null key also yields an empty string, so an item without a key is skipped. The output
        // is overwritten on each call, so no text carries over from the item before.
        out = key ? m_pLocalization->GetString(key) : std::string();
        return !out.empty();
    };
    std::string value;
    if (text(setup->pszCaptionKey, value))
        SetWindowText(value);
    for (UINT i = 0; i < setup->nItems; ++i)
    {
        if (text(setup->pItems[i].pszTextKey, value))
            SetDlgItemText((int)setup->pItems[i].nId, value);
    }
}

void CPrintDlg::ShowPrinter()
{
    // Setting the spin's position below also writes the number into its buddy field, which raises
    // EN_CHANGE. While this flag is set OnChangeCopies ignores that, so the model isn't fed its
    // own number as if it were typed.
    m_bShowing = true;
    m_cbPrinter.SetCurSel(m_kModel.m_nPrinter);
    SetDlgItemText(IDC_PS_TYPE, m_kModel.m_strType);
    SetDlgItemText(IDC_PS_WHERE, m_kModel.m_strWhere);
    SetDlgItemText(IDC_PS_COMMENT, m_kModel.m_strComment);
    auto fill = [](CComboBox& combo, const std::vector<std::string>& names, int selection)
    {
        // Emptied first, or the names of the printer shown before would stay in the list. A
        // printer that offers no names leaves the combo disabled.
        combo.ResetContent();
        for (const std::string& name : names)
            combo.AddString(name);
        combo.SetCurSel(selection);
        combo.EnableWindow(!names.empty());
    };
    fill(m_cbSize, m_kModel.m_astrSizes, m_kModel.m_nSize);
    fill(m_cbSource, m_kModel.m_astrSources, m_kModel.m_nSource);
    const bool readable = m_kModel.HasPrinter();
    CheckRadioButton(IDC_PS_RADIO_PORTRAIT, IDC_PS_RADIO_LANDSCAPE,
                     m_kModel.m_nOrientation == DMORIENT_LANDSCAPE ? IDC_PS_RADIO_LANDSCAPE
                                                                   : IDC_PS_RADIO_PORTRAIT);
    // Without a usable printer OK is disabled too, but the printer combo stays enabled so that
    // another one can be chosen.
    for (UINT id : {IDC_PS_RADIO_PORTRAIT, IDC_PS_RADIO_LANDSCAPE, IDC_PS_EDIT_COPIES,
                    IDC_PS_SPIN_COPIES, (UINT)IDOK})
        EnableDlgItem((int)id, readable);
    m_spinCopies.SetPos32(m_kModel.m_nCopies);
    m_bShowing = false;
}

void CPrintDlg::OnSelchangePrinter()
{
    // Another printer brings other sizes, sources and settings, so everything is shown again; the
    // size and source handlers only pass on their index.
    m_kModel.SelectPrinter(m_cbPrinter.GetCurSel());
    ShowPrinter();
}

void CPrintDlg::OnSelchangeSize()
{
    m_kModel.SelectSize(m_cbSize.GetCurSel());
}

void CPrintDlg::OnSelchangeSource()
{
    m_kModel.SelectSource(m_cbSource.GetCurSel());
}

void CPrintDlg::OnRadioOrientation(int orientation)
{
    m_kModel.SetOrientation(orientation);
    CheckRadioButton(IDC_PS_RADIO_PORTRAIT, IDC_PS_RADIO_LANDSCAPE,
                     orientation == DMORIENT_LANDSCAPE ? IDC_PS_RADIO_LANDSCAPE
                                                       : IDC_PS_RADIO_PORTRAIT);
}

void CPrintDlg::OnChangeCopies()
{
    if (m_bShowing)
        return;
    // The spin takes the number the model returns, not the typed text, so the two agree on the
    // copies.
    const int copies = m_kModel.SetCopiesText(m_editCopies.GetWindowText());
    m_spinCopies.SetPos32(copies);
}

void CPrintDlg::OnOK()
{
    if (!m_kModel.HasPrinter())
        return;
    // The old pointers are overwritten without being freed, so the caller must have kept its own
    // copies of them to free those blocks.
    m_pd.hDevMode = m_kModel.CreateDevMode();
    m_pd.hDevNames = m_kModel.CreateDevNames(m_pd.nDevNamesBytes);
    EndDialog(IDOK);
}
