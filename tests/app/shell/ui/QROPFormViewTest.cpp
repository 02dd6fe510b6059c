/*
 * Drives the book panel through a rig of real windows and real frame logic, and checks control
 * states, pixels and the messages the frame records. A test usually builds an SBookRig, calls
 * Visit to open a picture and the panel in a chosen style, and presses Next to reach the options
 * of step 2. Messages pile up in the rig's recording core until TakeMessages empties it, so tests
 * clear them before the action they judge. Module handles, the error sink and the version query
 * are shared by the whole process, so the tests that replace them also put them back.
 */
#include "app/shell/ui/QROPFormView.h"

#include "PanelRig.h"
#include "app/enhance/PanelControls.h"
#include "app/res/ResourceIds.h"
#include "app/shell/ui/JapaneseControlFont.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/SystemVersion.h"
#include "platform/ui/UiLog.h"

#include <QImage>
#include <QTest>

#include <algorithm>
#include <map>

namespace
{
constexpr int TALL = 600;  // taller than the panel: nothing scrolls
constexpr int SHORT = 400; // the panel scrolls

// Fixes the rig to book mode by passing false for the whiteboard. The height decides whether the
// panel has to scroll.
struct SBookRig : SPanelRig
{
    explicit SBookRig(int height = TALL, bool readLanguageFile = true)
        : SPanelRig(false, height, readLanguageFile)
    {
    }
    // An unchecked downcast, which holds because this rig asks for the book panel and never for
    // the whiteboard one.
    CQROPFormView& Book() { return static_cast<CQROPFormView&>(Panel()); }
    // Opens a picture and the panel, in the style given (by its radio).
    void Visit(int style)
    {
        Open();
        OpenPanel();
        // Relies on the three style radios having consecutive ids in the order of the styles:
        // style 3 presses the id two above the open book's.
        Press(IDC_STYLE_OPEN_BOOK + style - 1);
        // Drops what opening and choosing the style sent, so a test sees just the messages of its
        // own actions.
        TakeMessages();
    }
    // The step-2 boxes and slider, set as if a last Ok had left them so.
    void SetOptions(const SBookOptionControls& values)
    {
        Button(IDC_BOOK_SHADOW_REDUCTION)->SetCheck(values.m_iShadowReduction);
        Slider(IDC_BOOK_STRENGTH)->SetPos(values.m_iStrengthPosition);
        Button(IDC_BOOK_DESKEW)->SetCheck(values.m_iDeskew);
        Button(IDC_BOOK_CROP)->SetCheck(values.m_iCrop);
        Button(IDC_BOOK_AUTO_RESIZE)->SetCheck(values.m_iAutoResize);
    }
    // Reads the controls the way the panel itself does, so a test compares what the panel would
    // act on.
    SBookOptionControls Options() { return Book().ReadOptionState().m_kValues; }
    bool HasPicture(UINT bitmap)
    {
        for (const SPanelPicture& picture : Book().GetPictures())
            if (picture.m_uBitmap == bitmap)
                return true;
        return false;
    }
    // Scrolled down by lines of 7 pixels from the top.
    void ScrollTo(int lines)
    {
        // Goes to the top first, which makes the result independent of the earlier position: 10
        // lines always mean 70 pixels, as long as the scroll limit allows it.
        Panel().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
        for (int i = 0; i < lines; ++i)
            Panel().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    }
};

// The program's resources without one template or one bitmap, registered
// once for the whole test program.
HINSTANCE BrokenProgramModule(UINT missingTemplate, UINT missingBitmap)
{
    struct SBroken
    {
        std::vector<const SDialogTemplate*> m_kDialogs;
        std::vector<SBitmapResource> m_kBitmaps;
        SResourceTable m_kTable;
        HINSTANCE m_hModule = nullptr;
    };
    // The registered table points into its entry's vectors, so an entry must live as long as the
    // program and must not move. The static map gives the lifetime, and the unique_ptr keeps the
    // address steady. The key is the pair of missing ids, where 0 stands for nothing missing of
    // that kind.
    static std::map<std::pair<UINT, UINT>, std::unique_ptr<SBroken>> s_kModules;
    // A reference to the slot, which a first request creates empty. Filling it below is what lets
    // the next call with the same ids return the same module.
    std::unique_ptr<SBroken>& broken = s_kModules[{missingTemplate, missingBitmap}];
    if (!broken)
    {
        broken = std::make_unique<SBroken>();
        for (const SDialogTemplate* dialog : ProgramDialogTemplates())
            if (dialog->nId != missingTemplate)
                broken->m_kDialogs.push_back(dialog);
        for (const SBitmapResource& bitmap : ProgramBitmaps())
            if (bitmap.nId != missingBitmap)
                broken->m_kBitmaps.push_back(bitmap);
        // Starts from the program's complete table and swaps the dialogs and bitmaps alone, so
        // other resources are still found. The data pointers are taken after the vectors are
        // filled, since a later push_back could move their storage.
        broken->m_kTable = GetProgramResourceTable();
        broken->m_kTable.ppDialogs = broken->m_kDialogs.data();
        broken->m_kTable.nDialogs = (UINT)broken->m_kDialogs.size();
        broken->m_kTable.pBitmaps = broken->m_kBitmaps.data();
        broken->m_kTable.nBitmaps = (UINT)broken->m_kBitmaps.size();
        broken->m_hModule = RegisterResourceTable(&broken->m_kTable, "broken program");
    }
    return broken->m_hModule;
}

// Compares the five controls of step 2 one by one; any difference in a box or in the slider makes
// the records unequal.
bool SameOptions(const SBookOptionControls& a, const SBookOptionControls& b)
{
    return a.m_iShadowReduction == b.m_iShadowReduction &&
           a.m_iStrengthPosition == b.m_iStrengthPosition && a.m_iDeskew == b.m_iDeskew &&
           a.m_iCrop == b.m_iCrop && a.m_iAutoResize == b.m_iAutoResize;
}

// Works out each control's place from the template and the font's base units and compares it with
// the real window. Reset and Cancel are checked against fixed positions instead, because the step
// moves them. At the end the picture regions are held against the controls that lie on them.
TEST(QROPFormView, TheTemplateIsReLaidCompletelyAndItsBoxesSitOnThePictures)
{
    SBookRig rig;
    ASSERT_TRUE(rig.m_bCreated);
    const SDialogTemplate& dialog = BookPanelTemplate();
    const SIZE base = rig.Panel().GetFontScaler().GetBaseUnits();
    ASSERT_GT(base.cx, 0);
    for (UINT i = 0; i < dialog.nItems; ++i)
    {
        const SDialogItemTemplate& item = dialog.pItems[i];
        SCOPED_TRACE(item.nId);
        // Must stop the test here, because ClientRect answers a missing control with an all-zero
        // rectangle and the comparisons below would only confuse.
        ASSERT_NE(nullptr, rig.Item((int)item.nId));
        const RECT want = MapDialogUnits(item.x, item.y, item.cx, item.cy, base);
        const RECT got = rig.ClientRect((int)item.nId);
        EXPECT_LE(got.right, DialogUnitsToPixelsX(dialog.cx, base.cx));
        if (item.nId == IDC_BOOK_RESET || item.nId == IDC_BOOK_CANCEL)
            continue; // placed by the step's layout
        EXPECT_EQ(want.left, got.left);
        EXPECT_EQ(want.top, got.top);
        EXPECT_EQ(want.right, got.right);
        EXPECT_EQ(want.bottom, got.bottom);
    }
    // An id the template does not hold is no control; asking for it changes
    // nothing.
    EXPECT_EQ(nullptr, rig.Item(4242));
    rig.m_pPanel->ShowControl(4242, true);
    rig.m_pPanel->EnableControl(4242, false);
    rig.Panel().SetProgressPos(4242, 3);
    rig.Panel().SetProgressText(4242, "50%");
    EXPECT_EQ(nullptr, rig.Item(4242));

    // Step 1's Reset and Cancel, Reset with the size of Process.
    const RECT process = rig.ClientRect(IDC_BOOK_PROCESS);
    const RECT reset = rig.ClientRect(IDC_BOOK_RESET);
    EXPECT_EQ(76, reset.left);
    EXPECT_EQ(440, reset.top);
    // Reset has no width of its own in this step: it must be as wide as Process, whatever the font
    // makes of that.
    EXPECT_EQ(process.right - process.left, reset.right - reset.left);
    EXPECT_EQ(16, rig.ClientRect(IDC_BOOK_CANCEL).left);
    EXPECT_EQ(490, rig.ClientRect(IDC_BOOK_CANCEL).top);

    // Each radio and box lies inside the part of the picture that answers
    // for it.
    struct SOnPicture
    {
        int step, id;
        EBookPictureHit hit;
    };
    const SOnPicture onPicture[] = {
        {1, IDC_STYLE_OPEN_BOOK, EBookPictureHit::StyleOpen},
        {1, IDC_BOOK_OPEN_LABEL, EBookPictureHit::StyleOpen},
        {1, IDC_STYLE_CLOSED_BOOK, EBookPictureHit::StyleClosed},
        {1, IDC_BOOK_CLOSED_LABEL, EBookPictureHit::StyleClosed},
        {1, IDC_STYLE_FOLD_ONLY, EBookPictureHit::StyleFold},
        {1, IDC_BOOK_FOLD_LABEL, EBookPictureHit::StyleFold},
        {2, IDC_BOOK_SHADOW_REDUCTION, EBookPictureHit::Shadow},
        {2, IDC_BOOK_SHADOW_LABEL, EBookPictureHit::Shadow},
        {2, IDC_BOOK_DESKEW, EBookPictureHit::Deskew},
        {2, IDC_BOOK_DESKEW_LABEL, EBookPictureHit::Deskew},
        {2, IDC_BOOK_CROP, EBookPictureHit::Crop},
        {2, IDC_BOOK_CROP_LABEL, EBookPictureHit::Crop},
        {2, IDC_BOOK_AUTO_RESIZE, EBookPictureHit::AutoResize},
        {2, IDC_BOOK_AUTO_RESIZE_LABEL, EBookPictureHit::AutoResize},
    };
    for (const SOnPicture& row : onPicture)
    {
        SCOPED_TRACE(row.id);
        const RECT r = rig.ClientRect(row.id);
        // Right and bottom lie just outside a rectangle, so the last pixel inside is one less in
        // both directions. If two opposite corners fall into a rectangular region, the whole
        // control does.
        for (POINT corner : {POINT{r.left, r.top}, POINT{r.right - 1, r.bottom - 1}})
            EXPECT_EQ(row.hit, HitBookPicture(row.step, corner, 0));
    }
}

// A refused Next must stay inside the panel: one warning, no message to the frame, still step 1,
// and new points in place of the crossed ones. Pressing Next again straight away must then be
// accepted.
TEST(QROPFormView, ACrossedShapeIsRefusedWithItsMessageAndFreshPointsInEveryStyle)
{
    for (int style : {BOOK_STYLE_OPEN, BOOK_STYLE_CLOSED, BOOK_STYLE_FOLD_ONLY})
    {
        SCOPED_TRACE(style);
        SBookRig rig;
        rig.Visit(style);
        CQRZVAppView& view = rig.View();
        POINT crossed[4];
        // The corners run (10,10), (80,60), (80,10), (10,60). The first side and the third both
        // pass through (45,35), so the outline crosses itself there and cannot be convex.
        SPanelRig::CrossedQuad(crossed);
        // The outline of style 1 or the fold band of style 3 is dragged
        // across itself; in style 2 the fold band is crossed although the
        // closed book does not use it.
        if (style == BOOK_STYLE_OPEN)
            ASSERT_TRUE(CQRZVAppView::SetMeshPoints(view.m_pQuadMesh, crossed, 0, 4));
        else if (style == BOOK_STYLE_FOLD_ONLY)
            ASSERT_TRUE(CQRZVAppView::SetMeshPoints(view.m_pFoldMesh, crossed, 0, 4));
        else
            memcpy(view.m_ptFoldBand, crossed, sizeof(crossed));

        rig.Press(IDC_BOOK_NEXT);
        // Asserted because the entry is read by index in the next lines. A second box would also
        // be an error.
        ASSERT_EQ(1u, rig.m_kBoxes.size());
        EXPECT_EQ(rig.m_kLanguage.GetString("ID_MESSAGE_CONTROLPOINT"), rig.m_kBoxes[0].m_kText);
        EXPECT_EQ(rig.m_kLanguage.GetString("ID_TITTLE_NAME"), rig.m_kBoxes[0].m_kCaption);
        EXPECT_TRUE(rig.m_kBoxes[0].m_uType & MB_ICONEXCLAMATION);
        EXPECT_TRUE(rig.TakeMessages().empty());
        EXPECT_EQ(1, rig.Panel().GetStep());
        EXPECT_TRUE(rig.Visible(IDC_BOOK_NEXT));
        EXPECT_FALSE(rig.Visible(IDC_BOOK_PROCESS));
        EXPECT_TRUE(rig.m_pPanel->ArePointsReinitialised());
        // Both shapes start afresh and are acceptable again.
        view.ReadBookPoints(style);
        EXPECT_TRUE(IsQuadConvex(view.m_ptQuad));
        EXPECT_TRUE(IsQuadConvex(view.m_ptFoldBand));

        // The points are good again, so this Next goes through, and accepting it also clears the
        // mark that the points had been replaced.
        rig.Press(IDC_BOOK_NEXT);
        EXPECT_EQ((std::vector<UINT>{WM_PANEL_NEXT, WM_PANEL_PROCESS}), rig.TakeMessages());
        EXPECT_FALSE(rig.m_pPanel->ArePointsReinitialised());
        EXPECT_EQ(2, rig.Panel().GetStep());
    }
}

// Follows one accepted Next from the press to the finished result: which messages go out and in
// what order, what the frame counts, what is on screen meanwhile and how the panel is left.
TEST(QROPFormView, AnAcceptedNextSendsNextThenProcessWithTheProgressShown)
{
    SBookRig rig;
    rig.Visit(BOOK_STYLE_OPEN);
    std::vector<bool> progressShown;
    // The pump is called while the pipeline works, the one moment when the progress can be seen
    // from here. Each call notes whether the bar and its text were both visible.
    rig.m_kPump.m_kOnPump = [&] {
        progressShown.push_back(rig.Visible(IDC_BOOK_PROGRESS) &&
                                rig.Visible(IDC_BOOK_PROGRESS_TEXT));
    };
    POINT before[8];
    rig.View().ReadBookPoints(BOOK_STYLE_OPEN);
    // The outline fills places 0 to 3 and the fold band places 4 to 7, the order in which the view
    // saves them, so a single memcmp can compare all eight points.
    memcpy(before, rig.View().m_ptQuad, sizeof(POINT) * 4);
    memcpy(before + 4, rig.View().m_ptFoldBand, sizeof(POINT) * 4);

    rig.Press(IDC_BOOK_NEXT);
    EXPECT_EQ((std::vector<UINT>{WM_PANEL_NEXT, WM_PANEL_PROCESS}), rig.TakeMessages());
    EXPECT_EQ(2, rig.Panel().GetStep());
    EXPECT_EQ(1, rig.m_kCore.m_nNextCount);
    EXPECT_EQ(1, rig.m_kCore.m_bNextDone);
    EXPECT_EQ(1, rig.m_kCore.m_bProcessRan);
    // The points were kept before the visit's first Next.
    EXPECT_EQ(0, memcmp(before, rig.View().m_ptSavedPoints, sizeof(before)));
    // The view drove the panel's progress while the pipeline ran; the frame
    // hid it afterwards and gave the panel back.
    ASSERT_FALSE(progressShown.empty());
    // all_of is also true for an empty list, which is why the list was first required to hold
    // something.
    EXPECT_TRUE(std::all_of(progressShown.begin(), progressShown.end(), [](bool b) { return b; }));
    EXPECT_FALSE(rig.Visible(IDC_BOOK_PROGRESS));
    auto* progress = dynamic_cast<CProgressCtrl*>(rig.Item(IDC_BOOK_PROGRESS));
    ASSERT_NE(nullptr, progress);
    int lower = 0, upper = 0;
    progress->GetRange(lower, upper);
    // The bar is hidden by now but keeps its last position. It is compared with the bar's own
    // upper limit, so the test does not depend on the range chosen.
    EXPECT_EQ(upper, progress->GetPos());
    EXPECT_EQ("100%", rig.Panel().GetDlgItemText(IDC_BOOK_PROGRESS_TEXT));
    EXPECT_TRUE(rig.Panel().IsWindowEnabled());
    EXPECT_TRUE(rig.Enabled(IDC_BOOK_COMPARE));
    EXPECT_TRUE(rig.Enabled(IDC_BOOK_OK));
    EXPECT_TRUE(rig.OverlappingControls().empty());
}

// Entering step 2 adjusts the remembered options to the style. Each row gives the style, the
// controls as they were, the controls expected afterwards and which of them may be used.
TEST(QROPFormView, EnteringTheOptionsSetsTheControlsOfTheStyle)
{
    // What the last Ok left, then what step 2 shows in each style; the
    // labels follow their controls. De-skew is checked again in styles 1
    // and 2 whatever was remembered.
    struct SRow
    {
        int style;
        SBookOptionControls before;
        SBookOptionControls after;
        bool strength, deskew, crop, autoResize; // enabled
    };
    const SBookOptionControls offCropped = {BST_UNCHECKED, 8, BST_UNCHECKED, BST_CHECKED,
                                            BST_CHECKED};
    const SBookOptionControls onPlain = {BST_CHECKED, 8, BST_UNCHECKED, BST_UNCHECKED,
                                         BST_UNCHECKED};
    // The slider keeps its 8 when shadow reduction is on in styles 1 and 3; in the other rows it
    // falls back to 5 and is disabled. Style 2 switches shadow reduction on even if it was off.
    // Style 3 clears de-skew, crop and auto resize, so its first row turns {0, 8, 0, 1, 1} into
    // {0, 5, 0, 0, 0}.
    const SRow rows[] = {
        {1, offCropped, {0, 5, 1, 1, 1}, false, true, true, true},
        {2, offCropped, {1, 5, 1, 1, 1}, false, true, true, true},
        {3, offCropped, {0, 5, 0, 0, 0}, false, false, false, false},
        {1, onPlain, {1, 8, 1, 0, 0}, true, true, true, false},
        {2, onPlain, {1, 5, 1, 0, 0}, false, true, true, false},
        {3, onPlain, {1, 8, 0, 0, 0}, true, false, false, false},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.style);
        SBookRig rig;
        rig.Visit(row.style);
        // Set between opening the panel and pressing Next, because Next is the step that reads
        // these values and adjusts them.
        rig.SetOptions(row.before);
        rig.Press(IDC_BOOK_NEXT);
        EXPECT_TRUE(SameOptions(row.after, rig.Options()));
        // The slider, its title and both end labels must be enabled or greyed together.
        for (int id :
             {IDC_BOOK_STRENGTH, IDC_BOOK_STRENGTH_TITLE, IDC_BOOK_MODERATE, IDC_BOOK_STRONG})
            EXPECT_EQ(row.strength, rig.Enabled(id)) << id;
        EXPECT_EQ(row.deskew, rig.Enabled(IDC_BOOK_DESKEW));
        EXPECT_EQ(row.deskew, rig.Enabled(IDC_BOOK_DESKEW_LABEL));
        EXPECT_EQ(row.crop, rig.Enabled(IDC_BOOK_CROP));
        EXPECT_EQ(row.crop, rig.Enabled(IDC_BOOK_CROP_LABEL));
        EXPECT_EQ(row.autoResize, rig.Enabled(IDC_BOOK_AUTO_RESIZE));
        EXPECT_EQ(row.autoResize, rig.Enabled(IDC_BOOK_AUTO_RESIZE_LABEL));
        // The picture follows whether the option may be used: there is one bitmap for the enabled
        // state and another for the disabled one.
        EXPECT_TRUE(rig.HasPicture(row.deskew ? IDB_DESKEW_ON : IDB_DESKEW_OFF));
        EXPECT_TRUE(rig.HasPicture(row.autoResize ? IDB_AUTO_RESIZE_ON : IDB_AUTO_RESIZE_OFF));
        // The pipeline got the record of these controls.
        const BookEnhanceOptions options = rig.m_pPanel->GetBookOptions();
        // A slider position stands for ten units of strength, so 8 gives 80 and 5 gives 50. This
        // holds even in the rows where shadow reduction is off.
        EXPECT_EQ(row.after.m_iStrengthPosition * 10, options.m_nShadowStrength);
        EXPECT_EQ(row.after.m_iDeskew == BST_CHECKED, options.m_bDeskew);
        EXPECT_EQ(row.after.m_iAutoResize == BST_CHECKED, options.m_bAutoResize);
    }
}

