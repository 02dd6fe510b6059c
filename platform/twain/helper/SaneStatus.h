#pragma once
// SANE's statuses as the conditions the program knows (TwainTypes.h).

#include "platform/twain/TwainTypes.h"

#include <sane/sane.h>

TW_UINT16 ConditionOfSaneStatus(SANE_Status eStatus);
