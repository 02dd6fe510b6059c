/*
 * Puts a Windows-style printer interface on top of CUPS: it lists printers, describes one through
 * its capabilities and a DEVMODE, and turns a DEVMODE back into job options. GetCapabilities,
 * GetPrinter and CreateDC open the destination anew with OpenDest and read it with ReadCaps, so
 * nothing is cached between calls. Papers go through CupsArrangePapers first, which gives them the
 * names and codes that later lookups depend on. CreateDC hands the open destination and the
 * finished options to a CCupsJobSink, whose Open must succeed before Deliver can send the
 * document.
 */
#include "platform/spooler/CupsSpooler.h"

#include "platform/spooler/PdfPrinterDC.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
// Codes handed to papers and trays that have no common code.
constexpr WORD FIRST_OWN_PAPER_CODE = 512;
constexpr WORD FIRST_OWN_SOURCE_CODE = DMBIN_USER;
// Copies a printer that does not say otherwise takes.
constexpr int DEFAULT_MAX_COPIES = 9999;
// Bytes handed to the scheduler per write.
constexpr size_t WRITE_CHUNK = 65536;

// Pairs a scheduler keyword with its Windows code. The lookups return 0 for "not found", so no row
// may carry the code 0.
struct SCodeName
{
    const char* pcName;
    short sCode;
};

// Names are matched whole and with case, so "iso_a4_210x297mm_borderless" does not get the code of
// plain A4.
const SCodeName s_akPaperCodes[] = {
    {"na_letter_8.5x11in", DMPAPER_LETTER},
    {"na_legal_8.5x14in", DMPAPER_LEGAL},
    {"na_executive_7.25x10.5in", DMPAPER_EXECUTIVE},
    {"iso_a3_297x420mm", DMPAPER_A3},
    {"iso_a4_210x297mm", DMPAPER_A4},
    {"iso_a5_148x210mm", DMPAPER_A5},
    {"iso_a6_105x148mm", DMPAPER_A6},
    {"jis_b5_182x257mm", DMPAPER_B5},
    {"na_number-10_4.125x9.5in", DMPAPER_ENV_10},
    {"iso_dl_110x220mm", DMPAPER_ENV_DL},
    {"iso_c5_162x229mm", DMPAPER_ENV_C5},
};

const SCodeName s_akSourceCodes[] = {
    {"top", DMBIN_UPPER},
    {"bottom", DMBIN_LOWER},
    {"middle", DMBIN_MIDDLE},
    {"manual", DMBIN_MANUAL},
    {"envelope", DMBIN_ENVELOPE},
    {"auto", DMBIN_AUTO},
    {"large-capacity", DMBIN_LARGECAPACITY},
};

// Options of a printer that describe it rather than a job, and the ones the
// device mode's own fields decide.
bool IsCarriedOption(const std::string& strName)
{
    // Asked twice: when GetPrinter copies the user's options into the device mode, and when
    // CreateDC turns them into job options. Media and copies are held back here because CreateDC
    // adds its own values for them. An option that is not listed, such as "sides", passes through.
    static const char* const s_apcManaged[] = {"copies",
                                               "media",
                                               "media-source",
                                               "media-col",
                                               "orientation-requested",
                                               "PageSize",
                                               "PageRegion",
                                               "printer-resolution",
                                               "device-uri",
                                               "job-sheets",
                                               "finishings",
                                               "job-cancel-after",
                                               "job-hold-until",
                                               "job-priority",
                                               "number-up"};
    for (const char* pcName : s_apcManaged)
    {
        if (strName == pcName)
            return false;
    }
    // These prefixes cover whole families, such as "printer-info" and "marker-levels". A name
    // shorter than the prefix compares unequal and is carried.
    return strName.compare(0, 8, "printer-") != 0 && strName.compare(0, 7, "marker-") != 0;
}

// Gives "queue" or "queue/instance", the form that OpenDest splits again.
std::string DestName(const cups_dest_t* pDest)
{
    std::string strName = pDest->name ? pDest->name : "";
    if (pDest->instance && *pDest->instance)
        strName += std::string("/") + pDest->instance;
    return strName;
}

// Owns what one printer's questions need.
struct SDest
{
    cups_dest_t* pDest = nullptr;
    cups_dinfo_t* pInfo = nullptr;

    SDest() = default;
    // Not copyable, since two copies would free the same destination. It travels by unique_ptr
    // from OpenDest to the job sink.
    SDest(const SDest&) = delete;
    SDest& operator=(const SDest&) = delete;
    ~SDest()
    {
        if (pInfo)
            cupsFreeDestInfo(pInfo);
        // cupsGetNamedDest gives a single destination, which is freed as an array of one.
        if (pDest)
            cupsFreeDests(1, pDest);
    }
};

// Whether the scheduler can be reached at all: a missing printer and a
// scheduler that is down look the same to the destination calls.
bool SchedulerAnswers()
{
    // Opens a connection of its own just for the test and may wait up to 5000 ms. It is therefore
    // asked only after another call has failed, to choose the error code.
    http_t* pHttp = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                 5000, nullptr);
    if (!pHttp)
        return false;
    httpClose(pHttp);
    return true;
}

