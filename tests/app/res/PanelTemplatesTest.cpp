/*
 * Checks that the two panels' templates, their step layouts and the language file agree. Control
 * ids are gathered per panel and looked up for both steps, while text keys from both panels go
 * into one set that is then looked up in each language.
 */
#include "app/enhance/PanelLayout.h"
#include "app/res/ProgramResources.h"
#include "app/res/ResourceIds.h"
#include "localization/Localization.h"
#include "support/Languages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(PanelTemplates, EveryControlIsOnceInItsTemplateAndEveryTextKeyHasTextsInAllLanguages)
{
    struct SPanel
    {
        const SDialogTemplate& dialog;
        UINT id;
        const SPanelStepLayout& step1;
        const SPanelStepLayout& step2;
    };
    const SPanel panels[] = {
        {BookPanelTemplate(), IDD_QROP_FORM, GetBookStepLayout(1), GetBookStepLayout(2)},
        {BoardPanelTemplate(), IDD_ZVOP_FORM, GetBoardStepLayout(1), GetBoardStepLayout(2)},
    };
    // These four keys are seeded by hand, so they are checked even if no template item refers to
    // them.
    std::set<std::string> keys = {"ID_TOOLTIP_COMPARE", "ID_MESSAGE_CONTROLPOINT",
                                  "ID_MESSAGE_PANEL_MISSING", "ID_TITTLE_NAME"};
    for (const SPanel& panel : panels)
    {
        SCOPED_TRACE(panel.id);
        EXPECT_EQ(panel.id, panel.dialog.nId);
        EXPECT_TRUE(panel.dialog.dwStyle & WS_CHILD);
        // Starts empty for each panel, so the two panels may use the same control ids.
        std::set<UINT> ids;
        for (UINT i = 0; i < panel.dialog.nItems; ++i)
        {
            const SDialogItemTemplate& item = panel.dialog.pItems[i];
            // The second value from insert is false when the id was already there, which reveals a
            // duplicate.
            EXPECT_TRUE(ids.insert(item.nId).second) << item.nId << " twice";
            // Items without a text key have nothing to translate and are left out.
            if (item.pszTextKey)
                keys.insert(item.pszTextKey);
        }
        // Every control a step shows or hides is one of the template's.
        for (const SPanelStepLayout* step : {&panel.step1, &panel.step2})
        {
            for (int id : step->m_kShown)
                EXPECT_TRUE(ids.count((UINT)id)) << id;
            for (int id : step->m_kHidden)
                EXPECT_TRUE(ids.count((UINT)id)) << id;
        }
    }
    for (const char* name : AllLanguages())
    {
        CKDLocalization table;
        ASSERT_TRUE(table.Load(std::string(PLENNIX_BIN_DIR) + "language.txt", name)) << name;
        for (const std::string& key : keys)
            EXPECT_FALSE(table.GetString(key).empty()) << name << " " << key;
    }
}
