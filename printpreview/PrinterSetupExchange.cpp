/*
 * Copies a settings record so that target and source each own a separate device-mode block.
 */
#include "printpreview/PrinterSetupExchange.h"

namespace
{
void DropDevMode(_PRINTER_SETUP& setup)
{
    // Only a valid record owns its copy; a pointer in any other record is
    // not ours to free.
    if (setup.bDevModeValid == 1)
        free(setup.pDevMode);
    setup.pDevMode = nullptr;
    setup.bDevModeValid = 0;
}
} // namespace

bool CopyPrinterSetup(_PRINTER_SETUP& target, const _PRINTER_SETUP& source)
{
    // Copying a record onto itself would free the very block about to be duplicated.
    if (&target == &source)
        return true;
    if (source.bDevModeValid != 1)
    {
        DropDevMode(target);
        return true;
    }
    target.strPrinterName = source.strPrinterName;
    target.strPaperSize = source.strPaperSize;
    target.strPaperSource = source.strPaperSource;
    target.nCopies = source.nCopies;
    target.nPrintArea = source.nPrintArea;
    target.nOrientation = source.nOrientation;
    target.nScaling = source.nScaling;
    target.nReserved1 = source.nReserved1;
    target.nReserved2 = source.nReserved2;
    target.nReserved3 = source.nReserved3;
    // The old block goes before the new one is checked or allocated, so every failure below leaves
    // the target marked not valid, though with the source's texts and numbers already taken over.
    DropDevMode(target);
    if (!source.pDevMode || source.pDevMode->dmSize != sizeof(DEVMODE))
        return false;
    DEVMODE* copy = DevModeDuplicate(source.pDevMode);
    if (!copy)
        return false;
    target.pDevMode = copy;
    target.bDevModeValid = 1;
    return true;
}
