/*
 * Checks the text and files that objects produce when they describe themselves as HTML. The helper
 * tests compare small formatting functions with literal strings, and the CTextTree tests cover the
 * line store that pages are built on. In the page tests WriteHTML puts an object's own tables into
 * the page passed in and writes pages of the objects it links into the folder as files.
 * WriteTreeHTML goes further and adds a frame page and a script tree. Expected link names come
 * from GetHtmlFileName, since they depend on object ids; the test that needs a fixed id sets it
 * first.
 */
#include "engine/core/HtmlPage.h"

#include "SceneTestUtil.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Node.h"
#include "engine/core/Rectangle.h"
#include "engine/core/TestClasses.h"
#include "engine/core/TriMesh.h"
#include "engine/core/Vector3.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace SceneTest;

namespace
{
// The labels are spelled as escaped bytes, so the comparison does not depend on the encoding in
// which this source is saved.
const std::string CAPTION = "\xA6\xA8\xAD\xFB\xB8\xEA\xAE\xC6";
const std::string NAME_LABEL = "\xAA\xAB\xA5\xF3\xA6\x57\xBA\xD9";
const std::string CONTROL_LABEL = "\xB1\xB1\xA8\xEE\xAA\xAB\xA5\xF3";
const std::string ID_LABEL = "\xAA\xAB\xA5\xF3"
                             "ID";

// The lines of a text, split at line feeds.
std::vector<std::string> Lines(const std::string& kText)
{
    // A line feed at the very end adds no empty entry: "a\nb\n" gives two lines. The tests below
    // can therefore step from one line to the next by index.
    std::vector<std::string> kLines;
    std::stringstream kIn(kText);
    std::string kLine;
    while (std::getline(kIn, kLine))
        kLines.push_back(kLine);
    return kLines;
}

bool Contains(const std::string& kText, const std::string& kPart)
{
    return kText.find(kPart) != std::string::npos;
}
} // namespace

TEST(HtmlHelpers, FormatValues)
{
    // The cases worth noting are the limits. The largest finite float is already written as
    // INFINITY, its negative as -INFINITY, and a NaN also ends up as -INFINITY. Vectors and
    // matrices round to three decimals, so 0.0004 becomes 0.000, while a single float keeps six.
    // The matrix is written row by row, with the translation in the last row.
    struct SCase
    {
        std::string kActual;
        std::string kExpected;
    } akCases[] = {
        {FormatInt(-12), "-12"},
        {FormatUnsigned(4294967295ul), "4294967295"},
        {FormatObjectId(7), "7"},
        {FormatBool(true), "true"},
        {FormatBool(false), "false"},
        {FormatVector3(Vector3(1.0f, -2.5f, 0.0004f)), "(1.000, -2.500, 0.000)"},
        {FormatFloat(1.5f), "1.500000"},
        {FormatFloat(3.4028235e38f), "INFINITY"},
        {FormatFloat(INFINITY), "INFINITY"},
        {FormatFloat(-3.4028235e38f), "-INFINITY"},
        {FormatFloat(NAN), "-INFINITY"},
        {FormatFloat(-0.25f), "-0.250000"},
        {FormatMatrix(Translation(1, 2, 3)),
         "[(1.000, 0.000, 0.000, 0.000),(0.000, 1.000, 0.000, 0.000),"
         "(0.000, 0.000, 1.000, 0.000),(1.000, 2.000, 3.000, 1.000)]"},
    };
    for (const SCase& rkCase : akCases)
        EXPECT_EQ(rkCase.kActual, rkCase.kExpected);
}

