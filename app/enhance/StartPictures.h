#pragma once
// The two start pictures, built into the program from app/res/start_book.raw
// and app/res/start_board.raw (made by app/res/make_start_pictures.py).

#include "platform/win/WinTypes.h"

#include <cstddef>

// The raw bytes of "BIN" resource 202 (book) or 203 (whiteboard); none, with
// size 0, for any other id.
const BYTE* GetStartPicture(int id, size_t& size);
