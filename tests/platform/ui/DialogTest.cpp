/*
 * Runs dialogs built from templates and checks layout, keyboard handling, end codes, data exchange
 * and the helpers that work by item id. DoModal blocks, so a test first sets a CScopedModalHook,
 * whose callback runs inside the modal loop. The callback plays the user and has to end the
 * dialog, by a button or by EndDialog, or DoModal would not return. Results that outlive the
 * window, such as the end code and the exchanged members, are checked afterwards. Modeless dialogs
 * are made with Create and go with DestroyWindow or with their parent.
 */
#include "platform/ui/Dialog.h"

#include "DialogTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/Static.h"
#include "platform/ui/UiLog.h"
#include "support/ControlTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <algorithm>

using namespace dialog_test;

namespace
{
// Gives the Qt widget behind a dialog item. The result is null if the id is unknown or the item is
// not a CControlWnd; the dynamic_cast covers both, as a null pointer stays null.
QWidget* WidgetOf(CDialogWnd* pDialog, UINT nID)
{
    auto* pControl = dynamic_cast<CControlWnd*>(pDialog->GetDlgItem((int)nID));
    return pControl != nullptr ? pControl->GetControlWidget() : nullptr;
}

// Clicks 6 pixels from the left edge at half height. A missing item is a fatal failure, but ASSERT
// leaves only this helper, so the calling test goes on without the click.
void ClickItem(CDialogWnd* pDialog, UINT nID)
{
    QWidget* pWidget = WidgetOf(pDialog, nID);
    ASSERT_NE(pWidget, nullptr) << nID;
    QTest::mouseClick(pWidget, Qt::LeftButton, Qt::NoModifier, QPoint(6, pWidget->height() / 2));
}

// The item's rectangle in the dialog's client coordinates, reached by way of the screen. For a
// missing item it is all zeros, which makes a comparison fail instead of following a null pointer.
RECT InDialog(CDialogWnd* pDialog, UINT nID)
{
    RECT rect = {0, 0, 0, 0};
    if (CWnd* pItem = pDialog->GetDlgItem((int)nID))
    {
        pItem->GetWindowRect(&rect);
        pDialog->ScreenToClient(&rect);
    }
    return rect;
}

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override { UseTestModule(); }
};

TEST_F(DialogTest, AModalDialogIsBuiltFromItsTemplateAndAnswersTheButtonPressed)
{
    CDialog dialog(IDD_OPTIONS);
    // Checked after DoModal. Without it, a hook that did not run would skip the checks inside it
    // unnoticed.
    bool bHooked = false;
    CScopedModalHook hook(
        [&](CDialog* pDialog)
        {
            bHooked = true;
            EXPECT_EQ(pDialog, &dialog);
            EXPECT_TRUE(dialog.IsWindowVisible());
            EXPECT_TRUE(dialog.IsInModalLoop());
            EXPECT_EQ(dialog.GetWindowText(), "Options");
            EXPECT_EQ(dialog.GetTemplateId(), IDD_OPTIONS);
            // Every item is its kind of control; unknown ids answer null.
            EXPECT_NE(dynamic_cast<CButton*>(dialog.GetDlgItem(IDC_SHADOW)), nullptr);
            EXPECT_NE(dynamic_cast<CStatic*>(dialog.GetDlgItem(IDC_LABEL)), nullptr);
            EXPECT_NE(dynamic_cast<CSliderCtrl*>(dialog.GetDlgItem(IDC_STRENGTH)), nullptr);
            EXPECT_NE(dynamic_cast<CEdit*>(dialog.GetDlgItem(IDC_COPIES)), nullptr);
            EXPECT_EQ(dialog.GetDlgItem(9999), nullptr);
            EXPECT_EQ(dialog.GetDlgItemText(IDC_LABEL), "Book Style :");

            // Laid out in pixels with the base units of the template's font.
            const SIZE base = dialog.GetBaseUnits();
            // The base units are compared with a fresh measurement of the dialog's font and not
            // with fixed numbers, since text metrics depend on the fonts the machine has.
            EXPECT_EQ(base.cx, MeasureDialogBaseUnits(dialog.GetDialogFont()).cx);
            EXPECT_GT(base.cx, 0);
            EXPECT_GT(base.cy, 0);
            for (const SDialogItemTemplate& item : kOptionsItems)
            {
                // The expected place is computed from the template entry with the dialog's own
                // base units, so the check holds whatever these turn out to be.
                const RECT expected = MapDialogUnits(item.x, item.y, item.cx, item.cy, base);
                const RECT actual = InDialog(&dialog, item.nId);
                EXPECT_EQ(actual.left, expected.left) << item.nId;
                EXPECT_EQ(actual.top, expected.top) << item.nId;
                EXPECT_EQ(actual.right, expected.right) << item.nId;
                // A combo's window is its list; all these keep their height.
                EXPECT_EQ(actual.bottom, expected.bottom) << item.nId;
                // Compares pointers: the items share the dialog's one font object.
                EXPECT_EQ(dialog.GetDlgItem(item.nId)->GetFont(), dialog.GetDialogFont());
            }
            RECT client;
            dialog.GetClientRect(&client);
            // The template's size is that of the client area; the frame comes on top of it.
            EXPECT_EQ(client.right, DialogUnitsToPixelsX(kOptions.cx, base.cx));
            EXPECT_EQ(client.bottom, DialogUnitsToPixelsY(kOptions.cy, base.cy));
            // The font: Verdana 8 points at 96 dpi.
            LOGFONT logFont;
            ASSERT_TRUE(dialog.GetDialogFont()->GetLogFont(&logFont));
            EXPECT_EQ(logFont.lfHeight, -11);
            EXPECT_STREQ(logFont.lfFaceName, "Verdana");
            // Cancel ends the modal loop, and its id is what DoModal returns below.
            ClickItem(&dialog, IDCANCEL);
        });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(bHooked);
    // The window and its items are gone once DoModal returns, while the CDialog object itself
    // lives on.
    EXPECT_FALSE(dialog.IsWindow());
    EXPECT_EQ(dialog.GetDlgItem(IDC_SHADOW), nullptr);
}

