#pragma once
// The contents of one settings file: sections of named values, each a
// string, a 32-bit integer or a block of bytes, as the registry holds them.
// Section and value names compare without regard to ASCII case, as the
// registry's keys and value names do.
//
// The text form, one value a line:
//
//   [SOFTWARE\Tarvel\Plennix\1.0]
//   Language ID=sz:1
//   Count=int:-4
//   WP=hex:2c000000ff00
//
// Names and strings are percent-escaped ('%', control bytes, and in names
// also '=', '[' and ']'), so every value stays on its line and nothing a
// value holds can start another. A line that does not read back (bad escape,
// unknown type, a value over the size limit, a value before any section) is
// skipped and counted; the other lines still count.

#include "platform/win/WinTypes.h"

#include <map>
#include <string>

// Value types with the registry's numbers.
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

struct SSettingsValue
{
    DWORD m_dwType = REG_SZ;
    // The text of a string, the bytes of a block, or four bytes, low first,
    // of an integer.
    std::string m_kData;
};

class CSettingsFile
{
public:
    // A file beyond this is not read at all: nothing the program keeps is
    // near it, so it is damage (or not ours). Nor is one written.
    static constexpr size_t MAX_FILE_BYTES = 1 << 20;
    // The few words that say so.
    static constexpr const char* TOO_LARGE = "too large for a settings file";
    // The longest value (after decoding) that is read or written.
    static constexpr size_t MAX_VALUE_BYTES = 64 * 1024;
    static constexpr size_t MAX_NAME_BYTES = 255;
    // Links followed before a chain counts as a loop, as the system counts.
    static constexpr int MAX_LINK_HOPS = 40;

    // Replaces the contents with what text holds.
    void Parse(const std::string& kText);
    std::string Format() const;

    // Replaces the contents with the file at path. ERROR_FILE_NOT_FOUND
    // leaves the contents empty and is the usual answer before the first
    // write; a file over MAX_FILE_BYTES or anything that is not a regular
    // file (a FIFO, a device, a folder) gives ERROR_INVALID_DATA and is
    // ignored as a whole. Never waits for a writer.
    LONG Load(const std::string& kPath);
    // Writes the contents to path so that the file is either the old one or
    // the new one, never a mixture: a temporary file in the same folder,
    // flushed to disk, then renamed over path. A path that is a symbolic
    // link writes the file the link names, in that file's folder; the new
    // file keeps the old one's permissions. Contents that would format past
    // MAX_FILE_BYTES are not written (ERROR_FILE_TOO_LARGE): Load would
    // refuse the file. On failure the temporary file is removed, the old
    // file stays as it was, and pkWhy has the path and a few words.
    LONG Save(const std::string& kPath, std::string* pkWhy = nullptr) const;
    // The same for a path whose links FollowLinks has followed already: it
    // is replaced as it is named, so that a caller that did more beside the
    // file (a lock) writes the very file it looked at.
    LONG SaveFollowed(const std::string& kFile, std::string* pkWhy = nullptr) const;
    // The file path names once symbolic links are followed (it need not
    // exist); empty for a loop or a chain longer than the system allows.
    static std::string FollowLinks(const std::string& kPath);

    // Null when the section or the value is not there.
    const SSettingsValue* Find(const std::string& kSection, const std::string& kName) const;
    // ERROR_INVALID_PARAMETER for an empty or over-long name, an unknown type
    // or a value over MAX_VALUE_BYTES (an integer must be four bytes).
    LONG Set(const std::string& kSection, const std::string& kName, DWORD dwType,
             const std::string& kData);
    bool Remove(const std::string& kSection, const std::string& kName);
    bool RemoveSection(const std::string& kSection);
    void Clear();

    bool IsEmpty() const { return m_kSections.empty(); }
    // Lines of the last Parse that were not understood.
    int GetSkippedLines() const { return m_iSkippedLines; }

private:
    struct CNameLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using CValues = std::map<std::string, SSettingsValue, CNameLess>;

    std::map<std::string, CValues, CNameLess> m_kSections;
    int m_iSkippedLines = 0;
};
