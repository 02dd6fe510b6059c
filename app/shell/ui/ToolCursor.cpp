#include "app/shell/ui/ToolCursor.h"

#include "app/shell/ResourceLibrary.h"

HCURSOR LoadToolCursor(UINT id)
{
    if (HCURSOR standard = LoadStandardCursor(id))
        return standard;
    if (HCURSOR registered = LoadCursor(id))
        return registered;
    const KDCursorImage* image = LoadResourceCursor(id);
    if (!image || !image->pixels)
        return nullptr;
    // 0xAARRGGBB words lie in memory as B, G, R, A bytes.
    return RegisterCursor(id, reinterpret_cast<const BYTE*>(image->pixels), image->width,
                          image->height, image->hotX, image->hotY);
}
