#pragma once
// What the main frame's status bar says about the open file, as plain texts:
// the file type taken from the name, the size, the picture's size and type,
// the modification time and the zoom. The bar only shows them.

#include "app/res/ResourceIds.h"
#include "engine/core/PictureProbe.h"
#include "platform/win/FileStatus.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <ctime>
#include <string>

// The file type of the status bar (and of its icon): the picture's kind.
constexpr int FILE_TYPE_UNKNOWN = PICTURE_NONE;
constexpr int FILE_TYPE_JPEG = PICTURE_JPEG;
constexpr int FILE_TYPE_BMP = PICTURE_BMP;
constexpr int FILE_TYPE_GIF = PICTURE_GIF;

// The type of a file name by its extension: the name trimmed of blanks, the
// text after its last "." in any case ("JPG" or "JPEG", "BMP", "GIF"); any
// other extension, or none, is unknown. An empty name answers `current`.
int FileTypeFromName(const std::string& name, int current);
// The type word and the icon: BMP and GIF as named, everything else JPEG
// (the decoder took the file, and JPEG is what most of them are).
const char* FileTypeWord(int type);
UINT FileTypeIcon(int type);

// "%d KB": whole kilobytes, rounded toward zero.
std::string FormatFileSize(int64_t bytes);
// "%dx%dx%db %s": width, height, bits per pixel and the type word.
std::string FormatPictureSize(int width, int height, int bytesPerPixel, int type);
// "%m/%d/%Y %I:%M:%S %p" in local time, always with the C locale's words
// (the program's locale must not turn AM/PM into something else or nothing).
std::string FormatModificationTime(time_t when);
// "%d%%" of the zoom times 100, rounded half up.
std::string FormatZoom(float zoom);

// The five texts and the icon of the status bar for one file.
struct SStatusFields
{
    std::string m_kName;
    std::string m_kSize;
    std::string m_kPicture;
    std::string m_kTime;
    std::string m_kZoom;
    UINT m_uiIcon = IDI_FILE_JPEG;
};

// Fills the fields; `fileType` takes the type of the file's name. False
// (and nothing changed) when the file's full name gives no usable name.
bool MakeStatusFields(const CFileStatus& file, int width, int height, int bytesPerPixel, float zoom,
                      int& fileType, SStatusFields& fields);
