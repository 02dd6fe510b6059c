// The program's bitmaps: PNG files of app/res/bitmaps taken in whole at build
// time (their folder comes from the build as PLENNIX_RES_SOURCE_DIR, with a
// trailing '/'). Adding one is one PLENNIX_BITMAP line and one table row.
#include "app/res/ProgramResources.h"
#include "app/res/ResourceIds.h"

#define PLENNIX_BITMAP(symbol, file)                                                               \
    __asm__(".section .rodata\n"                                                                   \
            ".balign 16\n" #symbol ":\n"                                                           \
            ".incbin \"" PLENNIX_RES_SOURCE_DIR "bitmaps/" file "\"\n" #symbol "_end:\n"           \
            ".previous\n");                                                                        \
    extern "C" const BYTE symbol[];                                                                \
    extern "C" const BYTE symbol##_end[];

PLENNIX_BITMAP(plennix_bmp_demo_picture, "demo_picture.png")
PLENNIX_BITMAP(plennix_bmp_demo_skin, "demo_skin.png")
PLENNIX_BITMAP(plennix_bmp_about_board, "about_board.png")
PLENNIX_BITMAP(plennix_bmp_about_book, "about_book.png")

namespace
{
SBitmapResource Entry(UINT id, const BYTE* begin, const BYTE* end)
{
    return SBitmapResource{id, begin, (size_t)(end - begin)};
}
} // namespace

std::span<const SBitmapResource> ProgramBitmaps()
{
    static const SBitmapResource kBitmaps[] = {
        Entry(IDB_DEMO_PICTURE, plennix_bmp_demo_picture, plennix_bmp_demo_picture_end),
        Entry(IDB_DEMO_SKIN, plennix_bmp_demo_skin, plennix_bmp_demo_skin_end),
        Entry(IDB_ABOUT_BOARD, plennix_bmp_about_board, plennix_bmp_about_board_end),
        Entry(IDB_ABOUT_BOOK, plennix_bmp_about_book, plennix_bmp_about_book_end),
    };
    return kBitmaps;
}
