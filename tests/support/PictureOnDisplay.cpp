// Puts a picture on the display's canvas and renders it, as the display
// window does, in a process of its own: the temporary-file storage the
// canvas meets is the one this process's environment names (TMPDIR), under
// the file-size limit given, with no folder an earlier test made.
//
//   picture_on_display <width> <height> [<file-size limit in MiB>]
//
// Prints where the canvas keeps the picture ("tempfile" or "heap").
// Exit codes: 0 the display shows the picture pixel for pixel, 1 the canvas
// refused it, 2 the display shows something else, 3 the limit could not be
// set, 4 bad use.
#include "app/shell/DisplayView.h"
#include "support/FileSizeLimit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
        return 4;
    const int iWidth = atoi(argv[1]), iHeight = atoi(argv[2]);
    if (iWidth < 1 || iHeight < 1)
        return 4;
    if (argc == 4 && !LimitFileSize(argv[3]))
        return 3;

    // Every pixel differs from its neighbours, and none is black.
    CPixelBuffer kPicture;
    if (!PixelBufferCreate(&kPicture, iWidth, iHeight, PF_BGR24, 0))
        return 4;
    for (int y = 0; y < iHeight; y++)
        for (int x = 0; x < iWidth; x++)
        {
            unsigned char* p = kPicture.m_pucPixels + (size_t)y * kPicture.m_iStride + x * 3;
            p[0] = (unsigned char)((x * 7 + y * 3) | 1);
            p[1] = (unsigned char)(x * 13 + y * 29);
            p[2] = (unsigned char)(x ^ y);
        }

    // What the display window does with a new picture, in a window as large
    // as the picture at 100 %.
    int iResult = 0;
    {
        CDisplayView kView;
        if (!kView.SetWindowSize(iWidth, iHeight))
            return 4;
        const bool bTaken = kView.GetCanvas().SetBackgroundImage(&kPicture, true);
        const CPixelBuffer& rkKept = kView.GetCanvas().GetLayer(0)->m_kImage;
        printf("%s\n", !PixelBufferHasPixels(&rkKept)     ? "none"
                       : rkKept.m_sStorage == PS_TEMPFILE ? "tempfile"
                                                          : "heap");
        kView.SetCanvasSize(iWidth, iHeight, 0);
        kView.UpdateZoom(1.0f);
        kView.UpdateView(true);
        const CPixelBuffer* pkShown = kView.GetImageBitmap();
        bool bSame = pkShown && pkShown->m_iWidth >= iWidth && pkShown->m_iHeight >= iHeight;
        for (int y = 0; bSame && y < iHeight; y++)
            bSame = memcmp(pkShown->m_pucPixels + (size_t)y * pkShown->m_iStride,
                           kPicture.m_pucPixels + (size_t)y * kPicture.m_iStride,
                           (size_t)iWidth * 3) == 0;
        iResult = !bTaken ? 1 : bSame ? 0 : 2;
    }
    PixelBufferDestroy(&kPicture);
    return iResult;
}
