// Every stage that runs in bands of rows on the worker threads gives the
// same bytes on one thread and on many, on pictures of awkward sizes: a
// single row, odd widths, heights that leave a short last band, and widths
// and heights that leave partial blocks for the whiteboard levelling.

#include "app/enhance/BoardKernels.h"
#include "app/enhance/PageGeometry.h"
#include "app/enhance/PictureFiles.h"
#include "app/shell/ImageLayer.h"
#include "engine/core/ColorOperations.h"
#include "engine/core/PixelBuffer.h"
#include "engine/core/WarpQuad.h"
#include "platform/parallel/WorkerPool.h"
#include "support/PageScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

// Width and height travel together because the stages under test take one size and build both
// their source and their target from it.
struct SSize
{
    int m_iWidth, m_iHeight;
};

// 1 row; 1 column; tiny; odd widths and heights; 7- and 15-pixel blocks
// with partial rows and columns (641 is the first width levelled by 15).
const SSize SIZES[] = {{1, 1},   {37, 1},  {1, 29},  {2, 2},    {3, 3},   {5, 4},
                       {33, 17}, {47, 31}, {97, 50}, {641, 23}, {660, 47}};

// Thread counts compared with one thread: fewer bands than rows, a count
// that leaves uneven bands, and more threads than most pictures have rows.
const int THREADS[] = {2, 3, 7, 16};

// Fixed content with what the stages react to: smooth ramps, flat patches,
// hard edges, dark strokes and noise.
void Paint(CPixelBuffer& picture, unsigned seed)
{
    // The channel count comes from the buffer, so the same painter serves the 8-bit masks, the
    // 24-bit pictures and the 32-bit ones, whose fourth byte varies like the colours.
    const int bpp = picture.m_iBytesPerPixel;
    for (int y = 0; y < picture.m_iHeight; ++y)
    {
        // The row offset is multiplied as size_t. Only width times bpp bytes of the row are
        // written below, so the padding keeps what PixelBufferCreate put there.
        unsigned char* row = picture.m_pucPixels + (size_t)y * picture.m_iStride;
        for (int x = 0; x < picture.m_iWidth; ++x)
        {
            // A linear congruential step on an unsigned value, where overflow wraps by definition.
            // The same starting seed therefore paints the same bytes on each call, which the
            // comparison between runs depends on.
            seed = seed * 1103515245u + 12345u;
            // The shifted seed lies in 0..65535, so it stays positive as an int and the remainder
            // is 0..22, which gives noise from -11 to 11.
            const int noise = (int)(seed >> 16) % 23 - 11;
            // Cells of 9 by 7 pixels, with one diagonal of cells in three left flat. At x = 27, y
            // = 0 the sum is 3, so that cell is flat; at x = 9, y = 0 it is 1 and is not.
            const bool flat = (x / 9 + y / 7) % 3 == 0;
            // Slanted lines two pixels wide, 13 pixels apart, that move two pixels left with each
            // row. They cross the borders between bands, where a stage that reads neighbouring
            // rows could go wrong.
            const bool stroke = (x + 2 * y) % 13 < 2;
            for (int c = 0; c < bpp; ++c)
            {
                // A flat cell is 230, 222, 214 in its first three channels. Elsewhere the ramp
                // runs from 60 to 249 before the noise, so the sum can reach 49 to 260.
                int v = flat ? 230 - 8 * c : 60 + (x * 7 + y * 3 + c * 40) % 190 + noise;
                if (stroke)
                    v = 25 + c * 5;
                // The clamp is needed for the top of the ramp: 249 + 11 = 260 would wrap to 4 in a
                // byte and put a dark speck in a bright area.
                row[(size_t)x * bpp + c] = (unsigned char)std::clamp(v, 0, 255);
            }
        }
    }
}

// The pixels belong to the caller, who has to pass the picture to PixelBufferDestroy. The row
// alignment is set before the create call, because that call lays out the rows.
CPixelBuffer MakePicture(int width, int height, int format, bool aligned, unsigned seed)
{
    CPixelBuffer picture;
    picture.m_sAlignRows = aligned ? 1 : 0;
    PixelBufferCreate(&picture, width, height, format, 0);
    Paint(picture, seed);
    return picture;
}

