/*
 * Checks that the scaler gives a window the font its dialog template asks for and re-lays the
 * window and its controls from dialog units to pixels. The fixture builds a frame with a child
 * form, and the tests add statics in a chosen order, because that order decides which template
 * item a control gets. Exact pixel checks use a subclass with fixed font metrics, while the last
 * test measures real fonts. The form keeps the new font until Restore or the next Apply puts the
 * old one back.
 */
#include "app/shell/ui/DialogFontScaler.h"

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Static.h"
#include "platform/ui/UiLog.h"
#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

namespace
{
constexpr UINT IDD_SCALED = 601;
constexpr UINT IDD_UNFONTED = 602;

// The two items with id 0xFFFF cannot be told apart by id, so only their order links them to
// controls. Positions and sizes are dialog units: x and cx count quarters of the base width, y and
// cy eighths of the base height.
const SDialogItemTemplate kItems[] = {
    {.nId = 1203, .x = 10, .y = 10, .cx = 100, .cy = 8},
    {.nId = 0xFFFF, .x = 10, .y = 20, .cx = 50, .cy = 8},
    {.nId = 0xFFFF, .x = 70, .y = 20, .cx = 50, .cy = 8},
    {.nId = 1052, .x = 10, .y = 40, .cx = 60, .cy = 10},
};
const SDialogTemplate kScaled = {.nId = IDD_SCALED,
                                 .dwStyle = DS_SETFONT | WS_CHILD,
                                 .cx = 143,
                                 .cy = 100,
                                 .pszFontFace = "Verdana",
                                 .nPointSize = 8,
                                 .wWeight = FW_BOLD,
                                 .pItems = kItems,
                                 .nItems = (UINT)std::size(kItems)};
// Without DS_SETFONT the face and size given here must be ignored. Tahoma differs from the
// fallback face, so a scaler that used it would fail the face check.
const SDialogTemplate kUnfonted = {.nId = IDD_UNFONTED,
                                   .dwStyle = WS_CHILD,
                                   .cx = 143,
                                   .cy = 100,
                                   .pszFontFace = "Tahoma",
                                   .nPointSize = 8,
                                   .pItems = kItems,
                                   .nItems = (UINT)std::size(kItems)};
const SDialogTemplate* const kDialogs[] = {&kScaled, &kUnfonted};
const SResourceTable kTable = {.ppDialogs = kDialogs, .nDialogs = 2};

HINSTANCE TestModule()
{
    // The function-local static registers the table on the first call only; later tests get the
    // same handle.
    static const HINSTANCE module = RegisterResourceTable(&kTable, "scaler tests");
    return module;
}

// Metrics of a font as a test chooses them: 13 pixels high, 338 pixels for
// the 52 letters, so the base units are 7 by 13 whatever fonts the machine has.
class CFixedScaler : public CDialogFontScaler
{
public:
    // Goes up once per Apply that reaches measuring, so zero shows that Apply stopped earlier.
    int m_measures = 0;
    CFont* m_measuredFont = nullptr;

protected:
    // The mean letter width is 338 / 52 = 6.5, which has to become a base width of 7. Truncating
    // it to 6 would change the expected x positions and widths.
    void MeasureFont(CWnd* window, CFont* font, LONG& textHeight, LONG& alphabetWidth) override
    {
        ++m_measures;
        m_measuredFont = font;
        textHeight = 13;
        alphabetWidth = 338;
    }
};

struct SPlaced
{
    int x, y, cx, cy;
};

// The template's four items at base units 7 by 13: x * 7 / 4 + 0.5 and
// y * 13 / 8 + 0.5, truncated.
const SPlaced kScaledPlaces[] = {
    {18, 16, 175, 13},
    {18, 33, 88, 13},
    {123, 33, 88, 13},
    {18, 65, 105, 16},
};

class DialogFontScalerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_frame.Create(nullptr, "frame", WS_OVERLAPPED, RECT{0, 0, 600, 400}, nullptr, 0));
        ASSERT_TRUE(m_form.Create(nullptr, "form", WS_CHILD | WS_VISIBLE, RECT{20, 30, 120, 80},
                                  &m_frame, 59648));
        m_oldFont.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                             "Arial");
        // Has to be set before any Apply, since the tests compare the scaler's previous font with
        // this object by address.
        m_form.SetFont(&m_oldFont);
    }
    void TearDown() override
    {
        // The statics go while their parent form still exists; destroying the frame then takes the
        // child form with it.
        m_controls.clear();
        m_frame.DestroyWindow();
    }

    // Controls with these ids, in this order, all at (1, 1) with the old font.
    void MakeControls(std::initializer_list<UINT> ids)
    {
        for (UINT id : ids)
        {
            // Held by pointer, so a growing vector never moves a control whose window already
            // exists.
            auto control = std::make_unique<CStatic>();
            ASSERT_TRUE(control->Create("x", WS_CHILD | WS_VISIBLE, RECT{1, 1, 5, 5}, &m_form, id));
            control->SetFont(&m_oldFont);
            m_controls.push_back(std::move(control));
        }
    }

    SPlaced PlaceOf(CWnd* control)
    {
        RECT rect;
        control->GetWindowRect(&rect);
        // Template positions are relative to the form's client area, so the screen rectangle is
        // converted before it is compared.
        m_form.ScreenToClient(&rect);
        return SPlaced{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    }

    void ExpectPlaced(size_t index, const SPlaced& expected)
    {
        const SPlaced actual = PlaceOf(m_controls[index].get());
        EXPECT_EQ(actual.x, expected.x) << index;
        EXPECT_EQ(actual.y, expected.y) << index;
        EXPECT_EQ(actual.cx, expected.cx) << index;
        EXPECT_EQ(actual.cy, expected.cy) << index;
    }

    // MakeControls uses the rectangle (1, 1) to (5, 5), hence a width and height of 4.
    void ExpectUnmoved(size_t index) { ExpectPlaced(index, SPlaced{1, 1, 4, 4}); }

    CWnd m_frame;
    CWnd m_form;
    CFont m_oldFont;
    std::vector<std::unique_ptr<CStatic>> m_controls;
};