// The name of a tray keyword the scheduler does not name itself: the common
// keywords by their usual names, "tray-N" as "Tray N", others capitalised.
std::string SourceName(const std::string& strKeyword)
{
    static const char* const s_apcNames[][2] = {
        {"auto", "Automatic"},
        {"top", "Upper Tray"},
        {"bottom", "Lower Tray"},
        {"middle", "Middle Tray"},
        {"manual", "Manual Feed"},
        {"envelope", "Envelope Feeder"},
        {"large-capacity", "Large Capacity Tray"},
        {"main", "Main Tray"},
        {"by-pass-tray", "Bypass Tray"},
        {"alternate", "Alternate Tray"},
        {"side", "Side Tray"},
    };
    for (const auto& apcName : s_apcNames)
    {
        if (strKeyword == apcName[0])
            return apcName[1];
    }
    // Only the first five characters are replaced, so "tray-3" becomes "Tray 3" and the rest of
    // the keyword stays as it is.
    if (strKeyword.compare(0, 5, "tray-") == 0)
        return "Tray " + strKeyword.substr(5);
    std::string strName = strKeyword;
    // "rear-feed" becomes "Rear feed": every hyphen turns into a space, but only the first letter
    // is raised.
    std::replace(strName.begin(), strName.end(), '-', ' ');
    if (!strName.empty() && strName[0] >= 'a' && strName[0] <= 'z')
        strName[0] = (char)(strName[0] - 'a' + 'A');
    return strName;
}

// Fills kCaps from scratch and reports no failure. An attribute the printer does not give leaves
// its list empty, or the copies at 1 to 9999.
void ReadCaps(cups_dest_t* pDest, cups_dinfo_t* pInfo, SPrinterCaps& kCaps)
{
    kCaps = SPrinterCaps();
    std::vector<SPaperSize> kListed;
    const int iMedia =
        cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, pDest, pInfo, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < iMedia; ++i)
    {
        cups_size_t kSize;
        if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, pDest, pInfo, i, CUPS_MEDIA_FLAGS_DEFAULT,
                                     &kSize))
            continue;
        SPaperSize kPaper;
        kPaper.strMedia = kSize.media;
        // CUPS measures in hundredths of a millimetre, so A4 arrives as 21000 by 29700. The
        // margins come in the same unit.
        kPaper.kSize100 = {kSize.width, kSize.length};
        kPaper.kMargins100 = {kSize.left, kSize.top, kSize.right, kSize.bottom};
        // This name is provisional: CupsArrangePapers replaces it when the paper has a PPD name.
        if (const char* pcLocal = cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, pDest, pInfo,
                                                        CUPS_MEDIA_FLAGS_DEFAULT, &kSize))
            kPaper.strName = pcLocal;
        kListed.push_back(kPaper);
    }
    kCaps.kPapers = CupsArrangePapers(kListed);

    if (ipp_attribute_t* pSources =
            cupsFindDestSupported(CUPS_HTTP_DEFAULT, pDest, pInfo, "media-source"))
    {
        for (int i = 0; i < ippGetCount(pSources); ++i)
        {
            const char* pcKeyword = ippGetString(pSources, i, nullptr);
            if (!pcKeyword || !*pcKeyword)
                continue;
            SPaperSource kSource;
            kSource.strKeyword = pcKeyword;
            const char* pcLocal =
                cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, pDest, pInfo, "media-source", pcKeyword);
            // A localized text equal to the keyword means that there is no translation, so
            // SourceName makes a readable name instead.
            kSource.strName =
                pcLocal && strcmp(pcLocal, pcKeyword) != 0 ? pcLocal : SourceName(pcKeyword);
            kSource.wId = CupsSourceCode(pcKeyword);
            // The offset is the number of trays stored so far, so two trays without a common code
            // never share one: the third tray in the list gets DMBIN_USER + 2.
            if (kSource.wId == 0)
                kSource.wId = (WORD)(FIRST_OWN_SOURCE_CODE + kCaps.kSources.size());
            kCaps.kSources.push_back(kSource);
        }
    }

    kCaps.iMinCopies = 1;
    kCaps.iMaxCopies = DEFAULT_MAX_COPIES;
    if (ipp_attribute_t* pCopies = cupsFindDestSupported(CUPS_HTTP_DEFAULT, pDest, pInfo, "copies"))
    {
        int iUpper = 0;
        const int iLower = ippGetRange(pCopies, 0, &iUpper);
        // A range that starts below 1 or runs backwards is ignored and the defaults above stay.
        // This also keeps the minimum from exceeding the maximum, which the clamp in CreateDC
        // needs.
        if (iLower >= 1 && iUpper >= iLower)
        {
            kCaps.iMinCopies = iLower;
            kCaps.iMaxCopies = iUpper;
        }
    }

    if (ipp_attribute_t* pRes =
            cupsFindDestSupported(CUPS_HTTP_DEFAULT, pDest, pInfo, "printer-resolution"))
    {
        for (int i = 0; i < ippGetCount(pRes); ++i)
        {
            int iY = 0;
            ipp_res_t eUnits = IPP_RES_PER_INCH;
            int iX = ippGetResolution(pRes, i, &iY, &eUnits);
            if (eUnits == IPP_RES_PER_CM)
            {
                // Dots per centimetre become dots per inch, rounded: 118 gives 299.72, stored as
                // 300.
                iX = (int)(iX * 2.54 + 0.5);
                iY = (int)(iY * 2.54 + 0.5);
            }
            // The device mode keeps resolutions in shorts, so larger values are left out along
            // with zero and negative ones.
            if (iX > 0 && iY > 0 && iX <= 0x7FFF && iY <= 0x7FFF)
                kCaps.kResolutions.push_back({iX, iY});
        }
    }
}

