/*
 * Checks the program's built-in resource tables: strings, bitmaps, dialog templates and icons. The
 * tests first call InstallProgramResources and use the handle it returns for the lookups. Bitmap
 * ids are gathered before the dialogs are walked, since picture items are checked against them.
 */
#include "app/res/ProgramResources.h"

#include "app/res/ResourceIds.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Icon.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

namespace
{
TEST(ProgramResourcesTest, TheProgramsStringsAreItsIdentity)
{
    HINSTANCE hProgram = InstallProgramResources();
    ASSERT_NE(hProgram, nullptr);
    // A second call must return the same handle, so each test can install the resources itself
    // whatever the order they run in.
    EXPECT_EQ(InstallProgramResources(), hProgram);
    EXPECT_EQ(AfxGetInstanceHandle(), hProgram);
    struct SCase
    {
        UINT nId;
        const char* pszText;
    };
    for (const SCase& c : {SCase{IDS_COMPANY_NAME, "Tarvel"}, SCase{IDS_PRODUCT_NAME, "Plennix"},
                           SCase{IDS_PRODUCT_VERSION, "1.0"}, SCase{AFX_IDS_APP_TITLE, "Plennix"}})
    {
        std::string str;
        EXPECT_TRUE(AfxLoadString(c.nId, str)) << c.nId;
        EXPECT_EQ(str, c.pszText) << c.nId;
    }
}

// Whatever later work adds, the table must stay whole: every bitmap decodes,
// ids are unique, and every picture item names a bitmap the table holds.
TEST(ProgramResourcesTest, EveryTemplateAndBitmapOfTheTableIsWhole)
{
    HINSTANCE hProgram = InstallProgramResources();
    std::set<UINT> setBitmaps;
    for (const SBitmapResource& bitmap : ProgramBitmaps())
    {
        EXPECT_TRUE(setBitmaps.insert(bitmap.nId).second) << "bitmap " << bitmap.nId;
        CBitmap decoded;
        EXPECT_TRUE(decoded.LoadBitmap(hProgram, bitmap.nId)) << "bitmap " << bitmap.nId;
    }
    std::set<UINT> setDialogs;
    for (const SDialogTemplate* pDialog : ProgramDialogTemplates())
    {
        ASSERT_NE(pDialog, nullptr);
        EXPECT_TRUE(setDialogs.insert(pDialog->nId).second) << "dialog " << pDialog->nId;
        // Compares addresses, so the lookup must return the table's own template and not a copy or
        // another one with the same id.
        EXPECT_EQ(FindDialogTemplate(hProgram, pDialog->nId), pDialog);
        EXPECT_GT(pDialog->cx, 0);
        EXPECT_GT(pDialog->cy, 0);
        std::set<UINT> setItems;
        for (UINT i = 0; i < pDialog->nItems; ++i)
        {
            const SDialogItemTemplate& item = pDialog->pItems[i];
            // Win32's -1 (65535) may name several statics.
            if (item.nId != 0xFFFF)
            {
                EXPECT_TRUE(setItems.insert(item.nId).second)
                    << "dialog " << pDialog->nId << " item " << item.nId;
            }
            // Only the right edge is checked: an item at x 100 that is 50 wide needs a dialog at
            // least 150 wide.
            EXPECT_LE(item.x + item.cx, pDialog->cx)
                << "dialog " << pDialog->nId << " item " << item.nId;
            if (item.kind == DialogItemKind::Static && (item.dwStyle & SS_TYPEMASK) == SS_BITMAP)
            {
                ASSERT_NE(item.pszText, nullptr);
                // A picture item names its bitmap as # and a decimal id, so "#200" means bitmap
                // 200. The prefix is checked first because the number is read from the character
                // after it.
                ASSERT_EQ(item.pszText[0], '#');
                EXPECT_EQ(setBitmaps.count((UINT)std::atoi(item.pszText + 1)), 1u)
                    << "dialog " << pDialog->nId << " picture " << item.pszText;
            }
        }
    }
    EXPECT_EQ(setDialogs.count(IDD_DEMO), 1u);
}
// The main window's icons: each mode's at 16, 32 and 48 pixels, drawn on a
// clear background, and the two modes' icons tell apart.
TEST(ProgramResourcesTest, EachModeHasItsWindowIconInThreeSizes)
{
    HINSTANCE hProgram = InstallProgramResources();
    // Groups the decoded pictures by icon id in table order; the comparison at the end relies on
    // that order to pair up the two modes' sizes.
    std::map<UINT, std::vector<QImage>> images;
    for (const SIconResource& image : ProgramIcons())
    {
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(image.pData, (int)image.nSize, "PNG")) << image.nId;
        // One common format with alpha lets the pixel checks and the comparison work alike on all
        // the pictures.
        images[image.nId].push_back(decoded.convertToFormat(QImage::Format_ARGB32));
    }
    for (UINT id : {IDI_BOARD_ICON, IDI_BOOK_ICON})
    {
        SCOPED_TRACE(id);
        // Asks the loaded icon for its sizes, whereas the loop below looks at the PNG data decoded
        // directly from the table.
        EXPECT_EQ(GetIconSizes(LoadIcon(hProgram, id)), (std::vector<int>{16, 32, 48}));
        for (const QImage& image : images[id])
        {
            EXPECT_EQ(image.width(), image.height());
            // The bottom left pixel must be fully clear and the middle one fully opaque, so
            // neither a filled background nor an empty picture passes.
            EXPECT_EQ(qAlpha(image.pixel(0, image.height() - 1)), 0) << "a clear corner";
            EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
        }
    }
    // Both counts must be 3 before the loop indexes the lists. They also catch an id with no
    // pictures, for which the loop above would have checked nothing.
    ASSERT_EQ(images[IDI_BOARD_ICON].size(), 3u);
    ASSERT_EQ(images[IDI_BOOK_ICON].size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(images[IDI_BOARD_ICON][i], images[IDI_BOOK_ICON][i]);
}
} // namespace
