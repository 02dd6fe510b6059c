/*
 * Builds the status bar's texts and icon from a file's status, the picture's dimensions and the
 * zoom. MakeStatusFields drives the rest: the name gives the file type, which then selects both
 * the type word and the icon.
 */
#include "app/shell/StatusTexts.h"

#include "engine/core/PictureTypes.h"
#include "platform/win/PathParts.h"

#include <cctype>
#include <cstdio>
#include <locale.h>

namespace
{
bool IsBlank(char c)
{
    // The cast matters for bytes above 0x7F, such as those of UTF-8 names: isspace is undefined
    // for negative values other than EOF.
    return std::isspace((unsigned char)c) != 0;
}

// The C locale as an object of its own, so that formatting never depends on
// the locale the program (or Qt) set for the process.
locale_t CLocale()
{
    // Created on first use and kept until the program ends. It can be null if creation fails,
    // which FormatModificationTime checks.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return locale;
}
} // namespace

int FileTypeFromName(const std::string& name, int current)
{
    size_t first = 0, last = name.size();
    while (first < last && IsBlank(name[first]))
        ++first;
    while (last > first && IsBlank(name[last - 1]))
        --last;
    // A name of blanks alone counts as empty too.
    if (first == last)
        return current;
    return PictureKindOfPath(name.substr(first, last - first));
}

const char* FileTypeWord(int type)
{
    // Unknown types fall back to JPEG here just as in FileTypeIcon; the two must agree or word and
    // icon would differ.
    return PictureWordOf(type == FILE_TYPE_BMP || type == FILE_TYPE_GIF ? type : FILE_TYPE_JPEG);
}

UINT FileTypeIcon(int type)
{
    switch (type)
    {
    case FILE_TYPE_BMP:
        return IDI_FILE_BMP;
    case FILE_TYPE_GIF:
        return IDI_FILE_GIF;
    default:
        return IDI_FILE_JPEG;
    }
}

std::string FormatFileSize(int64_t bytes)
{
    // Integer division drops the rest: 1023 bytes give "0 KB" and 2047 give "1 KB".
    return std::to_string(bytes / 1024) + " KB";
}

std::string FormatPictureSize(int width, int height, int bytesPerPixel, int type)
{
    return std::to_string(width) + "x" + std::to_string(height) + "x" +
           std::to_string(bytesPerPixel * 8) + "b " + FileTypeWord(type);
}

std::string FormatModificationTime(time_t when)
{
    struct tm local = {};
    char text[64] = "";
    // Any failure gives an empty text, including a result of 0 from strftime_l, after which the
    // buffer's content is undefined.
    if (!localtime_r(&when, &local) || !CLocale() ||
        strftime_l(text, sizeof(text), "%m/%d/%Y %I:%M:%S %p", &local, CLocale()) == 0)
        return std::string();
    return text;
}

// A zoom of 0.125 becomes 12.5, then 13.0 with the added half, and shows as "13%".
std::string FormatZoom(float zoom)
{
    // In float, as the view keeps its zoom.
    return std::to_string((int)(zoom * 100.0f + 0.5f)) + "%";
}

bool MakeStatusFields(const CFileStatus& file, int width, int height, int bytesPerPixel, float zoom,
                      int& fileType, SStatusFields& fields)
{
    // Checked before anything is written, so a failure leaves fileType and fields untouched.
    const std::string name = Platform::FileNameOf(file.m_szFullName);
    if (name.empty())
        return false;
    // The old type goes in as the answer for a blank name, and the new one is used for the picture
    // text and icon below.
    fileType = FileTypeFromName(name, fileType);
    fields.m_kName = name;
    fields.m_kSize = FormatFileSize(file.m_size);
    fields.m_kPicture = FormatPictureSize(width, height, bytesPerPixel, fileType);
    fields.m_kTime = FormatModificationTime(file.m_mtime);
    fields.m_kZoom = FormatZoom(zoom);
    fields.m_uiIcon = FileTypeIcon(fileType);
    return true;
}