// Sends the finished document to the scheduler as one job.
class CCupsJobSink : public IPrintSink
{
public:
    // Takes over both the destination and the option array; the destructor frees the options, and
    // m_pDest frees the destination.
    CCupsJobSink(std::unique_ptr<SDest> pDest, int iOptions, cups_option_t* pOptions)
        : m_pDest(std::move(pDest)), m_iOptions(iOptions), m_pOptions(pOptions)
    {
    }
    ~CCupsJobSink() override { cupsFreeOptions(m_iOptions, m_pOptions); }

    // Creates the job with its title and options but sends no data yet. The job id is kept for
    // Deliver and Cancel.
    bool Open(const std::string& strTitle, int& iJobId, EPrintError& eError,
              std::string& strError) override
    {
        m_strTitle = strTitle;
        int iJob = 0;
        const ipp_status_t eStatus =
            cupsCreateDestJob(CUPS_HTTP_DEFAULT, m_pDest->pDest, m_pDest->pInfo, &iJob,
                              strTitle.c_str(), m_iOptions, m_pOptions);
        // IPP status codes up to IPP_STATUS_OK_CONFLICTING are successes, some with ignored or
        // conflicting options. A job without a positive id is useless even then.
        if (eStatus > IPP_STATUS_OK_CONFLICTING || iJob <= 0)
        {
            eError = SchedulerAnswers() ? PRINT_ERROR_JOB_REFUSED : PRINT_ERROR_SPOOLER_UNREACHABLE;
            strError = cupsLastErrorString();
            // A job may have been given an id although the status is an error; it is cancelled so
            // that it does not stay behind without a document.
            if (iJob > 0)
                cupsCancelDestJob(CUPS_HTTP_DEFAULT, m_pDest->pDest, iJob);
            return false;
        }
        // From here a nonzero m_iJobId means that the job is still ours to cancel.
        m_iJobId = iJob;
        iJobId = iJob;
        return true;
    }

    // Sends the whole PDF as the job's only document. On each failure the error text is saved
    // first, because finishing or cancelling makes further CUPS calls that replace the last error.
    bool Deliver(const std::vector<unsigned char>& kDocument, EPrintError& eError,
                 std::string& strError) override
    {
        // Set once for all the failing returns below, so eError means something only when the
        // result is false.
        eError = PRINT_ERROR_JOB_REFUSED;
        // No options are passed here, as the job got them in Open. The final 1 marks this as the
        // last document, so the scheduler need not wait for more.
        if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, m_pDest->pDest, m_pDest->pInfo, m_iJobId,
                                  m_strTitle.c_str(), CUPS_FORMAT_PDF, 0, nullptr,
                                  1) != HTTP_STATUS_CONTINUE)
        {
            strError = cupsLastErrorString();
            Cancel();
            return false;
        }
        // 150000 bytes go out as 65536, 65536 and 18928. An empty document skips the loop and is
        // only started and finished.
        for (size_t uiAt = 0; uiAt < kDocument.size(); uiAt += WRITE_CHUNK)
        {
            const size_t uiLength = std::min(WRITE_CHUNK, kDocument.size() - uiAt);
            if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, (const char*)kDocument.data() + uiAt,
                                     uiLength) != HTTP_STATUS_CONTINUE)
            {
                strError = cupsLastErrorString();
                // The document request is still open on the shared connection, so it is ended
                // before Cancel sends a request of its own.
                cupsFinishDestDocument(CUPS_HTTP_DEFAULT, m_pDest->pDest, m_pDest->pInfo);
                Cancel();
                return false;
            }
        }
        // The scheduler's answer to the whole document arrives only here, so it can still be
        // refused after every write has succeeded.
        if (cupsFinishDestDocument(CUPS_HTTP_DEFAULT, m_pDest->pDest, m_pDest->pInfo) >
            IPP_STATUS_OK_CONFLICTING)
        {
            strError = cupsLastErrorString();
            Cancel();
            return false;
        }
        m_iJobId = 0; // handed over: no longer ours to cancel
        return true;
    }

    void Cancel() override
    {
        // Acts only on a job that was created and not yet handed over. Clearing the id makes a
        // second call do nothing.
        if (m_iJobId > 0)
            cupsCancelDestJob(CUPS_HTTP_DEFAULT, m_pDest->pDest, m_iJobId);
        m_iJobId = 0;
    }

