#pragma once
// The page-setting dialog: our own print-setup dialog, not Qt's (whose
// settings model would break the device-mode rules). It runs on a setup
// template taken from a resource module (libQuorrel.so's 2000), lists the
// printers and shows the chosen one's paper sizes, sources, orientation and
// copies, working on a device mode of its own (CPrintSetupModel).
//
// As the print-setup dialog it stands for, it takes a device-mode block and
// a device-names block in m_pd (either may be null) and opens on the
// printer they name with those settings; OK puts new blocks of the chosen
// printer's settings and names in their place. The blocks handed in stay
// the caller's, and so do the new ones: the caller frees each block once.

#include "platform/spooler/DevNames.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "printpreview/PrintSetupModel.h"

#include <memory>
#include <string>

class CKDLocalization;

// What the dialog is asked to do.
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_RETURNDC = 0x00000100;
// The setup template is m_pd.nSetupTemplate of the module m_pd.hInstance.
constexpr DWORD PD_ENABLESETUPTEMPLATE = 0x00008000;
// Copies are the device mode's (the dialog shows and sets them).
constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
constexpr DWORD PD_NONETWORKBUTTON = 0x00200000;

struct PRINTDLG
{
    DWORD Flags = 0;
    HINSTANCE hInstance = nullptr;
    UINT nSetupTemplate = 0;
    // malloc blocks: the settings (dmSize + dmDriverExtra bytes) and the
    // names (nDevNamesBytes bytes).
    DEVMODE* hDevMode = nullptr;
    DEVNAMES* hDevNames = nullptr;
    size_t nDevNamesBytes = 0;
};

class CPrintDlg : public CDialog
{
public:
    // printSetupOnly must be TRUE: printing itself is the print-preview
    // dialog's. The texts come from the language table when one is given
    // and it has them, else from the template.
    CPrintDlg(BOOL printSetupOnly, DWORD flags, CWnd* parentWnd, std::shared_ptr<ISpooler> spooler,
              CKDLocalization* localization = nullptr);
    ~CPrintDlg() override;

    // IDOK with the new blocks in m_pd, IDCANCEL, or -1 when the setup
    // template cannot be found (nothing shown, m_pd untouched).
    INT_PTR DoModal() override;

    CPrintSetupModel& GetModel() { return m_kModel; }

    PRINTDLG m_pd;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void ApplyLanguage();
    // Shows the model's lists, selections and numbers.
    void ShowPrinter();
    void OnSelchangePrinter();
    void OnSelchangeSize();
    void OnSelchangeSource();
    void OnRadioOrientation(int orientation);
    void OnChangeCopies();

    CKDLocalization* m_pLocalization;
    CPrintSetupModel m_kModel;
    CComboBox m_cbPrinter;
    CComboBox m_cbSize;
    CComboBox m_cbSource;
    CEdit m_editCopies;
    CSpinButtonCtrl m_spinCopies;
    bool m_bShowing = false;
};
