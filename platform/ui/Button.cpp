/*
 * Builds the Qt widget that fits the button style and keeps its check state by Win32 rules. A
 * click reaches the widget first, which calls nextCheckState and so OnAutoCheck; then Qt emits
 * clicked, and the parent gets BN_CLICKED. The check state lives in the Qt widget, while the kind
 * is read from the window style, so the two have to agree. Group boxes take a separate path, since
 * QGroupBox is no QAbstractButton.
 */
#include "platform/ui/Button.h"

#include "platform/ui/QtBridge.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

// Qt's buttons toggle themselves; here the button's style decides, as on
// Win32, so the state change of a click goes through the CButton.
class CQtCheckBox : public QCheckBox
{
public:
    CQtCheckBox(CButton* pOwner, QWidget* pParent) : QCheckBox(pParent), m_pOwner(pOwner) {}
    CButton* m_pOwner;

protected:
    // Qt calls this before it emits clicked, so a BN_CLICKED handler that asks GetCheck sees the
    // new state. The base version is not called, or the box would change twice.
    void nextCheckState() override { m_pOwner->OnAutoCheck(); }
};

class CQtRadioButton : public QRadioButton
{
public:
    CQtRadioButton(CButton* pOwner, QWidget* pParent) : QRadioButton(pParent), m_pOwner(pOwner)
    {
        // Group rules are Win32's (WS_GROUP), not Qt's (same parent).
        setAutoExclusive(false);
    }
    CButton* m_pOwner;

protected:
    void nextCheckState() override { m_pOwner->OnAutoCheck(); }
};

namespace
{
bool IsCheckKind(DWORD dwKind)
{
    return dwKind == BS_CHECKBOX || dwKind == BS_AUTOCHECKBOX || dwKind == BS_3STATE ||
           dwKind == BS_AUTO3STATE;
}

bool IsRadioKind(DWORD dwKind)
{
    return dwKind == BS_RADIOBUTTON || dwKind == BS_AUTORADIOBUTTON;
}
} // namespace

BOOL CButton::Create(const std::string& strCaption, DWORD dwStyle, const RECT& rect,
                     CWnd* pParentWnd, UINT nID)
{
    const DWORD dwKind = dwStyle & BS_TYPEMASK;
    // The builder captures strCaption by reference, so it has to run before Create returns.
    bool bCreated = CreateControl(
        WC_BUTTON, strCaption, dwStyle, rect, pParentWnd, nID,
        [this, dwKind, &strCaption](QWidget* pClient) -> QWidget*
        {
            const QString kText = ToQString(strCaption);
            // Returns early: a group box has its title from the constructor and no clicked signal
            // to connect.
            if (dwKind == BS_GROUPBOX)
                return new QGroupBox(kText, pClient);
            QAbstractButton* pButton = nullptr;
            if (IsCheckKind(dwKind))
            {
                auto* pCheck = new CQtCheckBox(this, pClient);
                pCheck->setTristate(dwKind == BS_3STATE || dwKind == BS_AUTO3STATE);
                pButton = pCheck;
            }
            else if (IsRadioKind(dwKind))
                pButton = new CQtRadioButton(this, pClient);
            else
            {
                auto* pPush = new QPushButton(pClient);
                pPush->setDefault(dwKind == BS_DEFPUSHBUTTON);
                // In a dialog Qt would otherwise let a focused push button take over as the
                // default; here the style alone names it.
                pPush->setAutoDefault(false);
                pButton = pPush;
            }
            pButton->setText(kText);
            // clicked comes from the mouse, the keyboard and click(), but not from setChecked or
            // setCheckState, which is why SetCheck does not notify the parent.
            QObject::connect(pButton, &QAbstractButton::clicked, pButton,
                             [fn = Guard([this] { NotifyParent(BN_CLICKED); })] { fn(); });
            return pButton;
        });
    if (bCreated && dwKind == BS_GROUPBOX)
        SetClickThrough(true);
    return bCreated;
}

QAbstractButton* CButton::Widget() const
{
    // Null for a group box, so callers test the result.
    return qobject_cast<QAbstractButton*>(GetControlWidget());
}

bool CButton::IsPushButton() const
{
    // Defined by exclusion, like the last branch in Create: a style that is no check, radio or
    // group kind counts as a push button.
    return !IsCheckBox() && !IsRadioButton() && !IsGroupBox();
}

bool CButton::IsCheckBox() const
{
    return IsCheckKind(Kind());
}

bool CButton::IsRadioButton() const
{
    return IsRadioKind(Kind());
}

bool CButton::IsGroupBox() const
{
    return Kind() == BS_GROUPBOX;
}

int CButton::GetCheck() const
{
    if (auto* pCheck = qobject_cast<QCheckBox*>(GetControlWidget()))
    {
        switch (pCheck->checkState())
        {
        case Qt::Checked:
            return BST_CHECKED;
        case Qt::PartiallyChecked:
            return BST_INDETERMINATE;
        default:
            return BST_UNCHECKED;
        }
    }
    if (auto* pRadio = qobject_cast<QRadioButton*>(GetControlWidget()))
        return pRadio->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
}

