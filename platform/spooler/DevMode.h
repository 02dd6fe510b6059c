#pragma once
// The device mode: the settings a printer job is made with, as one block of
// a fixed public part (dmSize bytes) followed by dmDriverExtra bytes that
// belong to the driver. Copies of it travel between the program and the
// print-preview library, so the block is allocated with malloc and its
// length is always dmSize + dmDriverExtra.
//
// The layout is our own. The driver part carries the printer's other job
// options as "name=value" texts, each ended by a zero byte, the list ended
// by an empty text. Names and texts are UTF-8.

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Room for a printer name (a scheduler's names are at most 127 bytes) and a
// paper name, each with its terminating zero.
constexpr int CCHDEVICENAME = 128;
constexpr int CCHFORMNAME = 64;

constexpr WORD DM_SPECVERSION = 0x0401;

// dmFields: which members hold a choice.
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_YRESOLUTION = 0x00002000;
constexpr DWORD DM_FORMNAME = 0x00010000;

constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;

// Paper codes of the common sizes; codes from DMPAPER_USER up are the
// driver's own.
constexpr short DMPAPER_LETTER = 1;
constexpr short DMPAPER_LEGAL = 5;
constexpr short DMPAPER_EXECUTIVE = 7;
constexpr short DMPAPER_A3 = 8;
constexpr short DMPAPER_A4 = 9;
constexpr short DMPAPER_A5 = 11;
constexpr short DMPAPER_B5 = 13;
constexpr short DMPAPER_ENV_10 = 20;
constexpr short DMPAPER_ENV_DL = 27;
constexpr short DMPAPER_ENV_C5 = 28;
constexpr short DMPAPER_A6 = 70;
constexpr short DMPAPER_USER = 256;

// Paper source (bin) codes; from DMBIN_USER up the driver's own.
constexpr short DMBIN_UPPER = 1;
constexpr short DMBIN_LOWER = 2;
constexpr short DMBIN_MIDDLE = 3;
constexpr short DMBIN_MANUAL = 4;
constexpr short DMBIN_ENVELOPE = 5;
constexpr short DMBIN_ENVMANUAL = 6;
constexpr short DMBIN_AUTO = 7;
constexpr short DMBIN_TRACTOR = 8;
constexpr short DMBIN_SMALLFMT = 9;
constexpr short DMBIN_LARGEFMT = 10;
constexpr short DMBIN_LARGECAPACITY = 11;
constexpr short DMBIN_CASSETTE = 14;
constexpr short DMBIN_FORMSOURCE = 15;
constexpr short DMBIN_USER = 256;

struct DEVMODE
{
    char dmDeviceName[CCHDEVICENAME]; // the printer the settings belong to
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;        // bytes of this public part
    WORD dmDriverExtra; // bytes of the driver part that follows it
    DWORD dmFields;
    short dmOrientation; // DMORIENT_
    short dmPaperSize;   // paper code
    short dmPaperLength; // tenths of a millimetre
    short dmPaperWidth;  // tenths of a millimetre
    short dmScale;
    short dmCopies;
    short dmDefaultSource;        // bin code
    short dmPrintQuality;         // horizontal dots per inch
    short dmYResolution;          // vertical dots per inch
    char dmFormName[CCHFORMNAME]; // the paper's name
};

typedef std::vector<std::pair<std::string, std::string>> DevModeOptions;

// dmSize + dmDriverExtra; 0 for null.
size_t DevModeBytes(const DEVMODE* pDevMode);

// A zero-filled block (malloc) with the public part set up for the printer
// and the options in its driver part; null when it cannot be allocated or
// the options do not fit in 65535 bytes.
DEVMODE* DevModeCreate(const std::string& strDeviceName, const DevModeOptions& kOptions);

// A malloc copy of exactly DevModeBytes bytes, zero-filled first; null for
// null or when the allocation fails.
DEVMODE* DevModeDuplicate(const DEVMODE* pDevMode);

// Whether bytes at pBlock hold a whole device mode of our layout: the size
// header matches the length, and both names are terminated. For blocks that
// come from outside (a saved profile).
bool DevModeIsWellFormed(const void* pBlock, size_t uiBytes);

// The options of the driver part, read within dmDriverExtra; a text cut off
// by the end of the part is dropped.
DevModeOptions DevModeGetOptions(const DEVMODE* pDevMode);

std::string DevModeGetDeviceName(const DEVMODE* pDevMode);
std::string DevModeGetFormName(const DEVMODE* pDevMode);
// Copies the text in, cut at a character boundary to fit with its zero.
void DevModeSetFormName(DEVMODE* pDevMode, const std::string& strName);

// How a saved device mode was taken over by a printer's own.
enum EDevModeApplied
{
    DEVMODE_APPLIED_NONE = 0,
    DEVMODE_APPLIED_WHOLE = 1,         // same printer: every setting
    DEVMODE_APPLIED_COPIES_ORIENT = 2, // another printer: copies and orientation
};

// Takes saved settings over into the printer's device mode. The whole of
// them only when they belong to the same printer (same device name), at
// most as many bytes as both blocks hold; the target keeps its own size
// header and name either way. For another printer only copies (1 to 999)
// and orientation (portrait or landscape) that the saved block marks and
// that are in range are taken.
EDevModeApplied DevModeApplySaved(DEVMODE* pTarget, const DEVMODE* pSaved);
