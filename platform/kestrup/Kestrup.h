#pragma once
// Kestrup, the update check: asks the product's update service whether a
// newer version than the installed build exists. The entry points keep the
// shape the program calls; underneath, one bounded HTTPS request over
// libcurl and a small text reply of our own (UpdateReply.h). Nothing is
// downloaded but that reply, nothing is run, nothing is shown: the caller
// turns the result into its own message.
//
// The address must be https; certificates are checked; redirects are
// followed by hand, at most a few, each to another https address; connect
// and total times and the reply's size are bounded. Tests may let the first
// address (never a redirect) be plain http to this machine's loopback.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

// What identifies the product to the service; the strings belong to the
// caller and live for the call only.
struct UPDATE_RECORD
{
    const char* pszProductCode; // "KTMQ"
    const char* pszReserved1;   // ""
    const char* pszProductKey;  // the product's key in the machine settings
    const char* pszReserved2;   // ""
};

// Results; KDSUCCEED is true for the first two.
constexpr int KD_UP_TO_DATE = 0;
constexpr int KD_UPDATE_AVAILABLE = 1;
constexpr int KD_ERR_ARGUMENT = -1;    // no record, an empty code, an unknown mode
constexpr int KD_ERR_ADDRESS = -2;     // an address the check may not use
constexpr int KD_ERR_BUILD = -3;       // the installed build cannot be read
constexpr int KD_ERR_NETWORK = -4;     // the service cannot be reached
constexpr int KD_ERR_TIMEOUT = -5;     // it did not answer in time
constexpr int KD_ERR_CERTIFICATE = -6; // its certificate does not check out
constexpr int KD_ERR_HTTP = -7;        // it answered with an HTTP error
constexpr int KD_ERR_TOO_LARGE = -8;   // its reply is larger than allowed
constexpr int KD_ERR_REDIRECT = -9;    // too many redirects, or to a refused address
constexpr int KD_ERR_REPLY = -10;      // its reply is not one of ours

// The only mode: check, and report through the result.
constexpr int KD_MODE_CHECK = 1;

// The value under the record's key that holds the installed build.
constexpr const char* KD_BUILD_VALUE = "Product Build";

bool KDSUCCEED(int iResult);
int KDByCheckUpdate(const char* pcUrl, int iMode, UPDATE_RECORD* pkRecord);

// Reads a string value of the machine settings: key, value name, value out.
typedef std::function<bool(const std::string&, const std::string&, std::string&)> KDSettingReader;
// The reader KDByCheckUpdate uses; the program sets its settings store.
void KDSetSettingReader(KDSettingReader kReader);

struct SKDOptions
{
    long m_lConnectTimeoutMs = 5000;
    long m_lTotalTimeoutMs = 15000; // the whole check, redirects included
    size_t m_uiMaxReply = 4096;
    int m_iMaxRedirects = 3;
    KDSettingReader m_kReadSetting; // empty: the reader set for the process
    // When set, the check stops soon after it turns true (KD_ERR_NETWORK).
    const std::atomic<bool>* m_pbAbort = nullptr;
    // For tests: the first address may also be plain http to the loopback
    // (a local server); redirects must still go to https.
    bool m_bAllowLoopbackHttp = false;
    // For tests: the certificates to trust (a PEM file) in place of the
    // system's; empty for the system's.
    std::string m_kCaFile;
};

struct SKDResult
{
    int m_iResult = KD_ERR_ARGUMENT;
    std::string m_kInstalled; // the installed build
    std::string m_kLatest;    // the newest version the service names
    std::string m_kPage;      // the page it names, or empty
    std::string m_kDetail;    // for an error: the HTTP status, or libcurl's words
};

// The check with its details; answers the result code too.
int KDCheckUpdate(const char* pcUrl, int iMode, const UPDATE_RECORD* pkRecord,
                  const SKDOptions& kOptions, SKDResult* pkResult);

// Whether the check may use the address: https (or, when bAllowLoopbackHttp
// is set, plain http to the loopback); no user name or password in it; at
// most the length of the address buffer.
bool KDIsAllowedAddress(const char* pcUrl, bool bAllowLoopbackHttp = false);