private:
    std::unique_ptr<SDest> m_pDest;
    int m_iOptions;
    cups_option_t* m_pOptions;
    std::string m_strTitle;
    int m_iJobId = 0;
};
} // namespace

// Returns 0 for a paper without a common code; CupsArrangePapers then gives it one of its own.
WORD CupsPaperCode(const std::string& strMedia)
{
    for (const SCodeName& k : s_akPaperCodes)
    {
        if (strMedia == k.pcName)
            return (WORD)k.sCode;
    }
    return 0;
}

// Returns 0 for a tray without a common code; ReadCaps then numbers it from FIRST_OWN_SOURCE_CODE.
WORD CupsSourceCode(const std::string& strKeyword)
{
    for (const SCodeName& k : s_akSourceCodes)
    {
        if (strKeyword == k.pcName)
            return (WORD)k.sCode;
    }
    return 0;
}

namespace
{
// The scheduler's mark of a paper's borderless variant in its name, and a
// PPD's in its size names.
constexpr const char* BORDERLESS_MEDIA_SUFFIX = "_borderless";
// FindOnePaper compares these without regard to case, so "A4.fullbleed" counts as well.
const char* const BORDERLESS_PPD_SUFFIXES[] = {".Borderless", ".FullBleed"};
// CupsArrangePapers adds this to the shown name, and FindOnePaper finds such a name again in its
// last loop.
constexpr const char* BORDERLESS_NAME_SUFFIX = " Borderless";

// All four edges must be 0; a paper with a margin on a single edge still counts as one with
// borders.
bool HasNoMargins(const SPaperSize& kPaper)
{
    const RECT& k = kPaper.kMargins100;
    return k.left == 0 && k.top == 0 && k.right == 0 && k.bottom == 0;
}

// A string that equals the suffix also counts as ending with it. The length check comes first,
// since the tail pointer would otherwise lie before the string.
bool EndsWith(const std::string& str, const std::string& strSuffix, bool bIgnoreCase)
{
    if (str.size() < strSuffix.size())
        return false;
    const char* pcTail = str.c_str() + str.size() - strSuffix.size();
    return bIgnoreCase ? strcasecmp(pcTail, strSuffix.c_str()) == 0 : strSuffix == pcTail;
}

// The scheduler's name of the paper without the borderless mark.
std::string BaseMedia(const std::string& strMedia)
{
    // "iso_a4_210x297mm_borderless" gives "iso_a4_210x297mm"; a name without the mark comes back
    // unchanged.
    return EndsWith(strMedia, BORDERLESS_MEDIA_SUFFIX, false)
               ? strMedia.substr(0, strMedia.size() - strlen(BORDERLESS_MEDIA_SUFFIX))
               : strMedia;
}

// Having no margins is not enough: the paper must also carry the mark in its name or have a twin
// of the same name with margins. A paper listed only without margins thus counts as the plain one.
// The answer depends on the whole list, so kPapers must be complete.
bool IsBorderlessVariant(const std::vector<SPaperSize>& kPapers, const SPaperSize& kPaper)
{
    if (!HasNoMargins(kPaper))
        return false;
    if (EndsWith(kPaper.strMedia, BORDERLESS_MEDIA_SUFFIX, false))
        return true;
    return std::any_of(kPapers.begin(), kPapers.end(),
                       [&](const SPaperSize& k)
                       { return k.strMedia == kPaper.strMedia && !HasNoMargins(k); });
}

// One name of a user's choice. A plain name means the paper with borders
// (or the only one); a name with the borderless mark one without borders.
const SPaperSize* FindOnePaper(const SPrinterCaps& kCaps, const std::string& strChoice)
{
    // Tries the scheduler's names first and the shown names last. The result points into
    // kCaps.kPapers and holds only as long as that list is unchanged.
    std::string strBase = strChoice;
    bool bBorderless = false;
    for (const char* pcSuffix : BORDERLESS_PPD_SUFFIXES)
    {
        // Only one mark is removed. After the first match strBase is fixed and the other suffixes
        // are not tried.
        if (!bBorderless && EndsWith(strChoice, pcSuffix, true))
        {
            strBase = strChoice.substr(0, strChoice.size() - strlen(pcSuffix));
            bBorderless = true;
        }
    }
    if (!bBorderless && EndsWith(strChoice, BORDERLESS_MEDIA_SUFFIX, false))
    {
        strBase = BaseMedia(strChoice);
        bBorderless = true;
    }
    // The scheduler's name: the choice itself, or that of a PPD or an older
    // IPP name.
    std::vector<std::string> kNames = {strBase};
    // Translates a PPD name such as "A4" into "iso_a4_210x297mm"; the next lookup does the same
    // for an older name such as "iso-a4".
    if (const pwg_media_t* pPwg = pwgMediaForPPD(strBase.c_str()))
        kNames.push_back(pPwg->pwg);
    if (const pwg_media_t* pPwg = pwgMediaForLegacy(strBase.c_str()))
        kNames.push_back(pPwg->pwg);
    // Names form the outer loop, so the choice as written wins over its translations, whatever the
    // order of the papers.
    for (const std::string& strName : kNames)
    {
        for (const SPaperSize& kPaper : kCaps.kPapers)
        {
            // With the mark, any paper without margins fits. Without it, only true variants are
            // refused, so a paper that exists solely without margins can still be chosen by its
            // plain name.
            const bool bFits =
                bBorderless ? HasNoMargins(kPaper) : !IsBorderlessVariant(kCaps.kPapers, kPaper);
            // The paper's own mark is removed too, because a borderless paper may be listed under
            // a marked name or under the same name as the one with borders.
            if (BaseMedia(kPaper.strMedia) == strName && bFits)
                return &kPaper;
        }
    }
    for (const SPaperSize& kPaper : kCaps.kPapers)
    {
        // Compares the full choice with its mark, so a shown name such as "A4 Borderless" is found
        // here.
        if (strcasecmp(kPaper.strName.c_str(), strChoice.c_str()) == 0)
            return &kPaper;
    }
    return nullptr;
}
} // namespace

