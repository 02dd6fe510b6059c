// The demonstration dialog of the program's resources, run modally and
// driven through its controls; its screenshot is the one to look at.
#include "app/res/ProgramResources.h"
#include "app/res/ResourceIds.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/Static.h"
#include "support/Screenshot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <string>

namespace
{
// Sets up the controls of the demonstration template, keeps the values exchanged with them, and
// counts the slider's custom draw notices so that the test can tell when the dialog has been
// drawn.
class CDemoDialog : public CDialog
{
public:
    CDemoDialog() : CDialog(IDD_DEMO) {}

    int m_nShadow = BST_CHECKED;
    // Index within the radio group, counted from 0 at IDC_DEMO_RADIO_OPEN.
    int m_nStyle = 0;
    int m_nStrength = 5;
    int m_nCustomDraws = 0;
    // No position seen yet; -1 lies outside the slider's range of 0 to 10.
    int m_nLastDrawnPos = -1;

    // Ranges and lists are set first and the base is called last, as it moves the member values
    // into the controls: the slider needs its range of 0 to 10 before it is given the strength of
    // 5.
    BOOL OnInitDialog() override
    {
        auto* pSlider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_DEMO_SLIDER));
        pSlider->SetRange(0, 10);
        pSlider->SetTicFreq(1);
        auto* pSpin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_DEMO_SPIN));
        pSpin->SetRange(1, 999);
        // The start from which two clicks on the up arrow lead to 3.
        pSpin->SetPos(1);
        auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_DEMO_COMBO));
        for (const char* psz : {"A4", "Letter", "A5"})
            pCombo->AddString(psz);
        pCombo->SetCurSel(0);
        auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_DEMO_LIST));
        for (const char* psz : {"test:0 Frontend", "test:1 Frontend", "pixma:04A91234"})
            pList->AddString(psz);
        pList->SetCurSel(0);
        static_cast<CProgressCtrl*>(GetDlgItem(IDC_DEMO_PROGRESS))->SetPos(40);
        SetDlgItemText(IDC_DEMO_PERCENT, "40%");
        // The handler captures this and the slider, so it is valid only while the dialog and its
        // controls live.
        SetNotifyHandler(IDC_DEMO_SLIDER, NM_CUSTOMDRAW,
                         [this, pSlider](NMHDR*, LRESULT* pResult)
                         {
                             ++m_nCustomDraws;
                             m_nLastDrawnPos = pSlider->GetPos();
                             *pResult = 0;
                         });
        return CDialog::OnInitDialog();
    }

    // Serves both directions: members to controls when the dialog opens, controls to members on
    // OK. That is why the test can read the choices after DoModal has returned.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Check(pDX, IDC_DEMO_CHECK, m_nShadow);
        DDX_Radio(pDX, IDC_DEMO_RADIO_OPEN, m_nStyle);
        DDX_Slider(pDX, IDC_DEMO_SLIDER, m_nStrength);
    }
};

QWidget* WidgetOf(CDialog& dialog, UINT nID)
{
    // Gives null both for an id the dialog does not have and for a child that is no control
    // window.
    auto* pControl = dynamic_cast<CControlWnd*>(dialog.GetDlgItem((int)nID));
    return pControl != nullptr ? pControl->GetControlWidget() : nullptr;
}

// Goes through screen coordinates, so the rectangles of all children end up in the dialog's client
// coordinates and can be compared with each other.
RECT InDialog(CDialog& dialog, CWnd* pItem)
{
    RECT rect;
    pItem->GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    return rect;
}

