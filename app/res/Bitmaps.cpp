// The program's bitmaps and icons: PNG files of app/res/bitmaps taken in
// whole at build time (their folder comes from the build as
// PLENNIX_RES_SOURCE_DIR, with a trailing '/'). Adding one is one
// PLENNIX_BITMAP line and one table row.
#include "app/res/ProgramResources.h"
#include "app/res/ResourceIds.h"

#define PLENNIX_BITMAP(symbol, file)                                                               \
    __asm__(".section .rodata\n"                                                                   \
            ".balign 16\n" #symbol ":\n"                                                           \
            ".incbin \"" PLENNIX_RES_SOURCE_DIR "bitmaps/" file "\"\n" #symbol "_end:\n"           \
            ".previous\n");                                                                        \
    extern "C" const BYTE symbol[];                                                                \
    extern "C" const BYTE symbol##_end[];

// A line here only embeds the bytes; a picture gets its id from a row in the tables below. Symbols
// must be unique, as each one defines two labels and a repeated label stops the assembler, as does
// a file that cannot be found. The bytes go in as they are, PNG or BMP, and the rows pass on no
// format, so whoever decodes them has to tell it from the data.
PLENNIX_BITMAP(plennix_bmp_demo_picture, "demo_picture.png")
PLENNIX_BITMAP(plennix_bmp_demo_skin, "demo_skin.png")
PLENNIX_BITMAP(plennix_bmp_panel_board_step1, "panel_board_step1.png")
PLENNIX_BITMAP(plennix_bmp_panel_board_step2, "panel_board_step2.png")
PLENNIX_BITMAP(plennix_bmp_panel_book_step1, "panel_book_step1.png")
PLENNIX_BITMAP(plennix_bmp_panel_book_step2, "panel_book_step2.png")
PLENNIX_BITMAP(plennix_bmp_panel_auto_resize_off, "panel_auto_resize_off.png")
PLENNIX_BITMAP(plennix_bmp_panel_auto_resize_on, "panel_auto_resize_on.png")
PLENNIX_BITMAP(plennix_bmp_panel_deskew_on, "panel_deskew_on.png")
PLENNIX_BITMAP(plennix_bmp_panel_deskew_off, "panel_deskew_off.png")
PLENNIX_BITMAP(plennix_bmp_panel_crop_on, "panel_crop_on.png")
PLENNIX_BITMAP(plennix_bmp_panel_crop_off, "panel_crop_off.png")
PLENNIX_BITMAP(plennix_bmp_panel_style_closed, "panel_style_closed.png")
PLENNIX_BITMAP(plennix_bmp_panel_style_fold, "panel_style_fold.png")
PLENNIX_BITMAP(plennix_bmp_panel_style_open, "panel_style_open.png")

PLENNIX_BITMAP(plennix_bmp_about_board, "about_board.png")
PLENNIX_BITMAP(plennix_bmp_about_book, "about_book.png")

PLENNIX_BITMAP(plennix_bmp_status_gif, "status_gif.png")
PLENNIX_BITMAP(plennix_bmp_status_jpeg, "status_jpeg.png")
PLENNIX_BITMAP(plennix_bmp_status_bmp, "status_bmp.png")

PLENNIX_BITMAP(plennix_bmp_toolbar_board_small, "toolbar_board_small.bmp")
PLENNIX_BITMAP(plennix_bmp_toolbar_book_small, "toolbar_book_small.bmp")
PLENNIX_BITMAP(plennix_bmp_toolbar_book, "toolbar_book.png")
PLENNIX_BITMAP(plennix_bmp_toolbar_book_disabled, "toolbar_book_disabled.png")
PLENNIX_BITMAP(plennix_bmp_toolbar_board, "toolbar_board.png")
PLENNIX_BITMAP(plennix_bmp_toolbar_board_disabled, "toolbar_board_disabled.png")

PLENNIX_BITMAP(plennix_icon_book_16, "icon_book_16.png")
PLENNIX_BITMAP(plennix_icon_book_32, "icon_book_32.png")
PLENNIX_BITMAP(plennix_icon_book_48, "icon_book_48.png")
PLENNIX_BITMAP(plennix_icon_board_16, "icon_board_16.png")
PLENNIX_BITMAP(plennix_icon_board_32, "icon_board_32.png")
PLENNIX_BITMAP(plennix_icon_board_48, "icon_board_48.png")

namespace
{
// Makes a row from the two labels of one embedded file. Both must come from the same symbol: a
// mixed pair still compiles, but its size then has nothing to do with the picture.
SBitmapResource Entry(UINT id, const BYTE* begin, const BYTE* end)
{
    // The end label stands just past the last byte, so the difference is the exact file size:
    // labels at 0x1000 and 0x1400 give 1024. The row points into read-only program data, so there
    // is nothing to free.
    return SBitmapResource{id, begin, (size_t)(end - begin)};
}

// The same for an icon image. Its pixel size is not passed on; the row holds the id, the address
// and the byte count.
SIconResource IconImage(UINT id, const BYTE* begin, const BYTE* end)
{
    return SIconResource{id, begin, (size_t)(end - begin)};
}
} // namespace