// Auto resize depends on crop, whether crop is changed by its box or by a click on its picture.
// Switching crop on enables auto resize without checking it; switching crop off unchecks and
// disables it.
TEST(QROPFormView, AutoResizeFollowsCropByBoxAndByPicture)
{
    SBookRig rig;
    rig.Visit(BOOK_STYLE_OPEN);
    rig.Press(IDC_BOOK_NEXT);
    rig.TakeMessages();
    EXPECT_FALSE(rig.Enabled(IDC_BOOK_AUTO_RESIZE));
    EXPECT_TRUE(rig.HasPicture(IDB_AUTO_RESIZE_OFF));

    rig.Press(IDC_BOOK_CROP);
    EXPECT_EQ(BST_CHECKED, rig.Check(IDC_BOOK_CROP));
    EXPECT_TRUE(rig.Enabled(IDC_BOOK_AUTO_RESIZE));
    EXPECT_TRUE(rig.Enabled(IDC_BOOK_AUTO_RESIZE_LABEL));
    // The picture changes as soon as the option becomes available, before its box has been
    // checked.
    EXPECT_TRUE(rig.HasPicture(IDB_AUTO_RESIZE_ON));
    rig.Press(IDC_BOOK_AUTO_RESIZE);
    EXPECT_EQ(BST_CHECKED, rig.Check(IDC_BOOK_AUTO_RESIZE));
    EXPECT_TRUE(rig.m_pPanel->GetBookOptions().m_bAutoResize);

    // A click on the crop picture takes crop off, and auto resize with it.
    rig.ClickPanel(160, 270);
    EXPECT_EQ(BST_UNCHECKED, rig.Check(IDC_BOOK_CROP));
    EXPECT_EQ(BST_UNCHECKED, rig.Check(IDC_BOOK_AUTO_RESIZE));
    EXPECT_FALSE(rig.Enabled(IDC_BOOK_AUTO_RESIZE));
    EXPECT_FALSE(rig.Enabled(IDC_BOOK_AUTO_RESIZE_LABEL));
    EXPECT_TRUE(rig.HasPicture(IDB_AUTO_RESIZE_OFF));
    // The disabled auto resize picture does not answer.
    rig.ClickPanel(160, 310);
    EXPECT_EQ(BST_UNCHECKED, rig.Check(IDC_BOOK_AUTO_RESIZE));
    // The record for the pipeline must agree with the boxes even though the change came through
    // the picture.
    const BookEnhanceOptions options = rig.m_pPanel->GetBookOptions();
    EXPECT_FALSE(options.m_bCrop);
    EXPECT_FALSE(options.m_bAutoResize);
    // Covers each click since Next: changing an option sends the frame nothing, whether a box or a
    // picture was used.
    EXPECT_TRUE(rig.TakeMessages().empty());
}

