#pragma once
// The member page of one engine object and the small HTML helpers the pages
// are made of. Texts are the bytes of the program's strings; the Chinese
// captions are Big5, as the scene-tree pages declare.

#include "engine/core/TextTree.h"

#include <string>

class CObject;
class Matrix4;
class Vector3;

class CHtmlPage : public CTextTree
{
public:
    CHtmlPage() = default;
};

// Captions and labels of the core member tables (Big5 bytes).
extern const char* const HTML_MEMBER_CAPTION; // "member data"
extern const char* const HTML_LABEL_NAME;     // "object name"
extern const char* const HTML_LABEL_CONTROLS; // "controls"
extern const char* const HTML_LABEL_ID;       // "object id"
extern const char* const HTML_TREE_TITLE;     // "contents"

std::string FormatInt(int n);
std::string FormatUnsigned(unsigned long n);
std::string FormatObjectId(unsigned int n);
std::string FormatBool(bool b);
std::string FormatVector3(const Vector3& kV);
std::string FormatFloat(float f);
std::string FormatMatrix(const Matrix4& kM);

std::string HtmlBreak();
std::string HtmlRule();
std::string HtmlHeading(bool bClose);
std::string HtmlTable(bool bClose, int iBorder);
std::string HtmlRow(bool bClose);
std::string HtmlHeaderCell(bool bClose);
std::string HtmlCell(bool bClose);
std::string HtmlComment(bool bClose);
// "<A HREF=\"" [".\\" unless the target holds a backslash] target [".htm"
// unless it holds a dot] "\">" text; no closing tag.
std::string HtmlLink(const std::string& kTarget, const std::string& kText);

// Object names as they go into a page and into a script string literal.
std::string HtmlEscape(const char* pcText);
std::string ScriptEscape(const char* pcText);

// Page writing shared by every member table.
namespace HtmlPageWriter
{
// "<H1>name</H1>", "<HR>", the table opened with border 3 and the caption.
void BeginTable(CHtmlPage& rkPage, const char* pcClassName);
void EndTable(CHtmlPage& rkPage);
// "<TR>", "<TH>label</TH>", "<TD>value</TD>", "</TR>".
void ValueRow(CHtmlPage& rkPage, const char* pcLabel, const std::string& kValue);
// The link line to an object's page: anchor with the page file name as both
// target and text.
std::string LinkLine(const CObject* pkObject);
// Opens a nested array table (border 2, caption) and adds element i.
void BeginArray(CHtmlPage& rkPage, const char* pcCaption);
void ArrayElement(CHtmlPage& rkPage, int i, const std::string& kValue);
void EndArray(CHtmlPage& rkPage);

// Writes the object's own page beside the others: a new page filled by its
// WriteHTML, written to folder + its page file name. Within one page-writing
// pass (started by a WriteHTML that no other page write is running under)
// each object's page is written once, so shared objects are written once and
// a cycle of links ends.
void WriteLinkedPage(const char* pcFolder, CObject* pkObject);
// Called by CObject::WriteHTML: starts a new pass when none is running and
// marks the object as written.
void MarkWritten(const CObject* pkObject);
} // namespace HtmlPageWriter
