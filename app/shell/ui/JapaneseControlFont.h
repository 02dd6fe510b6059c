#pragma once
// The Japanese control font of the JPEG-quality, save-as and About dialogs:
// when the language is Japanese and the system answers major version 5,
// minor version 0 (IsSystemVersion50, which is no here unless a test says
// otherwise), the listed controls get "MS UI Gothic" at 10 points at the
// display's vertical resolution, weight 400; everywhere else fonts are left
// alone.

#include "platform/ui/Font.h"

#include <initializer_list>

class CWnd;

constexpr const char* JAPANESE_CONTROL_FACE = "MS UI Gothic";
constexpr int JAPANESE_CONTROL_POINTS = 10;

// The vertical pixels per inch of the display.
int GetDisplayLogPixelsY();
// Makes the font when the rule applies (an earlier one is deleted first);
// false, the font untouched, when it does not.
bool CreateJapaneseControlFont(CFont& font, bool japanese);
// Gives the font to the dialog's listed controls when the rule applies;
// missing ids are skipped. False, nothing changed, when it does not apply.
bool ApplyJapaneseControlFont(CWnd* dialog, CFont& font, bool japanese,
                              std::initializer_list<int> controlIds);
