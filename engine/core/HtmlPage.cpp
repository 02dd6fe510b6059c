/*
 * Builds the text of the HTML pages that show an engine object's members: formatters turn values
 * into strings, tag helpers give opening or closing tags, and the HtmlPageWriter functions put
 * both together as lines of a CHtmlPage. A table is opened, filled with value rows and closed, in
 * that order. Pages of linked objects are written recursively: WriteLinkedPage calls the object's
 * WriteHTML, which can come back here for its own links. A set of object ids and a depth counter,
 * both shared by the whole process, keep that recursion from writing an object twice.
 */
#include "engine/core/HtmlPage.h"

#include "engine/core/Matrix4.h"
#include "engine/core/Object.h"
#include "engine/core/Vector3.h"

#include <cstdarg>
#include <cstdio>
#include <unordered_set>

const char* const HTML_MEMBER_CAPTION = "\xA6\xA8\xAD\xFB\xB8\xEA\xAE\xC6";
const char* const HTML_LABEL_NAME = "\xAA\xAB\xA5\xF3\xA6\x57\xBA\xD9";
const char* const HTML_LABEL_CONTROLS = "\xB1\xB1\xA8\xEE\xAA\xAB\xA5\xF3";
const char* const HTML_LABEL_ID = "\xAA\xAB\xA5\xF3"
                                  "ID";
const char* const HTML_TREE_TITLE = "\xA4\xBA\xAE\x65";

namespace
{
std::string Printf(const char* pcFormat, ...) __attribute__((format(printf, 1, 2)));

// Text beyond 511 characters would be cut, and a formatting error gives an empty string. The
// longest use here, four floats with three decimals, needs at most 44 characters a number, so it
// fits.
std::string Printf(const char* pcFormat, ...)
{
    char acBuffer[512];
    va_list kArgs;
    va_start(kArgs, pcFormat);
    int iWritten = std::vsnprintf(acBuffer, sizeof(acBuffer), pcFormat, kArgs);
    va_end(kArgs);
    return iWritten < 0 ? std::string() : std::string(acBuffer);
}

// The pass of page writes in progress: objects already written and how many
// linked-page writes are running.
std::unordered_set<int> s_kWritten;
int s_iDepth = 0;
} // namespace

std::string FormatInt(int n)
{
    return Printf("%d", n);
}
std::string FormatUnsigned(unsigned long n)
{
    return Printf("%lu", n);
}
std::string FormatObjectId(unsigned int n)
{
    return Printf("%u", n);
}
std::string FormatBool(bool b)
{
    return b ? "true" : "false";
}

std::string FormatVector3(const Vector3& kV)
{
    return Printf("(%.3f, %.3f, %.3f)", (double)kV.x, (double)kV.y, (double)kV.z);
}

std::string FormatFloat(float f)
{
    // A value that is not a number fails "above" and reads as -INFINITY.
    if (!(f > -3.4028235e38f))
        return "-INFINITY";
    // The largest finite float counts as infinite too, just as its negative does in the test
    // above, so only values strictly between the two are printed as numbers.
    if (f >= 3.4028235e38f)
        return "INFINITY";
    return Printf("%f", (double)f);
}

// Takes the sixteen floats in storage order, four to a group: group 2 prints elements 8 to 11.
// Commas separate the groups and square brackets enclose them.
std::string FormatMatrix(const Matrix4& kM)
{
    const float* af = kM.Data();
    std::string kText = "[";
    for (int iRow = 0; iRow < 4; ++iRow)
    {
        if (iRow > 0)
            kText += ",";
        kText += Printf("(%.3f, %.3f, %.3f, %.3f)", (double)af[4 * iRow], (double)af[4 * iRow + 1],
                        (double)af[4 * iRow + 2], (double)af[4 * iRow + 3]);
    }
    return kText + "]";
}

std::string HtmlBreak()
{
    return "<BR>";
}
std::string HtmlRule()
{
    return "<HR>";
}
std::string HtmlHeading(bool bClose)
{
    return bClose ? "</H1>" : "<H1>";
}

// The opening form leaves the caption open and the closing form ends caption and table together,
// so the two must be used as a pair. The border is ignored when closing.
std::string HtmlTable(bool bClose, int iBorder)
{
    if (bClose)
        return "</CAPTION></TABLE>";
    return "<TABLE BORDER=\"" + FormatInt(iBorder) + "\"><CAPTION>";
}

std::string HtmlRow(bool bClose)
{
    return bClose ? "</TR>" : "<TR>";
}
std::string HtmlHeaderCell(bool bClose)
{
    return bClose ? "</TH>" : "<TH>";
}
std::string HtmlCell(bool bClose)
{
    return bClose ? "</TD>" : "<TD>";
}
std::string HtmlComment(bool bClose)
{
    return bClose ? "-->" : "<!--";
}