TEST_F(DialogTest, EnterEscapeTabAndClosingBehaveAsTheDialogManager)
{
    enum class Act
    {
        EnterInEdit,
        EnterOnCancel,
        Escape,
        Close,
        EnterWithOkDisabled,
    };
    struct SCase
    {
        Act act;
        int nExpected;
    };
    // Enter in an edit field answers with OK, but on a focused push button with that button. With
    // OK disabled Enter does nothing, so the callback ends the dialog itself with 9, a code that
    // no other row gives.
    const SCase kCases[] = {
        {Act::EnterInEdit, IDOK}, {Act::EnterOnCancel, IDCANCEL}, {Act::Escape, IDCANCEL},
        {Act::Close, IDCANCEL},   {Act::EnterWithOkDisabled, 9},
    };
    for (const SCase& c : kCases)
    {
        CDialog dialog(IDD_OPTIONS);
        CScopedModalHook hook(
            [&](CDialog*)
            {
                switch (c.act)
                {
                case Act::EnterInEdit:
                {
                    QWidget* pEdit = WidgetOf(&dialog, IDC_NAME);
                    pEdit->setFocus();
                    QTest::keyClick(pEdit, Qt::Key_Return);
                    break;
                }
                case Act::EnterOnCancel:
                {
                    // Cancel has to hold the focus, or Enter would go to the default button.
                    dialog.GotoDlgCtrl(dialog.GetDlgItem(IDCANCEL));
                    QTest::keyClick(WidgetOf(&dialog, IDCANCEL), Qt::Key_Return);
                    break;
                }
                case Act::Escape:
                    // The key goes to an edit field, so this also shows that the field lets Escape
                    // through to the dialog.
                    QTest::keyClick(WidgetOf(&dialog, IDC_COPIES), Qt::Key_Escape);
                    break;
                case Act::Close:
                    // Asks the window to close from the Qt side; the dialog answers as it does for
                    // Cancel.
                    dialog.GetWidget()->close();
                    break;
                case Act::EnterWithOkDisabled:
                    dialog.EnableDlgItem(IDOK, FALSE);
                    QTest::keyClick(WidgetOf(&dialog, IDC_NAME), Qt::Key_Enter);
                    // The dialog is still running, so Enter did not get past the disabled button.
                    EXPECT_TRUE(dialog.IsInModalLoop());
                    dialog.EndDialog(9);
                    break;
                }
            });
        EXPECT_EQ(dialog.DoModal(), c.nExpected) << (int)c.act;
    }

    // Tab and Shift+Tab go round the tab stops in template order.
    CDialog dialog(IDD_OPTIONS);
    CScopedModalHook hook(
        [&](CDialog*)
        {
            // The first tab stop has the focus after initialisation.
            EXPECT_EQ(CWnd::GetFocus(), dialog.GetDlgItem(IDC_SHADOW));
            QTest::keyClick(WidgetOf(&dialog, IDC_SHADOW), Qt::Key_Tab);
            EXPECT_EQ(CWnd::GetFocus(), dialog.GetDlgItem(IDC_OPEN));
            // Tab goes on to the slider and not to another radio button of the group.
            QTest::keyClick(WidgetOf(&dialog, IDC_OPEN), Qt::Key_Tab);
            EXPECT_EQ(CWnd::GetFocus(), dialog.GetDlgItem(IDC_STRENGTH));
            QTest::keyClick(WidgetOf(&dialog, IDC_STRENGTH), Qt::Key_Backtab);
            EXPECT_EQ(CWnd::GetFocus(), dialog.GetDlgItem(IDC_OPEN));
            // Going backwards comes in two forms, Key_Backtab above and Key_Tab with Shift here,
            // and both must work. From the first tab stop it wraps round to the last one, Cancel.
            QTest::keyClick(WidgetOf(&dialog, IDC_SHADOW), Qt::Key_Tab, Qt::ShiftModifier);
            EXPECT_EQ(CWnd::GetFocus(), dialog.GetDlgItem(IDCANCEL));
            dialog.EndDialog(IDOK);
        });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

// Ends itself while it initialises, as the print dialog does without a printer.
class CRefusingDialog : public CDialog
{
public:
    CRefusingDialog() : CDialog(IDD_OPTIONS) {}
    // The base class initialises the dialog first. EndDialog is then called before the modal hook
    // gets its turn, so DoModal returns 42 and the hook count in the test stays as it was.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        EndDialog(42);
        return TRUE;
    }
};