// Shape and every byte of the rows, padding included.
std::string Bytes(const CPixelBuffer& picture)
{
    // The shape goes in front, so that two results with the same number of bytes but different
    // sides do not compare equal. A 5 by 4 picture starts with "5x4/" and its format number.
    std::string out = std::to_string(picture.m_iWidth) + "x" + std::to_string(picture.m_iHeight) +
                      "/" + std::to_string(picture.m_iFormat) + ":";
    // A picture without pixels gives just the shape, so a target that a stage left empty can still
    // be compared.
    if (picture.m_pucPixels)
        out.append((const char*)picture.m_pucPixels, (size_t)picture.m_iHeight * picture.m_iStride);
    return out;
}

// A stage: builds its result from a fresh picture of the size and answers
// the bytes it left (and whether it said it worked).
using FStage = std::function<std::string(SSize)>;

// Compares a stage with itself: the result on one thread is the reference, so no expected bytes
// are stored. It shows that banding changes nothing, not that the picture is right.
class ParallelStagesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Both settings live in the platform layer and outlast the fixture. Without this, later
        // tests in the same process would go on with the 16 threads and the zero threshold of the
        // last loop.
        Platform::SetWorkerThreads(0);
        Platform::SetSplitThreshold(-1);
    }

    // The stage on one thread, then on each of the thread counts with every
    // picture split, over every size.
    void ExpectSameOnAnyThreads(const char* name, const FStage& stage)
    {
        // With the threshold at zero even the 1 by 1 picture goes through the splitting code
        // instead of a direct call.
        Platform::SetSplitThreshold(0);
        for (const SSize& size : SIZES)
        {
            // This has to be set again for each size, because the loop below left the count at 16
            // for the size before. In all a stage runs five times on each of the 11 sizes.
            Platform::SetWorkerThreads(1);
            const std::string one = stage(size);
            for (int threads : THREADS)
            {
                Platform::SetWorkerThreads(threads);
                const std::string many = stage(size);
                // A difference in length ends the helper here, though not the calling test, and is
                // reported with both lengths.
                ASSERT_EQ(one.size(), many.size())
                    << name << " " << size.m_iWidth << "x" << size.m_iHeight << " on " << threads;
                // The strings are compared inside EXPECT_TRUE so that a failure prints the name,
                // size and thread count rather than thousands of binary bytes.
                EXPECT_TRUE(one == many) << name << " " << size.m_iWidth << "x" << size.m_iHeight
                                         << " differs on " << threads << " threads";
            }
        }
    }
};

// Runs op(source, target) on fresh pictures and answers its result and the
// target's bytes.
std::string Into(SSize s, int format, bool aligned,
                 const std::function<bool(CPixelBuffer*, CPixelBuffer*)>& op)
{
    // The source is painted anew with the same seed on each call, since some operations change it.
    // Reusing one would feed the second run the output of the first.
    CPixelBuffer source = MakePicture(s.m_iWidth, s.m_iHeight, format, aligned, 7);
    CPixelBuffer target;
    // The target starts without pixels; the operation has to create them, and the alignment flag
    // tells it which kind of rows to make.
    target.m_sAlignRows = aligned ? 1 : 0;
    const bool done = op(&source, &target);
    // The answer is part of the string, so a stage may refuse a size as long as it refuses on each
    // thread count. The source is included too: it holds the result of the in-place operations,
    // and for the others it shows that the input came out the same.
    std::string out = (done ? "done " : "failed ") + Bytes(target) + "|" + Bytes(source);
    PixelBufferDestroy(&source);
    PixelBufferDestroy(&target);
    return out;
}

// A quadrangle well inside a picture of the size, tilted.
void InnerQuad(SSize s, POINT quad[4])
{
    // The corners run from top left clockwise. For 97 by 50 they are (12, 8), (87, 5), (83, 43)
    // and (16, 44), so no side is level or upright; for 1 by 1 they all fall on (0, 0).
    const int w = s.m_iWidth, h = s.m_iHeight;
    quad[0] = {w / 8, h / 6};
    quad[1] = {w - 1 - w / 10, h / 9};
    quad[2] = {w - 1 - w / 7, h - 1 - h / 8};
    quad[3] = {w / 6, h - 1 - h / 10};
}

