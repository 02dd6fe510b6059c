/*
 * Works in a chain: the display's resolution gives the font's height, and the font goes to the
 * listed controls that exist. The rule is checked before the old font is deleted.
 */
#include "app/shell/ui/JapaneseControlFont.h"

#include "platform/ui/SystemVersion.h"
#include "platform/ui/TextDC.h"
#include "platform/ui/Wnd.h"

int GetDisplayLogPixelsY()
{
    // An information context on the display.
    CTextDC display;
    return display.GetDeviceCaps(LOGPIXELSY);
}

bool CreateJapaneseControlFont(CFont& font, bool japanese)
{
    if (!japanese || !IsSystemVersion50())
        return false;
    font.DeleteObject();
    // MulDiv(10, pixels per inch, 72): the product over 72, rounded.
    const long long dpi = GetDisplayLogPixelsY();
    // Doubling makes the added 72 one half: at 96 dpi (1920 + 72) / 144 gives 13, at 120 dpi 2472
    // / 144 gives 17.
    const LONG height = (LONG)((JAPANESE_CONTROL_POINTS * dpi * 2 + 72) / 144);
    // A negative height asks for the character height, without the internal leading.
    return font.CreateFont(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0,
                           JAPANESE_CONTROL_FACE) != FALSE;
}

bool ApplyJapaneseControlFont(CWnd* dialog, CFont& font, bool japanese,
                              std::initializer_list<int> controlIds)
{
    if (dialog == nullptr || !CreateJapaneseControlFont(font, japanese))
        return false;
    for (int id : controlIds)
    {
        if (CWnd* control = dialog->GetDlgItem(id))
            control->SetFont(&font, TRUE);
    }
    return true;
}