TEST_F(DialogTest, EndDialogCodesAndFailuresComeBackFromDoModal)
{
    // Counts how many dialogs got as far as the hook. The refusing dialog and the two that cannot
    // be created must leave it at 2.
    int nHooks = 0;
    CScopedModalHook hook(
        [&](CDialog* pDialog)
        {
            ++nHooks;
            pDialog->EndDialog(7);
        });
    CDialog seven(IDD_OPTIONS);
    EXPECT_EQ(seven.DoModal(), 7);
    EXPECT_EQ(nHooks, 1);
    // The same object runs again.
    EXPECT_EQ(seven.DoModal(), 7);
    EXPECT_EQ(nHooks, 2);

    CRefusingDialog refusing;
    EXPECT_EQ(refusing.DoModal(), 42);
    EXPECT_EQ(nHooks, 2);
    EXPECT_FALSE(refusing.IsWindow());

    std::vector<std::string> vecErrors;
    // The sink writes into a local vector, so the previous one has to be put back before this test
    // ends.
    UiErrorSink previous = SetUiErrorSink([&](const std::string& s) { vecErrors.push_back(s); });
    // There is no template with this id. DoModal answers -1, and both the dialog's own error text
    // and the sink name the id.
    CDialog missing(9999);
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_NE(missing.GetCreateError().find("9999"), std::string::npos);
    // One control that cannot be made is enough to give up the whole dialog: no window is left,
    // and the error names the control's id.
    CDialog broken(IDD_BROKEN);
    EXPECT_EQ(broken.DoModal(), -1);
    EXPECT_FALSE(broken.IsWindow());
    SetUiErrorSink(previous);
    EXPECT_EQ(nHooks, 2);
    ASSERT_EQ(vecErrors.size(), 2u);
    EXPECT_NE(vecErrors[0].find("9999"), std::string::npos);
    EXPECT_NE(vecErrors[1].find("control 7"), std::string::npos);
}

class COptionsDialog : public CDialog
{
public:
    COptionsDialog() : CDialog(IDD_OPTIONS) {}

