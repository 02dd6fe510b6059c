#pragma once
// What the print-preview dialog decides, apart from its window: which
// printer it opens on, the paper sizes and sources it offers and which is
// chosen, orientation, scaling, printing area and copies, the preview page
// and where it sits, printing, and what confirming the page-setting dialog
// keeps. The dialog's controls show this state and call these operations
// from their handlers.

#include "engine/core/Image.h"
#include "printpreview/PrintJob.h"
#include "printpreview/PrinterSetup.h"

#include <memory>
#include <string>
#include <vector>

class CPrintPreviewModel
{
public:
    static constexpr int MIN_COPIES = 1;
    static constexpr int MAX_COPIES = 999;

    explicit CPrintPreviewModel(std::shared_ptr<ISpooler> spooler);

    // Opening: lists the printers, opens on the saved printer when it is
    // listed, else on the default one, else on the first; takes the saved
    // settings, fills the choices. False when there is no printer at all or
    // the spooler does not answer (GetLastError tells which).
    bool Open(const _PRINTER_SETUP& settings, bool cropExist);

    // Filling the choices: first time by the saved names (by what the
    // printer's settings name where no name is saved); after the page
    // setting chose a printer, by what the printer's settings name.
    void FirstPrinterChange();
    void PrinterChange();

    // Radio groups and combo boxes. Each stores the choice; the dialog
    // refreshes the preview after it.
    void SetOrientation(int orientation); // 1 portrait, 2 landscape
    void SetScaling(int scaling);
    void SetPrintArea(int area);
    void SelectSize(int index);
    void SelectSource(int index);
    // The copies field's text read as a signed number and held to 1..999;
    // answers the copies now set.
    int SetCopiesText(const std::string& text);

    // Renders the page for the printing area's pictures (slots: the
    // dialog's four image slots) into the preview rectangle and centres
    // it there. False when there is nothing to show or no printer.
    bool RefreshPreview(KD::CImage* const slots[4], const RECT& previewRect);
    const KD::CImage& GetPreviewImage() const { return m_kPreview; }
    POINT GetPreviewPosition() const { return m_ptPreview; }
    // Where a bitmap of width by height sits centred in the area.
    static POINT CenterInRect(const RECT& area, int width, int height);

    // Prints the printing area's picture with the current choices.
    bool Print(KD::CImage* const slots[4]);

    // The page-setting dialog confirmed printer and its settings: the
    // printer becomes the one in use, takes the settings, the choices are
    // refilled, and the dialog's member settings become these choices.
    bool ConfirmPageSetting(const std::string& printer, const DEVMODE* chosen,
                            _PRINTER_SETUP& memberSettings);

    // The language key of the text that says why a print did not happen,
    // to show with the dialog's own message; empty for no failure.
    static const char* ErrorKey(EPrintError error);

    CPrintJob& GetPrintJob() { return *m_spPrintJob; }
    EPrintError GetLastError() const { return m_eLastError; }
    const std::string& GetLastErrorText() const { return m_strLastError; }

    std::vector<std::string> m_astrPrinters;
    std::vector<std::string> m_astrSources;
    std::vector<std::string> m_astrSizes;
    std::string m_strSavedPrinter;
    std::string m_strSavedSource;
    std::string m_strSavedSize;
    std::string m_strPrinter;
    int m_nPrinterCount = 0;
    int m_nCopies = 1;
    int m_nPrintArea = PRINT_AREA_ALL;
    int m_nOrientation = 0;
    int m_nScaling = SCALING_OFF;
    bool m_bCropExist = false;
    // What the controls show: the combo selections (-1 none), whether the
    // combos and "Selected Area" are enabled.
    int m_nSizeSelection = -1;
    int m_nSourceSelection = -1;
    bool m_bSizeEnabled = false;
    bool m_bSourceEnabled = false;
    bool m_bSelectedAreaEnabled = false;

private:
    void FillChoices(bool bySavedNames);
    void SetUpJob(const KD::CImage* picture, const KD::CImage* sized);
    void Fail(EPrintError error, const std::string& text);

    std::unique_ptr<CPrintJob> m_spPrintJob;
    KD::CImage m_kPreview;
    POINT m_ptPreview = {0, 0};
    EPrintError m_eLastError = PRINT_ERROR_NONE;
    std::string m_strLastError;
};