// A row set over a packed copy, bottom row first as the whiteboard chain
// gets it.
struct SRows
{
    // Owns the memory that the row pointers below point into, so the pointers are good just as
    // long as this object lives.
    CPixelBuffer m_kPicture;
    std::vector<BYTE*> m_kRows;
    explicit SRows(SSize s) : m_kPicture(MakePicture(s.m_iWidth, s.m_iHeight, PF_BGR24, false, 11))
    {
        // Pointer 0 is the last row of the picture and the last pointer is row 0: for a height of
        // 4 the order is 3, 2, 1, 0. A kernel that reaches for the next row thus moves up in
        // memory.
        for (int y = s.m_iHeight - 1; y >= 0; --y)
            m_kRows.push_back(m_kPicture.m_pucPixels + (size_t)y * m_kPicture.m_iStride);
    }
    ~SRows() { PixelBufferDestroy(&m_kPicture); }
    BYTE** Rows() { return m_kRows.data(); }
    // The kernels take 16-bit sizes. The largest side in SIZES is 660, so the cast loses nothing.
    WORD W() const { return (WORD)m_kPicture.m_iWidth; }
    WORD H() const { return (WORD)m_kPicture.m_iHeight; }
};

// The kernels answer nothing and change the rows where they are, so the result is read from the
// picture behind the pointers, in memory order.
std::string Kernel(SSize s, const std::function<void(SRows&)>& kernel)
{
    SRows rows(s);
    kernel(rows);
    return Bytes(rows.m_kPicture);
}

} // namespace

TEST_F(ParallelStagesTest, CopiesFillsAndBlits)
{
    // Packed and aligned rows both matter here: with padding, a copy or fill of whole rows covers
    // different byte ranges than one of the pixels alone, and Bytes sees the padding.
    for (bool aligned : {false, true})
    {
        ExpectSameOnAnyThreads("copy", [&](SSize s)
                               { return Into(s, PF_BGR24, aligned, PixelBufferCopy); });
        ExpectSameOnAnyThreads("fill",
                               [&](SSize s)
                               {
                                   // The fill works on the source and leaves the target empty; the
                                   // filled bytes reach the comparison through the source half of
                                   // the string.
                                   return Into(s, PF_BGR24, aligned,
                                               [](CPixelBuffer* src, CPixelBuffer*)
                                               { return PixelBufferFill(src, 0x00C08040u); });
                               });
        ExpectSameOnAnyThreads("create filled",
                               [&](SSize s)
                               {
                                   return Into(s, PF_BGR24, aligned,
                                               [&](CPixelBuffer*, CPixelBuffer* out) {
                                                   // The fill colour makes creation itself a stage with
                                                   // rows to write. The painted source has no part in
                                                   // it and must come out as it went in.
                                                   return PixelBufferCreate(out, s.m_iWidth,
                                                                            s.m_iHeight, PF_BGR24,
                                                                            0xFFFFFFFFu);
                                               });
                               });
        ExpectSameOnAnyThreads("blit",
                               [&](SSize s)
                               {
                                   return Into(s, PF_BGR24, aligned,
                                               [&](CPixelBuffer* src, CPixelBuffer* out)
                                               {
                                                   // The target is created white first, and the blit
                                                   // runs only if that worked. A 5 by 4 source goes
                                                   // into an 8 by 6 target at (2, 1), so columns 0, 1
                                                   // and 7 and rows 0 and 5 stay white and show a band
                                                   // that writes too far.
                                                   return PixelBufferCreate(
                                                              out, s.m_iWidth + 3, s.m_iHeight + 2,
                                                              PF_BGR24, 0x00FFFFFFu) &&
                                                          PixelBufferBlit(out, 2, 1, src, 0, 0,
                                                                          s.m_iWidth, s.m_iHeight);
                                               });
                               });
    }
}

