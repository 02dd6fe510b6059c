/*
 * Holds settings as a map of sections to typed values and converts that map to and from a text
 * file. Load reads the whole file and hands it to Parse; Save follows links, and SaveFollowed
 * writes the text from Format to a temporary file that it renames over the target. Parse and
 * Format mirror each other: both sides decide by NeedsEscape which bytes may stand raw, so a
 * change to the text form has to be made in both. Text, blocks and integers share one byte string,
 * an integer being four bytes of it.
 */
#include "platform/win/SettingsFile.h"

#include "platform/win/FileBytes.h"
#include "platform/win/PathParts.h"
#include "platform/win/WinErrors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
const char* const HEX_DIGITS = "0123456789abcdef";

// Takes both cases, though Format writes lower case; -1 marks a character that is no digit.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Plain arithmetic instead of tolower, whose answer depends on the locale: the order of the maps
// rests on this and must not shift while they hold entries.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

bool NeedsEscape(unsigned char c, bool bName)
{
    // '%' is escaped everywhere because it starts an escape. Bytes from 0x80 up pass as they are,
    // so UTF-8 text stays readable in the file.
    if (c < 0x20 || c == 0x7F || c == '%')
        return true;
    return bName && (c == '=' || c == '[' || c == ']');
}

void AppendEscaped(std::string& rkOut, const std::string& kText, bool bName)
{
    // Taken as unsigned, or a byte such as 0xC3 would be negative where char is signed and index
    // HEX_DIGITS out of range. An '=' in a name comes out as "%3d".
    for (unsigned char c : kText)
    {
        if (NeedsEscape(c, bName))
        {
            rkOut += '%';
            rkOut += HEX_DIGITS[c >> 4];
            rkOut += HEX_DIGITS[c & 15];
        }
        else
        {
            rkOut += (char)c;
        }
    }
}

