/*
 * Checks a form built from a dialog template that is larger than the pane it stands in. Scroll
 * messages reach a subclass first and then CFormView, which moves the controls, so the tests
 * compare the scroll position with where the controls lie. The wheel, the keyboard focus and a
 * slider on the form are sent down the same paths as in use. The fixture creates the form 150 by
 * 200 pixels in a shown parent, small enough to need scrolling.
 */
#include "platform/ui/FormView.h"

#include "DialogTestSupport.h"
#include "platform/ui/SliderCtrl.h"
#include "support/ControlTestSupport.h"
#include "support/Screenshot.h"

#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

using namespace dialog_test;

namespace
{
// A form that keeps its own scroll position, as the panels do, and says
// what reached it.
class CTestForm : public CFormView
{
public:
    CTestForm() : CFormView(IDD_FORM) {}

    // The scroll code, and whether the position was still the one of the previous call when the
    // message arrived.
    std::vector<std::pair<UINT, bool>> m_vecVScroll;
    // The scroll code and the sender, which tells a slider on the form from the form's own bar.
    std::vector<std::pair<UINT, CWnd*>> m_vecHScroll;
    int m_nInitialUpdates = 0;
    int m_nOwnPos = 0;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        cs.style |= WS_VSCROLL | WS_HSCROLL;
        return TRUE;
    }
    void OnInitialUpdate() override
    {
        ++m_nInitialUpdates;
        CFormView::OnInitialUpdate();
    }

protected:
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override
    {
        // The subclass acts first: the children have not moved yet.
        m_vecVScroll.emplace_back(nSBCode, GetScrollPosition().y == m_nOwnPos);
        CFormView::OnVScroll(nSBCode, nPos, pScrollBar);
        // Read after the base class has scrolled, so it holds the clamped result and not what was
        // asked for.
        m_nOwnPos = GetScrollPosition().y;
    }
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override
    {
        m_vecHScroll.emplace_back(nSBCode, pScrollBar);
        CFormView::OnHScroll(nSBCode, nPos, pScrollBar);
    }
};

class FormViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the form is created, as creation needs the template: an unknown one makes
        // Create fail.
        UseTestModule();
        ShowParent(m_frame, 400, 300);
        ASSERT_TRUE(m_form.Create(&m_frame, Rect(0, 0, 150, 200), 59648));
    }
    void TearDown() override { m_frame.DestroyWindow(); }

    // The place of a control in the form's client coordinates. Scrolling down by 5 makes top 5
    // smaller. The control must exist, as the pointer is used unchecked.
    RECT ItemRect(UINT nID)
    {
        RECT rect;
        m_form.GetDlgItem((int)nID)->GetWindowRect(&rect);
        m_form.ScreenToClient(&rect);
        return rect;
    }

    CNoticeParent m_frame;
    CTestForm m_form;
};

TEST_F(FormViewTest, AFormLargerThanItsPaneScrollsItsControls)
{
    const SIZE base = m_form.GetBaseUnits();
    const SIZE total = m_form.GetTotalSize();
    EXPECT_EQ(total.cx, DialogUnitsToPixelsX(kForm.cx, base.cx));
    EXPECT_EQ(total.cy, DialogUnitsToPixelsY(kForm.cy, base.cy));
    EXPECT_TRUE(m_form.IsScrollBarShown(SB_VERT));
    // A page is a tenth of the whole form and a line a hundredth, both rounded down: 437 pixels
    // give 43 and 4.
    EXPECT_EQ(m_form.GetPageSize().cy, total.cy / 10);
    EXPECT_EQ(m_form.GetLineSize().cy, total.cy / 100);

    const RECT before = ItemRect(IDC_NEXT);
    m_form.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    const int nLine = m_form.GetLineSize().cy;
    ProcessPending();
    EXPECT_FALSE(GrabScreenshot(m_frame.GetWidget(), "form_view_scrolled").isNull());
    EXPECT_EQ(m_form.GetScrollPosition().y, nLine);
    EXPECT_EQ(ItemRect(IDC_NEXT).top, before.top - nLine);
    ASSERT_EQ(m_form.m_vecVScroll.size(), 1u);
    EXPECT_TRUE(m_form.m_vecVScroll[0].second);

    // The position stays within the range, whatever is asked.
    struct SCase
    {
        UINT nCode;
        int nExpected;
    };
    const int nLimit = m_form.GetScrollLimit(SB_VERT);
    EXPECT_GT(nLimit, 0);
    // The order matters, as each code starts where the one before ended: a line up at the top
    // stays at 0, a page down at the bottom stays at the limit, and the last page up leaves the
    // bottom by one page.
    for (const SCase& c : {SCase{SB_TOP, 0}, SCase{SB_LINEUP, 0}, SCase{SB_BOTTOM, nLimit},
                           SCase{SB_PAGEDOWN, nLimit}, SCase{SB_PAGEUP, nLimit - total.cy / 10}})
    {
        m_form.SendMessage(WM_VSCROLL, MAKEWPARAM((WORD)c.nCode, 0), 0);
        EXPECT_EQ(m_form.GetScrollPosition().y, c.nExpected) << c.nCode;
        EXPECT_EQ(ItemRect(IDC_NEXT).top, before.top - c.nExpected) << c.nCode;
    }

    // Growing the pane past the form brings everything back into place.
    m_form.MoveWindow(0, 0, total.cx + 40, total.cy + 40);
    EXPECT_EQ(m_form.GetScrollPosition().y, 0);
    EXPECT_EQ(ItemRect(IDC_NEXT).top, before.top);
    EXPECT_FALSE(m_form.IsScrollBarShown(SB_VERT));
}

