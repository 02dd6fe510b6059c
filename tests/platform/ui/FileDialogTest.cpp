/*
 * Runs the file dialog without a person in front of it. A responder answers in place of the
 * dialog, while a hook is called with the dialog running and types names, changes the type or
 * presses the buttons before DoModal returns. Message boxes go to a third function, set by the
 * fixture, which notes their text and gives a prepared answer. The hooks store what they see in
 * locals of the test, because the dialog's widget is gone once DoModal is back.
 */
#include "platform/ui/FileDialog.h"
#include "WndTestSupport.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WndClass.h"

#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// Pairs of shown text and patterns, split by single bars and ended by a double one. The type index
// counts these pairs from 1, so GIF is 4 here.
const char* const kOpenFilter = "Image files (*.bmp;*.jpg;*.jpeg;*.gif)|*.bmp;*.jpg;*.jpeg;*.gif|"
                                "BMP Windows Bitmap (*.bmp)|*.bmp|JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|"
                                "GIF (*.gif)|*.gif||";
// The order matters to CSaveAsDialog: its extension table follows it, with JPEG as 1, BMP as 2 and
// GIF as 3.
const char* const kSaveFilter =
    "JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|BMP Windows Bitmap (*.bmp)|*.bmp|GIF (*.gif)|*.gif||";

// A folder with a.jpg and b.bmp; message boxes are answered by the test.
class FileDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* pszName : {"a.jpg", "b.bmp"})
        {
            // The content plays no part, it is enough that the files exist: opening a name needs
            // that, and the replace question depends on it. The file is closed when the loop's
            // local goes.
            QFile file(m_dir.filePath(pszName));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        // The answer is read when a box comes up, not when the function is set, so a hook can
        // change m_nBoxAnswer between two boxes of the same run.
        SetMessageBoxResponder(
            [this](const std::string& strText, const std::string&, UINT) -> int
            {
                m_vecBoxes.push_back(strText);
                return m_nBoxAnswer;
            });
    }

    void TearDown() override
    {
        // The functions hold pointers to the fixture and to locals of the test. One left in place
        // would be called by a later test after those objects are gone.
        SetMessageBoxResponder(nullptr);
        SetFileDialogHook(nullptr);
        SetFileDialogResponder(nullptr);
    }

    std::string Path(const char* pszName) const { return m_dir.filePath(pszName).toStdString(); }

    // Works while the dialog runs, since the widget it searches exists just for that time. The
    // result is null if no child has that name.
    static QLineEdit* NameBox(CFileDialog& dialog)
    {
        return dialog.GetDialogWidget()->findChild<QLineEdit*>("fileNameEdit");
    }

    // Types a name into the box and presses Enter, as the user does.
    static void TypeAndEnter(CFileDialog& dialog, const char* pszName)
    {
        QLineEdit* pEdit = NameBox(dialog);
        // A failed ASSERT leaves this helper but not the hook that called it.
        ASSERT_NE(pEdit, nullptr);
        // The box may hold a proposed or a refused name; with all of it selected, the first key
        // replaces it instead of adding to it.
        pEdit->selectAll();
        QTest::keyClicks(pEdit, pszName);
        QTest::keyClick(pEdit, Qt::Key_Return);
    }

    QTemporaryDir m_dir;
    std::vector<std::string> m_vecBoxes;
    int m_nBoxAnswer = IDOK;
};

// A save-as dialog that rewrites the extension on a type change, with an
// area of its own below the standard controls.
class CSaveAsDialog : public CFileDialog
{
public:
    CSaveAsDialog(const char* pszFile)
        : CFileDialog(FALSE, nullptr, pszFile, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kSaveFilter)
    {
        // Has to be asked for before the dialog runs, because OnInitDialog already creates m_area
        // inside the child area.
        SetChildAreaHeight(40);
    }