    int m_nShadow = BST_CHECKED;
    // A position in the radio group that starts at IDC_OPEN, counted from 0: 1 is IDC_CLOSED and 2
    // is IDC_FOLD.
    int m_nStyle = 1;
    int m_nStrength = 5;
    int m_nCopies = 3;
    std::string m_strName = "scan";

    // One list serves both directions. The same calls fill the controls when the dialog opens and
    // read them back on OK, and pDX says which way the data goes.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Check(pDX, IDC_SHADOW, m_nShadow);
        DDX_Radio(pDX, IDC_OPEN, m_nStyle);
        DDX_Slider(pDX, IDC_STRENGTH, m_nStrength);
        DDX_Text(pDX, IDC_COPIES, m_nCopies);
        DDX_Text(pDX, IDC_NAME, m_strName);
        // An id the template lacks is skipped.
        int nIgnored = 0;
        DDX_Check(pDX, 4242, nIgnored);
    }

    BOOL OnInitDialog() override
    {
        // The base class fills the controls through DoDataExchange, so the slider needs its range
        // of 0 to 10 before the position 5 is put into it.
        static_cast<CSliderCtrl*>(GetDlgItem(IDC_STRENGTH))->SetRange(0, 10);
        return CDialog::OnInitDialog();
    }
};

TEST_F(DialogTest, DataExchangeFillsTheControlsAndReadsThemBackOnOk)
{
    COptionsDialog dialog;
    std::vector<std::string> vecBoxes;
    // Answers message boxes in the user's place, so that the complaint about the copies field does
    // not block the test. It writes into a local vector and is therefore taken out again after
    // DoModal.
    MessageBoxResponder previous = SetMessageBoxResponder(
        [&](const std::string& strText, const std::string&, UINT)
        {
            vecBoxes.push_back(strText);
            return IDOK;
        });
    CScopedModalHook hook(
        [&](CDialog*)
        {
            EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_SHADOW), BST_CHECKED);
            EXPECT_EQ(dialog.GetCheckedRadioButton(IDC_OPEN, IDC_FOLD), (int)IDC_CLOSED);
            EXPECT_EQ(static_cast<CSliderCtrl*>(dialog.GetDlgItem(IDC_STRENGTH))->GetPos(), 5);
            EXPECT_EQ(dialog.GetDlgItemText(IDC_COPIES), "3");
            EXPECT_EQ(dialog.GetDlgItemText(IDC_NAME), "scan");

            ClickItem(&dialog, IDC_SHADOW);
            ClickItem(&dialog, IDC_FOLD);
            // The slider is moved by a real key press; one step to the right takes it from 5 to 6.
            auto* pSlider = qobject_cast<QSlider*>(WidgetOf(&dialog, IDC_STRENGTH));
            pSlider->setFocus();
            QTest::keyClick(pSlider, Qt::Key_Right);
            dialog.SetDlgItemText(IDC_NAME, "book");

            // A copies field that is no number keeps the dialog open.
            dialog.SetDlgItemText(IDC_COPIES, "x1");
            // OK reads the controls back, and "x1" cannot be turned into a number. The exchange
            // shows its message, puts the focus on the field and leaves the dialog open.
            ClickItem(&dialog, IDOK);
            EXPECT_TRUE(dialog.IsInModalLoop());
            EXPECT_EQ(vecBoxes, (std::vector<std::string>{"Please enter an integer."}));
            EXPECT_EQ(CWnd::GetFocus(), dialog.GetDlgItem(IDC_COPIES));

            // Spaces around the number are allowed, so this is read as 12 and the second OK goes
            // through.
            dialog.SetDlgItemText(IDC_COPIES, " 12 ");
            ClickItem(&dialog, IDOK);
        });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    SetMessageBoxResponder(previous);
    // The box started checked and was clicked once.
    EXPECT_EQ(dialog.m_nShadow, (int)BST_UNCHECKED);
    EXPECT_EQ(dialog.m_nStyle, 2);
    EXPECT_EQ(dialog.m_nStrength, 6);
    EXPECT_EQ(dialog.m_nCopies, 12);
    EXPECT_EQ(dialog.m_strName, "book");
}

// Member controls in place of the template's, one of them a subclass.
class CCountingButton : public CButton
{
public:
    int m_nDowns = 0;
    // Counts the press and then passes it on, so that the check box still works as usual.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LBUTTONDOWN)
            ++m_nDowns;
        return CButton::WindowProc(message, wParam, lParam);
    }
};

