/*
 * Builds a window and its controls from a template and routes what the controls send back.
 * CreateFromTemplate measures the font, creates the window and has MakeControl add one object per
 * item to m_vecControls, which owns them; the order of the children later decides radio groups,
 * tab order and the default button. ReplaceControl swaps such an object for a member of the
 * dialog. DefWindowProc passes commands and notifications to handlers stored by id and code, and
 * keys to HandleDialogKey. The DDX functions move values between members and controls and share
 * one CDataExchange, whose failure flag stops the later ones.
 */
#include "platform/ui/DialogWnd.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Edit.h"
#include "platform/ui/InputState.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/Static.h"
#include "platform/ui/UiLog.h"
#include "platform/ui/WndClass.h"

#include <QWidget>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace
{
// Win32's GetDlgItemInt reading: blanks around, a sign when signed, digits.
bool ParseDialogInt(const std::string& strText, bool bSigned, long long& iValue)
{
    size_t i = 0;
    while (i < strText.size() && std::isspace((unsigned char)strText[i]))
        ++i;
    bool bNegative = false;
    // An unsigned reading leaves the sign where it is, so "-5" then shows no digit and fails.
    if (bSigned && i < strText.size() && (strText[i] == '-' || strText[i] == '+'))
        bNegative = strText[i++] == '-';
    const size_t nDigits = i;
    long long iResult = 0;
    while (i < strText.size() && std::isdigit((unsigned char)strText[i]))
    {
        // Testing the limit after each digit keeps iResult below about 43 billion, so it cannot
        // overflow however long the text is.
        iResult = iResult * 10 + (strText[i] - '0');
        if (iResult > (long long)UINT_MAX)
            return false;
        ++i;
    }
    // No digit at all: an empty or blank field, or a sign alone.
    if (i == nDigits)
        return false;
    while (i < strText.size() && std::isspace((unsigned char)strText[i]))
        ++i;
    // Something follows the number, as in "12a" or "1 2".
    if (i != strText.size())
        return false;
    // iValue is written before the signed range is tested, so after a failure callers must go by
    // the return value and not by iValue. A signed 3000000000 passes the digit loop and fails
    // here.
    iValue = bNegative ? -iResult : iResult;
    if (bSigned && (iValue > INT_MAX || iValue < INT_MIN))
        return false;
    return true;
}

void EnsureDialogClass()
{
    WNDCLASSINFO kInfo;
    // Looking first lets every dialog call this while the class is registered once.
    if (!FindWndClass(DIALOG_WND_CLASS, kInfo))
        RegisterWndClass(DIALOG_WND_CLASS, CS_DBLCLKS, nullptr, nullptr);
}

// The bitmap a picture item names: "#173".
bool BitmapIdOf(const char* pszText, UINT& nId)
{
    // Asking for a digit right after the # keeps out the blanks and signs that strtoul would
    // accept, as in "#-1".
    if (pszText == nullptr || pszText[0] != '#' || !std::isdigit((unsigned char)pszText[1]))
        return false;
    char* pEnd = nullptr;
    const unsigned long nValue = std::strtoul(pszText + 1, &pEnd, 10);
    // The number must reach the end of the text, so "#173b" is no id. Where unsigned long has 64
    // bits, the range test stops 4294967469 from being cut down to 173.
    if (pEnd == nullptr || *pEnd != '\0' || nValue > UINT_MAX)
        return false;
    nId = (UINT)nValue;
    return true;
}

// Creates the object as a control of the kind; the object's own class
// decides which Create runs, so a member of a derived class works too.
bool CreateAs(CWnd& rkWnd, DialogItemKind eKind, const char* pszClass, const std::string& strText,
              DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    dwStyle |= WS_CHILD;
    if (auto* pButton = dynamic_cast<CButton*>(&rkWnd))
        return pButton->Create(strText, dwStyle, rect, pParent, nID);
    // A static object used for an item of another kind starts without that item's text.
    if (auto* pStatic = dynamic_cast<CStatic*>(&rkWnd))
        return pStatic->Create(eKind == DialogItemKind::Static ? strText : std::string(), dwStyle,
                               rect, pParent, nID);
    if (auto* pEdit = dynamic_cast<CEdit*>(&rkWnd))
        return pEdit->Create(dwStyle, rect, pParent, nID, strText);
    if (auto* pCombo = dynamic_cast<CComboBox*>(&rkWnd))
        return pCombo->Create(dwStyle, rect, pParent, nID);
    if (auto* pList = dynamic_cast<CListBox*>(&rkWnd))
        return pList->Create(dwStyle, rect, pParent, nID);
    if (auto* pSlider = dynamic_cast<CSliderCtrl*>(&rkWnd))
        return pSlider->Create(dwStyle, rect, pParent, nID);
    if (auto* pProgress = dynamic_cast<CProgressCtrl*>(&rkWnd))
        return pProgress->Create(dwStyle, rect, pParent, nID);
    if (auto* pSpin = dynamic_cast<CSpinButtonCtrl*>(&rkWnd))
        return pSpin->Create(dwStyle, rect, pParent, nID);
    // Any other class is created by window class name, which for a Custom item comes from the
    // template.
    return rkWnd.Create(pszClass, strText, dwStyle, rect, pParent, nID);
}

std::unique_ptr<CWnd> NewControlOf(DialogItemKind eKind)
{
    switch (eKind)
    {
    case DialogItemKind::Button:
        return std::make_unique<CButton>();
    case DialogItemKind::Static:
        return std::make_unique<CStatic>();
    case DialogItemKind::Edit:
        return std::make_unique<CEdit>();
    case DialogItemKind::ComboBox:
        return std::make_unique<CComboBox>();
    case DialogItemKind::ListBox:
        return std::make_unique<CListBox>();
    case DialogItemKind::Trackbar:
        return std::make_unique<CSliderCtrl>();
    case DialogItemKind::Progress:
        return std::make_unique<CProgressCtrl>();
    case DialogItemKind::UpDown:
        return std::make_unique<CSpinButtonCtrl>();
    default:
        return std::make_unique<CWnd>();
    }
}

// The rectangle of a child in its parent's client area.
RECT RectInParent(CWnd* pChild)
{
    RECT rect;
    pChild->GetWindowRect(&rect);
    // GetWindowRect answers screen coordinates, while Create takes a child's rectangle relative to
    // its parent.
    if (CWnd* pParent = pChild->GetParent())
        pParent->ScreenToClient(&rect);
    return rect;
}
} // namespace