    // The type index at each call of OnTypeChange, in order, including an index the function then
    // does nothing with.
    std::vector<int> m_vecTypes;
    CRecordingWnd m_area;
    // Set in OnDestroy: true if m_area still had its window when the dialog was told of its end.
    bool m_bAreaDestroyedInTime = false;

protected:
    BOOL OnInitDialog() override
    {
        const COLORREF kFace = GetSysColor(COLOR_BTNFACE);
        m_area.SetMessageHandler(WM_PAINT,
                                 [this](WPARAM, LPARAM) -> LRESULT
                                 {
                                     CPaintDC dc(&m_area);
                                     RECT rc;
                                     m_area.GetClientRect(&rc);
                                     rc.left += 8;
                                     dc.SetBkMode(TRANSPARENT);
                                     dc.DrawText("JPEG quality: 100", -1, &rc,
                                                 DT_LEFT | DT_VCENTER | DT_SINGLELINE);
                                     return 0;
                                 });
        return m_area.Create(AfxRegisterWndClass(0, nullptr, &kFace), "quality",
                             WS_CHILD | WS_VISIBLE, MakeRect(0, 0, 10, 10), GetChildArea(), 1052);
    }

    void OnTypeChange() override
    {
        static const char* const kExtensions[] = {".jpg", ".bmp", ".gif"};
        // Counts from 1 as in the filter text, hence the minus one at the table below: index 2
        // takes kExtensions[1], which is ".bmp".
        const int nIndex = (int)m_ofn.nFilterIndex;
        m_vecTypes.push_back(nIndex);
        // Keeps the table access in bounds; the name stays as it is for an index without an
        // extension.
        if (nIndex < 1 || nIndex > 3)
            return;
        std::string strName = GetFileNameText();
        // The last dot is the one that counts, so "my.photo.jpg" with index 2 becomes
        // "my.photo.bmp". A name without a dot keeps all its text and gets the extension added:
        // "scan" with index 3 becomes "scan.gif".
        const size_t nDot = strName.rfind('.');
        if (nDot != std::string::npos)
            strName.erase(nDot);
        SetFileNameText(strName + kExtensions[nIndex - 1]);
    }

    void OnDestroy() override { m_bAreaDestroyedInTime = m_area.IsWindow() != FALSE; }
};

TEST(FileDialogFilterTest, FiltersAreReadInPairsUpToTheDoubleBar)
{
    struct SCase
    {
        const char* pszFilter;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    // The cases cover the ends of the text: a last pair without a closing double bar still counts,
    // what follows a double bar is ignored (B is dropped), and a text without patterns makes no
    // pair. An empty text and null give an empty list.
    const SCase cases[] = {
        {kSaveFilter,
         {{"JPEG (*.jpg;*.jpeg)", "*.jpg;*.jpeg"},
          {"BMP Windows Bitmap (*.bmp)", "*.bmp"},
          {"GIF (*.gif)", "*.gif"}}},
        {"All|*.*", {{"All", "*.*"}}},
        {"A|*.a||B|*.b||", {{"A", "*.a"}}},
        {"Lonely text", {}},
        {"", {}},
        {nullptr, {}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CFileDialog(TRUE, nullptr, nullptr, 0, c.pszFilter).GetFilters(), c.expected)
            << (c.pszFilter ? c.pszFilter : "null");
}

TEST_F(FileDialogTest, AResponderAnswersInPlaceOfTheDialog)
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kOpenFilter);
    dialog.m_ofn.strTitle = "Open a picture";
    std::string strSeenTitle;
    size_t nSeenFilters = 0;
    // The responder gets the dialog object itself, so it sees the title and filters set by the
    // caller and leaves its answer in the same m_ofn that the path functions are checked against
    // afterwards.
    SetFileDialogResponder(
        [&](CFileDialog& asked) -> int
        {
            strSeenTitle = asked.m_ofn.strTitle;
            nSeenFilters = asked.GetFilters().size();
            // The test makes no such file although OFN_FILEMUSTEXIST is set: a responder's answer
            // is taken as given.
            asked.m_ofn.strFile = "/pictures/page.gif";
            asked.m_ofn.nFilterIndex = 4;
            return IDOK;
        });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(strSeenTitle, "Open a picture");
    EXPECT_EQ(nSeenFilters, 4u);
    EXPECT_EQ(dialog.GetPathName(), "/pictures/page.gif");
    EXPECT_EQ(dialog.GetFileName(), "page.gif");
    EXPECT_EQ(dialog.GetFileExt(), "gif");
    EXPECT_EQ(dialog.GetFileTitle(), "page");
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 4u);
    SetFileDialogResponder([](CFileDialog&) -> int { return 7; });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << "anything but IDOK cancels";
}