class CBoundDialog : public CDialog
{
public:
    CBoundDialog() : CDialog(IDD_OPTIONS) {}
    // These three become the dialog's controls when DDX_Control binds them. The objects belong to
    // the dialog object and outlive its window.
    CCountingButton m_btnShadow;
    CButton m_btnClosed;
    CSliderCtrl m_slider;
    int m_nStyle = 0;

    // The controls are bound before DDX_Radio runs, so that the radio exchange already finds
    // m_btnClosed in the group.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_SHADOW, m_btnShadow);
        DDX_Control(pDX, IDC_CLOSED, m_btnClosed);
        DDX_Control(pDX, IDC_STRENGTH, m_slider);
        DDX_Radio(pDX, IDC_OPEN, m_nStyle);
    }
};

TEST_F(DialogTest, DdxControlPutsMembersInTheTemplatesPlaceAndOrder)
{
    CBoundDialog dialog;
    CScopedModalHook hook(
        [&](CDialog*)
        {
            // Compares addresses: the item found by id has to be the member itself and not the
            // control that the template made.
            EXPECT_EQ(dialog.GetDlgItem(IDC_SHADOW), &dialog.m_btnShadow);
            EXPECT_EQ(dialog.GetDlgItem(IDC_CLOSED), &dialog.m_btnClosed);
            EXPECT_EQ(dialog.GetDlgItem(IDC_STRENGTH), &dialog.m_slider);
            // Template order holds: groups, tab order and the font scaler
            // depend on it.
            std::vector<UINT> vecIds;
            for (CWnd* pChild : dialog.GetChildren())
                vecIds.push_back((UINT)pChild->GetDlgCtrlID());
            std::vector<UINT> vecTemplate;
            for (const auto& item : kOptionsItems)
                vecTemplate.push_back(item.nId);
            EXPECT_EQ(vecIds, vecTemplate);
            // The same place, style, text and font.
            const SIZE base = dialog.GetBaseUnits();
            // The four numbers have to match the entry of IDC_CLOSED in the template, as the
            // member takes over exactly that place.
            const RECT expected = MapDialogUnits(7, 42, 100, 10, base);
            const RECT actual = InDialog(&dialog, IDC_CLOSED);
            EXPECT_EQ(actual.left, expected.left);
            EXPECT_EQ(actual.top, expected.top);
            EXPECT_EQ(actual.bottom, expected.bottom);
            EXPECT_TRUE(dialog.m_btnClosed.IsRadioButton());
            EXPECT_EQ(dialog.m_btnClosed.GetWindowText(), "Closed");
            EXPECT_EQ(dialog.m_btnClosed.GetFont(), dialog.GetDialogFont());
            EXPECT_TRUE(dialog.m_btnClosed.IsWindowVisible());

            // The members work in the dialog: the radio group still spans
            // the member, and the subclass sees its mouse messages.
            EXPECT_EQ(dialog.m_btnShadow.m_nDowns, 0);
            ClickItem(&dialog, IDC_SHADOW);
            EXPECT_EQ(dialog.m_btnShadow.m_nDowns, 1);
            // IDC_OPEN was checked by the exchange, since m_nStyle starts at 0. The member must
            // clear it here and must in turn be cleared by IDC_FOLD, so the group works in both
            // directions across the replaced button.
            ClickItem(&dialog, IDC_CLOSED);
            EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_OPEN), BST_UNCHECKED);
            ClickItem(&dialog, IDC_FOLD);
            EXPECT_EQ(dialog.m_btnClosed.GetCheck(), (int)BST_UNCHECKED);
            // The member is the last one checked, which is why m_nStyle comes back as 1.
            ClickItem(&dialog, IDC_CLOSED);
            dialog.m_slider.SetRange(0, 3);
            ClickItem(&dialog, IDOK);
        });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_nStyle, 1);
    EXPECT_FALSE(dialog.m_btnShadow.IsWindow());
}