TEST(HtmlHelpers, TagsAndLinks)
{
    // The flag selects the end tag: false opens, true closes. The caption opens and closes
    // together with the table, so table rows land between the two caption tags.
    EXPECT_EQ(HtmlTable(false, 3), "<TABLE BORDER=\"3\"><CAPTION>");
    EXPECT_EQ(HtmlTable(true, 3), "</CAPTION></TABLE>");
    EXPECT_EQ(HtmlHeading(false) + HtmlHeading(true), "<H1></H1>");
    EXPECT_EQ(HtmlComment(false) + HtmlComment(true), "<!---->");
    EXPECT_EQ(HtmlRow(false) + HtmlHeaderCell(false) + HtmlCell(true) + HtmlBreak() + HtmlRule(),
              "<TR><TH></TD><BR><HR>");
    // Prefix only without a backslash, extension only without a dot.
    EXPECT_EQ(HtmlLink("Page", "x"), "<A HREF=\".\\Page.htm\">x");
    // The dot in the name suppresses the extension, but the ".\" prefix is still added; the next
    // case, with a backslash and no dot, is the reverse.
    EXPECT_EQ(HtmlLink("SelkHTML7.htm", "SelkHTML7.htm"),
              "<A HREF=\".\\SelkHTML7.htm\">SelkHTML7.htm");
    EXPECT_EQ(HtmlLink("dir\\Page", "y"), "<A HREF=\"dir\\Page.htm\">y");
}

TEST(HtmlHelpers, NamesAreEscaped)
{
    EXPECT_EQ(HtmlEscape("<b>\"A&B'"), "&lt;b&gt;&quot;A&amp;B&#39;");
    // Quotes, backslashes, line feeds and angle brackets turn into \x escapes, so a name can
    // neither end the string literal nor form a closing script tag. The slash itself stays.
    EXPECT_EQ(ScriptEscape("a\"b\\c\n</script>"), "a\\x22b\\x5Cc\\x0A\\x3C/script\\x3E");
    // Big5 bytes pass through unchanged.
    EXPECT_EQ(ScriptEscape("\xA4\xBA"), "\xA4\xBA");
}

TEST(TextTree, WritesLinesThenChildrenAndRefusesNoText)
{
    CTextTree kTree;
    EXPECT_TRUE(kTree.AddLine("one"));
    // A null text returns false and leaves no line behind, as the full text compared below shows.
    EXPECT_FALSE(kTree.AddLine((const char*)nullptr));
    auto pkChild = std::make_unique<CTextTree>();
    pkChild->AddLine(std::string("child"));
    // The parent owns the child from here on; pkChild is empty after the move.
    kTree.AddChild(std::move(pkChild));
    // Added after the child but printed before it: GetText writes a node's own lines first and its
    // children after them, whatever the order of the calls.
    EXPECT_TRUE(kTree.AddFormattedLine("%d-%s", 5, "x"));
    EXPECT_EQ(kTree.GetText(), "one\n5-x\nchild\n");

    CTempFolder kFolder;
    ASSERT_FALSE(kFolder.Folder().empty());
    EXPECT_TRUE(kTree.WriteFile(kFolder.Folder() + "t.txt"));
    EXPECT_EQ(CTempFolder::Read(kFolder.Folder() + "t.txt"), "one\n5-x\nchild\n");
    // WriteFile does not create folders, so a path through one that does not exist fails.
    EXPECT_FALSE(kTree.WriteFile(kFolder.Folder() + "missing/t.txt"));
}

TEST(TextTree, FormattedLineIsBounded)
{
    CTextTree kTree;
    // Three times the buffer, so the formatted result cannot fit.
    std::string kLong(3 * CTextTree::FORMAT_BUFFER_SIZE, 'a');
    EXPECT_TRUE(kTree.AddFormattedLine("%s", kLong.c_str()));
    ASSERT_EQ(kTree.GetLines().size(), 1u);
    // The text is cut to leave one place for the terminating zero, and the call above still
    // reports success.
    EXPECT_EQ(kTree.GetLines()[0].size(), CTextTree::FORMAT_BUFFER_SIZE - 1);
}