TEST_F(ParallelStagesTest, FormatConversions)
{
    const int pairs[][2] = {{PF_BGR24, PF_BGRA32},
                            {PF_BGRA32, PF_BGR24},
                            {PF_BGR24, PF_RGB565},
                            {PF_BGRA32, PF_RGB565}};
    // Without a target the conversion leaves its result in the source, where the pixel size
    // changes under the same picture. Into compares the source as well, so both ways are covered
    // by one check.
    for (const auto& pair : pairs)
        for (bool inPlace : {false, true})
            ExpectSameOnAnyThreads("convert",
                                   [&](SSize s)
                                   {
                                       return Into(s, pair[0], true,
                                                   [&](CPixelBuffer* src, CPixelBuffer* out) {
                                                       return PixelBufferConvert(
                                                           src, pair[1], inPlace ? nullptr : out);
                                                   });
                                   });
}

TEST_F(ParallelStagesTest, ResizesAndQuarterTurns)
{
    // Up and down along each axis, and across the resampler's chunks of rows.
    const double scales[][2] = {{0.5, 0.5}, {2.0, 1.5}, {0.7, 1.9}, {1.3, 0.4}, {0.17, 3.1}};
    for (int format : {PF_BGR24, PF_BGRA32})
        for (const auto& scale : scales)
        {
            // The smooth resize gets packed rows and the nearest one aligned rows, so between them
            // both layouts are used.
            ExpectSameOnAnyThreads("resize",
                                   [&](SSize s)
                                   {
                                       // Small sides would become zero: 1 * 0.17 truncates to 0
                                       // and is raised to 1. A 33 by 17 picture at (0.17, 3.1)
                                       // becomes 5 by 52.
                                       const int w = std::max(1, (int)(s.m_iWidth * scale[0]));
                                       const int h = std::max(1, (int)(s.m_iHeight * scale[1]));
                                       return Into(s, format, false,
                                                   [&](CPixelBuffer* src, CPixelBuffer* out)
                                                   { return PixelBufferResize(src, w, h, out); });
                                   });
            ExpectSameOnAnyThreads("nearest",
                                   [&](SSize s)
                                   {
                                       const int w = std::max(1, (int)(s.m_iWidth * scale[0]));
                                       const int h = std::max(1, (int)(s.m_iHeight * scale[1]));
                                       return Into(
                                           s, format, true,
                                           [&](CPixelBuffer* src, CPixelBuffer* out)
                                           { return PixelBufferResizeNearest(src, w, h, out); });
                                   });
        }
    // A quarter turn swaps the sides, so the 37 by 1 picture has a single source row but 37 target
    // rows, and the 1 by 29 picture the reverse. Bands over either side meet both extremes.
    for (bool counter : {false, true})
        ExpectSameOnAnyThreads("quarter turn",
                               [&](SSize s)
                               {
                                   return Into(s, PF_BGR24, true,
                                               [&](CPixelBuffer* src, CPixelBuffer* out)
                                               { return PixelBufferRotate90(src, counter, out); });
                               });
}

TEST_F(ParallelStagesTest, ResamplerOfOneToFourChannels)
{
    for (int channels = 1; channels <= 4; ++channels)
        ExpectSameOnAnyThreads(
            "zoom",
            [&](SSize s)
            {
                // The resampler works on bare memory without a stride, so the rows are packed and
                // the pixel count is multiplied by the channels.
                std::vector<unsigned char> src((size_t)s.m_iWidth * s.m_iHeight * channels);
                // Since 37 and 251 share no factor, the values repeat only after 251 bytes.
                // Neighbouring rows and channels therefore differ, and a row read from the wrong
                // place shows.
                for (size_t i = 0; i < src.size(); ++i)
                    src[i] = (unsigned char)(i * 37 % 251);
                // Wider and lower at once, so one call enlarges across and reduces down. 97 by 50
                // becomes 146 by 17, and the added 1 keeps the height from being 0 for sources of
                // one or two rows.
                const int w = s.m_iWidth * 3 / 2 + 1, h = s.m_iHeight / 3 + 1;
                // The output starts as zeros, so a byte that the resampler leaves alone is the
                // same in each run and not whatever the memory held.
                std::string out((size_t)w * h * channels, '\0');
                const int done = ZoomResample(s.m_iWidth, s.m_iHeight, channels, src.data(), w, h,
                                              (unsigned char*)out.data());
                // The return value goes in front of the pixels, so a run that answers differently
                // fails even if the bytes agree.
                return std::to_string(done) + out;
            });
}