// A picture item's bitmap, kept as long as the control.
class CPictureStatic : public CStatic
{
public:
    CBitmap m_bitmap;
};

CDialogWnd::~CDialogWnd()
{
    // The controls go before the window, while it still exists.
    if (IsWindow())
        DestroyWindow();
    // Cleared here and not left to the member destructors, so that the control objects go while
    // m_font, which they were given by pointer, still exists.
    m_vecControls.clear();
}

// All or nothing: when one control fails, the window and the controls made so far are removed
// again. pStyle and pRect, when given, take the place of the template's style and rectangle; pRect
// is in pixels, not dialog units.
BOOL CDialogWnd::CreateFromTemplate(const SDialogTemplate& rkTemplate, CWnd* pParentWnd,
                                    bool bChild, UINT nID, const DWORD* pStyle, const RECT* pRect)
{
    if (IsWindow())
        return FALSE;
    EnsureDialogClass();
    // Only the pointer is kept, and ReplaceControl looks items up through it later, so the
    // template has to outlive the dialog's use of it.
    m_pTemplate = &rkTemplate;
    CreateTemplateFont(m_font, rkTemplate, UI_LOGPIXELS);
    // The font must exist by now, since every rectangle below is scaled by what is measured here.
    m_baseUnits = MeasureDialogBaseUnits(&m_font);

    // WS_VISIBLE is taken off so that the window does not appear half built; showing it is up to
    // the caller.
    DWORD dwStyle = (pStyle != nullptr ? *pStyle : rkTemplate.dwStyle) & ~WS_VISIBLE;
    bChild = bChild || (dwStyle & WS_CHILD) != 0;
    // Child and popup exclude each other. Either the argument or the style is enough to make a
    // child.
    if (bChild)
        dwStyle = (dwStyle | WS_CHILD) & ~WS_POPUP;
    else
        dwStyle &= ~WS_CHILD;
    RECT rect =
        MapDialogUnits(rkTemplate.x, rkTemplate.y, rkTemplate.cx, rkTemplate.cy, m_baseUnits);
    if (pRect != nullptr)
        rect = *pRect;
    else if (!bChild)
    {
        // A top-level dialog is placed by its caller.
        rect = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    }
    const std::string strCaption = rkTemplate.pszCaption != nullptr ? rkTemplate.pszCaption : "";
    if (!Create(DIALOG_WND_CLASS, strCaption, dwStyle, rect, pParentWnd, bChild ? nID : 0))
    {
        UiLogError("dialog " + std::to_string(rkTemplate.nId) + " could not be created");
        return FALSE;
    }
    SetFont(&m_font, FALSE);
    // Template order becomes child order, which GetNextDlgGroupItem, GetNextDlgTabItem and
    // DDX_Radio walk.
    for (UINT i = 0; rkTemplate.pItems != nullptr && i < rkTemplate.nItems; ++i)
    {
        const SDialogItemTemplate& rkItem = rkTemplate.pItems[i];
        const RECT rcItem = MapDialogUnits(rkItem.x, rkItem.y, rkItem.cx, rkItem.cy, m_baseUnits);
        if (MakeControl(rkItem, rcItem) == nullptr)
        {
            UiLogError("dialog " + std::to_string(rkTemplate.nId) + ": control " +
                       std::to_string(rkItem.nId) + " could not be created");
            // The windows go first, then the objects behind them.
            DestroyWindow();
            ReleaseControls();
            return FALSE;
        }
    }
    return TRUE;
}