// Finds the edges of the clickable regions by clicking just inside and just outside them. The
// vertical scroll has to be added to a click's y, while its x is taken as it comes.
TEST(QROPFormView, PictureClicksAnswerUpToX245ScrolledOrNot)
{
    SBookRig rig(SHORT);
    rig.Visit(BOOK_STYLE_OPEN);
    // The rows scroll by 10 lines of 7 pixels. With a smaller limit the panel would stop early and
    // the client points would mean other places.
    ASSERT_GT(rig.Panel().GetScrollLimit(SB_VERT), 70);
    // Style pictures: the radio of the style is checked after every click.
    struct SRow
    {
        int lines; // of 7 pixels scrolled down
        int x, y;  // client point
        int style; // sent, or 0
    };
    // Columns 40 and 245 still answer, 39 and 246 do not, and row 365 is the last of the pictures.
    // After 10 lines, client y 145 is panel y 215, the first row of style 1, while 144 becomes 214
    // and misses. In the same way 220 becomes 290, in style 2.
    const SRow rows[] = {
        {0, 245, 290, 2},  {0, 246, 290, 0},  {0, 40, 220, 1},   {0, 39, 220, 0},
        {0, 245, 365, 3},  {0, 245, 366, 0},  {10, 245, 220, 2}, {10, 246, 220, 0},
        {10, 245, 290, 3}, {10, 245, 144, 0}, {10, 245, 145, 1},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
        rig.ScrollTo(row.lines);
        const int before = rig.Book().GetBookStyle();
        rig.ClickPanel(row.x, row.y);
        // Both lists are copied before they are cleared, because TakeMessages returns the messages
        // but throws their parameters away.
        const std::vector<UINT> sent = rig.m_kCore.m_kMessages;
        const std::vector<WPARAM> params = rig.m_kCore.m_kParams;
        rig.TakeMessages();
        if (row.style == 0)
        {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(before, rig.Book().GetBookStyle());
        }
        else
        {
            // Has to hold before the first parameter is read, since without a message that list is
            // empty.
            ASSERT_EQ((std::vector<UINT>{WM_PANEL_BOOK_STYLE}), sent);
            EXPECT_EQ((WPARAM)row.style, params[0]);
            EXPECT_EQ(row.style, rig.m_kCore.m_nCurrentStyle);
        }
        EXPECT_EQ(BST_CHECKED, rig.Check(IDC_STYLE_OPEN_BOOK + rig.Book().GetBookStyle() - 1));
    }
    // The radios moved with the pictures.
    EXPECT_EQ(70, rig.Panel().GetPanelScroll().y);
    // The radio's top is 226 when nothing is scrolled, so after 70 pixels it must be found at 156.
    EXPECT_EQ(226 - 70, rig.ClientRect(IDC_STYLE_OPEN_BOOK).top);
    const QImage shot = rig.Shot("book_step1_scrolled");
    ASSERT_EQ(BOOK_STYLE_OPEN, rig.Book().GetBookStyle());
    CBitmap picture;
    ASSERT_TRUE(picture.LoadBitmap(IDB_STYLE_OPEN));
    // The style picture is drawn with its corner at (31,36) of the panel. Panel point (240,218) is
    // therefore bitmap pixel (209,182), and in the scrolled screenshot it appears at y 148.
    const COLORREF card = picture.GetPixel(240 - 31, 218 - 36);
    EXPECT_EQ(GetRValue(card), qRed(shot.pixel(240, 218 - 70)));
    EXPECT_EQ(GetBValue(card), qBlue(shot.pixel(240, 218 - 70)));

    // Step 2, scrolled by 70: a click at client y 215 is on the crop picture.
    rig.Press(IDC_STYLE_OPEN_BOOK);
    rig.Press(IDC_BOOK_NEXT);
    // Changing the step keeps the scroll position, and the client points below count on that: 215
    // means panel row 285, on the crop picture.
    ASSERT_EQ(70, rig.Panel().GetPanelScroll().y);
    rig.ClickPanel(246, 215);
    EXPECT_EQ(BST_UNCHECKED, rig.Check(IDC_BOOK_CROP));
    rig.ClickPanel(245, 215);
    EXPECT_EQ(BST_CHECKED, rig.Check(IDC_BOOK_CROP));
    EXPECT_EQ(BST_CHECKED, rig.Check(IDC_BOOK_DESKEW));
    rig.ClickPanel(245, 215 - 70);
    EXPECT_EQ(BST_UNCHECKED, rig.Check(IDC_BOOK_DESKEW));

    // Scrolled sideways as well (the vertical bar takes a few pixels from
    // the panel's width): the regions keep their client columns.
    rig.Panel().SendMessage(WM_HSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    // Without a real sideways scroll the clicks below would prove nothing new.
    ASSERT_GT(rig.Panel().GetPanelScroll().x, 0);
    rig.ClickPanel(246, 215 - 70);
    EXPECT_EQ(BST_UNCHECKED, rig.Check(IDC_BOOK_DESKEW));
    rig.ClickPanel(245, 215 - 70);
    EXPECT_EQ(BST_CHECKED, rig.Check(IDC_BOOK_DESKEW));
    rig.ClickPanel(40, 215);
    EXPECT_EQ(BST_UNCHECKED, rig.Check(IDC_BOOK_CROP));
}

// Sends each scroll command to the panel and checks that its two scroll readings and the place of
// a control agree. Commands beyond either end must leave the panel at that end.
TEST(QROPFormView, OwnScrollBarsStayInRangeAndThePicturesStayWithTheControls)
{
    SBookRig rig(SHORT);
    rig.Visit(BOOK_STYLE_OPEN);
    CPanelFormView& panel = rig.Panel();
    const int limit = panel.GetScrollLimit(SB_VERT);
    ASSERT_GT(limit, 0);
    const int page = panel.GetPageSize().cy;
    struct SRow
    {
        UINT code;
        int expected;
    };
    // The rows build on one another and cannot be reordered: each starts where the one before it
    // stopped. One line down gives 7, a page more gives 7 plus the page, and a line up from the
    // bottom gives the limit less 7.
    const SRow rows[] = {
        {SB_LINEUP, 0},          {SB_PAGEUP, 0},         {SB_LINEDOWN, 7},
        {SB_PAGEDOWN, 7 + page}, {SB_BOTTOM, limit},     {SB_LINEDOWN, limit},
        {SB_PAGEDOWN, limit},    {SB_LINEUP, limit - 7}, {SB_TOP, 0},
    };
    // Taken before any scrolling, so subtracting the scroll from its top gives the expected place
    // in each row.
    const RECT next = rig.ClientRect(IDC_BOOK_NEXT);
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.code);
        panel.SendMessage(WM_VSCROLL, MAKEWPARAM((WORD)row.code, 0), 0);
        EXPECT_EQ(row.expected, panel.GetPanelScroll().y);
        EXPECT_EQ(row.expected, panel.GetScrollPosition().y);
        EXPECT_EQ(next.top - row.expected, rig.ClientRect(IDC_BOOK_NEXT).top);
    }
    // The wheel above the top moves nothing either.
    panel.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(0, panel.GetPanelScroll().y);
    EXPECT_EQ(next.top, rig.ClientRect(IDC_BOOK_NEXT).top);
}