TEST_F(ParallelStagesTest, TurnsAndQuadrangleWarps)
{
    for (bool bilinear : {true, false})
    {
        ExpectSameOnAnyThreads(
            "rotate",
            [&](SSize s)
            {
                // The centre lies off the middle, so the turned picture is not symmetric and the
                // bands get unequal shares of picture and background.
                const float centre[2] = {s.m_iWidth * 0.45f, s.m_iHeight * 0.55f};
                return Into(
                    s, PF_BGR24, false,
                    [&](CPixelBuffer* src, CPixelBuffer* out)
                    { return PixelBufferRotate(src, centre, 0.21f, bilinear, out, 0xFFFFFFFFu); });
            });
        ExpectSameOnAnyThreads(
            "warp",
            [&](SSize s)
            {
                // Four corner pairs given as fractions, so one list serves each size. No two sides
                // are parallel, which makes the source position change unevenly from row to row.
                const float corners[8] = {0.1f, 0.05f, 0.02f, 0.9f, 0.95f, 1.0f, 0.8f, 0.0f};
                return Into(s, PF_BGRA32, true,
                            [&](CPixelBuffer* src, CPixelBuffer* out)
                            { return PixelBufferWarpQuad(src, corners, bilinear, out); });
            });
    }
}

TEST_F(ParallelStagesTest, ColourOperations)
{
    ExpectSameOnAnyThreads(
        "colour balance",
        [&](SSize s)
        {
            return Into(s, PF_BGR24, true,
                        [](CPixelBuffer* src, CPixelBuffer* out)
                        { return ApplyColorBalance(src, 30, -45, 60, TONE_MIDTONES, out); });
        });
    for (bool masked : {false, true})
        ExpectSameOnAnyThreads(
            "hue and saturation",
            [&](SSize s)
            {
                // A one-byte-per-pixel mask of the same size, painted with another seed so that
                // its pattern of noise differs from the picture's. It is made in both passes but
                // handed over only in the masked one.
                CPixelBuffer mask = MakePicture(s.m_iWidth, s.m_iHeight, PF_GRAY8, true, 3);
                std::string out =
                    Into(s, PF_BGRA32, false,
                         [&](CPixelBuffer* src, CPixelBuffer*)
                         {
                             // Given no target of its own, the operation changes the source, which
                             // Into compares.
                             return ApplyHueSaturation(src, 0.1f, -0.05f, 0.2f, 0.3f, nullptr,
                                                       masked ? &mask : nullptr, true);
                         });
                PixelBufferDestroy(&mask);
                return out;
            });
}