// The dialog owns the control it answers. On failure nothing is added, and the object made so far
// is freed with pControl.
CWnd* CDialogWnd::MakeControl(const SDialogItemTemplate& rkItem, const RECT& rect)
{
    std::unique_ptr<CWnd> pControl;
    UINT nBitmapId = 0;
    // All three conditions must hold. An SS_BITMAP item whose text is not of the form "#173"
    // becomes an ordinary static that keeps its text.
    const bool bPicture = rkItem.kind == DialogItemKind::Static &&
                          (rkItem.dwStyle & SS_TYPEMASK) == SS_BITMAP &&
                          BitmapIdOf(rkItem.pszText, nBitmapId);
    if (bPicture)
        pControl = std::make_unique<CPictureStatic>();
    else
        pControl = NewControlOf(rkItem.kind);
    const std::string strText =
        rkItem.pszText != nullptr && !bPicture ? std::string(rkItem.pszText) : std::string();
    if (!CreateAs(*pControl, rkItem.kind, rkItem.pszClass, strText, rkItem.dwStyle, rect, this,
                  rkItem.nId))
        return nullptr;
    if (bPicture)
    {
        auto* pPicture = static_cast<CPictureStatic*>(pControl.get());
        // A missing picture leaves the control empty; the error is logged.
        if (pPicture->m_bitmap.LoadBitmap(nBitmapId))
            pPicture->SetBitmap(&pPicture->m_bitmap);
    }
    pControl->SetFont(&m_font, FALSE);
    m_vecControls.push_back(std::move(pControl));
    // pControl is empty after the move, so the answer is taken from the list.
    return m_vecControls.back().get();
}

void CDialogWnd::ReleaseControls()
{
    m_vecControls.clear();
}

