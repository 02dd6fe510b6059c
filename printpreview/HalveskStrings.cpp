/*
 * Answers the library's string ids from a switch, without any table to register first.
 */
#include "printpreview/HalveskStrings.h"

std::string LoadHalveskString(UINT id)
{
    switch (id)
    {
    case IDS_PREVIEW_WIDTH:
        return "800";
    case IDS_PREVIEW_HEIGHT:
        return "600";
    case IDS_PRODUCT_NAME:
        return "Plennix";
    default:
        return std::string();
    }
}
