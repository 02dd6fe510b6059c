// The print-preview dialog's "Print Setting": the page-setting dialog on the
// template of libQuorrel.so, and what confirming it keeps.
#include "printpreview/PrintPreviewDlg.h"

#include "platform/ui/MessageBox.h"
#include "printpreview/HalveskResources.h"
#include "printpreview/PrintDlg.h"
#include "printpreview/quorrel/QuorrelIds.h"

#include <cstdlib>

namespace
{
// Frees a block handed to the page-setting dialog and the one it handed
// back in its place, each once.
template <typename T> void FreeBoth(T* given, T* returned)
{
    if (returned != given)
        free(returned);
    free(given);
}
} // namespace

void CPrintPreviewDlg::OnButtonPageSetting()
{
    HINSTANCE previous = AfxGetResourceHandle();
    HINSTANCE quorrel = LoadResourceModule(m_strModuleFolder + QUORREL_FILE_NAME);
    if (!quorrel)
    {
        // Without the module there is no template to open: say so.
        MessageBox(this, Text("IDS_PD_NO_PAGE_SETTING"), Text("ID_TITTLE_NAME"),
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }

    // The printer in use and its settings, as the dialog's blocks. A printer
    // that cannot be read hands nothing: the dialog then opens on the
    // default printer, the way to another one.
    DEVMODE* devMode = nullptr;
    DEVNAMES* devNames = nullptr;
    size_t devNamesBytes = 0;
    PRINTER_INFO_2 info;
    if (m_spModel->GetPrintJob().GetPrinterInfo(info))
    {
        devMode = DevModeDuplicate(info.pDevMode);
        devNames = DevNamesCreate(info.strDriverName, info.strPrinterName, info.strPortName,
                                  devNamesBytes);
    }

    AfxSetResourceHandle(quorrel);
    INT_PTR result = IDCANCEL;
    DEVMODE* chosenMode = devMode;
    DEVNAMES* chosenNames = devNames;
    size_t chosenNamesBytes = devNamesBytes;
    {
        // Its template lives in the module: the dialog goes before it.
        CPrintDlg dialog(TRUE, PD_ENABLESETUPTEMPLATE | PD_USEDEVMODECOPIES | PD_NONETWORKBUTTON,
                         this, m_spSpooler, m_pLocalization);
        dialog.m_pd.hInstance = quorrel;
        dialog.m_pd.nSetupTemplate = IDD_PRINTSETUP;
        dialog.m_pd.hDevMode = devMode;
        dialog.m_pd.hDevNames = devNames;
        dialog.m_pd.nDevNamesBytes = devNamesBytes;
        dialog.m_pd.Flags &= ~PD_RETURNDC;
        result = dialog.DoModal();
        chosenMode = dialog.m_pd.hDevMode;
        chosenNames = dialog.m_pd.hDevNames;
        chosenNamesBytes = dialog.m_pd.nDevNamesBytes;
    }

    std::string driver, device, port;
    if (result == IDOK && chosenMode && chosenNames &&
        DevNamesRead(chosenNames, chosenNamesBytes, driver, device, port))
    {
        // The chosen printer becomes the one in use with the chosen
        // settings, the lists are refilled from it, and the member settings
        // become the choices of this moment.
        m_spModel->ConfirmPageSetting(device, chosenMode, m_kSettings);
        OnPrinterChange();
        OnPreviewChange();
    }
    FreeBoth(devMode, chosenMode);
    FreeBoth(devNames, chosenNames);
    AfxSetResourceHandle(previous);
    FreeResourceModule(quorrel);
}