bool CDialogWnd::ReplaceControl(int nIDC, CWnd& rControl)
{
    CWnd* pOld = GetDlgItem(nIDC);
    auto it = std::find_if(m_vecControls.begin(), m_vecControls.end(),
                           [pOld](const auto& p) { return p.get() == pOld; });
    // Only a control that this dialog made and still owns can be replaced, and the object taking
    // over must not have a window yet. A member that took over earlier is not in m_vecControls and
    // is refused here too.
    if (pOld == nullptr || it == m_vecControls.end() || rControl.IsWindow())
    {
        UiLogError("DDX_Control: no control " + std::to_string(nIDC) + " to take over");
        return false;
    }
    const SDialogItemTemplate* pItem =
        m_pTemplate != nullptr ? m_pTemplate->FindItem((UINT)nIDC) : nullptr;
    const DialogItemKind eKind = pItem != nullptr ? pItem->kind : DialogItemKind::Custom;
    const char* pszClass =
        pItem != nullptr && pItem->pszClass != nullptr ? pItem->pszClass : nullptr;
    const RECT rect = RectInParent(pOld);
    const DWORD dwStyle = pOld->GetStyle();
    // An up-down keeps the buddy of the one it replaces, and the windows
    // stay where that one's alignment put them: taking "the sibling made
    // just before" again would take the newest control of the dialog.
    auto* pOldSpin = dynamic_cast<CSpinButtonCtrl*>(pOld);
    // Created hidden; it is shown further down, once its place, font and check state are set.
    const DWORD dwCreate = (dwStyle & ~WS_VISIBLE) & ~(pOldSpin != nullptr ? UDS_AUTOBUDDY : 0);
    // Until the old control goes, two children carry the same id, so the code below works with
    // pOld and rControl and does not look the id up again. If creation fails, the old control
    // stays in use.
    if (!CreateAs(rControl, eKind, pszClass, pOld->GetWindowText(), dwCreate, rect, this,
                  (UINT)nIDC))
    {
        UiLogError("DDX_Control: control " + std::to_string(nIDC) + " could not be made");
        return false;
    }
    if (auto* pNewSpin = dynamic_cast<CSpinButtonCtrl*>(&rControl); pNewSpin && pOldSpin)
    {
        pNewSpin->ModifyStyle(0, dwStyle & UDS_AUTOBUDDY);
        int nLower = 0, nUpper = 0;
        pOldSpin->GetRange(nLower, nUpper);
        pNewSpin->SetRange32(nLower, nUpper);
        pNewSpin->SetPos32(pOldSpin->GetPos32());
        pNewSpin->SetBuddyInPlace(pOldSpin->GetBuddy());
    }
    // Up-downs whose buddy this was take the new control.
    for (CWnd* pChild : GetChildren())
    {
        auto* pSpin = dynamic_cast<CSpinButtonCtrl*>(pChild);
        // The up-down being replaced is still among the children here and is passed over.
        if (pSpin != nullptr && pSpin != pOld && pSpin->GetBuddy() == pOld)
            pSpin->SetBuddyInPlace(&rControl);
    }
    // The new window takes the old one's place among the children, so that
    // template order (groups, tab order, the font scaler) still holds.
    if (QWidget* pNewWidget = rControl.GetWidget())
        pNewWidget->stackUnder(pOld->GetWidget());
    // Place, font and check state are read from the old control, so all of this has to happen
    // before it is erased.
    rControl.SetFont(pOld->GetFont(), FALSE);
    auto* pOldButton = dynamic_cast<CButton*>(pOld);
    auto* pNewButton = dynamic_cast<CButton*>(&rControl);
    if (pOldButton != nullptr && pNewButton != nullptr)
        pNewButton->SetCheck(pOldButton->GetCheck());
    if (dwStyle & WS_VISIBLE)
        rControl.ShowWindow(SW_SHOW);
    if (auto* pOldPicture = dynamic_cast<CPictureStatic*>(pOld))
    {
        // The member shows the picture the template named; the bitmap stays
        // with the dialog, in the old control's object.
        if (auto* pNewStatic = dynamic_cast<CStatic*>(&rControl))
            pNewStatic->SetBitmap(pOldPicture->GetBitmap());
        pOldPicture->DestroyWindow();
        return true;
    }
    // Frees the old object, so pointers to it from GetDlgItem end here. The new control is not
    // added to the list: it belongs to whoever declared it.
    m_vecControls.erase(it);
    return true;
}

void CDialogWnd::MapDialogRect(RECT* pRect) const
{
    if (pRect == nullptr)
        return;
    // The rectangle comes as edges but is mapped as position and size. With base units 7 by 16,
    // {7, 7, 57, 21} has size 50 by 14 and becomes {12, 14, 100, 42}.
    const RECT rcMapped = MapDialogUnits(pRect->left, pRect->top, pRect->right - pRect->left,
                                         pRect->bottom - pRect->top, m_baseUnits);
    *pRect = rcMapped;
}

void CDialogWnd::SetDlgItemText(int nID, const std::string& strText)
{
    if (CWnd* pItem = GetDlgItem(nID))
        pItem->SetWindowText(strText);
}

std::string CDialogWnd::GetDlgItemText(int nID) const
{
    CWnd* pItem = GetDlgItem(nID);
    // A missing control and an empty one both give an empty text.
    return pItem != nullptr ? pItem->GetWindowText() : std::string();
}

int CDialogWnd::GetDlgItemText(int nID, std::string& strText) const
{
    strText = GetDlgItemText(nID);
    return (int)strText.size();
}

void CDialogWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    // The same bits read two ways: 4294967295 is written as "-1" when signed and as "4294967295"
    // when not.
    SetDlgItemText(nID, bSigned ? std::to_string((int)nValue) : std::to_string(nValue));
}

// Answers 0 for a field holding 0 as well as for a missing control or a text that is no number;
// pTranslated tells these apart. A negative number comes back wrapped, -5 as 4294967291, and the
// caller casts it to int.
UINT CDialogWnd::GetDlgItemInt(int nID, BOOL* pTranslated, BOOL bSigned) const
{
    long long iValue = 0;
    const bool bOk =
        GetDlgItem(nID) != nullptr && ParseDialogInt(GetDlgItemText(nID), bSigned != FALSE, iValue);
    if (pTranslated != nullptr)
        *pTranslated = bOk ? TRUE : FALSE;
    return bOk ? (UINT)iValue : 0;
}