// Works in two passes: the first filters and removes repeats, the second gives names and codes.
// The printer's order is kept.
std::vector<SPaperSize> CupsArrangePapers(const std::vector<SPaperSize>& kListed)
{
    std::vector<SPaperSize> kPapers;
    for (const SPaperSize& kListedPaper : kListed)
    {
        const std::string& strMedia = kListedPaper.strMedia;
        // Entries without a name or a positive size, and those named "custom_", drop out here, so
        // the second pass can rely on a name and a size.
        if (strMedia.empty() || kListedPaper.kSize100.x <= 0 || kListedPaper.kSize100.y <= 0 ||
            strMedia.compare(0, 7, "custom_") == 0)
            continue;
        // The same paper again, with borders or without as before: the
        // first stays.
        const bool bNoMargins = HasNoMargins(kListedPaper);
        // At most two entries of one name remain. A4 listed with margins of 423, then 300, then 0
        // keeps the first and the third.
        if (std::any_of(kPapers.begin(), kPapers.end(),
                        [&](const SPaperSize& k)
                        { return k.strMedia == strMedia && HasNoMargins(k) == bNoMargins; }))
            continue;
        SPaperSize kPaper = kListedPaper;
        // Rounds hundredths of a millimetre to tenths: 10477 becomes 1048.
        kPaper.kSize = {(kPaper.kSize100.x + 5) / 10, (kPaper.kSize100.y + 5) / 10};
        kPapers.push_back(kPaper);
    }

    // Names and codes once every paper is known, so that the one with
    // borders is the plain paper in whichever order the printer lists them.
    for (size_t i = 0; i < kPapers.size(); ++i)
    {
        SPaperSize& kPaper = kPapers[i];
        const bool bVariant = IsBorderlessVariant(kPapers, kPaper);
        const std::string strBase = BaseMedia(kPaper.strMedia);
        const pwg_media_t* pPwg = pwgMediaForPWG(strBase.c_str());
        // The PPD name comes first, then the localized name from ReadCaps, then the scheduler's
        // name. For A4 this gives "A4", and "A4 Borderless" for its variant.
        std::string strName = pPwg && pPwg->ppd         ? std::string(pPwg->ppd)
                              : !kPaper.strName.empty() ? kPaper.strName
                                                        : strBase;
        if (bVariant)
            strName += BORDERLESS_NAME_SUFFIX;
        kPaper.strName = strName;

        // A variant is coded by its size and not by its name, so it does not take the common code
        // of the plain paper.
        WORD wId = bVariant ? SpecialPaperCode(kPaper.kSize100.x, kPaper.kSize100.y)
                            : CupsPaperCode(kPaper.strMedia);
        // Only the papers before this one have their codes yet. If one of them holds the same
        // code, this paper gives it up and gets 512 plus its index, so the third paper would get
        // 514.
        if (std::any_of(kPapers.begin(), kPapers.begin() + (long)i,
                        [&](const SPaperSize& k) { return k.wId == wId; }))
            wId = 0;
        kPaper.wId = wId != 0 ? wId : (WORD)(FIRST_OWN_PAPER_CODE + i);
    }
    return kPapers;
}

// The paper is judged against the list in kCaps, so it should be one of that list.
bool CupsIsBorderlessVariant(const SPrinterCaps& kCaps, const SPaperSize& kPaper)
{
    return IsBorderlessVariant(kCaps.kPapers, kPaper);
}

// Takes a comma-separated list and returns the first name that fits a paper. Other entries are
// passed over, so "manual,A4" finds A4 although "manual" names a tray. Returns null when nothing
// fits.
const SPaperSize* CupsFindPaper(const SPrinterCaps& kCaps, const std::string& strChoice)
{
    size_t uiAt = 0;
    // After the last name uiAt is one past the size, which ends the loop. A trailing comma gives
    // one more, empty name, which is skipped.
    while (uiAt <= strChoice.size())
    {
        size_t uiEnd = strChoice.find(',', uiAt);
        if (uiEnd == std::string::npos)
            uiEnd = strChoice.size();
        std::string strName = strChoice.substr(uiAt, uiEnd - uiAt);
        // For a name of blanks only, the search finds nothing and this erases the whole string;
        // the next line then has nothing left to cut.
        strName.erase(0, strName.find_first_not_of(" \t"));
        strName.erase(strName.find_last_not_of(" \t") + 1);
        if (!strName.empty())
        {
            if (const SPaperSize* pPaper = FindOnePaper(kCaps, strName))
                return pPaper;
        }
        uiAt = uiEnd + 1;
    }
    return nullptr;
}