TEST_F(FileDialogTest, OpenPicksAnExistingFileTypedByName)
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kOpenFilter);
    dialog.m_ofn.strInitialDir = m_dir.path().toStdString();
    dialog.m_ofn.strTitle = "Open";
    QStringList filtersShown;
    std::vector<std::string> vecBoxesWhileOpen;
    bool bStillOpenAfterMissing = false;
    SetFileDialogHook(
        [&](CFileDialog& running)
        {
            auto* pCombo = running.GetDialogWidget()->findChild<QComboBox*>("fileTypeCombo");
            // The null check is part of the loop condition, so a missing type list shows up as an
            // empty filtersShown in the comparison below instead of a crash.
            for (int i = 0; pCombo != nullptr && i < pCombo->count(); ++i)
                filtersShown << pCombo->itemText(i);
            TypeAndEnter(running, "missing.gif");
            // Copied at this point to show that the box came from the missing name; a box from the
            // second name would be missing here.
            vecBoxesWhileOpen = m_vecBoxes;
            bStillOpenAfterMissing = running.GetDialogWidget()->isVisible();
            // The first name must have left the dialog open, or this one could not be typed and
            // DoModal would not return IDOK.
            TypeAndEnter(running, "b.bmp");
        });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), Path("b.bmp"));
    // Nobody picked a type, and the first one is reported as 1, not 0.
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 1u);
    ASSERT_EQ(vecBoxesWhileOpen.size(), 1u);
    EXPECT_NE(vecBoxesWhileOpen[0].find("missing.gif\nFile not found."), std::string::npos);
    EXPECT_TRUE(bStillOpenAfterMissing);
    // The type list shows the patterns with spaces where the filter text has semicolons.
    EXPECT_EQ(filtersShown,
              QStringList({"Image files (*.bmp *.jpg *.jpeg *.gif)", "BMP Windows Bitmap (*.bmp)",
                           "JPEG (*.jpg *.jpeg)", "GIF (*.gif)"}));
    EXPECT_EQ(dialog.GetDialogWidget(), nullptr);
}

