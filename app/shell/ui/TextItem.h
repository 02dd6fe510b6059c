#pragma once
// One block of text that a skinned dialog draws over its picture: its
// rectangle in the dialog's client pixels, its colour, font and text, drawn
// wrapped at words. The About box fills one from its language text, a
// descriptor of nine comma-separated fields:
//
//     x,y,w,h,face,size,style,colour,text
//
// x, y, w, h: integers (the rectangle is x, y to x + w, y + h); face: taken
// as written, at most 31 characters; size: tenths, the font height is
// -(|size| / 10 + 0.5) truncated; style: any of B (bold), I, U, S in either
// case, other characters ignored; colour: "#" and hexadecimal digits giving
// the COLORREF itself (0x00BBGGRR), or decimal digits; text: the rest,
// commas included. Numbers read as far as they are digits (a leading sign
// for the integers), so a field with other characters gives what could be
// read; a field not reached keeps 0, an empty face, no style or an empty
// text.

#include "platform/ui/Font.h"

#include <string>

class CTextItem
{
public:
    // Longest face name a font takes, in characters.
    static constexpr size_t MAX_FACE_CHARS = 31;
    // Longest text, in characters, before and after a replacement.
    static constexpr size_t MAX_TEXT_CHARS = 2047;

    // Fills rectangle, font, colour and text from a descriptor; an empty
    // one changes nothing.
    void Parse(const std::string& descriptor);
    // Replaces every occurrence of placeholder in the text, left to right;
    // the result stops at MAX_TEXT_CHARS characters.
    void ReplacePlaceholder(const std::string& placeholder, const std::string& replacement);

    RECT m_rcItem = {0, 0, 0, 0};
    COLORREF m_kColor = 0;
    CFont m_kFont;
    std::string m_kText;
};