TEST(HtmlPages, UnnamedObjectWithId7ByteForByte)
{
    // The next object created takes its id from this cursor. The check below makes sure that 7 is
    // free, since the expected page and its file name both contain that number.
    CObject::SetIdCursorForTest(7);
    ASSERT_FALSE(CObject::IsIdInUse(7));
    CObject kObject;
    ASSERT_EQ(kObject.GetObjectId(), 7);

    CTempFolder kFolder;
    CHtmlPage kPage;
    kObject.WriteHTML(kFolder.Folder().c_str(), kPage);
    // WriteHTML only filled kPage with the object's own tables; storing that top page is left to
    // the caller.
    ASSERT_TRUE(kPage.WriteFile(kFolder.Folder() + kObject.GetHtmlFileName(false)));
    EXPECT_EQ(kObject.GetHtmlFileName(true), ".\\SelkHTML7.htm");

    // With no controls attached, the control cell still keeps its opening and closing tags on
    // separate lines.
    std::string kExpected = "<H1>CObject</H1>\n"
                            "<HR>\n"
                            "<TABLE BORDER=\"3\"><CAPTION>" +
                            CAPTION +
                            "\n"
                            "<TR>\n"
                            "<TH>" +
                            NAME_LABEL +
                            "</TH>\n"
                            "<TD>NoName</TD>\n"
                            "</TR>\n"
                            "<TR>\n"
                            "<TH>" +
                            CONTROL_LABEL +
                            "</TH>\n"
                            "<TD>\n"
                            "</TD>\n"
                            "</TR>\n"
                            "<TR>\n"
                            "<TH>" +
                            ID_LABEL +
                            "</TH>\n"
                            "<TD>7</TD>\n"
                            "</TR>\n"
                            "</CAPTION></TABLE>\n";
    EXPECT_EQ(CTempFolder::Read(kFolder.Folder() + "SelkHTML7.htm"), kExpected);
}

TEST(HtmlPages, ControlsAreLinkedAndTheirPagesWritten)
{
    CTempFolder kFolder;
    CObject kObject;
    // The name holds markup characters, so the page must show it escaped.
    kObject.SetName("a<b>");
    CTestTransformControl* pkFirst = new CTestTransformControl;
    CTestTransformControl* pkSecond = new CTestTransformControl;
    ASSERT_TRUE(kObject.AttachControl(pkFirst));
    ASSERT_TRUE(kObject.AttachControl(pkSecond));

    CHtmlPage kPage;
    kObject.WriteHTML(kFolder.Folder().c_str(), kPage);
    std::string kText = kPage.GetText();
    EXPECT_TRUE(Contains(kText, "<TD>a&lt;b&gt;</TD>\n"));
    // Links appear in the order of attachment, each followed by a break, and all of them share one
    // cell.
    std::string kLinks =
        "<TD>\n" + HtmlLink(pkFirst->GetHtmlFileName(false), pkFirst->GetHtmlFileName(false)) +
        "<BR>\n" + HtmlLink(pkSecond->GetHtmlFileName(false), pkSecond->GetHtmlFileName(false)) +
        "<BR>\n</TD>\n";
    EXPECT_TRUE(Contains(kText, kLinks)) << kText;
    // A control's page is the CObject page.
    std::string kControlPage =
        CTempFolder::Read(kFolder.Folder() + pkFirst->GetHtmlFileName(false));
    EXPECT_TRUE(Contains(kControlPage, "<H1>CObject</H1>"));
    EXPECT_TRUE(Contains(kControlPage, "<TD>" + FormatObjectId(pkFirst->GetObjectId()) + "</TD>"));
    EXPECT_TRUE(kFolder.Exists(pkSecond->GetHtmlFileName(false)));

    // Custom data are neither listed nor written, and write no page of their own.
    CTestData* pkData = new CTestData;
    // Attached before the second pass, whose text must equal the first one exactly; a listed data
    // object would add a line.
    ASSERT_TRUE(kObject.AttachCustomData(pkData));
    CHtmlPage kAgain;
    kObject.WriteHTML(kFolder.Folder().c_str(), kAgain);
    EXPECT_EQ(kAgain.GetText(), kText);
    CHtmlPage kDataPage;
    pkData->WriteHTML(kFolder.Folder().c_str(), kDataPage);
    EXPECT_TRUE(kDataPage.GetLines().empty());
    EXPECT_FALSE(kFolder.Exists(pkData->GetHtmlFileName(false)));
}

