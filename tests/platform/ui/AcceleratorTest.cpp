/*
 * Checks how keyboard messages turn into command ids through an accelerator table. One test
 * matches messages against a table built in place, passing the modifiers as arguments. The other
 * follows the whole path: a table is registered under an id, loaded as a handle and translated
 * into a message that a recording window keeps. There the modifiers come from the shared
 * CInputState, so the test resets it before and after use.
 */
#include "platform/ui/Accelerator.h"
#include "WndTestSupport.h"
#include "platform/ui/InputState.h"

#include <gtest/gtest.h>

namespace
{
TEST(AcceleratorTest, VirtualKeysNeedTheirExactModifiersAndCharactersIgnoreThem)
{
    // Entries 3 and 6 have the same key and flags, so only their order decides between them.
    const CAcceleratorTable table({
        {0, '*', 1},
        {FALT, '/', 2},
        {FVIRTKEY | FCONTROL, 'O', 3},
        {FVIRTKEY, VK_F1, 4},
        {FVIRTKEY | FSHIFT, VK_F1, 5},
        {FVIRTKEY | FCONTROL, 'O', 6},
    });
    struct SCase
    {
        UINT message;
        WPARAM wParam;
        bool bControl;
        bool bShift;
        bool bAlt;
        // The matching entry's command id; 0 means no match, so no entry above uses 0 as its id.
        WORD nExpected;
    };
    // The message picks the kind of entry: 'O' with Ctrl finds 3 as WM_KEYDOWN but nothing as
    // WM_CHAR.
    const SCase cases[] = {
        {WM_CHAR, '*', false, false, false, 1},
        {WM_CHAR, '*', false, true, false, 1}, // Shift+8 on the main keyboard
        {WM_CHAR, '*', true, false, false, 1}, // characters ignore Ctrl and Shift
        {WM_KEYDOWN, '*', false, false, false, 0},
        {WM_CHAR, '/', false, false, false, 0}, // ... but not Alt
        {WM_CHAR, '/', false, false, true, 2},
        {WM_KEYDOWN, 'O', true, false, false, 3}, // the first entry wins
        {WM_KEYDOWN, 'O', true, true, false, 0},
        {WM_KEYDOWN, 'O', false, false, false, 0},
        {WM_CHAR, 'O', true, false, false, 0},
        {WM_KEYDOWN, VK_F1, false, false, false, 4},
        {WM_KEYDOWN, VK_F1, false, true, false, 5},
        {WM_KEYDOWN, VK_F1, true, false, false, 0},
        {WM_KEYUP, VK_F1, false, false, false, 0},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(table.Match(c.message, c.wParam, c.bControl, c.bShift, c.bAlt), c.nExpected)
            << "message " << c.message << " key " << c.wParam << " ctrl " << c.bControl << " shift "
            << c.bShift << " alt " << c.bAlt;
}

TEST(AcceleratorTest, TranslationSendsTheCommandAsFromAnAccelerator)
{
    RegisterAcceleratorTable(7301, {{FVIRTKEY | FCONTROL, 'S', 57603}});
    HACCEL hAccel = LoadAccelerators(7301);
    ASSERT_NE(hAccel, nullptr);
    EXPECT_EQ(LoadAccelerators(7399), nullptr);

    CRecordingWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "w", WS_OVERLAPPED, MakeRect(0, 0, 50, 50), nullptr, 0));
    // Whatever creating the window recorded must go, as the count below is of translation's
    // messages alone.
    wnd.m_vecMessages.clear();
    CInputState::Reset();
    MSG msg{&wnd, WM_KEYDOWN, 'S', 1};
    EXPECT_EQ(TranslateAccelerator(&wnd, hAccel, &msg), 0) << "Ctrl is up";
    CInputState::SetModifiers(false, true, false);
    EXPECT_EQ(TranslateAccelerator(&wnd, hAccel, &msg), 1);
    CInputState::Reset();
    ASSERT_EQ(wnd.m_vecMessages.size(), 1u);
    EXPECT_EQ(wnd.m_vecMessages[0].message, WM_COMMAND);
    // The high word 1 marks an accelerator; a menu command would carry 0.
    EXPECT_EQ(wnd.m_vecMessages[0].wParam, MAKEWPARAM(57603, 1));
    EXPECT_EQ(wnd.m_vecMessages[0].lParam, 0);

    // A table registered again under the id leaves old handles working.
    RegisterAcceleratorTable(7301, {});
    EXPECT_EQ(hAccel->GetEntries().size(), 1u);
    // An empty table still loads as a handle, unlike the unregistered 7399, which gives null.
    EXPECT_TRUE(LoadAccelerators(7301)->GetEntries().empty());
    EXPECT_EQ(TranslateAccelerator(nullptr, hAccel, &msg), 0);
}
} // namespace
