#pragma once
// Separable resampling of 8-bit pictures of 1 to 4 interleaved channels with
// a triangle filter in both directions and no window. When minifying, the
// filter's support grows with the scale so that every source pixel counts.

#include <cstdint>

namespace Platform
{
// One picture of the resampler: rows top-down, iStride bytes apart (at least
// iWidth * iChannels).
struct SZoomPicture
{
    int iWidth;
    int iHeight;
    int iChannels;
    int iStride;
    unsigned char* pucPixels;
};

// Resamples the whole source onto the whole target; both must have the same
// channel count. False for NULL pixels, sizes below 1, a channel count outside
// 1..4 or a stride too short for its row.
bool ZoomTriangle(const SZoomPicture& kSrc, const SZoomPicture& kDst);
} // namespace Platform
