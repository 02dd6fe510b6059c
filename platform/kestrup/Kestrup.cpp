/*
 * Checks for a newer version by asking a web address through libcurl. KDCheckUpdate validates its
 * arguments, reads the installed version through a settings reader, vets the address and adds the
 * product code, then calls Fetch once per hop until a final reply can be parsed and compared. Each
 * step that fails ends the check with its own result code. The state shared between calls is the
 * process-wide reader, guarded by a lock, and libcurl's one-time start, which KDIsAllowedAddress
 * triggers before the first request.
 */
#include "platform/kestrup/Kestrup.h"

#include "platform/kestrup/UpdateReply.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
// Guards s_kReader. A check copies the reader out under the lock and calls the copy after
// releasing it, so a slow reader does not hold up KDSetSettingReader.
std::mutex s_kReaderLock;
KDSettingReader s_kReader;

void StartCurl()
{
    static std::once_flag s_kOnce;
    // Concurrent first checks wait here until the single global initialisation has finished.
    std::call_once(s_kOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A missing part and a failed lookup both come back as an empty string. libcurl allocates the
// part, so it is copied and then released with curl_free.
std::string UrlPart(CURLU* pkUrl, CURLUPart ePart)
{
    char* pcPart = nullptr;
    if (curl_url_get(pkUrl, ePart, &pcPart, 0) != CURLUE_OK || !pcPart)
        return std::string();
    std::string kPart = pcPart;
    curl_free(pcPart);
    return kPart;
}

bool IsLoopbackHost(const std::string& kHost)
{
    if (kHost == "localhost" || kHost == "[::1]")
        return true;
    // 127.0.0.0/8 written as a dotted quad.
    unsigned a, b, c, d;
    char cRest;
    return sscanf(kHost.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &cRest) == 4 && a == 127 &&
           b < 256 && c < 256 && d < 256;
}

// The address with the product code added to its query, or empty.
std::string RequestAddress(const char* pcUrl, const char* pcProductCode)
{
    CURLU* pkUrl = curl_url();
    std::string kResult;
    std::string kQuery = std::string("product=") + pcProductCode;
    // An existing query is kept: "a=1" with code KTMQ becomes "a=1&product=KTMQ". The product code
    // is URL-encoded, so special characters in it cannot start another parameter.
    if (pkUrl && curl_url_set(pkUrl, CURLUPART_URL, pcUrl, 0) == CURLUE_OK &&
        curl_url_set(pkUrl, CURLUPART_QUERY, kQuery.c_str(), CURLU_APPENDQUERY | CURLU_URLENCODE) ==
            CURLUE_OK)
        kResult = UrlPart(pkUrl, CURLUPART_URL);
    curl_url_cleanup(pkUrl);
    return kResult;
}

// Asked by libcurl about once a second and at every step of a transfer.
int CheckAbort(void* pvAbort, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const std::atomic<bool>* pbAbort = (const std::atomic<bool>*)pvAbort;
    // A non-zero answer makes libcurl end the transfer; Fetch's default case then reports
    // KD_ERR_NETWORK.
    return pbAbort && *pbAbort ? 1 : 0;
}

// Carries the size limit into a request and the answer out of it. m_uiMax must be set before
// Fetch, because CollectBody refuses any non-empty body while it is 0.
struct SFetch
{
    std::vector<char> m_kBody;
    size_t m_uiMax = 0;
    bool m_bTooLarge = false;
    long m_lStatus = 0;
    std::string m_kRedirect;
};

size_t CollectBody(char* pcData, size_t uiSize, size_t uiCount, void* pvFetch)
{
    SFetch& rkFetch = *(SFetch*)pvFetch;
    size_t uiBytes = uiSize * uiCount;
    // Counts the bytes that really arrive, which also covers replies that declare no length. With
    // a limit of 4096 and 4000 bytes held, 96 more fit and 97 do not.
    if (rkFetch.m_kBody.size() + uiBytes > rkFetch.m_uiMax)
    {
        rkFetch.m_bTooLarge = true;
        // Taking fewer bytes than offered gives CURLE_WRITE_ERROR; the flag set above lets Fetch
        // tell this from other write errors.
        return 0; // ends the transfer
    }
    rkFetch.m_kBody.insert(rkFetch.m_kBody.end(), pcData, pcData + uiBytes);
    return uiBytes;
}

// One request, no redirects followed, over https (or plain http when
// bPlainAllowed). KD_UP_TO_DATE when an answer came (any status), else the
// error.
int Fetch(const std::string& kUrl, bool bPlainAllowed, long lConnectMs, long lTotalMs,
          const SKDOptions& kOptions, SFetch& rkFetch, std::string& rkDetail)
{
    CURL* pkCurl = curl_easy_init();
    if (!pkCurl)
        return KD_ERR_NETWORK;
    // libcurl writes into this buffer during the transfer, so it has to live until the handle is
    // cleaned up.
    char acError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(pkCurl, CURLOPT_URL, kUrl.c_str());
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(pkCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(pkCurl, CURLOPT_HTTPGET, 1L);
    // Redirects are judged and followed by KDCheckUpdate, never by libcurl.
    curl_easy_setopt(pkCurl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(pkCurl, CURLOPT_PROTOCOLS_STR, bPlainAllowed ? "http,https" : "https");
    curl_easy_setopt(pkCurl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(pkCurl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(pkCurl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!kOptions.m_kCaFile.empty())
        curl_easy_setopt(pkCurl, CURLOPT_CAINFO, kOptions.m_kCaFile.c_str());
    // The connect time is capped by what is left of the whole check: 5000 allowed with 3000 left
    // gives 3000.
    curl_easy_setopt(pkCurl, CURLOPT_CONNECTTIMEOUT_MS,
                     lConnectMs < lTotalMs ? lConnectMs : lTotalMs);
    curl_easy_setopt(pkCurl, CURLOPT_TIMEOUT_MS, lTotalMs);
    // Stops a reply whose declared length is already over the limit before its body is read.
    curl_easy_setopt(pkCurl, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)rkFetch.m_uiMax);
    curl_easy_setopt(pkCurl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(pkCurl, CURLOPT_WRITEDATA, &rkFetch);
    curl_easy_setopt(pkCurl, CURLOPT_ERRORBUFFER, acError);
    curl_easy_setopt(pkCurl, CURLOPT_USERAGENT, "Plennix-Kestrup/1");
    if (kOptions.m_pbAbort)
    {
        curl_easy_setopt(pkCurl, CURLOPT_XFERINFOFUNCTION, CheckAbort);
        curl_easy_setopt(pkCurl, CURLOPT_XFERINFODATA, (void*)kOptions.m_pbAbort);
        curl_easy_setopt(pkCurl, CURLOPT_NOPROGRESS, 0L);
    }
    // This machine is never reached through a proxy.
    curl_easy_setopt(pkCurl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    CURLcode eCode = curl_easy_perform(pkCurl);
    int iResult = KD_UP_TO_DATE;
    if (eCode == CURLE_OK)
    {
        curl_easy_getinfo(pkCurl, CURLINFO_RESPONSE_CODE, &rkFetch.m_lStatus);
        // The target string belongs to the handle, so it is copied before curl_easy_cleanup frees
        // it.
        char* pcRedirect = nullptr;
        if (curl_easy_getinfo(pkCurl, CURLINFO_REDIRECT_URL, &pcRedirect) == CURLE_OK && pcRedirect)
            rkFetch.m_kRedirect = pcRedirect;
    }
    else
    {
        rkDetail = *acError ? acError : curl_easy_strerror(eCode);
        switch (eCode)
        {
        case CURLE_OPERATION_TIMEDOUT:
            iResult = KD_ERR_TIMEOUT;
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            iResult = KD_ERR_CERTIFICATE;
            break;
        case CURLE_FILESIZE_EXCEEDED:
            iResult = KD_ERR_TOO_LARGE;
            break;
        case CURLE_WRITE_ERROR:
            iResult = rkFetch.m_bTooLarge ? KD_ERR_TOO_LARGE : KD_ERR_NETWORK;
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            iResult = KD_ERR_ADDRESS;
            break;
        default:
            iResult = KD_ERR_NETWORK;
            break;
        }
    }
    curl_easy_cleanup(pkCurl);
    return iResult;
}

// Other 3xx codes, such as 304, are not followed and end as KD_ERR_HTTP.
bool IsRedirect(long lStatus)
{
    return lStatus == 301 || lStatus == 302 || lStatus == 303 || lStatus == 307 || lStatus == 308;
}
} // namespace

bool KDSUCCEED(int iResult)
{
    return iResult >= 0;
}

// Passing an empty function removes the reader; checks whose options bring none then end with
// KD_ERR_BUILD.
void KDSetSettingReader(KDSettingReader kReader)
{
    std::lock_guard<std::mutex> kGuard(s_kReaderLock);
    s_kReader = std::move(kReader);
}

int KDByCheckUpdate(const char* pcUrl, int iMode, UPDATE_RECORD* pkRecord)
{
    return KDCheckUpdate(pcUrl, iMode, pkRecord, SKDOptions(), nullptr);
}

bool KDIsAllowedAddress(const char* pcUrl, bool bAllowLoopbackHttp)
{
    if (!pcUrl || strlen(pcUrl) > UPDATE_MAX_ADDRESS)
        return false;
    StartCurl();
    CURLU* pkUrl = curl_url();
    bool bAllowed = false;
    // libcurl's own parser splits the address, so the scheme and host judged here come from the
    // same library that later connects.
    if (pkUrl && curl_url_set(pkUrl, CURLUPART_URL, pcUrl, 0) == CURLUE_OK)
    {
        std::string kScheme = UrlPart(pkUrl, CURLUPART_SCHEME);
        std::string kHost = UrlPart(pkUrl, CURLUPART_HOST);
        bool bCredentials =
            !UrlPart(pkUrl, CURLUPART_USER).empty() || !UrlPart(pkUrl, CURLUPART_PASSWORD).empty();
        bAllowed = !kHost.empty() && !bCredentials &&
                   (kScheme == "https" ||
                    (bAllowLoopbackHttp && kScheme == "http" && IsLoopbackHost(kHost)));
    }
    curl_url_cleanup(pkUrl);
    return bAllowed;
}

int KDCheckUpdate(const char* pcUrl, int iMode, const UPDATE_RECORD* pkRecord,
                  const SKDOptions& kOptions, SKDResult* pkResult)
{
    SKDResult kLocal;
    SKDResult& rkResult = pkResult ? *pkResult : kLocal;
    // Cleared before the first test, so a reused result object keeps nothing from an earlier
    // check, even when the arguments are refused.
    rkResult = SKDResult();
    auto Finish = [&rkResult](int iResult)
    {
        rkResult.m_iResult = iResult;
        return iResult;
    };
    if (!pcUrl || iMode != KD_MODE_CHECK || !pkRecord || !pkRecord->pszProductCode ||
        !*pkRecord->pszProductCode || !pkRecord->pszProductKey)
        return Finish(KD_ERR_ARGUMENT);

    KDSettingReader kReader = kOptions.m_kReadSetting;
    if (!kReader)
    {
        std::lock_guard<std::mutex> kGuard(s_kReaderLock);
        kReader = s_kReader;
    }
    std::vector<uint32_t> kInstalled;
    // The installed version must be read and parsed before any request goes out, as there would be
    // nothing to compare the reply with.
    if (!kReader || !kReader(pkRecord->pszProductKey, KD_BUILD_VALUE, rkResult.m_kInstalled) ||
        !ParseVersion(rkResult.m_kInstalled, kInstalled))
        return Finish(KD_ERR_BUILD);

    if (!KDIsAllowedAddress(pcUrl, kOptions.m_bAllowLoopbackHttp))
        return Finish(KD_ERR_ADDRESS);
    std::string kUrl = RequestAddress(pcUrl, pkRecord->pszProductCode);
    if (kUrl.empty())
        return Finish(KD_ERR_ADDRESS);

    // One deadline covers all hops, so redirects cannot stretch the total time. The steady clock
    // ignores changes to the system time.
    auto tDeadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kOptions.m_lTotalTimeoutMs);
    // With a limit of 3, hops 0 to 2 may be redirected onward and a redirect at hop 3 is refused,
    // which makes four requests at most.
    for (int iHop = 0;; iHop++)
    {
        long lLeft = (long)std::chrono::duration_cast<std::chrono::milliseconds>(
                         tDeadline - std::chrono::steady_clock::now())
                         .count();
        // Zero has to stop here as well, because libcurl reads a timeout of 0 as no limit.
        if (lLeft <= 0)
            return Finish(KD_ERR_TIMEOUT);
        SFetch kFetch;
        kFetch.m_uiMax = kOptions.m_uiMaxReply;
        // The allowance for a local test server covers the first address
        // only: a redirect to plain http is refused like any other.
        int iFetched =
            Fetch(kUrl, iHop == 0 && kOptions.m_bAllowLoopbackHttp, kOptions.m_lConnectTimeoutMs,
                  lLeft, kOptions, kFetch, rkResult.m_kDetail);
        if (iFetched != KD_UP_TO_DATE)
            return Finish(iFetched);
        if (IsRedirect(kFetch.m_lStatus))
        {
            // Stored before the tests, so a refused redirect reports where it pointed.
            rkResult.m_kDetail = kFetch.m_kRedirect;
            if (iHop >= kOptions.m_iMaxRedirects || kFetch.m_kRedirect.empty() ||
                !KDIsAllowedAddress(kFetch.m_kRedirect.c_str(), false))
                return Finish(KD_ERR_REDIRECT);
            // The target is used exactly as the server gave it; the product code is not added
            // again.
            kUrl = kFetch.m_kRedirect;
            continue;
        }
        if (kFetch.m_lStatus != 200)
        {
            rkResult.m_kDetail = std::to_string(kFetch.m_lStatus);
            return Finish(KD_ERR_HTTP);
        }
        SUpdateReply kReply;
        if (!ParseUpdateReply(kFetch.m_kBody.data(), kFetch.m_kBody.size(),
                              pkRecord->pszProductCode, kReply))
            return Finish(KD_ERR_REPLY);
        std::vector<uint32_t> kLatest;
        ParseVersion(kReply.m_kVersion, kLatest);
        rkResult.m_kLatest = kReply.m_kVersion;
        rkResult.m_kPage = kReply.m_kPage;
        // A followed redirect has left its address here, and a successful check reports no detail.
        rkResult.m_kDetail.clear();
        // Only a strictly newer version counts as an update; an equal or older one answers
        // KD_UP_TO_DATE.
        return Finish(CompareVersions(kLatest, kInstalled) > 0 ? KD_UPDATE_AVAILABLE
                                                               : KD_UP_TO_DATE);
    }
}