// The field and its up-down bound in either order.
class CFieldDialog : public CDialog
{
public:
    explicit CFieldDialog(bool bSpinFirst) : CDialog(IDD_FIELD), m_bSpinFirst(bSpinFirst) {}
    CEdit m_edit;
    CSpinButtonCtrl m_spin;
    // Says which of the two is bound first; the result has to be the same either way.
    bool m_bSpinFirst;

    // With the up-down first, m_spin is bound while the template's own field still stands there,
    // and that field then gives way to m_edit. The link between the two has to survive this.
    void DoDataExchange(CDataExchange* pDX) override
    {
        if (m_bSpinFirst)
            DDX_Control(pDX, IDC_FIELD_SPIN, m_spin);
        DDX_Control(pDX, IDC_FIELD, m_edit);
        if (!m_bSpinFirst)
            DDX_Control(pDX, IDC_FIELD_SPIN, m_spin);
    }
};

TEST_F(DialogTest, DdxControlKeepsAFieldAndItsUpDownJoinedWhereTheyStood)
{
    for (bool bSpinFirst : {false, true})
    {
        CFieldDialog dialog(bSpinFirst);
        CScopedModalHook hook(
            [&](CDialog*)
            {
                const SIZE base = dialog.GetBaseUnits();
                const RECT field = MapDialogUnits(7, 7, 40, 14, base);
                const RECT edit = InDialog(&dialog, IDC_FIELD);
                const RECT spin = InDialog(&dialog, IDC_FIELD_SPIN);
                // Narrowed once by the up-down's width, which sits at its right.
                EXPECT_EQ(edit.left, field.left) << bSpinFirst;
                // Binding the members must not narrow the field a second time, or it would end one
                // up-down width too far to the left.
                EXPECT_EQ(edit.right, field.right - (spin.right - spin.left)) << bSpinFirst;
                EXPECT_EQ(spin.left, edit.right) << bSpinFirst;
                // The controls made after them stand where the template put them.
                const RECT ok = InDialog(&dialog, IDOK);
                EXPECT_EQ(ok.left, MapDialogUnits(60, 28, 48, 14, base).left);
                EXPECT_EQ(dialog.m_spin.GetBuddy(), &dialog.m_edit) << bSpinFirst;
                // Tries the link and not just the pointer: one step up from 4 has to appear as
                // text in the member field.
                dialog.m_spin.SetRange32(1, 9);
                dialog.m_spin.SetPos32(4);
                dialog.m_spin.Step(1);
                EXPECT_EQ(dialog.m_edit.GetWindowText(), "5");
                // A control the template does not show stays hidden.
                EXPECT_FALSE(dialog.GetDlgItem(IDC_HIDDEN)->IsWindowVisible());
                EXPECT_TRUE(dialog.GetDlgItem(IDOK)->IsWindowVisible());
                dialog.EndDialog(IDOK);
            });
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
}

class CMappedDialog : public CDialog
{
public:
    CMappedDialog() : CDialog(IDD_OPTIONS) {}
    // Each entry holds the kind of question and the window it was asked for, in the order in which
    // they came.
    std::vector<std::pair<UINT, CWnd*>> m_vecColourQuestions;
    int m_nShadowClicks = 0;
    int m_nCustomDraws = 0;
    // A member because OnCtlColor hands out its address, which has to stay good after the call
    // returns.
    CBrush m_brush{RGB(0xF3, 0xF3, 0xF3)};

    BOOL OnInitDialog() override
    {
        // The handler is registered for the pair of control id and notice code.
        SetCommandHandler(IDC_SHADOW, BN_CLICKED, [this] { ++m_nShadowClicks; });
        SetNotifyHandler(IDC_STRENGTH, NM_CUSTOMDRAW,
                         [this](NMHDR* pHeader, LRESULT* pResult)
                         {
                             EXPECT_EQ(pHeader->hwndFrom, GetDlgItem(IDC_STRENGTH));
                             ++m_nCustomDraws;
                             *pResult = 0;
                         });
        return CDialog::OnInitDialog();
    }

    // Notes the question before answering it. Static controls get the dialog's own brush; the
    // other kinds get null, which is no brush at all.
    CBrush* OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override
    {
        m_vecColourQuestions.emplace_back(nCtlColor, pWnd);
        return nCtlColor == CTLCOLOR_STATIC ? &m_brush : nullptr;
    }
};

TEST_F(DialogTest, HandlersAndColourQuestionsReachTheDialog)
{
    CMappedDialog dialog;
    CScopedModalHook hook(
        [&](CDialog*)
        {
            ClickItem(&dialog, IDC_SHADOW);
            EXPECT_EQ(dialog.m_nShadowClicks, 1);
            // Custom drawing comes with painting, and that happens while events are processed. The
            // test therefore waits for the first one instead of looking at once.
            ASSERT_TRUE(ProcessUntil([&] { return dialog.m_nCustomDraws > 0; }));
            ASSERT_TRUE(ProcessUntil(
                [&]
                {
                    // Searches for the kind together with the label's window, so that the order of
                    // painting does not matter and a question for another control does not pass
                    // for the label's.
                    return std::any_of(dialog.m_vecColourQuestions.begin(),
                                       dialog.m_vecColourQuestions.end(),
                                       [&](const auto& q) {
                                           return q.first == CTLCOLOR_STATIC &&
                                                  q.second == dialog.GetDlgItem(IDC_LABEL);
                                       });
                }));
            // The face is erased with the dialog's answer for itself.
            EXPECT_TRUE(std::any_of(
                dialog.m_vecColourQuestions.begin(), dialog.m_vecColourQuestions.end(),
                [&](const auto& q) { return q.first == CTLCOLOR_DLG && q.second == &dialog; }));
            // Push buttons ask as buttons.
            EXPECT_TRUE(std::any_of(dialog.m_vecColourQuestions.begin(),
                                    dialog.m_vecColourQuestions.end(),
                                    [&](const auto& q) { return q.first == CTLCOLOR_BTN; }));
            dialog.EndDialog(IDOK);
        });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_F(DialogTest, DialogItemHelpersWorkByIdAndIgnoreMissingOnes)
{
    // This object has no template of its own; Create names one. Unlike DoModal, Create does not
    // show this dialog, and it stays hidden to the end of the test.
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_OPTIONS, nullptr));
    EXPECT_FALSE(dialog.IsWindowVisible());

    dialog.CheckRadioButton(IDC_OPEN, IDC_FOLD, IDC_FOLD);
    EXPECT_EQ(dialog.GetCheckedRadioButton(IDC_OPEN, IDC_FOLD), (int)IDC_FOLD);
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_OPEN), BST_UNCHECKED);
    // The id 0 belongs to none of the radio buttons, so the call clears the whole range, and the
    // query then answers 0 for nothing checked.
    dialog.CheckRadioButton(IDC_OPEN, IDC_FOLD, 0);
    EXPECT_EQ(dialog.GetCheckedRadioButton(IDC_OPEN, IDC_FOLD), 0);
    dialog.CheckDlgButton(IDC_SHADOW, BST_CHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_SHADOW), BST_CHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(4242), 0u);
    // Nothing is checked after this call; it only has to do nothing for an id the template lacks.
    dialog.CheckDlgButton(4242, BST_CHECKED);

    struct SCase
    {
        const char* pszText;
        BOOL bSigned;
        BOOL bTranslated;
        UINT nValue;
    };
    // Spaces around the number are accepted, trailing letters and an empty text are not, and a
    // minus sign needs bSigned. The limits are tested at the edge: 4294967295 is the largest
    // unsigned value and passes while one more fails, and 2147483648 is one above the largest
    // signed value. A failure gives the value 0.
    const SCase kCases[] = {
        {" 12 ", TRUE, TRUE, 12},
        {"-3", TRUE, TRUE, (UINT)-3},
        {"-3", FALSE, FALSE, 0},
        {"12a", TRUE, FALSE, 0},
        {"", TRUE, FALSE, 0},
        {"4294967296", FALSE, FALSE, 0},
        {"4294967295", FALSE, TRUE, 4294967295u},
        {"2147483648", TRUE, FALSE, 0},
    };
    for (const SCase& c : kCases)
    {
        dialog.SetDlgItemText(IDC_COPIES, c.pszText);
        // Starts as the opposite of the expected answer, so that a call that leaves the flag
        // untouched fails.
        BOOL bTranslated = !c.bTranslated;
        EXPECT_EQ(dialog.GetDlgItemInt(IDC_COPIES, &bTranslated, c.bSigned), c.nValue) << c.pszText;
        EXPECT_EQ(bTranslated, c.bTranslated) << c.pszText;
    }
    // The cast turns -7 into 4294967289; the TRUE makes the call read it as signed and write "-7".
    dialog.SetDlgItemInt(IDC_COPIES, (UINT)-7, TRUE);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_COPIES), "-7");

    // The result says that the item was there; for the unknown id below it is FALSE.
    EXPECT_TRUE(dialog.EnableDlgItem(IDC_COPIES, FALSE));
    EXPECT_FALSE(dialog.GetDlgItem(IDC_COPIES)->IsWindowEnabled());
    EXPECT_TRUE(dialog.ShowDlgItem(IDC_COPIES, SW_HIDE));
    // Reads the style bit, because IsWindowVisible would be false for any item of this hidden
    // dialog.
    EXPECT_FALSE(dialog.GetDlgItem(IDC_COPIES)->GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(dialog.EnableDlgItem(4242, TRUE));
    EXPECT_FALSE(dialog.ShowDlgItem(4242, SW_SHOW));
    dialog.SetDlgItemText(4242, "nothing");
    EXPECT_EQ(dialog.GetDlgItemText(4242), "");
    // Starts as TRUE, so that the call has to clear it for the missing item.
    BOOL bTranslated = TRUE;
    EXPECT_EQ(dialog.GetDlgItemInt(4242, &bTranslated), 0u);
    EXPECT_FALSE(bTranslated);

    // The group of a radio button and the tab stops, skipping what is hidden.
    EXPECT_EQ(dialog.GetNextDlgGroupItem(dialog.GetDlgItem(IDC_FOLD)), dialog.GetDlgItem(IDC_OPEN));
    // TRUE asks for the previous item. From the first button of the group that wraps round to the
    // last, just as going forward from the last wraps to the first.
    EXPECT_EQ(dialog.GetNextDlgGroupItem(dialog.GetDlgItem(IDC_OPEN), TRUE),
              dialog.GetDlgItem(IDC_FOLD));
    // IDC_COPIES was disabled and hidden above, so the search from the slider passes it over and
    // finds the name field.
    EXPECT_EQ(dialog.GetNextDlgTabItem(dialog.GetDlgItem(IDC_STRENGTH)),
              dialog.GetDlgItem(IDC_NAME));
    dialog.DestroyWindow();
}

