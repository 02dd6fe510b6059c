/*
 * Ties file extensions to picture kinds and builds the file dialogs' filter strings from two
 * tables. PICTURE_TYPES gives the extensions and KINDS the names and dialog order. Patterns picks
 * a kind's listed extensions and Filter wraps them in the name|pattern form that the builders
 * string together. The lookups by path and by kind walk the same extension table, so a dialog and
 * the code behind it agree on what is listed.
 */
#include "engine/core/PictureTypes.h"

#include "platform/win/PathParts.h"

// Row order matters: PictureExtensionOf returns a kind's first listed row, so ".jpg" has to stand
// before ".jpeg" to stay the extension JPEG is saved with.
const SPictureType PICTURE_TYPES[] = {
    {".jpg", PICTURE_JPEG, true}, {".jpeg", PICTURE_JPEG, true}, {".jpe", PICTURE_JPEG, false},
    {".bmp", PICTURE_BMP, true},  {".gif", PICTURE_GIF, true},   {nullptr, PICTURE_NONE, false},
};

namespace
{
struct SKindNames
{
    int m_iKind;
    const char* m_pcWord;
    const char* m_pcFilterName;
    bool m_bImported; // offered by the print preview's import
};

// In the open dialog's order.
constexpr SKindNames KINDS[] = {
    {PICTURE_BMP, "BMP", "BMP Windows Bitmap", true},
    {PICTURE_JPEG, "JPEG", "JPEG", true},
    {PICTURE_GIF, "GIF", "GIF", false},
};

const SKindNames* NamesOf(int iKind)
{
    for (const SKindNames& rkKind : KINDS)
    {
        if (rkKind.m_iKind == iKind)
            return &rkKind;
    }
    return nullptr;
}

// The kind's listed extensions, each after pcPrefix, joined by ';'.
std::string Patterns(int iKind, const char* pcPrefix)
{
    std::string kOut;
    for (const SPictureType* pkType = PICTURE_TYPES; pkType->m_pcExtension; ++pkType)
    {
        if (pkType->m_iKind != iKind || !pkType->m_bListed)
            continue;
        if (!kOut.empty())
            kOut += ';';
        kOut += pcPrefix;
        kOut += pkType->m_pcExtension;
    }
    return kOut;
}

// "name (*.a;*.b)|*.a;*.b|"
std::string Filter(const std::string& kName, const std::string& kPatterns)
{
    return kName + " (" + kPatterns + ")|" + kPatterns + "|";
}

std::string BuildOpenFilterPatterns()
{
    std::string kAll, kEach;
    for (const SKindNames& rkKind : KINDS)
    {
        const std::string kPatterns = Patterns(rkKind.m_iKind, "*");
        kAll += (kAll.empty() ? "" : ";") + kPatterns;
        kEach += Filter(rkKind.m_pcFilterName, kPatterns);
    }
    // The empty name makes the text start with " (*.bmp;*.jpg;*.jpeg;*.gif)|", ready to follow the
    // caller's words.
    return Filter("", kAll) + kEach + "|";
}

std::string BuildSaveFilter()
{
    std::string kOut;
    // NamesOf is used without a null check, so each kind number from PICTURE_JPEG to PICTURE_GIF
    // needs its row in KINDS.
    for (int iKind = PICTURE_JPEG; iKind <= PICTURE_GIF; ++iKind)
        kOut += Filter(NamesOf(iKind)->m_pcFilterName, Patterns(iKind, "*"));
    return kOut + "|";
}

std::string BuildImportFilter()
{
    std::string kNames, kPatterns;
    for (const SKindNames& rkKind : KINDS)
    {
        if (!rkKind.m_bImported)
            continue;
        // The two kinds give "BMP (.bmp);JPEG (.jpg;.jpeg);" as the one visible name, over the
        // single pattern list "*.bmp;*.jpg;*.jpeg".
        kNames += std::string(rkKind.m_pcWord) + " (" + Patterns(rkKind.m_iKind, "") + ");";
        kPatterns += (kPatterns.empty() ? "" : ";") + Patterns(rkKind.m_iKind, "*");
    }
    return kNames + "|" + kPatterns + "|";
}
} // namespace

int PictureKindOfPath(const std::string& kPath, bool bAnyWritten)
{
    const std::string kExtension = Platform::LowerExtension(kPath);
    for (const SPictureType* pkType = PICTURE_TYPES; pkType->m_pcExtension; ++pkType)
    {
        // ".jpe" is in the table but not listed, so it counts as JPEG only when bAnyWritten is
        // set.
        if (kExtension == pkType->m_pcExtension && (pkType->m_bListed || bAnyWritten))
            return pkType->m_iKind;
    }
    return PICTURE_NONE;
}

const char* PictureExtensionOf(int iKind)
{
    for (const SPictureType* pkType = PICTURE_TYPES; pkType->m_pcExtension; ++pkType)
    {
        if (pkType->m_iKind == iKind && pkType->m_bListed)
            return pkType->m_pcExtension;
    }
    return nullptr;
}

const char* PictureWordOf(int iKind)
{
    const SKindNames* pkNames = NamesOf(iKind);
    return pkNames ? pkNames->m_pcWord : nullptr;
}

const char* PictureOpenFilterPatterns()
{
    // Built on the first call and kept until the program exits, so the returned pointer stays
    // valid for callers.
    static const std::string s_kFilter = BuildOpenFilterPatterns();
    return s_kFilter.c_str();
}

const char* PictureSaveFilter()
{
    static const std::string s_kFilter = BuildSaveFilter();
    return s_kFilter.c_str();
}

const char* PictureImportFilter()
{
    static const std::string s_kFilter = BuildImportFilter();
    return s_kFilter.c_str();
}