// A paper with borders goes by name in "media". A borderless variant goes by size and zero margins
// in "media-col", because its name alone may not tell it from its twin. For A4 the size reads
// x-dimension=21000 y-dimension=29700.
DevModeOptions CupsPaperOptions(const SPrinterCaps& kCaps, const SPaperSize& kPaper,
                                const SPaperSource* pSource)
{
    DevModeOptions kOptions;
    std::string strMembers;
    if (CupsIsBorderlessVariant(kCaps, kPaper))
        strMembers = "media-size={x-dimension=" + std::to_string(kPaper.kSize100.x) +
                     " y-dimension=" + std::to_string(kPaper.kSize100.y) +
                     "} media-bottom-margin=0 media-left-margin=0 media-right-margin=0 "
                     "media-top-margin=0";
    else
        kOptions.emplace_back("media", kPaper.strMedia);
    // A PPD queue turns the tray into its own tray option.
    if (pSource)
        strMembers += (strMembers.empty() ? "" : " ") + ("media-source=" + pSource->strKeyword);
    // Size, margins and tray share one "media-col" value, as a second option of that name would
    // replace the first. Plain A4 from tray-1 gives "media" plus
    // "media-col={media-source=tray-1}".
    if (!strMembers.empty())
        kOptions.emplace_back("media-col", "{" + strMembers + "}");
    return kOptions;
}

namespace
{
// The printer by its listed name ("queue" or "queue/instance"), with the
// scheduler's description of it; null with the reason set otherwise.
std::unique_ptr<SDest> OpenDest(const std::string& strName, EPrintError& eError,
                                std::string& strError)
{
    // "office/draft" gives queue "office" and instance "draft". Without a slash, substr up to npos
    // takes the whole name.
    const size_t uiSlash = strName.find('/');
    const std::string strQueue = strName.substr(0, uiSlash);
    const std::string strInstance = uiSlash == std::string::npos ? "" : strName.substr(uiSlash + 1);
    auto pDest = std::make_unique<SDest>();
    pDest->pDest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, strQueue.c_str(),
                                    strInstance.empty() ? nullptr : strInstance.c_str());
    if (pDest->pDest)
        pDest->pInfo = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, pDest->pDest);
    // Both parts are needed. If only the description is missing, the destination already obtained
    // is freed with pDest on return.
    if (!pDest->pDest || !pDest->pInfo)
    {
        strError = cupsLastErrorString();
        eError = SchedulerAnswers() ? PRINT_ERROR_PRINTER_GONE : PRINT_ERROR_SPOOLER_UNREACHABLE;
        return nullptr;
    }
    return pDest;
}

// The paper a printer starts with: the user's own choice (lpoptions), else
// the queue's default, else the first with borders, else the first.
const SPaperSize* DefaultPaper(cups_dest_t* pDest, cups_dinfo_t* pInfo, const SPrinterCaps& kCaps)
{
    // "media" is asked before "PageSize". A choice that fits none of the printer's papers is
    // ignored, and the search goes on.
    for (const char* pcOption : {"media", "PageSize"})
    {
        const char* pcChoice = cupsGetOption(pcOption, pDest->num_options, pDest->options);
        if (const SPaperSize* pPaper = pcChoice ? CupsFindPaper(kCaps, pcChoice) : nullptr)
            return pPaper;
    }
    // cupsGetDestMediaDefault would answer Letter for a queue that has no
    // media option of the user's, whatever the queue's own default.
    if (ipp_attribute_t* pAttr = cupsFindDestDefault(CUPS_HTTP_DEFAULT, pDest, pInfo, "media"))
    {
        const char* pcDefault = ippGetString(pAttr, 0, nullptr);
        if (const SPaperSize* pPaper = pcDefault ? CupsFindPaper(kCaps, pcDefault) : nullptr)
            return pPaper;
    }
    for (const SPaperSize& kPaper : kCaps.kPapers)
    {
        if (!CupsIsBorderlessVariant(kCaps, kPaper))
            return &kPaper;
    }
    // Reached with papers present only if each one is a borderless variant. Null therefore means
    // that the printer lists no paper at all.
    return kCaps.kPapers.empty() ? nullptr : &kCaps.kPapers.front();
}
} // namespace

