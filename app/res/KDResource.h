#pragma once
/* What the resource library KDResource hands the program: its cursors, as
   32-bit ARGB images with their hot spots, under the resource ids the tools
   ask for. The library exports one C function, KDGetCursorTable. */

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

    enum
    {
        KD_RESOURCE_VERSION = 1,

        IDC_KD_CORNER = 0x2730,    /* a corner marker of the quadrangle edit tool */
        IDC_KD_PRINTAREA = 0x2731, /* the print-area tool while adding areas */
        IDC_KD_HAND = 0x2733,      /* the hand tool */
        IDC_KD_SIDE = 0x2740       /* a side marker of the quadrangle edit tool */
    };

    typedef struct KDCursorImage
    {
        uint32_t id;
        int32_t width;
        int32_t height;
        int32_t hotX;
        int32_t hotY;
        /* width x height pixels, rows top down, each 0xAARRGGBB. */
        const uint32_t* pixels;
    } KDCursorImage;

    typedef struct KDCursorTable
    {
        uint32_t version;
        uint32_t count;
        const KDCursorImage* cursors;
    } KDCursorTable;

    typedef const KDCursorTable* (*KDGetCursorTableProc)(void);

#define KD_GET_CURSOR_TABLE_NAME "KDGetCursorTable"

#ifdef __cplusplus
}
#endif