std::string HtmlLink(const std::string& kTarget, const std::string& kText)
{
    std::string kLink = "<A HREF=\"";
    if (kTarget.find('\\') == std::string::npos)
        kLink += ".\\";
    kLink += kTarget;
    if (kTarget.find('.') == std::string::npos)
        kLink += ".htm";
    return kLink + "\">" + kText;
}

// Each input byte is looked at once, so the ampersands of the entities written here are not
// escaped again. Null gives an empty string.
std::string HtmlEscape(const char* pcText)
{
    std::string kOut;
    for (const char* pc = pcText; pc && *pc; ++pc)
    {
        switch (*pc)
        {
        case '&':
            kOut += "&amp;";
            break;
        case '<':
            kOut += "&lt;";
            break;
        case '>':
            kOut += "&gt;";
            break;
        case '"':
            kOut += "&quot;";
            break;
        case '\'':
            kOut += "&#39;";
            break;
        default:
            kOut += *pc;
            break;
        }
    }
    return kOut;
}

std::string ScriptEscape(const char* pcText)
{
    // Inside a double-quoted literal of a script block in an HTML comment:
    // quotes, backslashes, line breaks and the characters that could end the
    // comment or the script are written as escapes. Bytes from 0x80 up stay
    // (Big5 text).
    std::string kOut;
    for (const char* pc = pcText; pc && *pc; ++pc)
    {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below. As unsigned values they are kept. A line feed becomes \x0A,
        // always two digits, so a digit following it in the text is not taken into the escape.
        unsigned char uc = (unsigned char)*pc;
        if (uc == '"' || uc == '\\' || uc == '\'' || uc == '<' || uc == '>' || uc == '-' ||
            uc == '&' || uc < 0x20 || uc == 0x7F)
            kOut += Printf("\\x%02X", uc);
        else
            kOut += *pc;
    }
    return kOut;
}

namespace HtmlPageWriter
{
void BeginTable(CHtmlPage& rkPage, const char* pcClassName)
{
    rkPage.AddLine(HtmlHeading(false) + pcClassName + HtmlHeading(true));
    rkPage.AddLine(HtmlRule());
    rkPage.AddLine(HtmlTable(false, 3) + HTML_MEMBER_CAPTION);
}

void EndTable(CHtmlPage& rkPage)
{
    rkPage.AddLine(HtmlTable(true, 0));
}

// The value goes in as it is, which lets a row hold a link from LinkLine. Plain text that may
// contain markup characters has to be escaped by the caller.
void ValueRow(CHtmlPage& rkPage, const char* pcLabel, const std::string& kValue)
{
    rkPage.AddLine(HtmlRow(false));
    rkPage.AddLine(HtmlHeaderCell(false) + pcLabel + HtmlHeaderCell(true));
    rkPage.AddLine(HtmlCell(false) + kValue + HtmlCell(true));
    rkPage.AddLine(HtmlRow(true));
}

// The object must not be null.
std::string LinkLine(const CObject* pkObject)
{
    std::string kName = pkObject->GetHtmlFileName(false);
    return HtmlLink(kName, kName);
}

void BeginArray(CHtmlPage& rkPage, const char* pcCaption)
{
    rkPage.AddLine(HtmlTable(false, 2) + pcCaption);
}

void ArrayElement(CHtmlPage& rkPage, int i, const std::string& kValue)
{
    rkPage.AddLine(HtmlRow(false));
    rkPage.AddLine(HtmlHeaderCell(false) + FormatInt(i) + HtmlHeaderCell(true));
    rkPage.AddLine(HtmlCell(false) + kValue + HtmlCell(true));
    rkPage.AddLine(HtmlRow(true));
}

void EndArray(CHtmlPage& rkPage)
{
    rkPage.AddLine(HtmlTable(true, 0));
}

void MarkWritten(const CObject* pkObject)
{
    // Depth 0 means no linked page is being written, so this is the start of a pass. For example,
    // page A clears the set and adds itself; its link to B runs at depth 1, where B adds itself
    // without clearing, and B's link back to A then finds A and stops.
    if (s_iDepth == 0)
        s_kWritten.clear();
    if (pkObject)
        s_kWritten.insert(pkObject->GetObjectId());
}

void WriteLinkedPage(const char* pcFolder, CObject* pkObject)
{
    if (!pkObject || s_kWritten.count(pkObject->GetObjectId()))
        return;
    // Raised before WriteHTML runs, because the MarkWritten call inside it would otherwise take
    // this page for a new pass and forget the objects already written.
    ++s_iDepth;
    CHtmlPage kPage;
    pkObject->WriteHTML(pcFolder, kPage);
    // Marked even when its WriteHTML writes nothing (custom data).
    s_kWritten.insert(pkObject->GetObjectId());
    // Folder and file name are joined directly, so the folder must end with its own separator. A
    // null folder leaves the bare file name.
    std::string kPath = std::string(pcFolder ? pcFolder : "") + pkObject->GetHtmlFileName(false);
    kPage.WriteFile(kPath);
    --s_iDepth;
}
} // namespace HtmlPageWriter
