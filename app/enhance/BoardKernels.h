#pragma once
// Image kernels that clean a whiteboard photo. They work in place on a row set:
// an array of row pointers, each to width x 3 bytes (blue, green, red), with
// width and height handled as unsigned 16-bit values. Rows are addressed in
// the order of the array; the caller decides which picture row comes first.

#include "platform/win/WinTypes.h"

#include <cstdint>

// (306 R + 601 G + 117 B) >> 10 of a three-byte pixel: the luma of the
// kernels and of the page detection's grey copy.
inline int Luma10(const BYTE* pixel)
{
    return (306 * pixel[2] + 601 * pixel[1] + 117 * pixel[0]) >> 10;
}
void SwapPixels(BYTE* a, BYTE* b);
// Sorts the three-byte pixels first..last (inclusive) of a packed array in
// place, ascending by Luma10; equal lumas keep their order.
void SortByLuma(BYTE* pixels, int first, int last);

// The fixed tone curves (256 entries each).
const BYTE* GetDarkenCurve();
const BYTE* GetContrastCurve();
// Five stroke curves in one table, curve r at offset 256 r; curve 0 is the
// final whitening curve.
const BYTE* GetStrokeCurves();

void ApplyCurve(BYTE** rows, WORD width, WORD height, const BYTE* curve);
void ApplyDarkenCurve(BYTE** rows, WORD width, WORD height);
void ApplyContrastCurve(BYTE** rows, WORD width, WORD height);

// Second darkest of each 2 x 2 group; border rows and columns are kept.
void RankFilter2x2(BYTE** rows, WORD width, WORD height);
// 2v - mean of the 3 x 3 neighbourhood; border rows and columns are kept.
void Sharpen3x3(BYTE** rows, WORD width, WORD height);
// Scales each channel so that its mean meets the picture's luma.
void GreyWorldBalance(BYTE** rows, WORD width, WORD height);

struct SBlockStats
{
    unsigned int m_auiHistogram[256]; // luma histogram, taken before the balance
    int m_iMean;                      // integer mean luma
    int64_t m_iDeviation;             // sum of squared deviations from the mean
    int m_iCount;                     // pixel count
};

// Luma statistics of the block at (x, y) of w x h pixels; a flat block that is
// not black is colour-balanced in place.
void BlockLumaStatsBgr(BYTE** rows, int x, int y, int w, int h, SBlockStats& stats);
// White level (16.16) of a block of w x h pixels from its luma histogram.
int32_t BlockWhiteLevel(const unsigned int* histogram, int w, int h);
// k-th neighbour (k = 1..48) in three square rings around a block; false for
// any other k.
bool SpiralOffset(int& rowOffset, int& columnOffset, int k);
// Makes the board's background uniformly white, block by block.
void LevelWhiteByBlocksBgr(BYTE** rows, WORD width, WORD height, int blockSize);

// The background threshold of the board's background setting (0..100):
// int(295 - (background x 2.75 + 20)); a higher setting whitens more.
int BackgroundThreshold(int background);
// The detail threshold of the detail setting (0..100): int(detail x 2.55);
// a lower setting whitens more.
int DetailThreshold(int detail);
// Every pixel whose red and green both exceed the threshold becomes white;
// blue is not looked at.
void WhitenDetail(BYTE** rows, WORD width, WORD height, int threshold);
// Every pixel whose three values all exceed the threshold of its zone
// becomes white: threshold - 20 within 100 pixels of an edge, the threshold
// itself from 200 pixels in, threshold - 5 in between.
void WhitenBackground(BYTE** rows, WORD width, WORD height, int threshold);
// firstCurve, WhitenDetail, WhitenBackground and lastCurve (when not NULL)
// in one pass: the same bytes as the four steps one after another.
void FinishBoardRows(BYTE** rows, WORD width, WORD height, const BYTE* firstCurve,
                     int detailThreshold, int backgroundThreshold, const BYTE* lastCurve);

// The flags of the whiteboard kernel chain: the rank filter runs with
// BOARD_FILTER_ALL or BOARD_FILTER_RANK, the final whitening curve with
// BOARD_FILTER_ALL or BOARD_FILTER_WHITEN.
enum
{
    BOARD_FILTER_ALL = 1,
    BOARD_FILTER_WHITEN = 2,
    BOARD_FILTER_RANK = 4,
};
