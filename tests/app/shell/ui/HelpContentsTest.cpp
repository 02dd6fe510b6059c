// Help Contents over the help pages shipped beside the program.

#include "app/shell/ui/HelpContents.h"

#include "app/res/FrameResources.h"
#include "app/shell/FrameCommands.h"
#include "localization/Localization.h"
#include "platform/htmlhelp/HtmlHelp.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceScript.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// No separator is added between the two parts, so PLENNIX_BIN_DIR has to end in one.
const std::string kHelpFolder = std::string(PLENNIX_BIN_DIR) + HELP_FOLDER_NAME;

// A page that cannot be opened is recorded as a failure but does not stop the test: the text comes
// back empty, and Links then finds nothing in it.
std::string ReadPage(const std::string& name)
{
    QFile file(QString::fromStdString(kHelpFolder + "/" + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().toStdString();
}

// Gives the href values in page order, repeats included. The pattern takes only lower-case href
// with double quotes, so a page that writes its links otherwise would escape the link check below.
std::vector<std::string> Links(const std::string& html)
{
    std::vector<std::string> links;
    static const QRegularExpression href("href=\"([^\"]*)\"");
    auto it = href.globalMatch(QString::fromStdString(html));
    while (it.hasNext())
        links.push_back(it.next().captured(1).toStdString());
    return links;
}

// An accelerator as the keys page writes it.
std::string KeyName(const ACCEL& accel)
{
    // Without FVIRTKEY the key field holds a character, not a virtual key code, so it is the name
    // as it stands and the modifier flags are not looked at.
    if (!(accel.fVirt & FVIRTKEY))
        return std::string(1, (char)accel.key);
    std::string name;
    if (accel.fVirt & FCONTROL)
        name += "Ctrl+";
    if (accel.fVirt & FSHIFT)
        name += "Shift+";
    if (accel.fVirt & FALT)
        name += "Alt+";
    // Function keys have consecutive codes: VK_F1 + 4 with FCONTROL gives "Ctrl+" and then 4 + 1,
    // "Ctrl+F5".
    if (accel.key >= VK_F1 && accel.key < VK_F1 + 24)
        return name + "F" + std::to_string(accel.key - VK_F1 + 1);
    // The virtual key codes of letters and digits are their ASCII codes, so the cast names them:
    // 'O' with FCONTROL gives "Ctrl+O".
    return name + std::string(1, (char)accel.key);
}

class HelpContentsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        CHelpWindow::CloseAll();
        // A test may have left a responder that captures its own local vectors by reference. Those
        // are gone by now, so one that captures nothing replaces it.
        SetMessageBoxResponder([](const std::string&, const std::string&, UINT) { return IDOK; });
    }
};

TEST_F(HelpContentsTest, ContentsOpensTheIndexBesideTheProgramAndFollowsItsLinks)
{
    CHelpWindow* help = ShowHelpContents(nullptr, nullptr, PLENNIX_BIN_DIR);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->GetTitle(), "Plennix Help");
    // The expected path is made canonical because the window reports its page with links and ".."
    // resolved; the plain folder string could differ for the same file.
    EXPECT_EQ(help->GetCurrentPage(),
              QDir(QString::fromStdString(kHelpFolder)).canonicalPath().toStdString() +
                  "/index.html");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help->GetWidget()));
    GrabScreenshot(help->GetWidget(), "help_index");
    ASSERT_TRUE(help->FollowLink("colors.html"));
    EXPECT_EQ(help->GetTitle(), "Adjusting colors - Plennix Help");
    GrabScreenshot(help->GetWidget(), "help_colors");
    // Closes through the HtmlHelp call instead of CloseAll. The null result is what HH_CLOSE_ALL
    // gives, so the next line checks separately that the window is gone.
    EXPECT_EQ(HtmlHelp(nullptr, "", HH_CLOSE_ALL, 0), nullptr);
    EXPECT_EQ(CHelpWindow::Get(), nullptr);
}