TEST(HtmlPages, SpatialTablesAndParentCell)
{
    SmartPointer<CNode> spkRoot = new CNode;
    CNode* pkChild = new CNode;
    spkRoot->AttachChild(pkChild);
    pkChild->m_kMatrix = Translation(1, 2, 3);

    CTempFolder kFolder;
    CHtmlPage kRootPage;
    spkRoot->WriteHTML(kFolder.Folder().c_str(), kRootPage);
    std::vector<std::string> kRoot = Lines(kRootPage.GetText());
    auto itParent = std::find(kRoot.begin(), kRoot.end(), "<TH>Parent</TH>");
    // Stops here if the cell is absent, because the lines below step forward from this iterator.
    ASSERT_NE(itParent, kRoot.end());
    EXPECT_EQ(*(itParent + 1), "<TD>");
    EXPECT_EQ(*(itParent + 2), "NULL");
    EXPECT_EQ(*(itParent + 3), "</TD>");
    // Tables of every class from CObject down, base first.
    std::vector<std::string> kHeadings;
    for (const std::string& kLine : kRoot)
    {
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a prefix test.
        if (kLine.rfind("<H1>", 0) == 0)
            kHeadings.push_back(kLine);
    }
    EXPECT_EQ(kHeadings, (std::vector<std::string>{"<H1>CObject</H1>", "<H1>CSpatial</H1>",
                                                   "<H1>CNode</H1>"}));

    // The child's page was written; its parent cell links without a break.
    std::vector<std::string> kChild =
        Lines(CTempFolder::Read(kFolder.Folder() + pkChild->GetHtmlFileName(false)));
    itParent = std::find(kChild.begin(), kChild.end(), "<TH>Parent</TH>");
    ASSERT_NE(itParent, kChild.end());
    std::string kRootName = spkRoot->GetHtmlFileName(false);
    // The link takes the place of NULL in the cell, two lines below the heading.
    EXPECT_EQ(*(itParent + 2), HtmlLink(kRootName, kRootName));
    EXPECT_NE(std::find(kChild.begin(), kChild.end(),
                        "<TD>" + FormatMatrix(Translation(1, 2, 3)) + "</TD>"),
              kChild.end());
}

TEST(HtmlPages, SharedObjectPageIsWrittenOnce)
{
    SmartPointer<CNode> spkRoot = new CNode;
    SmartPointer<CTestMaterialBase> spkMaterial = new CTestMaterialBase;
    for (int i = 0; i < 2; ++i)
    {
        CRectangle* pkShape = new CRectangle(0, 0, 1, 1);
        pkShape->SetMaterial(spkMaterial);
        spkRoot->AttachChild(pkShape);
    }
    CTempFolder kFolder;
    CHtmlPage kPage;
    spkRoot->WriteHTML(kFolder.Folder().c_str(), kPage);
    // Both shapes refer to the material, yet one WriteHTML call on the root writes its page a
    // single time. What has been written is remembered only for that call, so the second pass
    // raises the count to 2.
    EXPECT_EQ(spkMaterial->m_iPages, 1);
    EXPECT_TRUE(kFolder.Exists(spkMaterial->GetHtmlFileName(false)));
    // A later pass writes it again.
    CHtmlPage kAgain;
    spkRoot->WriteHTML(kFolder.Folder().c_str(), kAgain);
    EXPECT_EQ(spkMaterial->m_iPages, 2);
}

