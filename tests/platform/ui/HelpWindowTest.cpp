#include "platform/ui/HelpWindow.h"

#include "platform/ui/Wnd.h"
#include "support/FifoWatch.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>

#include <string>

namespace
{
// A folder of help pages inside a private folder that also holds a page
// and a picture outside the help folder.
class HelpWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_kRoot.isValid());
        QDir root(m_kRoot.path());
        ASSERT_TRUE(root.mkpath("help/sub"));
        m_kFolder = QDir(root.filePath("help")).canonicalPath();
        Write("help/index.html", "<html><head><title>Index</title></head><body>"
                                 "<p><a href=\"page2.html\">Second page</a></p>"
                                 "<p><a href=\"sub/deep.html#part\">Deep</a></p>"
                                 "<img src=\"dot.png\"><img src=\"../secret.png\">"
                                 "</body></html>");
        Write("help/page2.html", "<html><head><title>Second</title></head><body>"
                                 "<a href=\"index.html\">Back to the index</a></body></html>");
        Write("help/sub/deep.html", "<html><head><title>Deep</title></head><body>"
                                    "<a href=\"../page2.html\">up</a><a name=\"part\">x</a>"
                                    "</body></html>");
        Write("outside.html", "<html><head><title>Outside</title></head></html>");
        QImage dot(4, 4, QImage::Format_RGB32);
        dot.fill(Qt::red);
        ASSERT_TRUE(dot.save(root.filePath("help/dot.png")));
        ASSERT_TRUE(dot.save(root.filePath("secret.png")));
        ASSERT_TRUE(QFile::link(root.filePath("outside.html"), root.filePath("help/link.html")));
        ASSERT_TRUE(
            m_kOwner.Create(nullptr, "owner", WS_OVERLAPPED, RECT{0, 0, 300, 200}, nullptr, 0));
    }
    void TearDown() override
    {
        CHelpWindow::CloseAll();
        m_kOwner.DestroyWindow();
    }
    void Write(const QString& name, const QByteArray& text)
    {
        QFile file(QDir(m_kRoot.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    std::string Page(const QString& name) const
    {
        return QDir(m_kFolder).filePath(name).toStdString();
    }

    QTemporaryDir m_kRoot;
    QString m_kFolder;
    CWnd m_kOwner;
};

// The point of the browser's viewport where the link lies.
QPoint LinkPoint(QTextBrowser* browser, const QString& href)
{
    const QSize size = browser->viewport()->size();
    for (int y = 0; y < size.height(); y += 2)
        for (int x = 0; x < size.width(); x += 2)
            if (browser->anchorAt(QPoint(x, y)) == href)
                return QPoint(x, y);
    return QPoint(-1, -1);
}

TEST_F(HelpWindowTest, TheIndexOpensAndAClickOnALinkFollowsIt)
{
    CHelpWindow* help = CHelpWindow::ShowPage(&m_kOwner, Page("index.html"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(CHelpWindow::Get(), help);
    EXPECT_TRUE(help->IsVisible());
    EXPECT_EQ(help->GetFolder(), m_kFolder.toStdString());
    EXPECT_EQ(help->GetCurrentPage(), Page("index.html"));
    EXPECT_EQ(help->GetTitle(), "Index");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help->GetWidget()));

    QTextBrowser* browser = help->GetBrowser();
    const QPoint link = LinkPoint(browser, "page2.html");
    ASSERT_GE(link.x(), 0);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, link);
    EXPECT_EQ(help->GetCurrentPage(), Page("page2.html"));
    EXPECT_EQ(help->GetWidget()->windowTitle().toStdString(), "Second");

    EXPECT_TRUE(help->FollowLink("sub/deep.html#part"));
    EXPECT_EQ(help->GetCurrentPage(), Page("sub/deep.html"));
    EXPECT_TRUE(help->FollowLink("../page2.html"));
    EXPECT_EQ(help->GetCurrentPage(), Page("page2.html"));
    help->GoBack();
    EXPECT_EQ(help->GetCurrentPage(), Page("sub/deep.html"));
    help->GoForward();
    EXPECT_EQ(help->GetCurrentPage(), Page("page2.html"));
    help->GoHome();
    EXPECT_EQ(help->GetCurrentPage(), Page("index.html"));

    // A second topic reuses the window.
    EXPECT_EQ(CHelpWindow::ShowPage(&m_kOwner, Page("page2.html")), help);
    EXPECT_EQ(help->GetCurrentPage(), Page("page2.html"));
}

TEST_F(HelpWindowTest, LinksLeadingOutsideTheFolderAreRefusedWithANote)
{
    CHelpWindow* help = CHelpWindow::ShowPage(&m_kOwner, Page("index.html"));
    ASSERT_NE(help, nullptr);
    const std::string outside = QDir(m_kRoot.path()).filePath("outside.html").toStdString();
    const char* refused[] = {
        "https://example.com/help.html",
        "mailto:someone@example.com",
        "../outside.html",
        "link.html", // a link in the folder to a page outside it
        "/etc/hostname",
        "javascript:alert(1)",
    };
    for (const char* href : refused)
    {
        EXPECT_FALSE(help->FollowLink(href)) << href;
        EXPECT_EQ(help->GetCurrentPage(), Page("index.html")) << href;
        EXPECT_NE(help->GetNote().find(href), std::string::npos) << href;
    }
    EXPECT_FALSE(help->FollowLink("file://" + outside));
    EXPECT_FALSE(help->FollowLink("missing.html"));
    EXPECT_NE(help->GetNote().find("missing"), std::string::npos);
    EXPECT_EQ(help->GetCurrentPage(), Page("index.html"));
    // A link followed clears the note.
    EXPECT_TRUE(help->FollowLink("page2.html"));
    EXPECT_EQ(help->GetNote(), "");
}

// The working folder, changed for one test and given back.
class CWorkingFolder
{
public:
    explicit CWorkingFolder(const QString& folder) : m_kBefore(QDir::currentPath())
    {
        m_bChanged = QDir::setCurrent(folder);
    }
    ~CWorkingFolder() { QDir::setCurrent(m_kBefore); }
    bool IsChanged() const { return m_bChanged; }

private:
    QString m_kBefore;
    bool m_bChanged = false;
};

bool IsRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}
bool IsBlue(QRgb pixel)
{
    return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60;
}
int CountPixels(const QImage& image, bool (*test)(QRgb))
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// Everything a page names from outside the folder is red; the one picture
// inside it is blue. What is refused must show as nothing: Qt must not read
// it itself by its name (against the page's folder or the working folder),
// and a FIFO must not hold the window.
TEST_F(HelpWindowTest, APageShowsNothingItMayNotRead)
{
    const QString root = QDir(m_kRoot.path()).canonicalPath();
    QDir dir(root);
    ASSERT_TRUE(dir.mkpath("cwd"));
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(dir.filePath("help/blue.png")));
    // The working folder holds red pictures under the names the page uses.
    ASSERT_TRUE(red.save(dir.filePath("cwd/garbage.png")));
    ASSERT_TRUE(red.save(dir.filePath("cwd/big.png")));
    Write("outside.css", "p { color: #ff0000; font-size: 40px; font-weight: bold; }");
    ASSERT_TRUE(QFile::link(dir.filePath("secret.png"), dir.filePath("help/away.png")));
    Write("help/garbage.png", "not a picture");
    // A red picture followed by more than any help file may hold.
    {
        QFile big(dir.filePath("help/big.png"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(red.save(&big, "PNG"));
        ASSERT_TRUE(big.resize(big.size() + 17 * 1024 * 1024));
    }
    CFifoWatch fifo(dir.filePath("help/fifo.png").toStdString());
    ASSERT_TRUE(fifo.IsMade());
    const QByteArray secret = dir.filePath("secret.png").toUtf8();
    const char* const sources[] = {
        "../secret.png",       "away.png", "fifo.png", "big.png", "garbage.png", "/etc/passwd",
        "file:///etc/hostname"};
    QByteArray page = "<html><head><title>Pictures</title>"
                      "<link rel=\"stylesheet\" type=\"text/css\" "
                      "href=\"../outside.css\"></head><body><p>MMMM</p>"
                      "<img src=\"blue.png\" width=\"40\" height=\"40\">";
    for (const char* source : sources)
        page += QByteArray("<img src=\"") + source + "\" width=\"40\" height=\"40\">";
    page += "<img src=\"file://" + secret + "\" width=\"40\" height=\"40\">";
    page += "<img src=\"" + secret + "\" width=\"40\" height=\"40\"></body></html>";
    Write("help/pictures.html", page);

    CWorkingFolder working(dir.filePath("cwd"));
    ASSERT_TRUE(working.IsChanged());
    CHelpWindow* help = nullptr;
    QImage shot;
    EXPECT_TRUE(fifo.ReturnsWithoutWaiting(
        [&]
        {
            help = CHelpWindow::ShowPage(&m_kOwner, Page("pictures.html"));
            if (help == nullptr)
                return;
            shot = GrabScreenshot(help->GetWidget(), "help_refused_pictures");
            // Nor is it followed as a page.
            EXPECT_FALSE(help->FollowLink("fifo.png"));
        }));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->GetTitle(), "Pictures");
    EXPECT_EQ(CountPixels(shot, IsRed), 0);
    EXPECT_GT(CountPixels(shot, IsBlue), 40 * 40 / 2);
}