// Two stores are told apart here: the controls, and the options remembered by the panel. Ok copies
// the controls into the memory, while Cancel resets the controls and leaves the memory as it was.
TEST(QROPFormView, OkRemembersTheOptionsAndCancelResetsOnlyTheControls)
{
    SBookRig rig;
    rig.Visit(BOOK_STYLE_OPEN);
    rig.Press(IDC_BOOK_NEXT);
    rig.Press(IDC_BOOK_SHADOW_REDUCTION);
    // Crop has to be pressed before auto resize, because Press insists on an enabled button and
    // auto resize stays disabled until crop is on.
    rig.Press(IDC_BOOK_CROP);
    rig.Press(IDC_BOOK_AUTO_RESIZE);
    rig.TakeMessages();
    rig.Press(IDC_BOOK_OK);
    EXPECT_EQ((std::vector<UINT>{WM_PANEL_OK}), rig.TakeMessages());
    // Shadow reduction starts out checked, so one press leaves it unchecked; crop and auto resize
    // start unchecked and end checked. The slider was not touched and stays at 5.
    const SBookOptionControls kept = {BST_UNCHECKED, 5, BST_CHECKED, BST_CHECKED, BST_CHECKED};
    EXPECT_TRUE(SameOptions(kept, rig.Book().GetRememberedOptions()));
    EXPECT_FALSE(rig.Panel().IsWindowVisible());
    EXPECT_EQ(1, rig.Panel().GetStep());
    // The panel is hidden now, so the test asks for each control's own visible style.
    // IsWindowVisible would say no for both buttons.
    EXPECT_TRUE(rig.Shown(IDC_BOOK_NEXT));
    EXPECT_FALSE(rig.Shown(IDC_BOOK_OK));

    // The next visit starts from them; Cancel puts the defaults into the
    // controls but keeps what Ok remembered.
    rig.OpenPanel();
    // The remembered options are in the controls as soon as the panel opens, before step 2 is
    // reached.
    EXPECT_TRUE(SameOptions(kept, rig.Options()));
    rig.Press(IDC_STYLE_OPEN_BOOK);
    rig.Press(IDC_BOOK_NEXT);
    rig.Press(IDC_BOOK_SHADOW_REDUCTION);
    rig.Slider(IDC_BOOK_STRENGTH)->SetPos(9);
    rig.TakeMessages();
    rig.Press(IDC_BOOK_CANCEL);
    EXPECT_EQ((std::vector<UINT>{WM_PANEL_CANCEL}), rig.TakeMessages());
    // A default record holds the panel's defaults, so the changed slider and boxes must both be
    // gone from the controls.
    EXPECT_TRUE(SameOptions(SBookOptionControls(), rig.Options()));
    EXPECT_TRUE(SameOptions(kept, rig.Book().GetRememberedOptions()));
    EXPECT_FALSE(rig.Panel().IsWindowVisible());
    EXPECT_EQ(1, rig.Panel().GetStep());

    rig.OpenPanel();
    // Opening the panel again replaces the defaults left by Cancel with the options that Ok
    // remembered.
    EXPECT_TRUE(SameOptions(kept, rig.Options()));
}

