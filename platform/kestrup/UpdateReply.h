#pragma once
// The update service's answer, a small text of our own:
//
//   PLENNIX-UPDATE 1
//   product=KTMQ
//   version=1.2.0.45
//   page=https://www.example.com/plennix/
//
// Printable ASCII only, lines ending in LF or CR LF; empty lines and lines
// starting with '#' are skipped; keys other than these three are ignored so
// that the service can add some. "product" must name the product asked
// about, "version" is the newest version, "page" (optional) an https address
// the user is shown as text. Nothing in it is ever run or fetched.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* UPDATE_REPLY_MAGIC = "PLENNIX-UPDATE 1";
// Longest page address kept, as the address buffers of the check.
constexpr size_t UPDATE_MAX_ADDRESS = 259;

struct SUpdateReply
{
    std::string m_kVersion;
    std::string m_kPage;
};

// False for anything that is not such a reply for pcProductCode.
bool ParseUpdateReply(const char* pcData, size_t uiSize, const char* pcProductCode,
                      SUpdateReply& rkReply);

// A version of one to four dot-separated numbers of at most nine digits.
bool ParseVersion(const std::string& kText, std::vector<uint32_t>& rkParts);
// Negative, zero or positive as a is older, the same as or newer than b;
// missing trailing numbers count as 0 ("1.2" equals "1.2.0").
int CompareVersions(const std::vector<uint32_t>& kA, const std::vector<uint32_t>& kB);
