#pragma once
// SANE's frames made into one device-independent bitmap: a 40-byte header,
// the colour table and the rows, bottom-up, each padded to 4 bytes.
//   grey, 1 bit (1 is black)   -> 1 bit, table black, white (bits inverted)
//   grey, 8 or 16 bits         -> 8 bits, 256 greys
//   RGB, or red, green and blue frames of a three-pass scanner, 1, 8 or 16
//   bits                       -> 24 bits in the order B, G, R
// 16-bit samples (native byte order) keep their high byte; a 1-bit colour
// sample is full intensity when set. An RGB line of 8 or 16 bits holds its
// pixels' R, G, B samples in turn; one of 1 bit holds, for each 8 pixels, a
// byte of red bits, then one of green, then one of blue. A frame whose
// height is not known is taken to its end in whole lines.

#include "platform/twain/TwainTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// SANE's frame formats, with its numbers.
enum EScanFrameFormat : int
{
    SCAN_FRAME_GRAY = 0,
    SCAN_FRAME_RGB = 1,
    SCAN_FRAME_RED = 2,
    SCAN_FRAME_GREEN = 3,
    SCAN_FRAME_BLUE = 4,
};

// One frame's parameters as the scanner announced them, and its bytes.
struct SScanFrame
{
    int m_iFormat = SCAN_FRAME_GRAY;
    int m_iBytesPerLine = 0;
    int m_iPixelsPerLine = 0;
    int m_iLines = 0; // -1: not known before the end of the frame
    int m_iDepth = 0;
    std::vector<uint8_t> m_kData;
};

// Largest bitmap made from a scan (header and table included).
constexpr size_t SCAN_MAX_DIB_BYTES = (size_t)1 << 30;

// Checks a frame's announced parameters before any byte of it is read:
// a known format and depth, a width, and a line long enough for it.
// TWCC_SUCCESS or the condition that refuses it.
TW_UINT16 CheckScanFrameFormat(const SScanFrame& kFrame);

// The bytes a frame announces, or 0 when its height is not known.
size_t ScanFrameExpectedBytes(const SScanFrame& kFrame);

// Builds the bitmap; iDpi goes into the header as pixels per metre. Answers
// TWCC_SUCCESS, or the condition that refuses the frames: TWCC_BADFRAME for
// a set of frames that do not make one picture, TWCC_SHORTFRAME for a frame
// with fewer bytes than it announced, TWCC_LOWMEMORY for one too large.
TW_UINT16 ConvertScanFrames(const std::vector<SScanFrame>& kFrames, int iDpi,
                            std::vector<uint8_t>& rkDib);

// What the converted picture will be, for the image information: width,
// height (-1 while not known), bits per pixel and samples per pixel.
void DescribeScanFrames(const std::vector<SScanFrame>& kFrames, int iDpi, STwImageInfo& rkInfo);