// The same button sends a different message in each step: in step 1 it resets the points, in step
// 2 the options. What step 2 puts back also depends on the style.
TEST(QROPFormView, ResetSendsByStepAndPutsTheStylesOptionsBack)
{
    SBookRig rig;
    rig.Visit(BOOK_STYLE_OPEN);
    rig.Press(IDC_BOOK_RESET);
    EXPECT_EQ((std::vector<UINT>{WM_PANEL_RESET_POINTS}), rig.TakeMessages());
    EXPECT_EQ(1, rig.m_kCore.m_nResetCount);

    // Style 1, untouched: nothing changes but the frame still resets.
    rig.Press(IDC_STYLE_OPEN_BOOK);
    rig.Press(IDC_BOOK_NEXT);
    rig.TakeMessages();
    const SBookOptionControls before = rig.Options();
    rig.Press(IDC_BOOK_RESET);
    EXPECT_EQ((std::vector<UINT>{WM_PANEL_RESET_OPTIONS}), rig.TakeMessages());
    EXPECT_TRUE(SameOptions(before, rig.Options()));
    // An accepted Next leaves Compare and Ok enabled. Reset disables both, even when no option had
    // been changed.
    EXPECT_FALSE(rig.Enabled(IDC_BOOK_COMPARE));
    EXPECT_FALSE(rig.Enabled(IDC_BOOK_OK));

    // Style 3: shadow reduction back on with its slider at 5.
    rig.Press(IDC_BOOK_PREVIOUS);
    EXPECT_EQ((std::vector<UINT>{WM_PANEL_PREVIOUS}), rig.TakeMessages());
    EXPECT_EQ(1, rig.Panel().GetStep());
    rig.Press(IDC_STYLE_FOLD_ONLY);
    rig.Press(IDC_BOOK_NEXT);
    rig.Press(IDC_BOOK_SHADOW_REDUCTION);
    // Confirms the state Reset has to undo; otherwise the checks after it could pass without Reset
    // having done anything.
    EXPECT_FALSE(rig.Enabled(IDC_BOOK_STRENGTH));
    rig.TakeMessages();
    rig.Press(IDC_BOOK_RESET);
    EXPECT_EQ(BST_CHECKED, rig.Check(IDC_BOOK_SHADOW_REDUCTION));
    EXPECT_EQ(5, rig.Slider(IDC_BOOK_STRENGTH)->GetPos());
    EXPECT_TRUE(rig.Enabled(IDC_BOOK_STRENGTH));
    // In style 3 this label comes back together with the slider.
    EXPECT_TRUE(rig.Enabled(IDC_BOOK_MODERATE));
    // Reset respects the style: de-skew is not available in style 3 and must not be enabled by it.
    EXPECT_FALSE(rig.Enabled(IDC_BOOK_DESKEW));
}

