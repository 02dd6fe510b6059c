#pragma once
// One block of text that a skinned dialog draws over its picture: its
// rectangle in the dialog's client pixels, its colour, font and text, drawn
// wrapped at words. The About box fills one from its language text.

#include "platform/ui/Font.h"

#include <string>

class CTextItem
{
public:
    RECT m_rcItem = {0, 0, 0, 0};
    COLORREF m_kColor = 0;
    CFont m_kFont;
    std::string m_kText;
};