// False for a raw byte that Format never writes or a broken escape.
bool Unescape(const std::string& kText, size_t nBegin, size_t nEnd, bool bName, std::string& rkOut)
{
    rkOut.clear();
    for (size_t i = nBegin; i < nEnd; ++i)
    {
        unsigned char c = (unsigned char)kText[i];
        if (c == '%')
        {
            // Both digits must lie inside the range: with nEnd 5 the last place an escape can
            // start is 2.
            if (i + 2 >= nEnd)
                return false;
            int hi = HexValue(kText[i + 1]);
            int lo = HexValue(kText[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            rkOut += (char)(hi * 16 + lo);
            // Steps over the two digits; the loop's own step passes the '%'.
            i += 2;
        }
        else if (NeedsEscape(c, bName))
        {
            return false;
        }
        else
        {
            rkOut += (char)c;
        }
    }
    return true;
}

bool ParseInt32(const std::string& kText, int32_t& riValue)
{
    size_t i = 0;
    bool bNegative = false;
    if (i < kText.size() && kText[i] == '-')
    {
        bNegative = true;
        ++i;
    }
    // Ten digits are enough for 2147483648 and keep the sum far inside 64 bits. An empty text and
    // a lone "-" fail here too.
    if (i == kText.size() || kText.size() - i > 10)
        return false;
    int64_t iValue = 0;
    for (; i < kText.size(); ++i)
    {
        if (kText[i] < '0' || kText[i] > '9')
            return false;
        iValue = iValue * 10 + (kText[i] - '0');
    }
    // Negated while still 64 bits wide, so that -2147483648 gets through although its positive
    // form does not fit in 32.
    if (bNegative)
        iValue = -iValue;
    if (iValue < INT32_MIN || iValue > INT32_MAX)
        return false;
    riValue = (int32_t)iValue;
    return true;
}

std::string Int32Bytes(int32_t iValue)
{
    // Shifting an unsigned copy gives the same bytes on any host: 258 becomes 02 01 00 00 and -4
    // becomes fc ff ff ff.
    uint32_t u = (uint32_t)iValue;
    std::string kBytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        kBytes[i] = (char)((u >> (8 * i)) & 0xFF);
    return kBytes;
}

int32_t Int32FromBytes(const std::string& kBytes)
{
    // Needs four bytes in kBytes; Set and ParseValue let no other length in for an integer. The
    // cast to unsigned char stops a byte such as 0xFC from spreading its sign over the higher
    // bits.
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= (uint32_t)(unsigned char)kBytes[i] << (8 * i);
    return (int32_t)u;
}

// Reads the typed value text after '='; false when it does not read back.
bool ParseValue(const std::string& kLine, size_t nBegin, SSettingsValue& rkValue)
{
    // The first colon ends the type, and later ones belong to the data: "sz:a:b" holds "a:b".
    size_t nColon = kLine.find(':', nBegin);
    if (nColon == std::string::npos)
        return false;
    std::string kType = kLine.substr(nBegin, nColon - nBegin);
    size_t nData = nColon + 1;
    if (kType == "sz")
    {
        rkValue.m_dwType = REG_SZ;
        if (!Unescape(kLine, nData, kLine.size(), false, rkValue.m_kData))
            return false;
    }
    else if (kType == "int")
    {
        int32_t iValue = 0;
        if (!ParseInt32(kLine.substr(nData), iValue))
            return false;
        rkValue.m_dwType = REG_DWORD;
        rkValue.m_kData = Int32Bytes(iValue);
    }
    else if (kType == "hex")
    {
        size_t nDigits = kLine.size() - nData;
        // An even count is what makes kLine[i + 1] valid in the loop below. The size is checked
        // before decoding, so an oversized block is not built first.
        if (nDigits % 2 != 0 || nDigits / 2 > CSettingsFile::MAX_VALUE_BYTES)
            return false;
        rkValue.m_dwType = REG_BINARY;
        rkValue.m_kData.clear();
        for (size_t i = nData; i < kLine.size(); i += 2)
        {
            int hi = HexValue(kLine[i]);
            int lo = HexValue(kLine[i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            rkValue.m_kData += (char)(hi * 16 + lo);
        }
    }
    else
    {
        return false;
    }
    // This matters for strings, whose length is known only once decoded: "a%25b" counts as three
    // bytes.
    return rkValue.m_kData.size() <= CSettingsFile::MAX_VALUE_BYTES;
}

bool ValidName(const std::string& kName)
{
    // Lengths are those of the decoded name, since Parse calls this after Unescape.
    return !kName.empty() && kName.size() <= CSettingsFile::MAX_NAME_BYTES;
}
} // namespace

bool CSettingsFile::CNameLess::operator()(const std::string& a, const std::string& b) const
{
    // Names that differ in ASCII case alone are one key, and the map keeps the spelling that was
    // inserted first. Bytes compare as unsigned, so those from 0x80 up sort after ASCII, and a
    // name sorts before any longer one it begins.
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
    {
        char ca = LowerAscii(a[i]);
        char cb = LowerAscii(b[i]);
        if (ca != cb)
            return (unsigned char)ca < (unsigned char)cb;
    }
    return a.size() < b.size();
}

void CSettingsFile::Parse(const std::string& kText)
{
    Clear();
    CValues* pkSection = nullptr;
    size_t nPos = 0;
    while (nPos < kText.size())
    {
        size_t nEnd = kText.find('\n', nPos);
        if (nEnd == std::string::npos)
            nEnd = kText.size();
        std::string kLine = kText.substr(nPos, nEnd - nPos);
        // For a last line without a newline this is one past the size, which ends the loop.
        nPos = nEnd + 1;
        // Tolerate a file that went through an editor with CR LF endings;
        // Format escapes every CR it writes.
        if (!kLine.empty() && kLine.back() == '\r')
            kLine.pop_back();
        if (kLine.empty() || kLine[0] == '#' || kLine[0] == ';')
            continue;

        std::string kName;
        if (kLine[0] == '[')
        {
            // A damaged header closes the section before it. The values that follow are then
            // skipped and counted, instead of landing in the wrong section.
            pkSection = nullptr;
            if (kLine.back() != ']' || kLine.size() < 2 ||
                !Unescape(kLine, 1, kLine.size() - 1, true, kName) || !ValidName(kName))
            {
                ++m_iSkippedLines;
                continue;
            }
            // A header that appears twice reopens the same section, and a later value replaces an
            // earlier one of that name. The pointer stays good while sections are added, because
            // map nodes do not move.
            pkSection = &m_kSections[kName];
            continue;
        }

        // An '=' within a name is escaped, so the first raw one ends the name and any others are
        // part of the value.
        size_t nEquals = kLine.find('=');
        SSettingsValue kValue;
        if (!pkSection || nEquals == std::string::npos ||
            !Unescape(kLine, 0, nEquals, true, kName) || !ValidName(kName) ||
            !ParseValue(kLine, nEquals + 1, kValue))
        {
            ++m_iSkippedLines;
            continue;
        }
        (*pkSection)[kName] = std::move(kValue);
    }
    // A section whose values were all damaged (or that had none) is dropped,
    // so that a round trip gives back what was read.
    for (auto it = m_kSections.begin(); it != m_kSections.end();)
        it = it->second.empty() ? m_kSections.erase(it) : std::next(it);
}

std::string CSettingsFile::Format() const
{
    // Parse passes over '#' lines without counting them, so this heading does not show up as a
    // skipped line. Comments and skipped lines of a file that was read are not kept, and the
    // output follows map order.
    std::string kOut = "# Plennix settings\n";
    for (const auto& [kSection, kValues] : m_kSections)
    {
        kOut += "\n[";
        AppendEscaped(kOut, kSection, true);
        kOut += "]\n";
        for (const auto& [kName, kValue] : kValues)
        {
            AppendEscaped(kOut, kName, true);
            kOut += '=';
            switch (kValue.m_dwType)
            {
            case REG_DWORD:
                kOut += "int:" + std::to_string(Int32FromBytes(kValue.m_kData));
                break;
            case REG_BINARY:
                kOut += "hex:";
                for (unsigned char c : kValue.m_kData)
                {
                    kOut += HEX_DIGITS[c >> 4];
                    kOut += HEX_DIGITS[c & 15];
                }
                break;
            // Strings end up here; Set and ParseValue admit no type beyond the three.
            default:
                kOut += "sz:";
                AppendEscaped(kOut, kValue.m_kData, false);
                break;
            }
            kOut += '\n';
        }
    }
    return kOut;
}

LONG CSettingsFile::Load(const std::string& kPath)
{
    // Cleared before reading, so a failed load leaves no values of the previous file.
    Clear();
    // A FIFO in the file's place never holds the open; it is refused like
    // any other non-file.
    std::vector<unsigned char> kBytes;
    switch (ReadRegularFile(kPath.c_str(), MAX_FILE_BYTES, kBytes))
    {
    case FILE_READ_OK:
        break;
    case FILE_READ_MISSING:
        // Relies on errno as ReadRegularFile left it; no other call may come in between.
        return Platform::ErrorFromErrno(errno, ERROR_READ_FAULT);
    case FILE_READ_NOT_REGULAR:
    case FILE_READ_TOO_LARGE:
        return ERROR_INVALID_DATA;
    default:
        return ERROR_READ_FAULT;
    }
    Parse(std::string(kBytes.begin(), kBytes.end()));
    return ERROR_SUCCESS;
}

std::string CSettingsFile::FollowLinks(const std::string& kPath)
{
    std::string kFollowed = kPath;
    for (int nHops = 0; nHops < MAX_LINK_HOPS; ++nHops)
    {
        struct stat st;
        // A name that does not exist is returned as it is, so a save through a dangling link makes
        // the file the link names. Links among the folders of the path are left to the system.
        if (lstat(kFollowed.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return kFollowed;
        char acTarget[4096];
        ssize_t n = readlink(kFollowed.c_str(), acTarget, sizeof(acTarget));
        // readlink cuts a long target without saying so and adds no terminator, so a full buffer
        // is treated as cut off.
        if (n <= 0 || (size_t)n >= sizeof(acTarget))
            return std::string();
        std::string kTarget(acTarget, (size_t)n);
        // A relative target is relative to the folder that holds the link.
        size_t nSlash = kFollowed.rfind('/');
        // A link /a/b/c to "../d" becomes /a/b/../d; the system resolves the dots.
        if (kTarget[0] != '/' && nSlash != std::string::npos)
            kTarget = kFollowed.substr(0, nSlash + 1) + kTarget;
        kFollowed = kTarget;
    }
    return std::string();
}

LONG CSettingsFile::Save(const std::string& kPath, std::string* pkWhy) const
{
    // Through a link the file it names is replaced, in that file's folder;
    // replacing the link itself would leave its file behind for ever.
    const std::string kFile = FollowLinks(kPath);
    if (kFile.empty())
    {
        if (pkWhy)
            *pkWhy = kPath + ": " + strerror(ELOOP);
        return ERROR_PATH_NOT_FOUND;
    }
    return SaveFollowed(kFile, pkWhy);
}

LONG CSettingsFile::SaveFollowed(const std::string& kFile, std::string* pkWhy) const
{
    const auto fnFail = [&](LONG nResult, const std::string& kWhy)
    {
        if (pkWhy)
            *pkWhy = kFile + ": " + kWhy;
        return nResult;
    };
    std::string kText = Format();
    // Tested before the temporary file is made, so this refusal touches nothing on disk.
    if (kText.size() > MAX_FILE_BYTES)
        return fnFail(ERROR_FILE_TOO_LARGE, TOO_LARGE);
    // Made beside the target because rename cannot cross file systems. mkostemp fills in the X's
    // in place, so kTemp holds the real name for the rename and unlink below.
    std::string kTemp = kFile + ".XXXXXX";
    int fd = mkostemp(kTemp.data(), O_CLOEXEC);
    if (fd < 0)
        return fnFail(Platform::ErrorFromErrno(errno, ERROR_WRITE_FAULT), strerror(errno));

    LONG nResult = ERROR_SUCCESS;
    int nErrno = 0;
    // Notes the error without leaving, so that close and unlink still run. The steps after it look
    // at nResult first, which keeps the first error as the one reported.
    const auto fnFailed = [&](int nError)
    {
        nErrno = nError;
        nResult = Platform::ErrorFromErrno(nError, ERROR_WRITE_FAULT);
    };
    // The new file keeps the old one's permissions (mkostemp makes 0600).
    struct stat stOld;
    // The mask drops the file type and keeps the mode: 0100644 becomes 0644. With no old file the
    // 0600 stays.
    if (stat(kFile.c_str(), &stOld) == 0 && S_ISREG(stOld.st_mode) &&
        fchmod(fd, stOld.st_mode & 07777) != 0)
        fnFailed(errno);
    size_t nDone = 0;
    while (nResult == ERROR_SUCCESS && nDone < kText.size())
    {
        // A write may take part of the data: after 600 of 1000 bytes the next round offers the
        // last 400.
        ssize_t n = write(fd, kText.data() + nDone, kText.size() - nDone);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A write that returns 0 sets no errno. It is reported as a full disk, where retrying
            // could loop for ever.
            fnFailed(n < 0 ? errno : ENOSPC);
            break;
        }
        nDone += (size_t)n;
    }
    // The data must be on disk before the rename makes it the file, or a
    // crash could leave an empty file in place of the old one.
    if (nResult == ERROR_SUCCESS && fsync(fd) != 0)
        fnFailed(errno);
    // Closed whatever happened before, to release the descriptor. An error here counts too, since
    // some file systems report a failed write only at close.
    if (close(fd) != 0 && nResult == ERROR_SUCCESS)
        fnFailed(errno);
    if (nResult == ERROR_SUCCESS && rename(kTemp.c_str(), kFile.c_str()) != 0)
        fnFailed(errno);
    if (nResult != ERROR_SUCCESS)
    {
        unlink(kTemp.c_str());
        return fnFail(nResult, strerror(nErrno));
    }

    // The rename itself lives in the folder.
    int dirFd = open(Platform::FolderOf(kFile).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failures from here on are not reported: the new file is already in place under its name.
    if (dirFd >= 0)
    {
        fsync(dirFd);
        close(dirFd);
    }
    return ERROR_SUCCESS;
}

const SSettingsValue* CSettingsFile::Find(const std::string& kSection,
                                          const std::string& kName) const
{
    // The result points into the map and holds until that value is removed or the contents are
    // cleared. Looking up with find does not create an empty section.
    auto itSection = m_kSections.find(kSection);
    if (itSection == m_kSections.end())
        return nullptr;
    auto itValue = itSection->second.find(kName);
    return itValue == itSection->second.end() ? nullptr : &itValue->second;
}

LONG CSettingsFile::Set(const std::string& kSection, const std::string& kName, DWORD dwType,
                        const std::string& kData)
{
    // All checks come before the lookup below, which creates what it does not find, so a refused
    // value leaves no empty section.
    if (!ValidName(kSection) || !ValidName(kName) || kData.size() > MAX_VALUE_BYTES)
        return ERROR_INVALID_PARAMETER;
    if (dwType != REG_SZ && dwType != REG_BINARY && dwType != REG_DWORD)
        return ERROR_INVALID_PARAMETER;
    if (dwType == REG_DWORD && kData.size() != 4)
        return ERROR_INVALID_PARAMETER;
    SSettingsValue& rkValue = m_kSections[kSection][kName];
    rkValue.m_dwType = dwType;
    rkValue.m_kData = kData;
    return ERROR_SUCCESS;
}

bool CSettingsFile::Remove(const std::string& kSection, const std::string& kName)
{
    auto itSection = m_kSections.find(kSection);
    if (itSection == m_kSections.end() || itSection->second.erase(kName) == 0)
        return false;
    // Dropped with its last value, as Parse does, so IsEmpty means that there are no values.
    if (itSection->second.empty())
        m_kSections.erase(itSection);
    return true;
}

bool CSettingsFile::RemoveSection(const std::string& kSection)
{
    return m_kSections.erase(kSection) != 0;
}

void CSettingsFile::Clear()
{
    m_kSections.clear();
    m_iSkippedLines = 0;
}