// Starts with shadow reduction off and crop on, so Reset has to enable one group of controls and
// disable another in the same press.
TEST(QROPFormView, ResetAfterShadowReductionWasTurnedOffBringsTheSliderBack)
{
    SBookRig rig;
    rig.Visit(BOOK_STYLE_OPEN);
    rig.Press(IDC_BOOK_NEXT);
    rig.Press(IDC_BOOK_SHADOW_REDUCTION);
    rig.Press(IDC_BOOK_CROP);
    for (int id : {IDC_BOOK_STRENGTH, IDC_BOOK_STRENGTH_TITLE, IDC_BOOK_MODERATE, IDC_BOOK_STRONG})
        EXPECT_FALSE(rig.Enabled(id)) << id;
    rig.TakeMessages();

    rig.Press(IDC_BOOK_RESET);
    EXPECT_EQ((std::vector<UINT>{WM_PANEL_RESET_OPTIONS}), rig.TakeMessages());
    EXPECT_TRUE(SameOptions(SBookOptionControls(), rig.Options()));
    EXPECT_EQ(5, rig.Slider(IDC_BOOK_STRENGTH)->GetPos());
    // The slider and its title come back; "Moderate" and "Strong" stay
    // greyed until the shadow box changes again.
    EXPECT_TRUE(rig.Enabled(IDC_BOOK_STRENGTH));
    EXPECT_TRUE(rig.Enabled(IDC_BOOK_STRENGTH_TITLE));
    EXPECT_FALSE(rig.Enabled(IDC_BOOK_MODERATE));
    EXPECT_FALSE(rig.Enabled(IDC_BOOK_STRONG));
    // Crop had enabled auto resize before; Reset takes crop off, so auto resize must be greyed
    // with it.
    EXPECT_FALSE(rig.Enabled(IDC_BOOK_AUTO_RESIZE));
    EXPECT_FALSE(rig.Enabled(IDC_BOOK_COMPARE));
    EXPECT_FALSE(rig.Enabled(IDC_BOOK_OK));
    const BookEnhanceOptions options = rig.m_pPanel->GetBookOptions();
    EXPECT_TRUE(options.m_bShadowReduction);
    // Position 5 times ten: the record for the pipeline follows the slider that was put back.
    EXPECT_EQ(50, options.m_nShadowStrength);
    EXPECT_FALSE(options.m_bCrop);
    const QImage shot = rig.Shot("book_reset_after_shadow_off");
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(rig.OverlappingControls().empty());

    // The user can move the slider again at once.
    QWidget* slider = rig.Slider(IDC_BOOK_STRENGTH)->GetControlWidget();
    ASSERT_NE(nullptr, slider);
    // The key goes to the real slider widget, which shows that it accepts input again. One step to
    // the right moves it from 5 to 6, so the strength becomes 60.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(60, rig.m_pPanel->GetBookOptions().m_nShadowStrength);

    // The next change of the box takes the labels along again.
    rig.Press(IDC_BOOK_SHADOW_REDUCTION);
    // The first press switches shadow reduction off and this one switches it on again, so the
    // labels are checked with the box back in its reset state.
    rig.Press(IDC_BOOK_SHADOW_REDUCTION);
    EXPECT_TRUE(rig.Enabled(IDC_BOOK_MODERATE));
    EXPECT_TRUE(rig.Enabled(IDC_BOOK_STRONG));
}

