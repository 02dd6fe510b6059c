#pragma once
// SANE's statuses as the conditions the program knows (TwainTypes.h).

#include "platform/twain/TwainTypes.h"

#include <sane/sane.h>

// A status of a call on an open device, or of the look-up.
TW_UINT16 ConditionOfSaneStatus(SANE_Status eStatus);
// A status of sane_open, which answers a name no backend knows with
// SANE_STATUS_INVAL: the device is not there.
TW_UINT16 ConditionOfSaneOpenStatus(SANE_Status eStatus);
