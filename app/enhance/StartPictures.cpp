#include "app/enhance/StartPictures.h"

// The raw files are taken in whole at build time; their folder comes from the
// build (PLENNIX_RES_SOURCE_DIR, with a trailing '/').
__asm__(".section .rodata\n"
        ".balign 16\n"
        "plennix_start_book:\n"
        ".incbin \"" PLENNIX_RES_SOURCE_DIR "start_book.raw\"\n"
        "plennix_start_book_end:\n"
        ".balign 16\n"
        "plennix_start_board:\n"
        ".incbin \"" PLENNIX_RES_SOURCE_DIR "start_board.raw\"\n"
        "plennix_start_board_end:\n"
        ".previous\n");

extern "C" const BYTE plennix_start_book[];
extern "C" const BYTE plennix_start_book_end[];
extern "C" const BYTE plennix_start_board[];
extern "C" const BYTE plennix_start_board_end[];

const BYTE* GetStartPicture(int id, size_t& size)
{
    if (id == 202)
    {
        size = (size_t)(plennix_start_book_end - plennix_start_book);
        return plennix_start_book;
    }
    if (id == 203)
    {
        size = (size_t)(plennix_start_board_end - plennix_start_board);
        return plennix_start_board;
    }
    size = 0;
    return nullptr;
}