// Compare works while it is held down, so press and release are sent to the Qt widget separately.
// A plain Click would not let the test look in between.
TEST(QROPFormView, TheCompareButtonTellsTheFrameOnPressAndReleaseAndHasOneTip)
{
    SBookRig rig;
    rig.Visit(BOOK_STYLE_OPEN);
    rig.Press(IDC_BOOK_NEXT);
    rig.TakeMessages();
    QWidget* compare =
        rig.Item(IDC_BOOK_COMPARE)
            ? dynamic_cast<CControlWnd*>(rig.Item(IDC_BOOK_COMPARE))->GetControlWidget()
            : nullptr;
    // The lookup gives null when the control is missing, and the mouse events below need a real
    // widget.
    ASSERT_NE(nullptr, compare);
    QTest::mousePress(compare, Qt::LeftButton);
    EXPECT_EQ((std::vector<UINT>{WM_COMPARE_DOWN}), rig.TakeMessages());
    QTest::mouseRelease(compare, Qt::LeftButton);
    EXPECT_EQ((std::vector<UINT>{WM_COMPARE_UP}), rig.TakeMessages());
    // A press whose release never comes (the panel was disabled meanwhile)
    // still brings the result back.
    QTest::mousePress(compare, Qt::LeftButton);
    // The qualified name calls the CWnd version directly and so passes by any override in the
    // panel class. The button is disabled while held, and that alone must produce the missing up
    // message.
    rig.Panel().CWnd::EnableWindow(FALSE);
    EXPECT_EQ((std::vector<UINT>{WM_COMPARE_DOWN, WM_COMPARE_UP}), rig.TakeMessages());
    rig.Panel().CWnd::EnableWindow(TRUE);
    // The mouse button comes up at last; what it tells is not asked here.
    QTest::mouseRelease(compare, Qt::LeftButton);
    rig.TakeMessages();

    // One tip, in the language, also after the next file's initial update.
    rig.m_kCore.ReinitialisePanel();
    // Counts the tip windows among the panel's children, where each match adds 1. A repeated
    // initialisation that created another tip would make this 2.
    int tips = 0;
    for (CWnd* child : rig.Panel().GetChildren())
        tips += dynamic_cast<CToolTipCtrl*>(child) != nullptr;
    EXPECT_EQ(1, tips);
    ASSERT_NE(nullptr, rig.Panel().GetToolTip());
    EXPECT_EQ(rig.m_kLanguage.GetString("ID_TOOLTIP_COMPARE"),
              rig.Panel().GetToolTip()->GetTipText(rig.Item(IDC_BOOK_COMPARE)));
}

TEST(QROPFormView, TextsComeFromTheLanguageOnlyWhenTheFileWasRead)
{
    {
        // The inner block ends the first rig before the second is built, so in this test two rigs
        // never hold the message box responder at the same time.
        SBookRig rig;
        EXPECT_EQ(rig.m_kLanguage.GetString("IDC_BUTTON_QRSTEP1_NEXT"),
                  rig.Panel().GetDlgItemText(IDC_BOOK_NEXT));
        // Nothing is initialised again after this: the change of language alone must bring the new
        // texts into the existing controls.
        rig.m_kLanguage.SetLanguage("FRENCH");
        EXPECT_EQ("Suivant", rig.Panel().GetDlgItemText(IDC_BOOK_NEXT));
        EXPECT_EQ("Livre ouvert", rig.Panel().GetDlgItemText(IDC_BOOK_OPEN_LABEL));
        EXPECT_EQ("Orlenta", rig.Panel().GetDlgItemText(IDC_BOOK_HEADER));
    }
    SBookRig rig(TALL, false);
    // Announces a language change although no file was read. The panel must keep its English texts
    // and not ask the unread table for replacements.
    rig.m_kLanguage.NotifyListeners();
    EXPECT_EQ("Next", rig.Panel().GetDlgItemText(IDC_BOOK_NEXT));
    EXPECT_EQ("Book Style :", rig.Panel().GetDlgItemText(IDC_BOOK_STYLE_TITLE));
}

