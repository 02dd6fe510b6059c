/*
 * Checks which messages a compare button sends to its window: WM_COMPARE_DOWN for a press, and
 * WM_COMPARE_UP when that press ends by release or by loss of the capture. The tests call the
 * mouse handlers directly in the order the events would arrive and compare the recorded messages.
 */
#include "app/enhance/CompareButton.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class CRecordingWindow : public IMessageTarget
{
public:
    LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        EXPECT_EQ(0u, wParam);
        EXPECT_EQ(0, lParam);
        m_kMessages.push_back(message);
        return 0;
    }
    std::vector<UINT> m_kMessages;
};
} // namespace

TEST(CompareButton, PressAndReleaseEvenOutsideTheButton)
{
    CRecordingWindow window;
    // The callback holds a reference to window, so window is declared first and outlives the
    // button.
    CCompareButton button([&]() { return &window; });
    button.OnLButtonDown();
    EXPECT_TRUE(button.IsPressed());
    // Released outside: the capture still brings the release here.
    button.OnLButtonUp();
    // The release has already ended the press, so this must not add a second WM_COMPARE_UP.
    button.OnCaptureChanged(); // the button lets the capture go itself
    EXPECT_EQ((std::vector<UINT>{WM_COMPARE_DOWN, WM_COMPARE_UP}), window.m_kMessages);
}

TEST(CompareButton, DoubleClickSendsOnlyItsRelease)
{
    CRecordingWindow window;
    CCompareButton button([&]() { return &window; });
    button.OnLButtonDown();
    button.OnLButtonUp();
    // Windows sends the double click in place of the second button down, so the second release has
    // no WM_COMPARE_DOWN before it.
    button.OnLButtonDblClk();
    button.OnLButtonUp();
    EXPECT_EQ((std::vector<UINT>{WM_COMPARE_DOWN, WM_COMPARE_UP, WM_COMPARE_UP}),
              window.m_kMessages);
}

TEST(CompareButton, LostCaptureRestoresTheResult)
{
    CRecordingWindow window;
    CCompareButton button([&]() { return &window; });
    button.OnCaptureChanged(); // not pressed: nothing to restore
    EXPECT_TRUE(window.m_kMessages.empty());
    button.OnLButtonDown();
    button.OnCaptureChanged(); // e.g. a message box took the mouse
    // The press ended with the first loss, so this one sends nothing.
    button.OnCaptureChanged();
    EXPECT_EQ((std::vector<UINT>{WM_COMPARE_DOWN, WM_COMPARE_UP}), window.m_kMessages);
    EXPECT_FALSE(button.IsPressed());
}

TEST(CompareButton, NoMainWindowSendsNothing)
{
    // Without a window the pressed state must still follow the mouse.
    CCompareButton button([]() -> IMessageTarget* { return nullptr; });
    button.OnLButtonDown();
    EXPECT_TRUE(button.IsPressed());
    button.OnLButtonUp();
    EXPECT_FALSE(button.IsPressed());
}
