#include "app/res/ProgramResources.h"

#include "app/res/ResourceIds.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ControlMessages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace
{
TEST(ProgramResourcesTest, TheProgramsStringsAreItsIdentity)
{
    HINSTANCE hProgram = InstallProgramResources();
    ASSERT_NE(hProgram, nullptr);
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
            EXPECT_LE(item.x + item.cx, pDialog->cx)
                << "dialog " << pDialog->nId << " item " << item.nId;
            if (item.kind == DialogItemKind::Static && (item.dwStyle & SS_TYPEMASK) == SS_BITMAP)
            {
                ASSERT_NE(item.pszText, nullptr);
                ASSERT_EQ(item.pszText[0], '#');
                EXPECT_EQ(setBitmaps.count((UINT)std::atoi(item.pszText + 1)), 1u)
                    << "dialog " << pDialog->nId << " picture " << item.pszText;
            }
        }
    }
    EXPECT_EQ(setDialogs.count(IDD_DEMO), 1u);
}
} // namespace