TEST(HtmlPages, TreePagesOfANodeHierarchy)
{
    SmartPointer<CNode> spkRoot = new CNode;
    // The quote must reach the script as \x22, and pkB stays unnamed to bring out the NoName
    // entry.
    spkRoot->SetName("Ro\"ot");
    CNode* pkA = new CNode;
    pkA->SetName("A");
    CNode* pkB = new CNode;
    CNode* pkGrandchild = new CNode;
    pkGrandchild->SetName("G");
    CTriMesh* pkMesh = new CTriMesh;
    spkRoot->AttachChild(pkA);
    spkRoot->AttachChild(pkMesh);
    spkRoot->AttachChild(pkB);
    pkA->AttachChild(pkGrandchild);

    CTempFolder kFolder;
    spkRoot->WriteTreeHTML(kFolder.Folder().c_str());

    auto Id = [](CObject* pk) { return FormatObjectId((unsigned)pk->GetObjectId()); };
    auto Page = [](CObject* pk) { return pk->GetHtmlFileName(false); };
    // Folders are listed level by level: the root, then A and B, then the grandchild under A. A
    // parent's variable must be assigned before insFld uses it, and this order ensures that. The
    // mesh gets no folder, though it has a page of its own.
    std::string kScript =
        "<!--\nNode" + Id(spkRoot) + " = gFld(\"Ro\\x22ot\", \"" + Page(spkRoot) +
        " target=mainFrame\");\n" + "Node" + Id(pkA) + " = insFld(Node" + Id(spkRoot) +
        ", gFld(\"A\", \"" + Page(pkA) + " target=mainFrame\"));\n" + "Node" + Id(pkB) +
        " = insFld(Node" + Id(spkRoot) + ", gFld(\"NoName\", \"" + Page(pkB) +
        " target=mainFrame\"));\n" + "Node" + Id(pkGrandchild) + " = insFld(Node" + Id(pkA) +
        ", gFld(\"G\", \"" + Page(pkGrandchild) + " target=mainFrame\"));\n" +
        "initializeDocument(Node" + Id(spkRoot) + ")\n-->\n";
    std::string kMeta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=big5\">\n";
    std::string kTree = "<html>\n<head>\n<title>\xA4\xBA\xAE\x65</title>\n" + kMeta +
                        "<script language=\"JavaScript\" src=\"TreeView.js\">\n</script>\n"
                        "</head>\n<body bgcolor=\"#FFFFFF\">\n<script language=\"JavaScript\">\n" +
                        kScript + "</script>\n</body>\n</html>\n";
    EXPECT_EQ(CTempFolder::Read(kFolder.Folder() + "TreeView.htm"), kTree);

    std::string kIndex =
        "<html>\n<head>\n<title>KDSelkor TreeView</title>\n" + kMeta +
        "</head>\n<frameset cols=\"300,*\" frameborder=\"YES\" border=\"1\" framespacing=\"0\" "
        "rows=\"*\">\n<frame name=\"leftFrame\" scrolling=\"auto\" src=\"TreeView.htm\">\n"
        "<frame name=\"mainFrame\" src=\"" +
        Page(spkRoot) +
        "\">\n</frameset>\n<noframes>\n<body bgcolor=\"#FFFFFF\">\n</body>\n</noframes>\n"
        "</html>\n";
    EXPECT_EQ(CTempFolder::Read(kFolder.Folder() + "Index.htm"), kIndex);

    // Member pages of every reachable object, plus the two tree pages.
    for (CObject* pk : std::vector<CObject*>{spkRoot, pkA, pkB, pkGrandchild, pkMesh})
        EXPECT_TRUE(kFolder.Exists(Page(pk))) << Page(pk);
    // Five objects and two tree pages make 7. TreeView.js, which the tree page loads, is not among
    // the files written.
    EXPECT_EQ(kFolder.CountEntries(), 7);
}