// Tries the four combinations of Japanese or not and old system or not. Buttons get a special font
// only in Japanese, while the labels' font depends on the system version alone.
TEST(QROPFormView, FontsFollowTheLanguageAndTheSystemVersion)
{
    struct SRow
    {
        bool japanese, windows2000;
        const char* buttonFace; // null: the template's font
        int buttonPoints;
        const char* labelFace;
        int labelPoints;
    };
    const SRow rows[] = {
        {false, false, nullptr, 0, "", 8},
        {true, false, "Verdana", 9, "", 8},
        {false, true, nullptr, 0, "MS UI Gothic", 9},
        {true, true, "MS UI Gothic", 10, "MS UI Gothic", 9},
    };
    const int dpi = GetDisplayLogPixelsY();
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.japanese) + std::to_string(row.windows2000));
        SBookRig rig;
        // The query refers to the current row, so it must not outlive this round. It is put back
        // right after the fonts have been chosen.
        const SystemVersionQuery old = SetSystemVersion50Query([&row] { return row.windows2000; });
        if (row.japanese)
            rig.m_kLanguage.SetLanguage("JAPANESE");
        // The fonts are chosen anew here, so both the language and the version query have to be
        // set before this call.
        rig.m_kCore.ReinitialisePanel();
        SetSystemVersion50Query(old);
        LOGFONT button, label, header;
        ASSERT_TRUE(rig.Item(IDC_BOOK_NEXT)->GetFont()->GetLogFont(&button));
        ASSERT_TRUE(rig.Item(IDC_BOOK_STEP1_TITLE)->GetFont()->GetLogFont(&label));
        ASSERT_TRUE(rig.Item(IDC_BOOK_HEADER)->GetFont()->GetLogFont(&header));
        if (row.buttonFace)
        {
            EXPECT_STREQ(row.buttonFace, button.lfFaceName);
            // Converts points to pixels; adding 36, half of 72, rounds to the nearest. At 96 dpi,
            // 9 points give 900 / 72, cut to 12. The minus sign asks for the height of the
            // characters, not of the whole cell.
            EXPECT_EQ(-(row.buttonPoints * dpi + 36) / 72, button.lfHeight);
            EXPECT_EQ(FW_NORMAL, button.lfWeight);
        }
        else
            EXPECT_EQ(rig.Panel().GetFontScaler().GetNewFont(), rig.Item(IDC_BOOK_NEXT)->GetFont());
        EXPECT_STREQ(row.labelFace, label.lfFaceName);
        // The same conversion for the labels: at 96 dpi, 8 points give 804 / 72, cut to 11, so the
        // height is -11.
        EXPECT_EQ(-(row.labelPoints * dpi + 36) / 72, label.lfHeight);
        EXPECT_EQ(FW_BOLD, label.lfWeight);
        EXPECT_EQ(-(10 * dpi + 36) / 72, header.lfHeight);
        EXPECT_EQ(FW_BOLD, header.lfWeight);
    }
}

// Creates a second panel from resources that lack one template or one bitmap. Creation must fail
// completely, with one message for the user and a log line that contains the given text.
TEST(QROPFormView, AMissingTemplateOrPictureFailsTheCreationWithAMessage)
{
    struct SRow
    {
        HINSTANCE module;
        const char* logged;
    };
    const SRow rows[] = {{BrokenProgramModule(IDD_QROP_FORM, 0), "102"},
                         {BrokenProgramModule(0, IDB_STYLE_FOLD), "190"}};
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.logged);
        // Built while the program's own resources are still in place, so the rig's panel is whole
        // and only the second one meets the gap.
        SBookRig rig;
        rig.m_kBoxes.clear();
        std::vector<std::string> log;
        const UiErrorSink oldSink =
            SetUiErrorSink([&log](const std::string& text) { log.push_back(text); });
        const HINSTANCE program = AfxGetInstanceHandle();
        const HINSTANCE resources = AfxGetResourceHandle();
        const HINSTANCE broken = row.module;
        // Both handles are switched, so that neither of them can still lead a lookup to the
        // complete resources.
        AfxSetInstanceHandle(broken);
        AfxSetResourceHandle(broken);
        IOperationPanel* panel = nullptr;
        // Declared after the rig, so it is destroyed first, while the frame logic, view and
        // language it was given still exist.
        std::unique_ptr<CFormView> window =
            CreateOperationPanel(false, rig.m_kCore, rig.View(), rig.m_kLanguage, &panel);
        const BOOL created = window->Create(&rig.m_kTop, RECT{0, 0, 258, 400}, 2000);
        // Everything global is put back before the first check. A failed ASSERT leaves the
        // function at once and would otherwise hand the broken module to the tests that follow.
        AfxSetInstanceHandle(program);
        AfxSetResourceHandle(resources);
        SetUiErrorSink(oldSink);
        EXPECT_FALSE(created);
        // A failed creation must not leave a half-built window behind.
        EXPECT_FALSE(window->IsWindow());
        ASSERT_EQ(1u, rig.m_kBoxes.size());
        EXPECT_EQ(rig.m_kLanguage.GetString("ID_MESSAGE_PANEL_MISSING"), rig.m_kBoxes[0].m_kText);
        EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                                [&row](const std::string& line)
                                { return line.find(row.logged) != std::string::npos; }));
    }
}

// Compares pixels of the rendered panel with the bitmaps they should come from, which shows that
// the right picture is drawn, and in the right place. The screenshots are taken after each style
// and again in step 2.
TEST(QROPFormView, ScreenshotsOfEachStyleAndOfTheOptionsShowThePicturesUnderTheBoxes)
{
    SBookRig rig;
    rig.Open();
    rig.OpenPanel();
    const char* names[] = {"book_step1_open", "book_step1_closed", "book_step1_fold"};
    const UINT pictures[] = {IDB_STYLE_OPEN, IDB_STYLE_CLOSED, IDB_STYLE_FOLD};
    for (int style = 1; style <= 3; ++style)
    {
        SCOPED_TRACE(style);
        rig.Press(IDC_STYLE_OPEN_BOOK + style - 1);
        const QImage shot = rig.Shot(names[style - 1]);
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(rig.OverlappingControls().empty());
        // The selected card shows at the top-right corner of its band.
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadBitmap(pictures[style - 1]));
        // The top rows of the three style bands. One bitmap covers all three, so the selected
        // style's picture is sampled in each band and not merely in its own.
        const int bands[] = {215, 272, 330};
        for (int band : bands)
        {
            const int x = 240, y = band + 3;
            // Takes the picture's corner at (31,36) off the panel point. For the first band that
            // is (240,218), which becomes bitmap pixel (209,182).
            const COLORREF want = bitmap.GetPixel(x - 31, y - 36);
            const QRgb got = shot.pixel(x, y);
            EXPECT_EQ(GetRValue(want), qRed(got)) << band;
            EXPECT_EQ(GetBValue(want), qBlue(got)) << band;
        }
    }
    rig.Press(IDC_STYLE_OPEN_BOOK);
    rig.Press(IDC_BOOK_NEXT);
    const QImage shot = rig.Shot("book_step2");
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(rig.OverlappingControls().empty());
    CBitmap deskew;
    ASSERT_TRUE(deskew.LoadBitmap(IDB_DESKEW_ON));
    // This picture has its corner at (50,201), so panel point (190,204) is its pixel (140,3).
    const COLORREF want = deskew.GetPixel(190 - 50, 204 - 201);
    EXPECT_EQ(GetRValue(want), qRed(shot.pixel(190, 204)));
}
} // namespace
