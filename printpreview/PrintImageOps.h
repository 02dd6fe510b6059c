#pragma once
// The two pixel operations only printing needs: a nearest-neighbour
// stretched copy between rectangles, with which the page composer draws a
// picture into the preview page, and a separable box blur that smooths the
// preview page after a picture was enlarged. Image operations forward to the
// pixel-buffer functions, as the engine's own do.

#include "engine/core/Image.h"
#include "engine/core/PixelBuffer.h"

// Copies the source rectangle onto the destination rectangle, scaling by
// nearest neighbour: destination column dx takes source column
// floor(position * dstW / srcW inverse). The formats must match; a
// destination rectangle that leaves the destination buffer is cut at its
// edges (on the left and top too: the part that falls off is skipped in the
// source as well). When source and destination are one buffer the copy goes
// through a temporary. False for different formats, a buffer without pixels
// or a source rectangle without width or height.
bool PixelBufferStretchCopy(CPixelBuffer* target, int dstX, int dstY, int dstW, int dstH,
                            const CPixelBuffer* source, int srcX, int srcY, int srcW, int srcH);

// Box blur of radius trunc(radius + 0.5) into the target (in place for
// null or the source): every channel of every pixel becomes the average of
// the pixels of its row within the radius that lie inside the picture, then
// the same down the columns. 24- and 32-bit pictures only.
bool PixelBufferBoxBlur(CPixelBuffer* src, float radius, CPixelBuffer* target);
bool BoxBlurBgra(CPixelBuffer* src, float radius, CPixelBuffer* target);
bool BoxBlurBgr(CPixelBuffer* src, float radius, CPixelBuffer* target);

bool ImageStretchCopy(KD::CImage* target, int dstX, int dstY, int dstW, int dstH,
                      const KD::CImage* source, int srcX, int srcY, int srcW, int srcH);
bool ImageBoxBlur(KD::CImage* image, float radius, KD::CImage* target);