TEST_F(ParallelStagesTest, PageMaskFoldShadowDeskewAndThumbnail)
{
    for (bool inPlace : {false, true})
        ExpectSameOnAnyThreads("mask",
                               [&](SSize s)
                               {
                                   POINT quad[4];
                                   InnerQuad(s, quad);
                                   return Into(
                                       s, PF_BGR24, true,
                                       [&](CPixelBuffer* src, CPixelBuffer* out)
                                       {
                                           CPageGeometry geometry;
                                           // The same buffer is source and target here, so a band
                                           // that read rows belonging to another would meet pixels
                                           // already masked, and the result would depend on
                                           // timing.
                                           if (inPlace)
                                               return geometry.MaskOutsideQuad(*src, *src, quad);
                                           // The target is created black at the size of the source
                                           // before the mask is drawn into it.
                                           return PixelBufferCreate(out, s.m_iWidth, s.m_iHeight,
                                                                    PF_BGR24, 0) &&
                                                  geometry.MaskOutsideQuad(*src, *out, quad);
                                       });
                               });
    ExpectSameOnAnyThreads("fold shadow",
                           [&](SSize s)
                           {
                               const int w = s.m_iWidth, h = s.m_iHeight;
                               // A band around the fold that widens downwards by a pixel on either
                               // side. At a width of 97 it runs from 38 to 58 at the top and from
                               // 37 to 59 at the bottom. At a width of 1 its lower corners are at
                               // -1 and 1, outside the picture, so clipping is tried as well.
                               const POINT band[4] = {{w * 2 / 5, 0},
                                                      {w * 3 / 5, 0},
                                                      {w * 3 / 5 + 1, h},
                                                      {w * 2 / 5 - 1, h}};
                               const POINT fold[2] = {{w / 2, 0}, {w / 2, h}};
                               return Into(s, PF_BGR24, false,
                                           [&](CPixelBuffer* src, CPixelBuffer*)
                                           {
                                               CPageGeometry geometry;
                                               // The call's answer is not used, so the stage
                                               // reports true and the comparison rests on the
                                               // pixels of the source.
                                               geometry.ReduceFoldShadow(*src, fold, band, 70);
                                               return true;
                                           });
                           });
    ExpectSameOnAnyThreads("deskew",
                           [&](SSize s)
                           {
                               POINT quad[4];
                               InnerQuad(s, quad);
                               return Into(s, PF_BGR24, false,
                                           [&](CPixelBuffer* src, CPixelBuffer*)
                                           {
                                               CPageGeometry geometry;
                                               RECT box;
                                               return geometry.DeskewByQuadEdges(*src, quad, &box);
                                           });
                           });
    ExpectSameOnAnyThreads("thumbnail",
                           [&](SSize s)
                           {
                               return Into(s, PF_BGR24, true,
                                           [&](CPixelBuffer* src, CPixelBuffer* out)
                                           {
                                               // A new geometry object for each run, so that
                                               // nothing it remembers can pass from one thread
                                               // count to the next.
                                               CPageGeometry geometry;
                                               return geometry.MakeThumbnail(*src, *out);
                                           });
                           });
}

TEST_F(ParallelStagesTest, WhiteboardKernels)
{
    // Each entry starts from freshly painted rows. The single kernels show where a difference
    // arises; the two combined entries show that it does not appear when the stages follow one
    // another.
    const struct
    {
        const char* m_pcName;
        std::function<void(SRows&)> m_kRun;
    } kernels[] = {
        {"curve", [](SRows& r) { ApplyContrastCurve(r.Rows(), r.W(), r.H()); }},
        {"rank", [](SRows& r) { RankFilter2x2(r.Rows(), r.W(), r.H()); }},
        {"sharpen", [](SRows& r) { Sharpen3x3(r.Rows(), r.W(), r.H()); }},
        {"grey world", [](SRows& r) { GreyWorldBalance(r.Rows(), r.W(), r.H()); }},
        {"level by 7", [](SRows& r) { LevelWhiteByBlocksBgr(r.Rows(), r.W(), r.H(), 7); }},
        {"level by 15", [](SRows& r) { LevelWhiteByBlocksBgr(r.Rows(), r.W(), r.H(), 15); }},
        {"detail", [](SRows& r) { WhitenDetail(r.Rows(), r.W(), r.H(), 120); }},
        {"background", [](SRows& r) { WhitenBackground(r.Rows(), r.W(), r.H(), 150); }},
        {"chain",
         [](SRows& r)
         {
             // Each call works on the rows the previous one left, so a byte that differs early is
             // carried through the later ones.
             ApplyDarkenCurve(r.Rows(), r.W(), r.H());
             RankFilter2x2(r.Rows(), r.W(), r.H());
             Sharpen3x3(r.Rows(), r.W(), r.H());
             GreyWorldBalance(r.Rows(), r.W(), r.H());
             // The two pictures of 641 and 660 pixels are levelled in blocks of 15 and the nine
             // narrower ones in blocks of 7, so the chain goes through both block sizes.
             LevelWhiteByBlocksBgr(r.Rows(), r.W(), r.H(), r.W() < 640 ? 7 : 15);
             ApplyContrastCurve(r.Rows(), r.W(), r.H());
             // The stroke curves lie one after another with 256 entries each, so this offset picks
             // the third, while the last step of the chain uses the first.
             ApplyCurve(r.Rows(), r.W(), r.H(), GetStrokeCurves() + 2 * 256);
             WhitenDetail(r.Rows(), r.W(), r.H(), DetailThreshold(80));
             WhitenBackground(r.Rows(), r.W(), r.H(), BackgroundThreshold(20));
             ApplyCurve(r.Rows(), r.W(), r.H(), GetStrokeCurves());
         }},
        {"finish",
         [](SRows& r)
         {
             // Takes the curves and thresholds in one call, where the chain makes a call for each.
             // It runs on the painted rows directly, not on levelled ones.
             FinishBoardRows(r.Rows(), r.W(), r.H(), GetContrastCurve(), DetailThreshold(80),
                             BackgroundThreshold(20), GetStrokeCurves());
         }},
    };
    for (const auto& kernel : kernels)
        ExpectSameOnAnyThreads(kernel.m_pcName, [&](SSize s) { return Kernel(s, kernel.m_kRun); });
}