TEST_F(FormViewTest, ASlidersScrollMessagesScrollNothing)
{
    auto* pSlider = static_cast<CSliderCtrl*>(m_form.GetDlgItem(IDC_STRENGTH));
    ASSERT_NE(pSlider, nullptr);
    auto* pQt = qobject_cast<QSlider*>(pSlider->GetControlWidget());
    pQt->setFocus();
    QTest::keyClick(pQt, Qt::Key_Right);
    ASSERT_FALSE(m_form.m_vecHScroll.empty());
    // The slider's key arrives as a horizontal scroll message with the slider as its sender, and
    // such a message must not move the form.
    EXPECT_EQ(m_form.m_vecHScroll[0].second, pSlider);
    EXPECT_EQ(m_form.GetScrollPosition().x, 0);

    // The form's own horizontal bar scrolls.
    m_form.MoveWindow(0, 0, 100, 200);
    ASSERT_TRUE(m_form.IsScrollBarShown(SB_HORZ));
    const RECT before = ItemRect(IDC_LABEL);
    // The zero lParam names no control, so this message stands for the form's own bar.
    m_form.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGERIGHT, 0), 0);
    EXPECT_EQ(ItemRect(IDC_LABEL).left, before.left - m_form.GetScrollPosition().x);
    EXPECT_GT(m_form.GetScrollPosition().x, 0);
}

TEST_F(FormViewTest, TheWheelAndInitialUpdateArriveAsMessages)
{
    m_frame.m_vecNotices.clear();
    m_form.SendMessage(WM_INITIALUPDATE);
    EXPECT_EQ(m_form.m_nInitialUpdates, 1);

    // Two notches down: two line messages the subclass sees.
    m_form.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(SHORT)-240), 0);
    ASSERT_EQ(m_form.m_vecVScroll.size(), 2u);
    EXPECT_EQ(m_form.m_vecVScroll[0].first, SB_LINEDOWN);
    EXPECT_EQ(m_form.m_nOwnPos, 2 * m_form.GetLineSize().cy);
    EXPECT_EQ(m_form.GetScrollPosition().y, m_form.m_nOwnPos);
}

// The form takes no keys itself: focus given to it goes on to its first
// control that takes it, as the pane keys need of a form in a pane.
TEST_F(FormViewTest, TheFocusGoesOnToTheFirstControlThatTakesIt)
{
    // Qt gives keyboard focus to widgets of the active window, so the test must wait until the
    // frame is it.
    m_frame.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.GetWidget()));
    m_frame.SetFocus();
    m_form.SetFocus();
    ProcessPending();
    EXPECT_EQ(CWnd::GetFocus(), m_form.GetDlgItem(IDC_STRENGTH));

    // A disabled control is passed over.
    m_frame.SetFocus();
    m_form.GetDlgItem(IDC_STRENGTH)->EnableWindow(FALSE);
    m_form.SetFocus();
    ProcessPending();
    EXPECT_EQ(CWnd::GetFocus(), m_form.GetDlgItem(IDC_NEXT));
}

TEST_F(FormViewTest, AMissingTemplateFailsTheForm)
{
    CFormView missing(4711);
    EXPECT_FALSE(missing.Create(&m_frame, Rect(0, 0, 50, 50), 1));
    EXPECT_FALSE(missing.IsWindow());
    // The error text names the template's number, so that a failed form can be traced to it.
    EXPECT_NE(missing.GetCreateError().find("4711"), std::string::npos);
}
} // namespace
