#include "platform/ui/ControlWnd.h"

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Static.h"

#include "support/ControlTestSupport.h"

#include <QPalette>
#include <QWidget>

#include <memory>
#include <string>

namespace
{
enum EKind
{
    COMBO,
    PUSH_BUTTON,
    CHECK_BOX,
    LABEL,
    EDIT
};

std::unique_ptr<CControlWnd> MakeControl(EKind eKind, CWnd& parent)
{
    const DWORD dwStyle = WS_CHILD | WS_VISIBLE;
    const RECT rect = Rect(10, 10, 150, 24);
    switch (eKind)
    {
    case COMBO:
    {
        auto spCombo = std::make_unique<CComboBox>();
        if (!spCombo->Create(dwStyle | CBS_DROPDOWNLIST, Rect(10, 10, 150, 120), &parent, 1001))
            return nullptr;
        spCombo->AddString("Color");
        spCombo->SetCurSel(0);
        return spCombo;
    }
    case PUSH_BUTTON:
    case CHECK_BOX:
    {
        auto spButton = std::make_unique<CButton>();
        const DWORD dwKind = eKind == PUSH_BUTTON ? BS_DEFPUSHBUTTON : BS_AUTOCHECKBOX;
        if (!spButton->Create("Scan", dwStyle | dwKind, rect, &parent, 1002))
            return nullptr;
        return spButton;
    }
    case LABEL:
    {
        auto spLabel = std::make_unique<CStatic>();
        if (!spLabel->Create("Looking for scanners...", dwStyle | SS_LEFT, rect, &parent, 1003))
            return nullptr;
        return spLabel;
    }
    case EDIT:
    {
        auto spEdit = std::make_unique<CEdit>();
        if (!spEdit->Create(dwStyle | WS_BORDER, rect, &parent, 1004))
            return nullptr;
        spEdit->SetWindowText("75");
        return spEdit;
    }
    }
    return nullptr;
}

// The widget painted, as the screen would have it; its colour question has
// been asked.
void Paint(CNoticeParent& parent)
{
    ProcessPending();
    parent.GetWidget()->grab();
}

std::string TextColour(const QWidget* pWidget, QPalette::ColorRole eRole)
{
    return pWidget->palette().color(QPalette::Active, eRole).name().toStdString();
}
} // namespace

// The style keeps what it draws in Qt's pixmap cache under the palette's
// identity. A control the parent leaves in the default look keeps the
// palette it inherits, so that the same control in the next window (the
// scan dialog, opened for every scan) is drawn from the cache instead of
// adding to it. An inherited palette that changes later is answered again.
TEST(ControlWndTest, ControlsInTheDefaultLookKeepTheInheritedPaletteInEveryWindow)
{
    for (EKind eKind : {COMBO, PUSH_BUTTON, CHECK_BOX, LABEL, EDIT})
    {
        SCOPED_TRACE(eKind);
        qint64 lFirstKey = 0;
        for (int iWindow = 0; iWindow < 2; ++iWindow)
        {
            CNoticeParent parent;
            ASSERT_NO_FATAL_FAILURE(ShowParent(parent, 200, 60));
            std::unique_ptr<CControlWnd> spControl = MakeControl(eKind, parent);
            ASSERT_NE(spControl, nullptr);
            QWidget* pWidget = spControl->GetControlWidget();
            Paint(parent);
            EXPECT_GT(parent.m_nCtlColorQuestions, 0);
            EXPECT_FALSE(pWidget->testAttribute(Qt::WA_SetPalette));
            EXPECT_EQ(pWidget->palette().cacheKey(), parent.GetWidget()->palette().cacheKey());
            if (iWindow == 0)
                lFirstKey = pWidget->palette().cacheKey();
            else
                EXPECT_EQ(pWidget->palette().cacheKey(), lFirstKey);

            if (iWindow == 1)
            {
                // The window's text turns red; the parent still answers black.
                QPalette kRed = parent.GetWidget()->palette();
                for (QPalette::ColorRole eRole :
                     {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
                    kRed.setColor(eRole, Qt::red);
                parent.GetWidget()->setPalette(kRed);
                pWidget->update();
                Paint(parent);
                for (QPalette::ColorRole eRole :
                     {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
                    EXPECT_EQ(TextColour(pWidget, eRole), "#000000") << eRole;
            }
            spControl.reset();
            parent.DestroyWindow();
        }
    }
}
