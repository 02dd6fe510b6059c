/*
 * Checks file drops from two sides. The fixture sends made-up Qt drag events to a real window,
 * whose WM_DROPFILES handler reads the block through the DragQuery calls and records what it saw
 * for the test to compare. The other test needs no window: it builds a CDropFiles by hand and
 * probes lengths, truncation and bad indexes directly.
 */
#include "platform/ui/DropFiles.h"
#include "WndTestSupport.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// What a WM_DROPFILES handler reads from its block.
struct SDropSeen
{
    UINT nCount = 0;
    std::vector<std::string> vecPaths;
    // Starts outside the client area, so a point that was never filled in cannot pass for a real
    // drop position.
    POINT point = {-1, -1};
};

class DropFilesTest : public ::testing::Test
{
protected:
    // Creates a 300 by 200 window, large enough to contain the drop point (40, 30). Accepting
    // drops is left to each test.
    void SetUp() override
    {
        ASSERT_TRUE(m_wnd.Create(nullptr, "", WS_OVERLAPPED, MakeRect(0, 0, 300, 200), nullptr, 0));
        m_wnd.SetMessageHandler(WM_DROPFILES,
                                [this](WPARAM wParam, LPARAM) -> LRESULT
                                {
                                    HDROP hDrop = reinterpret_cast<HDROP>(wParam);
                                    SDropSeen seen;
                                    // Index 0xFFFFFFFF asks for the number of files instead of a
                                    // path.
                                    seen.nCount = DragQueryFile(hDrop, 0xFFFFFFFF, nullptr, 0);
                                    for (UINT i = 0; i < seen.nCount; ++i)
                                    {
                                        // With a null buffer the call returns the length without
                                        // the terminator, hence the extra byte: an 8-byte path
                                        // needs a buffer of 9.
                                        std::vector<char> buffer(
                                            DragQueryFile(hDrop, i, nullptr, 0) + 1);
                                        DragQueryFile(hDrop, i, buffer.data(), (UINT)buffer.size());
                                        seen.vecPaths.emplace_back(buffer.data());
                                    }
                                    DragQueryPoint(hDrop, &seen.point);
                                    // Ends the use of the block, so the paths and the point are
                                    // copied out before this line.
                                    DragFinish(hDrop);
                                    // One entry per message, which lets the tests count deliveries
                                    // by the size of the vector.
                                    m_vecDrops.push_back(seen);
                                    return 0;
                                });
    }

