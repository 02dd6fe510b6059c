/*
 * Maps SANE statuses to TWAIN condition codes by a plain switch, with a variant for opening that
 * reads an invalid argument as a missing device.
 */
#include "platform/twain/helper/SaneStatus.h"

TW_UINT16 ConditionOfSaneStatus(SANE_Status eStatus)
{
    switch (eStatus)
    {
    case SANE_STATUS_GOOD:
        return TWCC_SUCCESS;
    case SANE_STATUS_CANCELLED:
        return TWCC_DEVICECANCEL;
    case SANE_STATUS_DEVICE_BUSY:
        return TWCC_BUSY;
    case SANE_STATUS_JAMMED:
        return TWCC_PAPERJAM;
    case SANE_STATUS_NO_DOCS:
        return TWCC_NOMEDIA;
    case SANE_STATUS_COVER_OPEN:
        return TWCC_COVEROPEN;
    case SANE_STATUS_IO_ERROR:
        return TWCC_IOERROR;
    case SANE_STATUS_NO_MEM:
        return TWCC_LOWMEMORY;
    case SANE_STATUS_ACCESS_DENIED:
        return TWCC_DENIED;
    // Takes in SANE_STATUS_INVAL and SANE_STATUS_UNSUPPORTED, among others. Read deals with
    // SANE_STATUS_EOF itself, before asking here.
    default:
        return TWCC_BUMMER;
    }
}

TW_UINT16 ConditionOfSaneOpenStatus(SANE_Status eStatus)
{
    return eStatus == SANE_STATUS_INVAL ? (TW_UINT16)TWCC_NODS : ConditionOfSaneStatus(eStatus);
}
