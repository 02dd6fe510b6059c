#pragma once
// The frame's Print command: loads the print-preview library by its full
// path from the program's folder, hands its dialog heap copies of the
// view's working picture (slot 0) and, when a print area is marked, of the
// print-area picture (slot 1), loads the frame's printer settings record
// into it, runs it, and takes the record back whatever the dialog answered.
// The library exports the dialog alone: its template and strings are found
// by the dialog itself in the library's own resources, so the program's
// resource module stays current throughout.
//
// The record lives on between runs in the user's profile: a record without
// confirmed settings is filled from the profile before the dialog opens,
// and confirmed settings are stored there after it.
//
// CMainFrame::OnPrint is one call:
//
//   CPrintCommand().Run({m_pView->m_pWorkingImage, m_pView->m_pPrintAreaImage,
//                        m_pView->m_bPrintAreaSet != 0, m_bPrintAreaMode != 0,
//                        m_pView->ModeTitle()},
//                       m_kPrinterSetup, this, &theLocalization, m_bPrinting);
//
// A picture that neither the command nor the dialog can hold a copy of is
// told, under the general printing-failed text, with the memory message.

#include "platform/win/SettingsStore.h"
#include "printpreview/PrinterSetup.h"

#include <memory>
#include <string>

class CKDLocalization;
class CWnd;
namespace KD
{
class CImage;
}

class CPrintCommand
{
public:
    // Shown, under the application's name, when the library cannot be
    // loaded.
    static constexpr const char* LOAD_FAIL_TEXT = "Halvesk Load Fail!";

    // What the frame and its view hold when Print is chosen.
    struct SPictures
    {
        KD::CImage* working = nullptr;   // the view's working picture
        KD::CImage* printArea = nullptr; // the view's print-area picture, or null
        bool printAreaSelected = false;  // the view's print-area-selected flag
        bool printAreaMode = false;      // the frame's print-area selection is on
        std::string modeTitle;           // the mode's title, for the memory message
    };

    enum EResult
    {
        PRINT_LOAD_FAILED = 0, // the library is missing or not ours: told, nothing printed
        PRINT_REFUSED = 1,     // no picture, or it could not be handed over (told)
        PRINT_DIALOG_RAN = 2,  // the dialog ran; it printed or was closed
    };

    // The library beside the running program, the user's profile.
    CPrintCommand();
    // The library in folder (with its trailing '/'), the record kept in
    // profile.
    CPrintCommand(std::string folder, std::shared_ptr<CSettingsStore> profile);

    // One print. printing is 1 while it runs (the frame's m_bPrinting).
    EResult Run(const SPictures& pictures, _PRINTER_SETUP& setup, CWnd* mainWnd,
                CKDLocalization* localization, int& printing);

    // Whether the print-area picture goes to the dialog: there is one,
    // print-area selection is on and an area was selected.
    static bool UsesPrintArea(const SPictures& pictures);

private:
    std::string m_strFolder;
    std::shared_ptr<CSettingsStore> m_spProfile;
};