    // Drags urls over the window's client area and drops them at (40, 30);
    // answers whether the client took the drag.
    bool Drop(const QList<QUrl>& urls)
    {
        // The events only point to this object, so it has to outlive both; sendEvent returns after
        // delivery, which makes a local sufficient.
        QMimeData data;
        data.setUrls(urls);
        QWidget* pClient = m_wnd.GetClientWidget();
        QDragEnterEvent enter(QPoint(40, 30), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(pClient, &enter);
        const bool bTaken = enter.isAccepted();
        QDropEvent drop(QPointF(40, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Sent even when the drag was refused, so the tests also see whether a drop alone would
        // get through.
        QApplication::sendEvent(pClient, &drop);
        return bTaken;
    }

    CWnd m_wnd;
    // Not cleared between drops, so sizes in a test are running totals.
    std::vector<SDropSeen> m_vecDrops;
};

TEST_F(DropFilesTest, AWindowThatAcceptsDropsGetsTheLocalPaths)
{
    m_wnd.DragAcceptFiles(TRUE);
    EXPECT_TRUE(m_wnd.GetClientWidget()->acceptDrops());
    // A space and a non-ASCII letter get percent-encoded in a URL; the handler has to receive them
    // decoded, as UTF-8.
    const std::string strSecond = "/tmp/Bücher/seite 2.jpg";
    EXPECT_TRUE(
        Drop({QUrl::fromLocalFile("/tmp/one.bmp"), QUrl("https://example.invalid/remote.jpg"),
              QUrl::fromLocalFile(QString::fromStdString(strSecond))}));
    ASSERT_EQ(m_vecDrops.size(), 1u);
    // Three URLs went in; the remote one in the middle is left out and the local ones keep their
    // order.
    EXPECT_EQ(m_vecDrops[0].nCount, 2u);
    EXPECT_EQ(m_vecDrops[0].vecPaths, (std::vector<std::string>{"/tmp/one.bmp", strSecond}));
    EXPECT_EQ(m_vecDrops[0].point.x, 40);
    EXPECT_EQ(m_vecDrops[0].point.y, 30);

    // Nothing local: the drag is refused and no message comes.
    EXPECT_FALSE(Drop({QUrl("https://example.invalid/remote.jpg")}));
    EXPECT_EQ(m_vecDrops.size(), 1u);

    // A window that stops accepting gets nothing.
    m_wnd.DragAcceptFiles(FALSE);
    EXPECT_FALSE(m_wnd.GetClientWidget()->acceptDrops());
    Drop({QUrl::fromLocalFile("/tmp/one.bmp")});
    EXPECT_EQ(m_vecDrops.size(), 1u);
    m_wnd.DragAcceptFiles(TRUE);
    m_wnd.DragAcceptFiles(TRUE);
    Drop({QUrl::fromLocalFile("/tmp/one.bmp")});
    // One earlier drop plus this one makes 2; a second delivery of the same drop would make 3.
    EXPECT_EQ(m_vecDrops.size(), 2u) << "accepting twice still delivers once";
}

TEST(DropFilesQueryTest, QueriesFollowDragQueryFileRules)
{
    // The paths are 8 and 12 bytes long, since each accented letter takes two bytes. A hex escape
    // runs on through any hex digit, so a letter from a to f right after one would need a split
    // literal.
    CDropFiles drop({"/a/b.jpg", "/x/\xC3\xA9t\xC3\xA9.bmp"}, POINT{7, 8});
    HDROP hDrop = &drop;
    char szBuffer[64];
    // cch counts the terminator, nExpected does not. A null pszExpected means the buffer is not
    // compared.
    struct SCase
    {
        UINT iFile;
        bool bBuffer;
        UINT cch;
        UINT nExpected;
        const char* pszExpected;
    };
    // With cch 5 there is room for 4 bytes: "/a/b" fits exactly, but in the second path the fourth
    // byte is half a letter, so 3 are returned. With cch 6 the whole letter fits and the result is
    // 5.
    const SCase cases[] = {
        {0xFFFFFFFF, false, 0, 2, nullptr},
        {0, false, 0, 8, nullptr},
        {1, false, 0, 12, nullptr},
        {0, true, 64, 8, "/a/b.jpg"},
        {0, true, 5, 4, "/a/b"},
        // Cut before a character whose bytes would not all fit.
        {1, true, 5, 3, "/x/"},
        {1, true, 6, 5, "/x/\xC3\xA9"},
        {1, true, 1, 0, ""},
        {2, true, 64, 0, nullptr},
    };
    for (const SCase& c : cases)
    {
        // Refilled for each case so that text left by the previous one cannot satisfy the
        // comparison.
        std::memset(szBuffer, 'z', sizeof(szBuffer));
        const UINT nGot = DragQueryFile(hDrop, c.iFile, c.bBuffer ? szBuffer : nullptr, c.cch);
        EXPECT_EQ(nGot, c.nExpected) << c.iFile << " " << c.cch;
        if (c.pszExpected != nullptr)
        {
            EXPECT_STREQ(szBuffer, c.pszExpected) << c.iFile << " " << c.cch;
        }
    }
    EXPECT_EQ(DragQueryFile(nullptr, 0xFFFFFFFF, nullptr, 0), 0u);
    // This overload returns the path as a string, and an empty one for an index past the end.
    EXPECT_EQ(DragQueryFile(hDrop, 1), "/x/\xC3\xA9t\xC3\xA9.bmp");
    EXPECT_EQ(DragQueryFile(hDrop, 5), "");
    POINT point;
    // An ASSERT because point has no initial value and must not be read if the call fails.
    ASSERT_TRUE(DragQueryPoint(hDrop, &point));
    EXPECT_EQ(point.x, 7);
    EXPECT_FALSE(drop.IsFinished());
    // Marks the block finished without deleting it: drop is a local of this test and is still
    // queried afterwards.
    DragFinish(hDrop);
    EXPECT_TRUE(drop.IsFinished());
}
} // namespace