// Adds names to kNames without clearing it first. With both flags every destination is listed,
// with neither flag none.
bool CCupsSpooler::EnumPrinters(DWORD dwFlags, std::vector<std::string>& kNames)
{
    cups_dest_t* pDests = nullptr;
    const int iCount = cupsGetDests2(CUPS_HTTP_DEFAULT, &pDests);
    // No destinations is not a failure in itself: "not found" only says that there are no
    // printers, and the call then succeeds with nothing added.
    if (iCount == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING &&
        cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
    {
        SetError(PRINT_ERROR_SPOOLER_UNREACHABLE, cupsLastErrorString());
        cupsFreeDests(iCount, pDests);
        return false;
    }
    for (int i = 0; i < iCount; ++i)
    {
        // CUPS gives the type as a decimal number whose bits are flags.
        const char* pcType =
            cupsGetOption("printer-type", pDests[i].num_options, pDests[i].options);
        // A printer the scheduler does not describe was found on the network.
        const unsigned uiType =
            pcType ? (unsigned)strtoul(pcType, nullptr, 10) : (unsigned)CUPS_PRINTER_REMOTE;
        const bool bRemote = (uiType & (CUPS_PRINTER_REMOTE | CUPS_PRINTER_DISCOVERED)) != 0;
        if (((dwFlags & PRINTER_ENUM_LOCAL) && !bRemote) ||
            ((dwFlags & PRINTER_ENUM_CONNECTIONS) && bRemote))
            kNames.push_back(DestName(&pDests[i]));
    }
    cupsFreeDests(iCount, pDests);
    ClearError();
    return true;
}

bool CCupsSpooler::GetDefaultPrinter(std::string& strName)
{
    // A null name asks CUPS for the default destination. It may have an instance, which DestName
    // keeps in the result.
    cups_dest_t* pDest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!pDest)
    {
        SetError(SchedulerAnswers() ? PRINT_ERROR_NO_PRINTER : PRINT_ERROR_SPOOLER_UNREACHABLE,
                 cupsLastErrorString());
        return false;
    }
    strName = DestName(pDest);
    cupsFreeDests(1, pDest);
    ClearError();
    return true;
}

// If the printer cannot be opened, kCaps is left as it was.
bool CCupsSpooler::GetCapabilities(const std::string& strName, SPrinterCaps& kCaps)
{
    EPrintError eError = PRINT_ERROR_NONE;
    std::string strError;
    std::unique_ptr<SDest> pDest = OpenDest(strName, eError, strError);
    if (!pDest)
    {
        SetError(eError, strError);
        return false;
    }
    ReadCaps(pDest->pDest, pDest->pInfo, kCaps);
    ClearError();
    return true;
}

// Builds the device mode in steps: carried options, paper, tray, resolution, then the user's
// copies and orientation. kInfo is written only at the end, so a failure leaves it untouched. No
// return lies between creating the device mode and storing it in kInfo; an early return added
// there would have to free it.
bool CCupsSpooler::GetPrinter(const std::string& strName, PRINTER_INFO_2& kInfo)
{
    EPrintError eError = PRINT_ERROR_NONE;
    std::string strError;
    std::unique_ptr<SDest> pDest = OpenDest(strName, eError, strError);
    if (!pDest)
    {
        SetError(eError, strError);
        return false;
    }
    cups_dest_t* pD = pDest->pDest;
    SPrinterCaps kCaps;
    ReadCaps(pD, pDest->pInfo, kCaps);

    DevModeOptions kCarried;
    for (int i = 0; i < pD->num_options; ++i)
    {
        if (IsCarriedOption(pD->options[i].name))
            kCarried.emplace_back(pD->options[i].name, pD->options[i].value);
    }
    DEVMODE* pDevMode = DevModeCreate(strName, kCarried);
    if (!pDevMode)
    {
        SetError(PRINT_ERROR_OUT_OF_MEMORY, "the printer's settings do not fit in memory");
        return false;
    }

    // The paper points into the local kCaps, which therefore has to live until the device mode is
    // filled.
    if (const SPaperSize* pPaper = DefaultPaper(pD, pDest->pInfo, kCaps))
        DevModeSetPaper(pDevMode, *pPaper);

    // Tray: the printer's default, else the automatic one, else the first.
    const SPaperSource* pSource = nullptr;
    std::string strSource;
    if (ipp_attribute_t* pAttr =
            cupsFindDestDefault(CUPS_HTTP_DEFAULT, pD, pDest->pInfo, "media-source"))
    {
        if (const char* pc = ippGetString(pAttr, 0, nullptr))
            strSource = pc;
    }
    for (const SPaperSource& kSource : kCaps.kSources)
    {
        // A match with the printer's default replaces an earlier automatic tray, but an automatic
        // tray never replaces a choice already made. With top, auto and tray-2 listed and tray-2
        // as default, pSource goes from auto to tray-2.
        if (kSource.strKeyword == strSource || (!pSource && kSource.wId == DMBIN_AUTO))
            pSource = &kSource;
    }
    if (!pSource && !kCaps.kSources.empty())
        pSource = &kCaps.kSources.front();
    if (pSource)
        DevModeSetSource(pDevMode, *pSource);

    if (ipp_attribute_t* pAttr =
            cupsFindDestDefault(CUPS_HTTP_DEFAULT, pD, pDest->pInfo, "printer-resolution"))
    {
        int iY = 0;
        ipp_res_t eUnits = IPP_RES_PER_INCH;
        const int iX = ippGetResolution(pAttr, 0, &iY, &eUnits);
        if (eUnits == IPP_RES_PER_INCH && iX > 0 && iY > 0 && iX <= 0x7FFF && iY <= 0x7FFF)
        {
            // The flags go with the values, since dmFields tells readers of a DEVMODE which of its
            // members are set.
            pDevMode->dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
            pDevMode->dmPrintQuality = (short)iX;
            pDevMode->dmYResolution = (short)iY;
        }
    }

    // The user's own choices for the printer (lpoptions).
    if (const char* pcCopies = cupsGetOption("copies", pD->num_options, pD->options))
    {
        const long lCopies = strtol(pcCopies, nullptr, 10);
        // Text that is no number reads as 0, which is below the minimum and so ignored. The last
        // test keeps the cast to short from overflowing.
        if (lCopies >= kCaps.iMinCopies && lCopies <= kCaps.iMaxCopies && lCopies <= 0x7FFF)
            pDevMode->dmCopies = (short)lCopies;
    }
    if (const char* pcOrient = cupsGetOption("orientation-requested", pD->num_options, pD->options))
    {
        // 4 is the IPP value for landscape; any other value leaves the orientation as
        // DevModeCreate set it.
        if (strcmp(pcOrient, "4") == 0 || strcmp(pcOrient, "landscape") == 0)
            pDevMode->dmOrientation = DMORIENT_LANDSCAPE;
    }

    kInfo = PRINTER_INFO_2();
    kInfo.strPrinterName = strName;
    if (const char* pc = cupsGetOption("device-uri", pD->num_options, pD->options))
        kInfo.strPortName = pc;
    if (const char* pc = cupsGetOption("printer-make-and-model", pD->num_options, pD->options))
        kInfo.strDriverName = pc;
    if (const char* pc = cupsGetOption("printer-info", pD->num_options, pD->options))
        kInfo.strComment = pc;
    if (const char* pc = cupsGetOption("printer-location", pD->num_options, pD->options))
        kInfo.strLocation = pc;
    const char* pcType = cupsGetOption("printer-type", pD->num_options, pD->options);
    const unsigned uiType = pcType ? (unsigned)strtoul(pcType, nullptr, 10) : 0u;
    kInfo.Attributes = (uiType & (CUPS_PRINTER_REMOTE | CUPS_PRINTER_DISCOVERED))
                           ? PRINTER_ATTRIBUTE_NETWORK
                           : PRINTER_ATTRIBUTE_LOCAL;
    kInfo.pDevMode = pDevMode;
    ClearError();
    return true;
}

