#pragma once
// Copying printer settings records between the program and the dialog, in
// either direction: a record without confirmed settings hands over no
// device mode (the target's copy is released, its texts and numbers stay);
// a valid one hands over its texts, its seven numbers and a fresh malloc
// copy of exactly dmSize + dmDriverExtra bytes of its device mode.

#include "printpreview/PrinterSetup.h"

// False when the target ends up without the settings it should have had:
// the copy could not be allocated, or the source's device mode is not one
// of ours. The target is then marked not valid and carries no copy.
bool CopyPrinterSetup(_PRINTER_SETUP& target, const _PRINTER_SETUP& source);