TEST_F(DialogFontScalerTest, TheWindowAndItsControlsAreReLaidByTheBaseUnits)
{
    // These ids follow the template's order, so control i takes item i.
    MakeControls({1203, 0xFFFF, 0xFFFF, 1052});
    CFixedScaler scaler;
    scaler.Apply(TestModule(), &m_form, IDD_SCALED, 96);
    EXPECT_EQ(scaler.GetWindow(), &m_form);
    EXPECT_EQ(scaler.GetTemplateId(), (int)IDD_SCALED);
    EXPECT_EQ(scaler.GetPreviousFont(), &m_oldFont);
    EXPECT_EQ(scaler.m_measures, 1);
    // The metrics must come from the font being put in, or the layout would fit the old one.
    EXPECT_EQ(scaler.m_measuredFont, scaler.GetNewFont());

    // Verdana 8 points at 96 dots per inch: 8 x 96 / 72 + 0.5 = 11.17.
    LOGFONT logFont;
    ASSERT_TRUE(scaler.GetNewFont()->GetLogFont(&logFont));
    // A negative lfHeight asks for a character height instead of a cell height; 11.17 is truncated
    // to 11 and negated.
    EXPECT_EQ(logFont.lfHeight, -11);
    EXPECT_EQ(logFont.lfWidth, 0);
    EXPECT_EQ(logFont.lfWeight, FW_BOLD);
    EXPECT_STREQ(logFont.lfFaceName, "Verdana");
    EXPECT_EQ(m_form.GetFont(), scaler.GetNewFont());

    // 143 x 7 / 4 + 0.5 = 250.75 by 100 x 13 / 8 + 0.5 = 163, at the same place.
    const SPlaced form = [&]
    {
        RECT rect;
        m_form.GetWindowRect(&rect);
        m_frame.ScreenToClient(&rect);
        return SPlaced{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    }();
    EXPECT_EQ(form.x, 20);
    EXPECT_EQ(form.y, 30);
    EXPECT_EQ(form.cx, 250);
    EXPECT_EQ(form.cy, 163);
    for (size_t i = 0; i < 4; ++i)
    {
        ExpectPlaced(i, kScaledPlaces[i]);
        EXPECT_EQ(m_controls[i]->GetFont(), scaler.GetNewFont()) << i;
    }

    // Restoring gives every font back; the second time does nothing.
    scaler.Restore();
    EXPECT_EQ(scaler.GetWindow(), nullptr);
    EXPECT_EQ(scaler.GetNewFont(), nullptr);
    EXPECT_EQ(m_form.GetFont(), &m_oldFont);
    for (const auto& control : m_controls)
        EXPECT_EQ(control->GetFont(), &m_oldFont);
    // A third font shows whether the second Restore still remembers the old one: if it did, it
    // would replace this font.
    CFont later;
    later.CreatePointFont(90, "Verdana");
    m_form.SetFont(&later);
    scaler.Restore();
    EXPECT_EQ(m_form.GetFont(), &later);
}

TEST_F(DialogFontScalerTest, AMissingFirstControlMovesNothingButTheWindowIsStillScaled)
{
    // The template's first item, 1203, finds no control, and that ends the walk at once, although
    // the later items would all match. Position and font go together, so the controls keep their
    // old font too.
    MakeControls({0xFFFF, 0xFFFF, 1052});
    CFixedScaler scaler;
    scaler.Apply(TestModule(), &m_form, IDD_SCALED, 96);
    RECT client;
    m_form.GetClientRect(&client);
    EXPECT_EQ(client.right, 250);
    EXPECT_EQ(client.bottom, 163);
    EXPECT_EQ(m_form.GetFont(), scaler.GetNewFont());
    for (size_t i = 0; i < m_controls.size(); ++i)
    {
        ExpectUnmoved(i);
        EXPECT_EQ(m_controls[i]->GetFont(), &m_oldFont) << i;
    }
}

TEST_F(DialogFontScalerTest, AControlOutOfTemplateOrderEndsTheReLayout)
{
    // 1052 comes before the two statics: after them nothing matches it.
    MakeControls({1203, 1052, 0xFFFF, 0xFFFF});
    CFixedScaler scaler;
    scaler.Apply(TestModule(), &m_form, IDD_SCALED, 96);
    // Item 1 searches behind control 0, skips control 1 and takes control 2; item 2 takes control
    // 3. Item 3 wants 1052 but searches only behind control 3, so control 1 is left alone.
    ExpectPlaced(0, kScaledPlaces[0]);
    ExpectPlaced(2, kScaledPlaces[1]);
    ExpectPlaced(3, kScaledPlaces[2]);
    ExpectUnmoved(1);
    EXPECT_EQ(m_controls[1]->GetFont(), &m_oldFont);
}

TEST_F(DialogFontScalerTest, FontsFollowTheTemplateAndTheResolution)
{
    struct SCase
    {
        UINT templateId;
        double dpi;
        LONG height;
        const char* face;
    };
    // The heights are truncated, then negated: 8 x 120 / 72 + 0.5 = 13.83 gives -13, and 12 x 96 /
    // 72 + 0.5 = 16.5 gives -16.
    const SCase cases[] = {
        {IDD_SCALED, 96, -11, "Verdana"},
        {IDD_SCALED, 120, -13, "Verdana"},  // 13.83
        {IDD_UNFONTED, 96, -16, "Verdana"}, // no DS_SETFONT: Verdana 12
    };
    CFixedScaler scaler;
    for (const SCase& c : cases)
    {
        scaler.Apply(TestModule(), &m_form, (int)c.templateId, c.dpi);
        LOGFONT logFont;
        ASSERT_TRUE(scaler.GetNewFont()->GetLogFont(&logFont));
        EXPECT_EQ(logFont.lfHeight, c.height) << c.templateId << "@" << c.dpi;
        EXPECT_STREQ(logFont.lfFaceName, c.face);
        // Each Apply restores the one before, so the old font stays the
        // window's own.
        EXPECT_EQ(scaler.GetPreviousFont(), &m_oldFont);
    }
    // Every Apply measures afresh, even when the template is the same as before.
    EXPECT_EQ(scaler.m_measures, 3);
}

TEST_F(DialogFontScalerTest, WithoutAModuleOrATemplateNothingHappens)
{
    MakeControls({1203});
    CFixedScaler scaler;
    // Runs before the error sink is installed, so the one error counted below belongs to the
    // unknown template id alone.
    scaler.Apply(nullptr, &m_form, IDD_SCALED, 96);
    std::vector<std::string> errors;
    UiErrorSink previous = SetUiErrorSink([&](const std::string& s) { errors.push_back(s); });
    scaler.Apply(TestModule(), &m_form, 4711, 96);
    // The sink refers to the local vector, so the previous sink goes back before that vector ends.
    SetUiErrorSink(previous);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(scaler.m_measures, 0);
    EXPECT_EQ(scaler.GetWindow(), nullptr);
    EXPECT_EQ(m_form.GetFont(), &m_oldFont);
    ExpectUnmoved(0);
}

TEST_F(DialogFontScalerTest, TheBaseUnitsAreMeasuredWithTheNewFontOnTheWindow)
{
    MakeControls({1203, 0xFFFF, 0xFFFF, 1052});
    // The scaler's own measuring depends on the machine's fonts, so the expected values are
    // computed from the new font and not written as literals.
    CDialogFontScaler scaler;
    scaler.Apply(TestModule(), &m_form, IDD_SCALED, 96);
    const SIZE base = scaler.GetBaseUnits();
    EXPECT_EQ(base.cx, MeasureDialogBaseUnits(scaler.GetNewFont()).cx);
    EXPECT_EQ(base.cy, MeasureDialogBaseUnits(scaler.GetNewFont()).cy);
    EXPECT_GT(base.cx, 0);
    RECT client;
    m_form.GetClientRect(&client);
    // Half a pixel is added before truncation, so a base width of 7 would give 250.
    EXPECT_EQ(client.right, (int)(143 * base.cx / 4.0 + 0.5));
    EXPECT_EQ(client.bottom, (int)(100 * base.cy / 8.0 + 0.5));
}
} // namespace