void CDialogWnd::CheckDlgButton(int nIDButton, UINT nCheck)
{
    if (auto* pButton = dynamic_cast<CButton*>(GetDlgItem(nIDButton)))
        pButton->SetCheck((int)nCheck);
}

UINT CDialogWnd::IsDlgButtonChecked(int nIDButton) const
{
    auto* pButton = dynamic_cast<CButton*>(GetDlgItem(nIDButton));
    return pButton != nullptr ? (UINT)pButton->GetCheck() : 0;
}

void CDialogWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    for (CWnd* pChild : GetChildren())
    {
        const int nID = pChild->GetDlgCtrlID();
        if (nID < nIDFirstButton || nID > nIDLastButton)
            continue;
        // Buttons in the id range are set whatever their place among the children. A check id
        // outside the range clears them all.
        if (auto* pButton = dynamic_cast<CButton*>(pChild))
            pButton->SetCheck(nID == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
    }
}

int CDialogWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const
{
    int nFound = 0;
    for (CWnd* pChild : GetChildren())
    {
        const int nID = pChild->GetDlgCtrlID();
        auto* pButton = dynamic_cast<CButton*>(pChild);
        if (nID < nIDFirstButton || nID > nIDLastButton || pButton == nullptr ||
            pButton->GetCheck() != BST_CHECKED)
            continue;
        // With several checked, the lowest id wins, not the first child. 0 stands for none.
        if (nFound == 0 || nID < nFound)
            nFound = nID;
    }
    return nFound;
}

BOOL CDialogWnd::EnableDlgItem(int nID, BOOL bEnable)
{
    CWnd* pItem = GetDlgItem(nID);
    if (pItem == nullptr)
        return FALSE;
    pItem->EnableWindow(bEnable);
    return TRUE;
}

BOOL CDialogWnd::ShowDlgItem(int nID, int nCmdShow)
{
    CWnd* pItem = GetDlgItem(nID);
    if (pItem == nullptr)
        return FALSE;
    pItem->ShowWindow(nCmdShow);
    return TRUE;
}

// Moves within the group around pCtl and wraps at its ends. For children A, B, C, D with WS_GROUP
// on A and D, the group of C is A, B, C: the next item after C is A, the previous one is B.
CWnd* CDialogWnd::GetNextDlgGroupItem(CWnd* pCtl, BOOL bPrevious) const
{
    std::vector<CWnd*> vecChildren = GetChildren();
    auto it = std::find(vecChildren.begin(), vecChildren.end(), pCtl);
    if (it == vecChildren.end())
        return nullptr;
    size_t nFirst = (size_t)(it - vecChildren.begin());
    // Stops at the first child even if that has no WS_GROUP, so controls before the first mark
    // form a group too.
    while (nFirst > 0 && !(vecChildren[nFirst]->GetStyle() & WS_GROUP))
        --nFirst;
    size_t nEnd = nFirst + 1;
    while (nEnd < vecChildren.size() && !(vecChildren[nEnd]->GetStyle() & WS_GROUP))
        ++nEnd;
    std::vector<CWnd*> vecGroup(vecChildren.begin() + (ptrdiff_t)nFirst,
                                vecChildren.begin() + (ptrdiff_t)nEnd);
    const size_t nCount = vecGroup.size();
    const size_t nSelf =
        (size_t)(std::find(vecGroup.begin(), vecGroup.end(), pCtl) - vecGroup.begin());
    for (size_t n = 1; n < nCount; ++n)
    {
        // Adding nCount before subtracting n keeps the unsigned index from going below zero.
        CWnd* pCandidate =
            vecGroup[bPrevious ? (nSelf + nCount - n) % nCount : (nSelf + n) % nCount];
        if ((pCandidate->GetStyle() & WS_VISIBLE) && pCandidate->IsWindowEnabled())
            return pCandidate;
    }
    // No other item can be used, so the control is its own neighbour.
    return pCtl;
}