TEST_F(HelpContentsTest, EveryShippedPageIsReachedAndEveryLinkStaysInside)
{
    const QStringList files =
        QDir(QString::fromStdString(kHelpFolder)).entryList({"*.html"}, QDir::Files);
    // A missing or empty folder gives an empty list, and the loop below would then pass without
    // checking a page.
    ASSERT_GE(files.size(), 7);
    const std::vector<std::string> fromIndex = Links(ReadPage(HELP_INDEX_PAGE));
    const std::set<std::string> indexed(fromIndex.begin(), fromIndex.end());
    CHelpWindow* help = ShowHelpContents(nullptr, nullptr, PLENNIX_BIN_DIR);
    ASSERT_NE(help, nullptr);
    for (const QString& file : files)
    {
        const std::string name = file.toStdString();
        if (name != HELP_INDEX_PAGE)
        {
            EXPECT_TRUE(indexed.count(name)) << name << " is not in the index";
        }
        ASSERT_TRUE(help->FollowLink(name)) << name;
        EXPECT_NE(help->GetTitle(), "") << name;
        // The links are read from the file but followed in the window. GoBack returns to the page
        // under test, so that its next link is again followed from there.
        for (const std::string& link : Links(ReadPage(name)))
        {
            EXPECT_TRUE(help->FollowLink(link)) << name << ": " << link << " " << help->GetNote();
            help->GoBack();
        }
    }
}

TEST_F(HelpContentsTest, TheKeysPageNamesEveryKeyOfTheFramesTable)
{
    SResourceScript script;
    std::string error;
    ASSERT_TRUE(ParseResourceScript(GetFrameResourceScript(), script, error)) << error;
    // Checked before the loop because operator[] on the map would quietly insert an empty table
    // for a missing 124.
    ASSERT_TRUE(script.mapAccelerators.count(124));
    const std::string keys = ReadPage("keys.html");
    int named = 0;
    for (const ACCEL& accel : script.mapAccelerators[124])
    {
        const SFrameCommand* command = FindFrameCommand(accel.cmd);
        if (!command || !*command->m_pcTextKey)
            continue; // the framework's editing keys and New do nothing here
        // The closing tag is part of the searched text, so "F1" is not found in a cell that holds
        // "F10".
        const std::string cell = "<td class=\"key\">" + KeyName(accel) + "</td>";
        EXPECT_NE(keys.find(cell), std::string::npos) << KeyName(accel);
        ++named;
    }
    // Keeps the test from passing when nearly all the table's entries were skipped above.
    EXPECT_GE(named, 14);
}

TEST_F(HelpContentsTest, AMissingHelpFolderIsNamedInAMessage)
{
    std::vector<std::string> texts, captions;
    SetMessageBoxResponder(
        [&](const std::string& text, const std::string& caption, UINT)
        {
            texts.push_back(text);
            captions.push_back(caption);
            return IDOK;
        });
    EXPECT_EQ(ShowHelpContents(nullptr, nullptr, "/nonexistent/plennix/"), nullptr);
    EXPECT_EQ(CHelpWindow::Get(), nullptr);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("The help pages were not found"), std::string::npos);
    // The message names the full folder looked for: the given "/nonexistent/plennix/" with "help"
    // behind it.
    EXPECT_NE(texts[0].find("/nonexistent/plennix/help"), std::string::npos);
    EXPECT_EQ(captions[0], "Plennix");

    CKDLocalization table;
    ASSERT_TRUE(table.SetFile(std::string(PLENNIX_BIN_DIR) + "language.txt"));
    table.SetLanguage("GERMAN");
    EXPECT_EQ(ShowHelpContents(nullptr, &table, "/nonexistent/%s/"), nullptr);
    // The responder set above is still in place, so the second message is appended behind the
    // first.
    ASSERT_EQ(texts.size(), 2u);
    // Position 0 means that the message begins with the German sentence, not merely that it
    // contains it.
    EXPECT_EQ(texts[1].find("Die Hilfeseiten wurden nicht gefunden"), 0u);
    // A "%s" in the folder itself stays as it is.
    EXPECT_NE(texts[1].find("/nonexistent/%s/help"), std::string::npos);
}
} // namespace
