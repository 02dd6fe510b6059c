/*
 * Lets code written with Win32 names build on the standard integer types alone. It holds just
 * typedefs, plain records, macros and constexpr values, so including it adds no state.
 */
#pragma once
// The Win32 vocabulary the system is written in: fixed-width integer types,
// geometry records, colours kept as 0x00BBGGRR, and result codes.

#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef int32_t BOOL;
typedef int32_t HRESULT;
typedef DWORD COLORREF;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Red takes the low byte: RGB(0x12, 0x34, 0x56) is 0x00563412, and GetRValue reads 0x12 back.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return (COLORREF)r | ((COLORREF)g << 8) | ((COLORREF)b << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return (BYTE)(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return (BYTE)((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return (BYTE)((c >> 16) & 0xFF); }

struct POINT
{
    LONG x;
    LONG y;
};

struct SIZE
{
    LONG cx;
    LONG cy;
};

struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
// The top bit is set, so the failure codes turn negative as signed HRESULT values; S_FALSE, being
// 1, does not count as a failure.
constexpr HRESULT E_FAIL = (HRESULT)0x80004005u;
constexpr HRESULT E_INVALIDARG = (HRESULT)0x80070057u;
constexpr HRESULT E_OUTOFMEMORY = (HRESULT)0x8007000Eu;

constexpr UINT WM_USER = 0x0400;
