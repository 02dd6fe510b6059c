/*
 * Prints the current picture through a preview library that is loaded for a single run and freed
 * at its end. Run copies the pictures into memory, reads the stored printer setup unless the
 * caller's is already valid, shows the dialog and stores the setup again. The caller's printing
 * flag is 1 while this goes on and returns to 0 on both ways out.
 */
#include "app/shell/ui/PrintCommand.h"

#include "app/res/ResourceIds.h"
#include "app/shell/PrinterSetupProfile.h"
#include "app/shell/ui/MessageService.h"
#include "engine/core/Image.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceModule.h"
#include "platform/win/ModuleFolderPath.h"
#include "printpreview/client/HalveskModule.h"

namespace
{
// A copy whose pixels are in memory: the library has its own
// temporary-file store and refuses pictures kept in ours.
std::unique_ptr<KD::CImage> HeapCopy(KD::CImage* picture)
{
    // Null stands for no picture, a picture without pixels and a failed copy alike; Run tells them
    // apart afterwards.
    if (!picture || !picture->HasPixels())
        return nullptr;
    auto copy = std::make_unique<KD::CImage>(PS_HEAP);
    if (!picture->CopyTo(copy.get()))
        return nullptr;
    copy->m_kPixels.m_iDpiX = picture->m_kPixels.m_iDpiX;
    copy->m_kPixels.m_iDpiY = picture->m_kPixels.m_iDpiY;
    return copy;
}

std::string ApplicationName()
{
    std::string name;
    if (!AfxLoadString(AFX_IDS_APP_TITLE, name) || name.empty())
        name = "Plennix";
    return name;
}

// No storage could hold a copy of the picture: nothing is printed, and the
// memory message says why.
void TellPictureNotHeld(CWnd* mainWnd, CKDLocalization* localization, const std::string& mode)
{
    // Used only for its texts, so it needs no owner. The mode's title fills the "%s" of the memory
    // text, or is appended when that text has none.
    const CMessageService texts(localization);
    const std::string text =
        texts.Text("IDS_PD_PRINT_ERR") + "\n" +
        CMessageService::FillArguments(texts.Text("ID_MESSAGE_MEMORYLOW"), {mode});
    MessageBox(mainWnd, text, texts.Text("ID_TITTLE_NAME"), MB_OK | MB_ICONEXCLAMATION);
}
} // namespace

CPrintCommand::CPrintCommand()
    : CPrintCommand(GetModuleFolderPath(),
                    std::make_shared<CSettingsStore>(CSettingsStore::GetUserPath(), false))
{
}

CPrintCommand::CPrintCommand(std::string folder, std::shared_ptr<CSettingsStore> profile)
    : m_strFolder(std::move(folder)), m_spProfile(std::move(profile))
{
}

bool CPrintCommand::UsesPrintArea(const SPictures& pictures)
{
    return pictures.printArea != nullptr && pictures.printAreaMode && pictures.printAreaSelected;
}

CPrintCommand::EResult CPrintCommand::Run(const SPictures& pictures, _PRINTER_SETUP& setup,
                                          CWnd* mainWnd, CKDLocalization* localization,
                                          int& printing)
{
    CWaitCursor wait;
    printing = 1;
    // Joined as they stand, so the separator must already be in one of the two parts.
    const std::string path = m_strFolder + CHalveskModule::FILE_NAME;

    CHalveskModule library;
    if (!library.Load(path))
    {
        MessageBox(mainWnd, LOAD_FAIL_TEXT, ApplicationName(), MB_OK);
        printing = 0;
        return PRINT_LOAD_FAILED;
    }

    EResult result = PRINT_REFUSED;
    std::unique_ptr<KD::CImage> working = HeapCopy(pictures.working);
    std::unique_ptr<KD::CImage> area =
        UsesPrintArea(pictures) ? HeapCopy(pictures.printArea) : nullptr;
    // Only a picture that has pixels but could not be copied is reported; a missing or empty one
    // ends quietly as PRINT_REFUSED.
    if (!working && pictures.working && pictures.working->HasPixels())
        TellPictureNotHeld(mainWnd, localization, pictures.modeTitle);
    if (working)
    {
        // The settings of the last run, on the first print of this one.
        if (setup.bDevModeValid != 1 && m_spProfile)
            LoadPrinterSetup(*m_spProfile, setup);
        // Stands for a dialog that did not run; result then stays PRINT_REFUSED.
        int answer = -1;
        {
            // The dialog shows the ordinary pointer.
            CModalCursorScope pointer;
            answer =
                library.RunPrintPreview(localization, mainWnd, working.get(), area.get(), setup);
        }
        if (answer == CHalveskModule::PICTURE_REFUSED)
            TellPictureNotHeld(mainWnd, localization, pictures.modeTitle);
        else if (answer != -1)
        {
            // Reached for every answer except PICTURE_REFUSED and -1.
            result = PRINT_DIALOG_RAN;
            // A setup that is not valid is not saved, so it cannot replace the stored one.
            if (setup.bDevModeValid == 1 && m_spProfile)
                SavePrinterSetup(*m_spProfile, setup);
        }
    }

    // The library goes before the flag drops, so printing reads 0 only once nothing of it is
    // loaded.
    library.Free();
    printing = 0;
    return result;
}