TEST_F(ParallelStagesTest, PictureFilesWrittenAndReadBack)
{
    // The image library's copy of a picture is filled and read in bands.
    CTempFolder folder;
    // Without a folder the paths below would lead elsewhere, so the test ends here.
    ASSERT_FALSE(folder.Path().empty());
    const struct
    {
        int m_iFormat;
        const char* m_pcName;
    } files[] = {{PF_BGR24, "a.jpg"}, {PF_BGR24, "a.bmp"}, {PF_BGRA32, "b.bmp"}};
    for (const auto& file : files)
        ExpectSameOnAnyThreads(
            file.m_pcName,
            [&](SSize s)
            {
                const std::string path = folder / file.m_pcName;
                // Removes the file of the previous run. Otherwise a save that failed would leave
                // that file to be read back, and the failure could look like an equal result. On
                // the first run there is nothing to remove, so the answer is ignored.
                unlink(path.c_str());
                CPixelBuffer picture =
                    MakePicture(s.m_iWidth, s.m_iHeight, file.m_iFormat, true, 5);
                std::string out =
                    PixelBufferSaveFile(&picture, path.c_str(), 90) ? "saved " : "not ";
                // The picture is gone before the file is read, so what follows can come only from
                // the file.
                PixelBufferDestroy(&picture);
                // The encoded bytes are compared as well as the decoded picture. JPEG is lossy,
                // but the same input with the same quality must still give the same file.
                if (FILE* f = fopen(path.c_str(), "rb"))
                {
                    char buffer[4096];
                    size_t n;
                    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
                        out.append(buffer, n);
                    fclose(f);
                }
                CPixelBuffer read;
                // A failed load is noted in the string, and the shape that Bytes gives then stands
                // in for the pixels.
                out += PixelBufferLoadFile(&read, path.c_str()) ? " read " : " unread ";
                out += Bytes(read);
                PixelBufferDestroy(&read);
                return out;
            });
}

