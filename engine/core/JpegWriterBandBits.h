#pragma once
// How a band of the JPEG writer's band road puts its codes into the one
// stream all bands share: from the bit its counted length places it at, and
// only into the whole bytes of its own bits. A band whose codes would run
// past those bytes (its codes and its counts disagreeing) writes nothing
// further and reports it, so that it never writes into another band's
// bytes while they are being written.

#include <cstdint>

struct SJpegBandBits
{
    uint64_t uiBits;
    int iCount; // bits in uiBits not yet written
    unsigned char* pucFirst;
    unsigned char* pucOut;
    unsigned char* pucEnd; // the first byte that is not the band's whole
    int iSkip;             // the first byte's bits before the band's
    bool bOverrun;

    // Writing into pucStream from bit uiStart on, whole bytes up to pucEnd.
    void Start(unsigned char* pucStream, uint64_t uiStart, unsigned char* pucLimit)
    {
        uiBits = 0;
        iSkip = iCount = (int)(uiStart % 8); // the first byte's bits before ours, as 0
        pucFirst = pucOut = pucStream + uiStart / 8;
        pucEnd = pucLimit;
        bOverrun = false;
    }

    // Bits 32 at a time, most significant first. uiValue has no bits from
    // iLength up; iLength is at most 32.
    inline void Put(uint32_t uiValue, int iLength)
    {
        uiBits = (uiBits << iLength) | uiValue;
        iCount += iLength;
        if (iCount >= 32)
        {
            iCount -= 32;
            if (pucEnd - pucOut < 4)
            {
                bOverrun = true;
                return;
            }
            const uint32_t w = (uint32_t)(uiBits >> iCount);
            pucOut[0] = (unsigned char)(w >> 24);
            pucOut[1] = (unsigned char)(w >> 16);
            pucOut[2] = (unsigned char)(w >> 8);
            pucOut[3] = (unsigned char)w;
            pucOut += 4;
        }
    }

    // Writes the whole bytes left; the bits of a last part byte, highest
    // first, go into rucTail (0 when there are none). The bits put since
    // Start, or UINT64_MAX when they did not fit.
    uint64_t Finish(unsigned char& rucTail)
    {
        for (; iCount >= 8 && !bOverrun; iCount -= 8)
        {
            if (pucOut == pucEnd)
                bOverrun = true;
            else
                *pucOut++ = (unsigned char)(uiBits >> (iCount - 8));
        }
        rucTail = iCount && !bOverrun ? (unsigned char)(uiBits << (8 - iCount)) : 0;
        if (bOverrun)
            return UINT64_MAX;
        return (uint64_t)(pucOut - pucFirst) * 8 + (uint64_t)iCount - (uint64_t)iSkip;
    }
};