TEST_F(DialogTest, AChildTemplateMakesAModelessPaneInItsParent)
{
    CNoticeParent parent;
    ShowParent(parent, 500, 200);
    CDialog pane;
    // This template gives the pane WS_CHILD, so it lives inside the parent and, unlike the options
    // dialog, is visible right after Create.
    ASSERT_TRUE(pane.Create(IDD_PANE, &parent));
    EXPECT_TRUE(pane.GetStyle() & WS_CHILD);
    EXPECT_EQ(pane.GetParent(), &parent);
    EXPECT_TRUE(pane.IsWindowVisible());
    RECT rect;
    pane.GetWindowRect(&rect);
    // The template's position counts from the corner of the parent's client area, so the screen
    // rectangle is brought into those coordinates. The scale is the pane's own base units.
    parent.ScreenToClient(&rect);
    const RECT expected = MapDialogUnits(kPane.x, kPane.y, kPane.cx, kPane.cy, pane.GetBaseUnits());
    EXPECT_EQ(rect.left, expected.left);
    EXPECT_EQ(rect.top, expected.top);
    EXPECT_EQ(rect.right, expected.right);

    // Its button talks to the pane, not to the parent.
    int nClicks = 0;
    // Registered on the pane, since commands from its controls go to the pane as their parent
    // window.
    pane.SetCommandHandler(5000, BN_CLICKED, [&] { ++nClicks; });
    ClickItem(&pane, 5000);
    EXPECT_EQ(nClicks, 1);
    EXPECT_TRUE(parent.Of(WM_COMMAND).empty());
    pane.SetDlgItemText(1052, "Quality: 90");
    EXPECT_EQ(pane.GetDlgItemText(1052), "Quality: 90");
    // Destroying the parent takes the pane's window with it, so the test makes no DestroyWindow
    // call for the pane; the pane object stays behind without a window.
    parent.DestroyWindow();
    EXPECT_FALSE(pane.IsWindow());
}
} // namespace