TEST_F(ParallelStagesTest, PageDetection)
{
    // Photos of open books, tilted either way and cut off at a side, through
    // the detection copy and the Hough votes.
    const struct
    {
        int m_iWidth, m_iHeight;
        double m_dAngle, m_dCentreX;
    } scenes[] = {
        {640, 480, 3, 320}, {800, 600, -5, 300}, {517, 389, 1.5, 120}, {480, 640, -2, 240}};
    // This test does not go through the helper, since it has its own pictures and sizes, so it has
    // to ask for the splitting itself.
    Platform::SetSplitThreshold(0);
    for (const auto& scene : scenes)
    {
        SPageScene photo;
        photo.m_iWidth = scene.m_iWidth, photo.m_iHeight = scene.m_iHeight;
        // In the third scene the book is centred at 120 with a half width of 517 * 0.38 = 196, so
        // its left edge lies about 76 pixels outside the photo. In the first it runs from about 77
        // to 563 and is whole.
        photo.m_dCentreX = scene.m_dCentreX, photo.m_dCentreY = scene.m_iHeight / 2.0;
        photo.m_dHalfWidth = scene.m_iWidth * 0.38, photo.m_dHalfHeight = scene.m_iHeight * 0.36;
        photo.m_dAngle = scene.m_dAngle, photo.m_dGutter = 0;
        CPixelBuffer picture;
        PixelBufferCreate(&picture, scene.m_iWidth, scene.m_iHeight, PF_BGR24, 0);
        photo.Render(picture.m_pucPixels, picture.m_iStride);
        auto detect = [&]
        {
            // Geometry and thumbnail are made anew in each run, so that votes from one thread
            // count are not added to those of the next. The photo is shared, as it is the common
            // input.
            CPageGeometry geometry;
            CPixelBuffer thumbnail;
            geometry.MakeThumbnail(picture, thumbnail);
            geometry.Detect(thumbnail);
            // Zeroed so that entries which the detection leaves unset are equal from run to run.
            POINT points[10] = {};
            int outline = 0, fold = 0;
            float skew = 0;
            geometry.GetDetection(picture, points, outline, fold, skew);
            std::string out = Bytes(thumbnail) + std::to_string(outline) + std::to_string(fold) +
                              std::to_string(geometry.GetLayoutCode());
            // The points and the skew go in as raw memory. For the skew this compares the exact
            // bits of the float, where a decimal text would hide a small difference from adding in
            // another order.
            out.append((const char*)points, sizeof(points));
            out.append((const char*)&skew, sizeof(skew));
            // The whole vote table is compared, not just the lines chosen from it: votes lost or
            // counted twice between threads show here even when the same outline wins. The table
            // is copied while the geometry still exists.
            out.append((const char*)geometry.GetVotes(),
                       sizeof(uint32_t) * (size_t)geometry.GetVoteCells());
            PixelBufferDestroy(&thumbnail);
            return out;
        };
        Platform::SetWorkerThreads(1);
        const std::string one = detect();
        for (int threads : THREADS)
        {
            Platform::SetWorkerThreads(threads);
            EXPECT_TRUE(detect() == one)
                << scene.m_iWidth << "x" << scene.m_iHeight << " on " << threads << " threads";
        }
        PixelBufferDestroy(&picture);
    }
}

TEST_F(ParallelStagesTest, DisplayedLayersAtAnyZoomAndAlpha)
{
    // A picture drawn into the display's bitmap: enlarged, one sample per
    // pixel, reduced with 2, 3 and 16 samples a side; opaque, blended by the
    // layer's opacity or by each pixel's alpha; whole, from an inner point
    // and within a rectangle.
    struct SDraw
    {
        // A negative alpha stands for the alpha of each pixel, 255 for opaque and a value between
        // for one opacity over the layer.
        float zoom;
        int alpha;
        POINT origin;
        bool inRect;
    };
    const SDraw draws[] = {
        {2.0f, 255, {0, 0}, false}, {1.0f, 255, {3, 1}, false}, {0.7f, 255, {0, 0}, true},
        {0.5f, 255, {1, 0}, false}, {0.1f, 255, {0, 0}, false}, {0.5f, 128, {0, 0}, false},
        {0.1f, -1, {0, 0}, true},   {1.0f, -1, {0, 0}, false},
    };
    for (const SDraw& draw : draws)
        ExpectSameOnAnyThreads(
            "scaled layer",
            [&](SSize s)
            {
                // Blending by pixel needs a fourth byte, which a 24-bit picture does not have.
                const int format = draw.alpha < 0 ? PF_BGRA32 : PF_BGR24;
                CPixelBuffer source = MakePicture(s.m_iWidth, s.m_iHeight, format, false, 5);
                // The target keeps one size while the sources vary, so a 660 by 47 source at zoom
                // 2 reaches far beyond it and a 1 by 1 source at 0.1 covers less than a pixel. It
                // is painted, not blank, so blending and pixels left alone both show.
                CPixelBuffer target = MakePicture(53, 29, PF_BGR24, true, 9);
                // Lies well inside the 53 by 29 target, so a band that ignores the rectangle
                // changes pixels around it.
                const RECT rect = {2, 1, 40, 17};
                const bool done =
                    LayerDrawScaled(&target, draw.origin, draw.zoom, draw.inRect ? &rect : nullptr,
                                    &source, 0, 0, draw.alpha);
                const std::string out = (done ? "done " : "failed ") + Bytes(target);
                PixelBufferDestroy(&source);
                PixelBufferDestroy(&target);
                return out;
            });
}