CWnd* CDialogWnd::GetNextDlgTabItem(CWnd* pCtl, BOOL bPrevious) const
{
    std::vector<CWnd*> vecChildren = GetChildren();
    const size_t nCount = vecChildren.size();
    if (nCount == 0)
        return nullptr;
    // A null or foreign pCtl is not found. With 5 children the forward search then starts at 4, so
    // its first candidate is (4 + 1) % 5 = 0; the backward one starts at 0 and first tries 4.
    auto it = std::find(vecChildren.begin(), vecChildren.end(), pCtl);
    // Without a starting control the search starts before the first one.
    const size_t nSelf =
        it == vecChildren.end() ? (bPrevious ? 0 : nCount - 1) : (size_t)(it - vecChildren.begin());
    // Running up to and including nCount tries pCtl itself last, so a sole tab stop is answered
    // again; null means there is none.
    for (size_t n = 1; n <= nCount; ++n)
    {
        CWnd* pCandidate =
            vecChildren[bPrevious ? (nSelf + nCount - n) % nCount : (nSelf + n) % nCount];
        // CDialog asks for the first tab stop while the dialog is still hidden, so what counts is
        // the control's own WS_VISIBLE style.
        if ((pCandidate->GetStyle() & WS_TABSTOP) && (pCandidate->GetStyle() & WS_VISIBLE) &&
            pCandidate->IsWindowEnabled())
            return pCandidate;
    }
    return nullptr;
}

void CDialogWnd::GotoDlgCtrl(CWnd* pCtl)
{
    if (pCtl == nullptr)
        return;
    pCtl->SetFocus();
    // Selects the whole text, so that typing replaces it.
    if (auto* pEdit = dynamic_cast<CEdit*>(pCtl))
        pEdit->SetSel(0, -1);
}

CWnd* CDialogWnd::DefaultButton() const
{
    for (CWnd* pChild : GetChildren())
    {
        auto* pButton = dynamic_cast<CButton*>(pChild);
        // The first one in child order counts if several have the style.
        if (pButton != nullptr && (pButton->GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return pButton;
    }
    return nullptr;
}

// Answers whether the key was used up. That includes keys that had no effect because their button
// is disabled, so they are not handled a second time elsewhere.
bool CDialogWnd::HandleDialogKey(int nVirtKey, bool bShift, CWnd* pFrom)
{
    switch (nVirtKey)
    {
    case VK_RETURN:
    {
        CWnd* pButton = nullptr;
        // Enter on a focused push button presses that button; from other controls it goes to the
        // default button.
        auto* pFromButton = dynamic_cast<CButton*>(pFrom);
        if (pFromButton != nullptr && pFromButton->IsPushButton())
            pButton = pFromButton;
        else
            pButton = DefaultButton();
        // Without a default button Enter still means IDOK. An OK button, if there is one, is then
        // looked up as the sender and for the test whether it is enabled.
        UINT nID = IDOK;
        if (pButton != nullptr)
            nID = (UINT)pButton->GetDlgCtrlID();
        else
            pButton = GetDlgItem(IDOK);
        if (pButton != nullptr && !pButton->IsWindowEnabled())
            return true;
        // Sent as the command a click would send, so OnCommand and its handlers need no case for
        // keys.
        SendMessage(WM_COMMAND, MAKEWPARAM((WORD)nID, (WORD)BN_CLICKED), (LPARAM)pButton);
        return true;
    }
    case VK_ESCAPE:
    {
        // A disabled Cancel button blocks Escape, and with it the closing of a CDialog, which
        // comes through here. With no such button the command goes out with a null sender.
        CWnd* pCancel = GetDlgItem(IDCANCEL);
        if (pCancel != nullptr && !pCancel->IsWindowEnabled())
            return true;
        SendMessage(WM_COMMAND, MAKEWPARAM((WORD)IDCANCEL, (WORD)BN_CLICKED), (LPARAM)pCancel);
        return true;
    }
    case VK_TAB:
        // GotoDlgCtrl ignores null, so Tab is used up without effect when there is no tab stop.
        GotoDlgCtrl(GetNextDlgTabItem(pFrom, bShift ? TRUE : FALSE));
        return true;
    default:
        return false;
    }
}

BOOL CDialogWnd::UpdateData(BOOL bSaveAndValidate)
{
    // One exchange object lives for the whole run, so a failure in one DDX call is seen by those
    // after it. Members read before the failing call keep their new values.
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return dx.HasFailed() ? FALSE : TRUE;
}

void CDialogWnd::SetCommandHandler(UINT nID, UINT nCode, std::function<void()> fnHandler)
{
    // WM_COMMAND carries id and code in 16 bits each, and OnCommand looks up exactly those, so the
    // key is cut to the same width. Each pair has one handler: a later one replaces it, an empty
    // one removes it.
    const auto kKey = std::make_pair(nID & 0xFFFF, nCode & 0xFFFF);
    if (fnHandler)
        m_mapCommands[kKey] = std::move(fnHandler);
    else
        m_mapCommands.erase(kKey);
}

void CDialogWnd::SetNotifyHandler(UINT nID, UINT nCode,
                                  std::function<void(NMHDR* pHeader, LRESULT* pResult)> fnHandler)
{
    // Not cut to 16 bits as commands are: the notification header carries both values in full, and
    // the usual codes are negative numbers held in a UINT.
    const auto kKey = std::make_pair(nID, nCode);
    if (fnHandler)
        m_mapNotifies[kKey] = std::move(fnHandler);
    else
        m_mapNotifies.erase(kKey);
}

BOOL CDialogWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    auto it = m_mapCommands.find(std::make_pair((UINT)LOWORD(wParam), (UINT)HIWORD(wParam)));
    if (it == m_mapCommands.end())
        return FALSE;
    // The handler may replace itself while it runs.
    std::function<void()> fnHandler = it->second;
    fnHandler();
    // TRUE also keeps CDialog from running its own OK or Cancel handling for this command.
    return TRUE;
}

BOOL CDialogWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader == nullptr)
        return FALSE;
    auto it = m_mapNotifies.find(std::make_pair((UINT)pHeader->idFrom, pHeader->code));
    if (it == m_mapNotifies.end())
        return FALSE;
    // Copied for the same reason as in OnCommand: changing the map during the call must not
    // destroy the function that is running.
    auto fnHandler = it->second;
    fnHandler(pHeader, pResult);
    return TRUE;
}

