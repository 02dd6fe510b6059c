#pragma once
// Every frame of an animated picture file through MagickCore, under the same
// rules as the single-frame reader: the bytes are read here, the coder is
// chosen from them (GIF for animations; BMP and JPEG give one frame through
// the single-frame reader), and the frame count and every frame's size are
// checked before the decoder allocates for them.

#include "engine/core/Image.h"
#include "engine/core/MagickIO.h"
#include "engine/core/SmartPointer.h"

#include <vector>

struct SMagickFrame
{
    SmartPointer<KD::CImage> spkImage;
    int iTag = 0;   // the frame's disposal method
    int iDelay = 0; // hundredths of a second
    int iX = 0;     // placement within the animation
    int iY = 0;
    unsigned char aucColour[3] = {0, 0, 0}; // background colour, R G B
};

// The file's frames, each a new image with the given storage: PF_BGRA32 when
// the frame has alpha, else PF_BGR24, with its resolution in dpi. False (no
// frames) for anything unreadable or beyond MagickLimits() (each frame, and
// their number and pixels together).
bool MagickReadFrames(const char* pcPath, int iStorage, std::vector<SMagickFrame>& rkFrames);
// The same from a file's bytes already in memory.
bool MagickReadFramesBytes(const unsigned char* pucData, size_t uiSize, int iStorage,
                           std::vector<SMagickFrame>& rkFrames);

// Animations whose frames the decoder made other than the walk before it
// found them (and which were refused for it), so that a test can see that
// the two agree.
unsigned long MagickFrameWalkMisses();

// Dots per inch from a resolution and its unit: per centimetre x 2.54 + 0.5,
// undefined units 300, per inch unchanged; truncated.
int MagickFrameDpi(double dResolution, int iUnits);