TEST_F(FileDialogTest, ATypeChangeReportsTheIndexAndTheNameIsRewritten)
{
    CSaveAsDialog dialog(Path("photo.jpg").c_str());
    dialog.m_ofn.nFilterIndex = 1;
    std::vector<std::string> vecNames;
    bool bAreaShown = false;
    bool bAreaBelowName = false;
    SetFileDialogHook(
        [&](CFileDialog& running)
        {
            // A full path was proposed, yet the box is expected to show the bare name "photo.jpg";
            // the folder comes back in GetPathName.
            vecNames.push_back(running.GetFileNameText());
            CWnd* pArea = running.GetChildArea();
            bAreaShown = pArea != nullptr && pArea->GetWidget()->isVisible() &&
                         dialog.m_area.GetWidget()->isVisible();
            if (pArea != nullptr)
            {
                const QWidget* pDialog = running.GetDialogWidget();
                // Both positions are mapped to the dialog before they are compared, since y() of a
                // widget is relative to its own parent. Larger means further down.
                const int nAreaTop = pArea->GetWidget()->mapTo(pDialog, QPoint(0, 0)).y();
                const int nNameTop = NameBox(running)->mapTo(pDialog, QPoint(0, 0)).y();
                bAreaBelowName = nAreaTop > nNameTop;
            }
            // A change made by the program must call OnTypeChange just as the user's key does
            // further down.
            running.SelectFilter(2);
            vecNames.push_back(running.GetFileNameText());
            // PLENNIX_SHOT_DIR names a folder for the pictures a person looks at.
            if (const char* pszDir = std::getenv("PLENNIX_SHOT_DIR"))
            {
                QWidget* pDialog = running.GetDialogWidget();
                pDialog->resize(640, 420);
                // The folder's list fills in from a thread of Qt's.
                QTest::qWait(500);
                pDialog->grab().save(QString::fromUtf8(pszDir) + "/save_as_dialog.png");
            }
            running.SetFileNameText("scan");
            // The user's own way: a key on the type list.
            auto* pCombo = running.GetDialogWidget()->findChild<QComboBox*>("fileTypeCombo");
            ASSERT_NE(pCombo, nullptr);
            // The list stands at type 2 after SelectFilter, so one step down gives 3, and "scan"
            // turns into "scan.gif".
            QTest::keyClick(pCombo, Qt::Key_Down);
            vecNames.push_back(running.GetFileNameText());
            running.PressOk();
        });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(vecNames, (std::vector<std::string>{"photo.jpg", "photo.bmp", "scan.gif"}));
    // The starting index 1 is missing from the record: opening the dialog is not a type change.
    EXPECT_EQ(dialog.m_vecTypes, (std::vector<int>{2, 3}));
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 3u);
    EXPECT_EQ(dialog.GetPathName(), Path("scan.gif"));
    EXPECT_TRUE(bAreaShown);
    EXPECT_TRUE(bAreaBelowName);
    // The area's window was told it goes, after the dialog's last word.
    EXPECT_TRUE(dialog.m_bAreaDestroyedInTime);
    EXPECT_FALSE(dialog.m_area.IsWindow());
    EXPECT_EQ(dialog.m_area.Only({WM_DESTROY}).size(), 1u);
    EXPECT_EQ(dialog.GetChildArea(), nullptr);
}

TEST_F(FileDialogTest, ReplacingAFileAsksFirstAndANameWithoutExtensionGetsTheDefault)
{
    CFileDialog dialog(FALSE, "jpg", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, kSaveFilter);
    dialog.m_ofn.strInitialDir = m_dir.path().toStdString();
    bool bOpenAfterNo = false;
    SetFileDialogHook(
        [&](CFileDialog& running)
        {
            // IDNO must refuse the name and keep the dialog open, otherwise the second name has
            // nowhere to go.
            m_nBoxAnswer = IDNO;
            TypeAndEnter(running, "a.jpg");
            bOpenAfterNo = running.GetDialogWidget()->isVisible();
            m_nBoxAnswer = IDYES;
            // "a" becomes "a.jpg" through the default extension before the check for an existing
            // file. That is why a second question comes, this time answered with yes.
            TypeAndEnter(running, "a");
        });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(bOpenAfterNo);
    ASSERT_EQ(m_vecBoxes.size(), 2u);
    EXPECT_EQ(m_vecBoxes[0], "a.jpg already exists.\nDo you want to replace it?");
    EXPECT_EQ(dialog.GetPathName(), Path("a.jpg"));

    // Without the flag nothing asks; a new name is taken as it is.
    m_vecBoxes.clear();
    CFileDialog quiet(FALSE, "jpg", nullptr, OFN_HIDEREADONLY, kSaveFilter);
    quiet.m_ofn.strInitialDir = m_dir.path().toStdString();
    // The file exists, so an empty list of boxes shows that the missing flag silences the
    // question. The typed ".bmp" is kept although the default is "jpg".
    SetFileDialogHook([&](CFileDialog& running) { TypeAndEnter(running, "b.bmp"); });
    ASSERT_EQ(quiet.DoModal(), IDOK);
    EXPECT_TRUE(m_vecBoxes.empty());
    EXPECT_EQ(quiet.GetPathName(), Path("b.bmp"));
}

