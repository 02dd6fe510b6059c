#pragma once
// The vocabulary of the scanner layer: the answers and records of the
// source-manager calls the program makes, with the numbers the program was
// written against, and the conditions a failed call leaves behind. Only what
// the program uses is here.

#include <cstdint>
#include <string>

typedef uint16_t TW_UINT16;
typedef int16_t TW_INT16;

// Return codes of a manager or source call.
constexpr TW_UINT16 TWRC_SUCCESS = 0;
constexpr TW_UINT16 TWRC_FAILURE = 1;
constexpr TW_UINT16 TWRC_CHECKSTATUS = 2;
constexpr TW_UINT16 TWRC_CANCEL = 3;
constexpr TW_UINT16 TWRC_DSEVENT = 4;
constexpr TW_UINT16 TWRC_NOTDSEVENT = 5;
constexpr TW_UINT16 TWRC_XFERDONE = 6;

// What a source answers when it is handed an event.
constexpr TW_UINT16 MSG_NULL = 0x0000;
constexpr TW_UINT16 MSG_XFERREADY = 0x0101;
constexpr TW_UINT16 MSG_CLOSEDSREQ = 0x0102;
constexpr TW_UINT16 MSG_CLOSEDSOK = 0x0103;

// Why the last call failed; read through the status call. The scanner
// conditions below the first line of this list come from SANE's statuses.
enum ETwainCondition : TW_UINT16
{
    TWCC_SUCCESS = 0,
    TWCC_BUMMER,       // a failure with no better name
    TWCC_LOWMEMORY,    // the picture does not fit in memory or in a bitmap
    TWCC_NODS,         // no such scanner, or it went away
    TWCC_SEQERROR,     // a call out of order
    TWCC_BADVALUE,     // an argument the call does not take
    TWCC_BUSY,         // the scanner is in use
    TWCC_DENIED,       // the scanner may not be used by this user
    TWCC_PAPERJAM,     // the feeder jammed
    TWCC_NOMEDIA,      // the feeder is empty
    TWCC_COVEROPEN,    // the cover is open
    TWCC_IOERROR,      // the connection failed during the scan
    TWCC_SHORTFRAME,   // fewer lines or bytes arrived than were announced
    TWCC_BADFRAME,     // frames of a kind or size that cannot become a bitmap
    TWCC_DEVICECANCEL, // the scan was cancelled at the scanner, not by us
    TWCC_TOOLARGE,     // the picture has more pixels than the program takes
    TWCC_NODATA,       // the scanner sent nothing for too long
    TWCC_SIDETOOLONG   // a side of the picture is longer than the program takes
};

// Pixel types of the image information.
constexpr TW_UINT16 TWPT_BW = 0;
constexpr TW_UINT16 TWPT_GRAY = 1;
constexpr TW_UINT16 TWPT_RGB = 2;

// Who is calling and which source: the application fills its own record;
// the manager fills a source's. Texts are cut to 32 characters as the
// records hold them; the device name is the full name the source is opened
// by, which may be longer.
struct STwIdentity
{
    uint32_t m_uiId = 0;
    TW_UINT16 m_usMajorNum = 0;
    TW_UINT16 m_usMinorNum = 0;
    TW_UINT16 m_usLanguage = 0;
    TW_UINT16 m_usCountry = 0;
    std::string m_kInfo;
    TW_UINT16 m_usProtocolMajor = 0;
    TW_UINT16 m_usProtocolMinor = 0;
    uint32_t m_uiSupportedGroups = 0;
    std::string m_kManufacturer;
    std::string m_kProductFamily;
    std::string m_kProductName;
    std::string m_kDeviceName;
};

// Cuts a text to the 32 characters an identity field holds.
inline std::string TwainStr32(const std::string& kText)
{
    return kText.size() > 32 ? kText.substr(0, 32) : kText;
}

struct STwImageInfo
{
    int32_t m_iXResolution = 0; // dots per inch
    int32_t m_iYResolution = 0;
    int32_t m_iImageWidth = 0;
    int32_t m_iImageLength = 0; // -1 while it is not known
    TW_INT16 m_sSamplesPerPixel = 0;
    TW_INT16 m_sBitsPerSample = 0;
    TW_INT16 m_sBitsPerPixel = 0;
    TW_UINT16 m_usPixelType = 0;
};

struct STwPendingXfers
{
    TW_INT16 m_sCount = 0; // -1: an unknown number
};

struct STwUserInterface
{
    bool m_bShowUI = true;
    bool m_bModalUI = false;
};

struct STwStatus
{
    TW_UINT16 m_usConditionCode = TWCC_SUCCESS;
};