void CButton::SetCheck(int nCheck)
{
    if (auto* pCheck = qobject_cast<QCheckBox*>(GetControlWidget()))
    {
        const DWORD dwKind = Kind();
        // A two-state box has no indeterminate look, so BST_INDETERMINATE gives it a plain check
        // mark.
        if (nCheck == BST_INDETERMINATE && (dwKind == BS_3STATE || dwKind == BS_AUTO3STATE))
            pCheck->setCheckState(Qt::PartiallyChecked);
        else
            pCheck->setCheckState(nCheck == BST_UNCHECKED ? Qt::Unchecked : Qt::Checked);
    }
    else if (auto* pRadio = qobject_cast<QRadioButton*>(GetControlWidget()))
        pRadio->setChecked(nCheck != BST_UNCHECKED);
}

UINT CButton::GetState() const
{
    // The check state sits in the low bits and BST_PUSHED (4) above them: a checked box held down
    // answers 1 | 4 = 5.
    UINT nState = (UINT)GetCheck();
    if (QAbstractButton* pButton = Widget(); pButton != nullptr && pButton->isDown())
        nState |= BST_PUSHED;
    return nState;
}

void CButton::SetState(BOOL bHighlight)
{
    if (QAbstractButton* pButton = Widget())
        pButton->setDown(bHighlight != FALSE);
}

void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw)
{
    // Replaces the low word, which holds the button styles, and leaves the WS_ bits above it
    // alone. The widget is not rebuilt, so the new style must suit the widget Create made.
    ModifyStyle(0xFFFF, nStyle & 0xFFFF);
    if (auto* pPush = qobject_cast<QPushButton*>(GetControlWidget()))
        pPush->setDefault((nStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
}

void CButton::Click()
{
    // click() takes the same route as a mouse click, through OnAutoCheck and then BN_CLICKED.
    if (QAbstractButton* pButton = Widget(); pButton != nullptr && IsWindowEnabled())
        pButton->click();
}

UINT CButton::GetCtlColorMessage() const
{
    // Check boxes, radio buttons and group boxes ask as statics do on Win32.
    return IsPushButton() ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
}

void CButton::OnTextChanged(const std::string& strText)
{
    if (QAbstractButton* pButton = Widget())
        pButton->setText(ToQString(strText));
    else if (auto* pGroup = qobject_cast<QGroupBox*>(GetControlWidget()))
        pGroup->setTitle(ToQString(strText));
}

void CButton::OnAutoCheck()
{
    // Kinds without AUTO reach the default case: the click changes nothing, and the BN_CLICKED
    // handler has to call SetCheck itself.
    switch (Kind())
    {
    case BS_AUTOCHECKBOX:
        SetCheck(GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        SetCheck(GetCheck() == BST_UNCHECKED ? BST_CHECKED
                 : GetCheck() == BST_CHECKED ? BST_INDETERMINATE
                                             : BST_UNCHECKED);
        break;
    case BS_AUTORADIOBUTTON:
        // The others are cleared through SetCheck, so no BN_CLICKED goes out for them. Clicking a
        // button that is already checked leaves it checked.
        for (CButton* pOther : RadioGroup())
            pOther->SetCheck(pOther == this ? BST_CHECKED : BST_UNCHECKED);
        break;
    default:
        break;
    }
}

std::vector<CButton*> CButton::RadioGroup()
{
    std::vector<CButton*> vecGroup;
    CWnd* pParent = GetParent();
    if (pParent == nullptr)
        return {this};
    std::vector<CWnd*> vecSiblings = pParent->GetChildren();
    size_t nSelf = 0;
    while (nSelf < vecSiblings.size() && vecSiblings[nSelf] != this)
        ++nSelf;
    if (nSelf == vecSiblings.size())
        return {this};
    // Walks back to the nearest sibling with WS_GROUP, or to the first sibling. With WS_GROUP on
    // siblings 1 and 4, a click on 3 goes back 3, 2, 1, and the loop below then collects from 1 to
    // 3 and stops at 4.
    size_t nFirst = nSelf;
    while (nFirst > 0 && !(vecSiblings[nFirst]->GetStyle() & WS_GROUP))
        --nFirst;
    for (size_t i = nFirst; i < vecSiblings.size(); ++i)
    {
        // The first sibling usually carries WS_GROUP itself; without i > nFirst the group would
        // end before it began.
        if (i > nFirst && (vecSiblings[i]->GetStyle() & WS_GROUP))
            break;
        // Other controls inside the run are skipped but do not end the group.
        auto* pButton = dynamic_cast<CButton*>(vecSiblings[i]);
        if (pButton != nullptr && pButton->IsRadioButton())
            vecGroup.push_back(pButton);
    }
    return vecGroup;
}