TEST_F(FileDialogTest, TheDefaultExtensionCanChangeWhileTheDialogRuns)
{
    CFileDialog dialog(FALSE, "jpg", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, kSaveFilter);
    dialog.m_ofn.strInitialDir = m_dir.path().toStdString();
    SetFileDialogHook(
        [&](CFileDialog& running)
        {
            // The extension is given with a dot here and without one below; both forms must work.
            running.SetDefaultExtension(".bmp");
            m_nBoxAnswer = IDNO;
            // "b" is b.bmp now, which exists: the replace question comes.
            running.SetFileNameText("b");
            // Refused by the IDNO above, so the dialog is still running for the next extension.
            running.PressOk();
            running.SetDefaultExtension("gif");
            running.SetFileNameText("c");
            running.PressOk();
        });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // "c" became "c.gif", which does not exist, so the one box is the one for "b.bmp".
    ASSERT_EQ(m_vecBoxes.size(), 1u);
    EXPECT_EQ(m_vecBoxes[0], "b.bmp already exists.\nDo you want to replace it?");
    EXPECT_EQ(dialog.GetPathName(), Path("c.gif"));
    EXPECT_EQ(dialog.m_ofn.strDefExt, "gif");
}

TEST_F(FileDialogTest, TheNameBoxWinsOverAFileSelectedInTheList)
{
    // The user picks a.jpg in the list; the program then puts another name
    // into the box (a type change): OK takes the box's name.
    CFileDialog dialog(FALSE, nullptr, Path("a.jpg").c_str(), OFN_OVERWRITEPROMPT, kSaveFilter);
    SetFileDialogHook(
        [&](CFileDialog& running)
        {
            auto* pList = running.GetDialogWidget()->findChild<QListView*>("listView");
            ASSERT_NE(pList, nullptr);
            auto* pModel = qobject_cast<QFileSystemModel*>(pList->model());
            ASSERT_NE(pModel, nullptr);
            // The list fills in from a thread of Qt's.
            QModelIndex index;
            (void)QTest::qWaitFor(
                [&]()
                {
                    // The model can know the file before the view has laid it out. Without a valid
                    // rectangle there would be no point to click, so the wait needs both.
                    index = pModel->index(QString::fromStdString(Path("a.jpg")));
                    return index.isValid() && pList->visualRect(index).isValid();
                },
                120000);
            ASSERT_TRUE(index.isValid());
            // The rectangle is in the viewport's coordinates, so the click goes to the viewport
            // and not to the list itself.
            QTest::mouseClick(pList->viewport(), Qt::LeftButton, {},
                              pList->visualRect(index).center());
            ASSERT_TRUE(pList->selectionModel()->isSelected(index));
            running.SetFileNameText("a.bmp");
            running.PressOk();
            // A refused OK (the replace question for a.jpg) leaves it open.
            if (running.GetDialogWidget()->isVisible())
                running.EndDialog(IDCANCEL);
        });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // a.jpg exists and a.bmp does not. Had OK used the selected file, the replace question would
    // have been recorded here.
    EXPECT_TRUE(m_vecBoxes.empty());
    EXPECT_EQ(dialog.GetPathName(), Path("a.bmp"));
}

TEST_F(FileDialogTest, CancelKeepsTheProposedNameAndTheWaitCursorPausesMeanwhile)
{
    CFileDialog dialog(FALSE, nullptr, Path("a.jpg").c_str(), OFN_OVERWRITEPROMPT, kSaveFilter);
    // A shape that neither the dialog nor the wait cursor uses. If no override cursor is set while
    // the dialog runs, it stays and the check for the arrow fails.
    Qt::CursorShape kDuring = Qt::BitmapCursor;
    SetFileDialogHook(
        [&](CFileDialog& running)
        {
            if (const QCursor* pCursor = QGuiApplication::overrideCursor())
                kDuring = pCursor->shape();
            running.PressCancel();
        });
    {
        // The block ends the wait cursor before the last checks: inside it the wait shape must be
        // back after DoModal, and after it no override may be left.
        CWaitCursor wait;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(kDuring, Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(dialog.GetPathName(), Path("a.jpg"));
}
} // namespace
