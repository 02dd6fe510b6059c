#pragma once
// The printer settings record that the program keeps between prints and
// hands to the print-preview library, and takes back, at every print. Both
// sides use the same C and C++ runtimes: the texts are UTF-8 std::string,
// and the device-mode copy is a malloc block of exactly
// dmSize + dmDriverExtra bytes that either side may free.
//
// A record whose bDevModeValid is 1 carries a device-mode copy; any other
// value means no saved settings and no copy.

#include "platform/spooler/DevMode.h"

#include <cstdlib>
#include <string>

constexpr unsigned PARAM_PRINTER_SETUP = 40;

constexpr int PRINT_AREA_ALL = 0;
constexpr int PRINT_AREA_SELECTED = 1;

constexpr int SCALING_OFF = 0;
constexpr int SCALING_FIT_TO_PAPER = 1;
constexpr int SCALING_FULL_SIZE_PHOTO = 2;

struct _PRINTER_SETUP
{
    std::string strPrinterName; // as the spooler lists it
    std::string strPaperSize;   // as the printer lists it
    std::string strPaperSource;
    int nCopies = 1; // 1 to 999
    int nPrintArea = PRINT_AREA_ALL;
    int nOrientation = 0; // 0 the printer's, 1 portrait, 2 landscape
    int nScaling = SCALING_OFF;
    int nReserved1 = 1; // carried through; nothing reads them
    int nReserved2 = 2;
    int nReserved3 = 2;
    int bDevModeValid = 0;
    DEVMODE* pDevMode = nullptr;
};
typedef _PRINTER_SETUP PRINTER_SETUP;

// The program's record at start: no saved settings. (The members'
// initialisers give the same; this is for a record being reused.)
inline void PrinterSetupInit(_PRINTER_SETUP& setup)
{
    if (setup.bDevModeValid == 1)
        free(setup.pDevMode);
    setup = _PRINTER_SETUP();
}

// Frees the record's device-mode copy, as its owner does when it is done
// with the record.
inline void PrinterSetupRelease(_PRINTER_SETUP& setup)
{
    if (setup.bDevModeValid == 1)
        free(setup.pDevMode);
    setup.pDevMode = nullptr;
    setup.bDevModeValid = 0;
}
