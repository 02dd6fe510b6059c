/*
 * Converts print lengths between device pixels and thousandths of an inch, in either direction.
 */
#include "printpreview/PrintUnits.h"

SIZE PixelsToThousandths(const CPrinterDC& dc, int w, int h)
{
    const int dpiX = dc.GetDeviceCaps(LOGPIXELSX), dpiY = dc.GetDeviceCaps(LOGPIXELSY);
    SIZE size = {0, 0};
    // An axis without a resolution stays 0; at 300 dpi, 650 pixels give 2166.
    if (dpiX > 0)
        size.cx = (LONG)((int64_t)w * 1000 / dpiX);
    if (dpiY > 0)
        size.cy = (LONG)((int64_t)h * 1000 / dpiY);
    return size;
}

float ThousandthsToDevice(float dpi, float v)
{
    return dpi * v * 0.001f;
}

float DeviceToThousandths(float dpi, float v)
{
    return v * 1000.0f / dpi;
}
