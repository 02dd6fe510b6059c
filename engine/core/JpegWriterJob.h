#pragma once
// What the JPEG writer's two roads share: the job of one picture, its
// compressor with our error handling, its sink and the coefficient arrays
// kept in picture blocks of ours. JpegWriter.cpp holds the one-pass road and
// these parts, JpegWriterBands.cpp the band road.

#include <csetjmp>
#include <cstddef>
#include <cstdio> // jpeglib.h wants FILE and size_t declared first
#include <vector>

#include <jpeglib.h>

namespace JpegWrite
{
// Rows handed to libjpeg a call.
constexpr int JPEG_ROWS_PER_CALL = 64;

// libjpeg reports a fatal error through error_exit, which must not return:
// it jumps back into the encoding call.
struct SJpegError
{
    jpeg_error_mgr kMgr;
    jmp_buf kJump;
};

// The compressed bytes grow in one malloc'd block of ours, so that an error
// half-way leaves nothing for libjpeg to free.
struct SJpegSink
{
    jpeg_destination_mgr kMgr;
    unsigned char* pucData;
    size_t uiCapacity;
};

// Huffman tables made for the picture need every coefficient of the
// picture kept from the pass that counts them to the pass that writes them:
// a block per component the size of the 24-bit picture twice over in all.
// They are picture blocks of ours rather than libjpeg's heap blocks: faulted
// in by the huge page, and given back whole when the encode ends instead of
// staying in the heap beside the document's pictures.
struct SCoefficientArray
{
    JBLOCKARRAY ppkRows; // into pvBlock; NULL until realized
    void* pvBlock;
    JDIMENSION uiBlocksPerRow, uiRows;
    bool bZeroed;
};

struct SJpegJob
{
    jpeg_compress_struct kInfo;
    SJpegError kError;
    SJpegSink kSink;
    SCoefficientArray akArrays[MAX_COMPONENTS];
    int iArrays;
    void (*pfnRealizeArrays)(j_common_ptr); // libjpeg's, for its other arrays
    const unsigned char* pucPixels;
    size_t uiStride;
    int iWidth, iHeight, iQuality, iDpiX, iDpiY;
    bool bGrey;
    // JPEG_ROWS_PER_CALL rows in the layout libjpeg takes, for pictures
    // whose rows cannot be handed over as they are; NULL otherwise.
    unsigned char* pucScratch;
};

// Raises libjpeg's error iCode on the compressor: jumps to its setjmp.
[[noreturn]] void FailJpeg(j_common_ptr pInfo, int iCode);
// Our error handling for a compressor about to be created: errors jump
// back to the caller's setjmp on pError, warnings are dropped.
void UseOurErrors(jpeg_compress_struct* pInfo, SJpegError* pError);
// A sink's end, which has nothing to do.
void SinkEnd(j_compress_ptr pInfo);
// libjpeg's access to an array of ours (an SCoefficientArray).
JBLOCKARRAY AccessCoefficients(j_common_ptr pInfo, jvirt_barray_ptr pkArray, JDIMENSION uiFirst,
                               JDIMENSION uiCount, boolean bWritable);
// Hands libjpeg the picture's rows from iFirstRow on, as many as it was
// configured for; pucScratch holds JPEG_ROWS_PER_CALL rows when the rows
// must be rearranged, else NULL.
bool FeedRows(jpeg_compress_struct* pInfo, const SJpegJob* pJob, int iFirstRow,
              unsigned char* pucScratch);
// The settings every compressor of a picture gets; iHeight is the rows it
// is given (a band's for the band road).
void Configure(jpeg_compress_struct* pInfo, const SJpegJob* pJob, int iHeight);
// Sets up the whole picture's compressor with the picture's settings,
// writing into the job's sink from its start; false, with nothing left to
// destroy, when libjpeg could not make it.
bool StartWriter(SJpegJob* pJob);

// The band road, for pictures worth splitting: the file's bytes into
// rkBytes; false when the picture is not worth splitting or anything on the
// road failed, and the one-pass road is to write it.
bool RunBandRoad(SJpegJob* pJob, std::vector<unsigned char>& rkBytes);
} // namespace JpegWrite
