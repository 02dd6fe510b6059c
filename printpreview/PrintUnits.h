#pragma once
// Unit conversions of printing: printer pixels, thousandths of an inch and
// picture pixels at the picture's resolution.

#include "platform/spooler/PrinterDC.h"
#include "platform/win/WinTypes.h"

// w x 1000 / LOGPIXELSX and h x 1000 / LOGPIXELSY of the context, integer
// division: pixels of the printer's resolution to thousandths of an inch.
SIZE PixelsToThousandths(const CPrinterDC& dc, int w, int h);

// dpi x v x 0.001: thousandths of an inch to pixels at dpi.
float ThousandthsToDevice(float dpi, float v);
// v x 1000 / dpi: pixels at dpi to thousandths of an inch.
float DeviceToThousandths(float dpi, float v);