TEST_F(HelpWindowTest, AMissingPageShowsNothingAndCloseAllForgetsTheWindow)
{
    EXPECT_EQ(CHelpWindow::ShowPage(&m_kOwner, Page("nothing.html")), nullptr);
    EXPECT_EQ(CHelpWindow::Get(), nullptr);
    EXPECT_EQ(CHelpWindow::ShowPage(&m_kOwner, m_kFolder.toStdString()), nullptr);
    ASSERT_NE(CHelpWindow::ShowPage(&m_kOwner, Page("index.html")), nullptr);
    CHelpWindow::CloseAll();
    EXPECT_EQ(CHelpWindow::Get(), nullptr);
}

TEST_F(HelpWindowTest, TheWindowGoesWithItsOwner)
{
    CWnd owner;
    ASSERT_TRUE(
        owner.Create(nullptr, "short-lived", WS_OVERLAPPED, RECT{0, 0, 200, 100}, nullptr, 0));
    ASSERT_NE(CHelpWindow::ShowPage(&owner, Page("index.html")), nullptr);
    owner.DestroyWindow();
    EXPECT_EQ(CHelpWindow::Get(), nullptr);
    // And is made afresh for the next topic.
    CHelpWindow* help = CHelpWindow::ShowPage(&m_kOwner, Page("page2.html"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->GetTitle(), "Second");
}
} // namespace
