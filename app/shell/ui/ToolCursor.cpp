#include "app/shell/ui/ToolCursor.h"

#include "app/shell/ResourceLibrary.h"

HCURSOR LoadToolCursor(UINT uiId)
{
    if (HCURSOR hStandard = LoadStandardCursor(uiId))
        return hStandard;
    if (HCURSOR hRegistered = LoadCursor(uiId))
        return hRegistered;
    const KDCursorImage* pkImage = LoadResourceCursor(uiId);
    if (!pkImage || !pkImage->pixels)
        return nullptr;
    // 0xAARRGGBB words lie in memory as B, G, R, A bytes.
    return RegisterCursor(uiId, reinterpret_cast<const BYTE*>(pkImage->pixels), pkImage->width,
                          pkImage->height, pkImage->hotX, pkImage->hotY);
}