void CDialogWnd::OnPaint()
{
    // Nothing of its own: the erased face is the picture.
    CPaintDC dc(this);
}

LRESULT CDialogWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COMMAND:
        OnCommand(wParam, lParam);
        return 0;
    case WM_NOTIFY:
    {
        // What WM_NOTIFY answers if no handler is found or the handler leaves the result alone.
        LRESULT lResult = 0;
        OnNotify(wParam, lParam, &lResult);
        return lResult;
    }
    // A position of -3 arrives as the word 0xFFFD and is passed on as (UINT)-3, which the receiver
    // casts back to int. Positions outside -32768 to 32767 do not fit into the message.
    case WM_HSCROLL:
    case WM_VSCROLL:
    {
        // Positions come sign-extended, so that a trackbar below 0 reads right.
        const UINT nPos = (UINT)(int)(SHORT)HIWORD(wParam);
        auto* pBar = reinterpret_cast<CWnd*>(lParam);
        if (message == WM_HSCROLL)
            OnHScroll(LOWORD(wParam), nPos, pBar);
        else
            OnVScroll(LOWORD(wParam), nPos, pBar);
        return 0;
    }
    // These messages are numbered in a row from WM_CTLCOLORMSGBOX, so the difference is the
    // CTLCOLOR_ value: 0 for a message box, 1 for an edit, 6 for a static.
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return (LRESULT)OnCtlColor(reinterpret_cast<CDC*>(wParam), reinterpret_cast<CWnd*>(lParam),
                                   message - WM_CTLCOLORMSGBOX);
    case WM_ERASEBKGND:
    {
        auto* pDC = reinterpret_cast<CDC*>(wParam);
        if (pDC == nullptr)
            return 0;
        RECT rcClient;
        GetClientRect(&rcClient);
        // Asking OnCtlColor lets a derived class change the background by answering another brush.
        // With no brush, or a hollow one, the standard face is painted so that the window does not
        // stay unerased.
        CBrush* pBrush = OnCtlColor(pDC, this, CTLCOLOR_DLG);
        if (pBrush != nullptr && pBrush->IsCreated() && !pBrush->IsHollow())
            pDC->FillRect(&rcClient, pBrush);
        else
            pDC->FillSolidRect(&rcClient, DIALOG_FACE);
        return 1;
    }
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_SIZE:
        OnSize((UINT)wParam, LOWORD((uintptr_t)lParam), HIWORD((uintptr_t)lParam));
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown((UINT)wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk((UINT)wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return CWnd::DefWindowProc(message, wParam, lParam);
    case WM_KEYDOWN:
        // The key came to the dialog itself, so no control is passed on: Enter goes to the default
        // button and Tab starts from the ends of the tab order. The bit 0x8000 says that Shift is
        // down.
        if (HandleDialogKey((int)wParam, (GetKeyState(VK_SHIFT) & 0x8000) != 0, nullptr))
            return 0;
        return CWnd::DefWindowProc(message, wParam, lParam);
    case WM_GETFONT:
        return (LRESULT)GetFont();
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------
// Data exchange.

void CDataExchange::Fail(int nIDC)
{
    // The first failure keeps the id and the focus; later ones change nothing.
    if (m_bFailed)
        return;
    m_bFailed = true;
    m_nFailedId = nIDC;
    if (m_pDlgWnd != nullptr)
        m_pDlgWnd->GotoDlgCtrl(m_pDlgWnd->GetDlgItem(nIDC));
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (pDX == nullptr || pDX->HasFailed() || pDX->m_pDlgWnd == nullptr)
        return;
    // DoDataExchange runs again with each UpdateData, and from the second run on the member is
    // already the control.
    if (pDX->m_pDlgWnd->GetDlgItem(nIDC) == &rControl)
        return;
    // A takeover that does not work is logged there but does not fail the exchange.
    pDX->m_pDlgWnd->ReplaceControl(nIDC, rControl);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX == nullptr || pDX->HasFailed() || pDX->m_pDlgWnd == nullptr)
        return;
    auto* pButton = dynamic_cast<CButton*>(pDX->m_pDlgWnd->GetDlgItem(nIDC));
    if (pButton == nullptr)
        return;
    if (pDX->m_bSaveAndValidate)
        value = pButton->GetCheck();
    else
        pButton->SetCheck(value);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX == nullptr || pDX->HasFailed() || pDX->m_pDlgWnd == nullptr)
        return;
    CWnd* pFirst = pDX->m_pDlgWnd->GetDlgItem(nIDC);
    if (pFirst == nullptr)
        return;
    std::vector<CWnd*> vecChildren = pDX->m_pDlgWnd->GetChildren();
    auto it = std::find(vecChildren.begin(), vecChildren.end(), pFirst);
    // Set before the search, so that -1 remains if no button is checked.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int nIndex = 0;
    for (auto itChild = it; itChild != vecChildren.end(); ++itChild)
    {
        // The first button normally carries WS_GROUP itself, so the mark ends the group only from
        // the second child on.
        if (itChild != it && ((*itChild)->GetStyle() & WS_GROUP))
            break;
        auto* pButton = dynamic_cast<CButton*>(*itChild);
        // Other controls between the radio buttons do not count: for radio, label, radio, the last
        // one has index 1.
        if (pButton == nullptr || !pButton->IsRadioButton())
            continue;
        if (pDX->m_bSaveAndValidate)
        {
            // The first checked button wins. In the other direction a value of -1 matches no index
            // and clears the whole group.
            if (pButton->GetCheck() == BST_CHECKED && value == -1)
                value = nIndex;
        }
        else
            pButton->SetCheck(nIndex == value ? BST_CHECKED : BST_UNCHECKED);
        ++nIndex;
    }
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX == nullptr || pDX->HasFailed() || pDX->m_pDlgWnd == nullptr)
        return;
    auto* pSlider = dynamic_cast<CSliderCtrl*>(pDX->m_pDlgWnd->GetDlgItem(nIDC));
    if (pSlider == nullptr)
        return;
    if (pDX->m_bSaveAndValidate)
        value = pSlider->GetPos();
    else
        pSlider->SetPos(value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value)
{
    if (pDX == nullptr || pDX->HasFailed() || pDX->m_pDlgWnd == nullptr ||
        pDX->m_pDlgWnd->GetDlgItem(nIDC) == nullptr)
        return;
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlgWnd->GetDlgItemText(nIDC);
    else
        pDX->m_pDlgWnd->SetDlgItemText(nIDC, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX == nullptr || pDX->HasFailed() || pDX->m_pDlgWnd == nullptr ||
        pDX->m_pDlgWnd->GetDlgItem(nIDC) == nullptr)
        return;
    if (!pDX->m_bSaveAndValidate)
    {
        // The cast to UINT is undone by the signed flag, so -5 is shown as "-5".
        pDX->m_pDlgWnd->SetDlgItemInt(nIDC, (UINT)value, TRUE);
        return;
    }
    BOOL bTranslated = FALSE;
    const int nValue = (int)pDX->m_pDlgWnd->GetDlgItemInt(nIDC, &bTranslated, TRUE);
    // The answer of 0 cannot tell a failure from a field holding 0, so the flag decides.
    if (!bTranslated)
    {
        // The message comes before Fail, so the focus is set after the box has closed. The member
        // keeps its old value.
        MessageBox(pDX->m_pDlgWnd, "Please enter an integer.", std::string(),
                   MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail(nIDC);
        return;
    }
    value = nValue;
}