bool Overlap(const RECT& a, const RECT& b)
{
    // The comparisons are strict, so controls that just touch do not overlap: one ending at right
    // 50 and one starting at left 50 are apart.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(DemoDialogTest, TheDemonstrationDialogRunsModallyFromTheProgramsTemplate)
{
    InstallProgramResources();
    CDemoDialog dialog;
    // The checks live in the hook and would be skipped silently if it never ran, so this is tested
    // at the end.
    bool bHooked = false;
    CDialog::ModalHook previous = CDialog::SetModalHook(
        [&](CDialog*)
        {
            bHooked = true;
            QElapsedTimer timer;
            timer.start();
            // The notice comes with painting, so events are processed until the first one arrives.
            // The limit of 5 seconds lets the test fail instead of hanging.
            while (dialog.m_nCustomDraws == 0 && timer.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // The slider told its position once it was up.
            EXPECT_EQ(dialog.m_nLastDrawnPos, 5);

            // The picture came from the program's bitmap 9001.
            auto* pPicture = static_cast<CStatic*>(dialog.GetDlgItem(IDC_DEMO_PICTURE));
            ASSERT_NE(pPicture->GetBitmap(), nullptr);
            EXPECT_EQ(pPicture->GetBitmap()->GetWidth(), 32);

            // No two visible controls overlap, except the group box and
            // what it frames, and all lie inside the client area.
            RECT client;
            dialog.GetClientRect(&client);
            std::vector<CWnd*> vecChildren = dialog.GetChildren();
            const RECT group = InDialog(dialog, dialog.GetDlgItem(IDC_DEMO_GROUP));
            for (size_t i = 0; i < vecChildren.size(); ++i)
            {
                const RECT a = InDialog(dialog, vecChildren[i]);
                EXPECT_GE(a.left, 0);
                EXPECT_GE(a.top, 0);
                EXPECT_LE(a.right, client.right) << vecChildren[i]->GetDlgCtrlID();
                // A combo box's height can include its drop-down list, which may reach below the
                // client area, so its bottom is not checked.
                if (vecChildren[i]->GetDlgCtrlID() != (int)IDC_DEMO_COMBO)
                {
                    EXPECT_LE(a.bottom, client.bottom) << vecChildren[i]->GetDlgCtrlID();
                }
                // Starting at i + 1 takes each pair once and never compares a control with itself.
                for (size_t j = i + 1; j < vecChildren.size(); ++j)
                {
                    const RECT b = InDialog(dialog, vecChildren[j]);
                    const int nA = vecChildren[i]->GetDlgCtrlID();
                    const int nB = vecChildren[j]->GetDlgCtrlID();
                    // The group box encloses other controls by design, and the combo box's
                    // rectangle may cover what lies below it.
                    if (nA == (int)IDC_DEMO_GROUP || nB == (int)IDC_DEMO_GROUP ||
                        nA == (int)IDC_DEMO_COMBO || nB == (int)IDC_DEMO_COMBO)
                        continue;
                    EXPECT_FALSE(Overlap(a, b)) << nA << " and " << nB;
                }
            }
            for (UINT nID : {IDC_DEMO_CHECK, IDC_DEMO_RADIO_OPEN, IDC_DEMO_RADIO_FOLD})
            {
                const RECT r = InDialog(dialog, dialog.GetDlgItem((int)nID));
                // Edges may coincide with those of the group box, as the comparisons include
                // equality.
                EXPECT_TRUE(r.left >= group.left && r.right <= group.right && r.top >= group.top &&
                            r.bottom <= group.bottom)
                    << nID;
            }

            QImage shot = GrabScreenshot(dialog.GetWidget(), "demo_dialog");
            EXPECT_FALSE(shot.isNull());

            // Drive it: the second radio, the spin's up arrow, the slider.
            QWidget* pClosed = WidgetOf(dialog, IDC_DEMO_RADIO_CLOSED);
            // Selects the radio that should come back as index 1.
            QTest::mouseClick(pClosed, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            // The arrow is a child button of the spin's widget, found by its object name.
            auto* pUp = WidgetOf(dialog, IDC_DEMO_SPIN)->findChild<QToolButton*>("up");
            pUp->click();
            pUp->click();
            // The spin writes into the copies field: 1, then 2, then 3.
            EXPECT_EQ(dialog.GetDlgItemText(IDC_DEMO_COPIES), "3");
            auto* pSlider = qobject_cast<QSlider*>(WidgetOf(dialog, IDC_DEMO_SLIDER));
            pSlider->setFocus();
            // One step to the left takes the strength from 5 to 4, and OK carries it into
            // m_nStrength.
            QTest::keyClick(pSlider, Qt::Key_Left);
            // Enter presses the default button: OK.
            QTest::keyClick(WidgetOf(dialog, IDC_DEMO_COPIES), Qt::Key_Return);
        });
    // Blocks until Enter in the hook ends the dialog, so the hook has to be set before this call.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    CDialog::SetModalHook(previous);
    EXPECT_TRUE(bHooked);
    EXPECT_EQ(dialog.m_nStyle, 1);
    EXPECT_EQ(dialog.m_nStrength, 4);
    // The check box was not touched, so its value has made the way into the control and back
    // unchanged.
    EXPECT_EQ(dialog.m_nShadow, (int)BST_CHECKED);
}
} // namespace