// The main window's icons of the two modes, at 16, 32 and 48 pixels (drawn
// by make_toolbar_bitmaps.py).
std::span<const SIconResource> ProgramIcons()
{
    // The three sizes of an icon share one id, so an id alone does not pick a single row. Icons
    // need a table apart from the bitmaps because the numbers overlap: 182 is IDI_BOOK_ICON here
    // and IDB_AUTO_RESIZE_OFF there.
    static const SIconResource icons[] = {
        IconImage(IDI_BOOK_ICON, plennix_icon_book_16, plennix_icon_book_16_end),
        IconImage(IDI_BOOK_ICON, plennix_icon_book_32, plennix_icon_book_32_end),
        IconImage(IDI_BOOK_ICON, plennix_icon_book_48, plennix_icon_book_48_end),
        IconImage(IDI_BOARD_ICON, plennix_icon_board_16, plennix_icon_board_16_end),
        IconImage(IDI_BOARD_ICON, plennix_icon_board_32, plennix_icon_board_32_end),
        IconImage(IDI_BOARD_ICON, plennix_icon_board_48, plennix_icon_board_48_end),
    };
    // The span only refers to the array, which is static and so outlives the call.
    return icons;
}

// Lists every embedded picture except the window icons. The rows are filled on the first call, so
// the table is ready even for a caller that runs during the start-up of another source file's
// globals.
std::span<const SBitmapResource> ProgramBitmaps()
{
    // Each id must appear once here. The IDI_FILE_ pictures of the status bar belong to this table
    // despite their prefix, so they are found as bitmaps and not as icons.
    static const SBitmapResource bitmaps[] = {
        Entry(IDB_DEMO_PICTURE, plennix_bmp_demo_picture, plennix_bmp_demo_picture_end),
        Entry(IDB_DEMO_SKIN, plennix_bmp_demo_skin, plennix_bmp_demo_skin_end),
        Entry(IDB_BOARD_STEP1, plennix_bmp_panel_board_step1, plennix_bmp_panel_board_step1_end),
        Entry(IDB_BOARD_STEP2, plennix_bmp_panel_board_step2, plennix_bmp_panel_board_step2_end),
        Entry(IDB_BOOK_STEP1, plennix_bmp_panel_book_step1, plennix_bmp_panel_book_step1_end),
        Entry(IDB_BOOK_STEP2, plennix_bmp_panel_book_step2, plennix_bmp_panel_book_step2_end),
        Entry(IDB_AUTO_RESIZE_OFF, plennix_bmp_panel_auto_resize_off,
              plennix_bmp_panel_auto_resize_off_end),
        Entry(IDB_AUTO_RESIZE_ON, plennix_bmp_panel_auto_resize_on,
              plennix_bmp_panel_auto_resize_on_end),
        Entry(IDB_DESKEW_ON, plennix_bmp_panel_deskew_on, plennix_bmp_panel_deskew_on_end),
        Entry(IDB_DESKEW_OFF, plennix_bmp_panel_deskew_off, plennix_bmp_panel_deskew_off_end),
        Entry(IDB_CROP_ON, plennix_bmp_panel_crop_on, plennix_bmp_panel_crop_on_end),
        Entry(IDB_CROP_OFF, plennix_bmp_panel_crop_off, plennix_bmp_panel_crop_off_end),
        Entry(IDB_STYLE_CLOSED, plennix_bmp_panel_style_closed, plennix_bmp_panel_style_closed_end),
        Entry(IDB_STYLE_FOLD, plennix_bmp_panel_style_fold, plennix_bmp_panel_style_fold_end),
        Entry(IDB_STYLE_OPEN, plennix_bmp_panel_style_open, plennix_bmp_panel_style_open_end),

        Entry(IDB_ABOUT_BOARD, plennix_bmp_about_board, plennix_bmp_about_board_end),
        Entry(IDB_ABOUT_BOOK, plennix_bmp_about_book, plennix_bmp_about_book_end),

        Entry(IDI_FILE_GIF, plennix_bmp_status_gif, plennix_bmp_status_gif_end),
        Entry(IDI_FILE_JPEG, plennix_bmp_status_jpeg, plennix_bmp_status_jpeg_end),
        Entry(IDI_FILE_BMP, plennix_bmp_status_bmp, plennix_bmp_status_bmp_end),

        Entry(IDB_TOOLBAR_BOARD_SMALL, plennix_bmp_toolbar_board_small,
              plennix_bmp_toolbar_board_small_end),
        Entry(IDB_TOOLBAR_BOOK_SMALL, plennix_bmp_toolbar_book_small,
              plennix_bmp_toolbar_book_small_end),
        Entry(IDB_TOOLBAR_BOOK_24, plennix_bmp_toolbar_book, plennix_bmp_toolbar_book_end),
        Entry(IDB_TOOLBAR_BOOK_24_DISABLED, plennix_bmp_toolbar_book_disabled,
              plennix_bmp_toolbar_book_disabled_end),
        Entry(IDB_TOOLBAR_BOARD_24, plennix_bmp_toolbar_board, plennix_bmp_toolbar_board_end),
        Entry(IDB_TOOLBAR_BOARD_24_DISABLED, plennix_bmp_toolbar_board_disabled,
              plennix_bmp_toolbar_board_disabled_end),
    };
    return bitmaps;
}