// Chooses the paper first, because both the page metrics and the job options follow from it. The
// scheduler hears nothing of a job until the sink's Open is called.
std::unique_ptr<CPrinterDC> CCupsSpooler::CreateDC(const std::string& strName,
                                                   const DEVMODE* pDevMode)
{
    EPrintError eError = PRINT_ERROR_NONE;
    std::string strError;
    std::unique_ptr<SDest> pDest = OpenDest(strName, eError, strError);
    if (!pDest)
    {
        SetError(eError, strError);
        return nullptr;
    }
    SPrinterCaps kCaps;
    ReadCaps(pDest->pDest, pDest->pInfo, kCaps);
    const SPaperSize* pPaper = FindPaper(kCaps, pDevMode);
    // When the device mode leads to no paper of this printer, the printer's own default is used.
    if (!pPaper)
        pPaper = DefaultPaper(pDest->pDest, pDest->pInfo, kCaps);
    if (!pPaper)
    {
        SetError(PRINT_ERROR_NO_PAPER_SIZE, "the printer lists no paper size");
        return nullptr;
    }
    const SPageMetrics kMetrics = MetricsForPaper(*pPaper, kCaps, pDevMode);

    int iOptions = 0;
    cups_option_t* pOptions = nullptr;
    // Carried options go in first. cupsAddOption replaces an option of the same name, so the
    // copies and paper added below have the last word.
    for (const auto& [strOption, strValue] : DevModeGetOptions(pDevMode))
    {
        if (IsCarriedOption(strOption))
            iOptions = cupsAddOption(strOption.c_str(), strValue.c_str(), iOptions, &pOptions);
    }
    int iCopies = pDevMode && (pDevMode->dmFields & DM_COPIES) ? pDevMode->dmCopies : 1;
    // Copies outside the printer's range are moved to its nearest limit: 500 becomes 99 on a
    // printer that takes 1 to 99.
    iCopies = std::clamp(iCopies, kCaps.iMinCopies, kCaps.iMaxCopies);
    iOptions = cupsAddIntegerOption("copies", iCopies, iOptions, &pOptions);
    for (const auto& [strOption, strValue] :
         CupsPaperOptions(kCaps, *pPaper, FindSource(kCaps, pDevMode)))
        iOptions = cupsAddOption(strOption.c_str(), strValue.c_str(), iOptions, &pOptions);

    ClearError();
    // The sink now owns the destination and the options. There is no return between the first
    // cupsAddOption and this line, so the array has an owner on every path.
    return std::make_unique<CPdfPrinterDC>(
        kMetrics, std::make_unique<CCupsJobSink>(std::move(pDest), iOptions, pOptions));
}
