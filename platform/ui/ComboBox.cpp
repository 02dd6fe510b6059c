/*
 * Maps the Win32 combo box calls onto a QComboBox, which holds the items, their values and the
 * selection. Each method fetches the widget anew and answers with an error value or does nothing
 * when there is none. User actions travel the other way: Qt signals become CBN_ notifications to
 * the parent. The signals connected here are ones Qt emits for the user's actions, so changes made
 * by the program do not echo back.
 */
#include "platform/ui/ComboBox.h"

#include "platform/ui/QtBridge.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegion>
#include <QVariant>

#include <algorithm>

namespace
{
constexpr int ITEM_DATA_ROLE = Qt::UserRole;
} // namespace

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(
        WC_COMBOBOX, std::string(), dwStyle, rect, pParentWnd, nID,
        [this, dwStyle](QWidget* pClient) -> QWidget*
        {
            auto* pCombo = new QComboBox(pClient);
            // The low two bits select the kind: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
            // CBS_DROPDOWNLIST 3, the one without an edit field.
            const DWORD dwKind = dwStyle & 0x3;
            pCombo->setEditable(dwKind == CBS_DROPDOWN || dwKind == CBS_SIMPLE);
            // Otherwise Qt would add the typed text to the list when the user presses Enter.
            pCombo->setInsertPolicy(QComboBox::NoInsert);
            // activated reports a choice by the user; currentIndexChanged would fire for SetCurSel
            // too.
            QObject::connect(pCombo, &QComboBox::activated, pCombo,
                             [fn = Guard([this] { NotifyParent(CBN_SELCHANGE); })](int) { fn(); });
            // lineEdit() is null for a combo that is not editable. The typed text is stored before
            // the parent is told, so a CBN_EDITCHANGE handler can already read it from the window.
            if (QLineEdit* pEdit = pCombo->lineEdit())
                QObject::connect(pEdit, &QLineEdit::textEdited, pCombo,
                                 [fn = Guard(
                                      [this, pEdit]
                                      {
                                          StoreTextFromWidget(FromQString(pEdit->text()));
                                          NotifyParent(CBN_EDITCHANGE);
                                      })](const QString&) { fn(); });
            return pCombo;
        });
}

QComboBox* CComboBox::Widget() const
{
    return qobject_cast<QComboBox*>(GetControlWidget());
}

int CComboBox::AddString(const std::string& strItem)
{
    QComboBox* pCombo = Widget();
    if (pCombo == nullptr)
        return CB_ERR;
    int nIndex = pCombo->count();
    // Finds the first item greater than the new one, so equal texts keep their order of arrival:
    // "pear" added to "Apple", "Pear" gets index 2. This counts on a sorted list, and InsertString
    // does not sort.
    if (GetStyle() & CBS_SORT)
    {
        const QString kItem = ToQString(strItem);
        nIndex = 0;
        while (nIndex < pCombo->count() &&
               QString::compare(pCombo->itemText(nIndex), kItem, Qt::CaseInsensitive) <= 0)
            ++nIndex;
    }
    pCombo->insertItem(nIndex, ToQString(strItem));
    return nIndex;
}

int CComboBox::InsertString(int nIndex, const std::string& strItem)
{
    QComboBox* pCombo = Widget();
    // An index equal to the count is allowed and appends, as a negative one does.
    if (pCombo == nullptr || nIndex > pCombo->count())
        return CB_ERR;
    if (nIndex < 0)
        nIndex = pCombo->count();
    pCombo->insertItem(nIndex, ToQString(strItem));
    return nIndex;
}

int CComboBox::DeleteString(UINT nIndex)
{
    QComboBox* pCombo = Widget();
    // The index is unsigned, so a -1 passed in becomes a huge value and is refused here.
    if (pCombo == nullptr || nIndex >= (UINT)pCombo->count())
        return CB_ERR;
    pCombo->removeItem((int)nIndex);
    return pCombo->count();
}

void CComboBox::ResetContent()
{
    if (QComboBox* pCombo = Widget())
        pCombo->clear();
}

int CComboBox::GetCount() const
{
    QComboBox* pCombo = Widget();
    return pCombo != nullptr ? pCombo->count() : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect)
{
    QComboBox* pCombo = Widget();
    if (pCombo == nullptr)
        return CB_ERR;
    if (nSelect < 0 || nSelect >= pCombo->count())
    {
        pCombo->setCurrentIndex(-1);
        return CB_ERR;
    }
    pCombo->setCurrentIndex(nSelect);
    return nSelect;
}

int CComboBox::GetCurSel() const
{
    QComboBox* pCombo = Widget();
    if (pCombo == nullptr || pCombo->currentIndex() < 0)
        return CB_ERR;
    return pCombo->currentIndex();
}

BOOL CComboBox::GetLBText(int nIndex, std::string& strText) const
{
    QComboBox* pCombo = Widget();
    if (pCombo == nullptr || nIndex < 0 || nIndex >= pCombo->count())
        return FALSE;
    strText = FromQString(pCombo->itemText(nIndex));
    return TRUE;
}

int CComboBox::GetLBTextLen(int nIndex) const
{
    std::string strText;
    // Counts the bytes of the converted string, not its characters.
    return GetLBText(nIndex, strText) ? (int)strText.size() : CB_ERR;
}

int CComboBox::FindStringExact(int nStartAfter, const std::string& strText) const
{
    QComboBox* pCombo = Widget();
    if (pCombo == nullptr)
        return CB_ERR;
    const QString kText = ToQString(strText);
    const int nCount = pCombo->count();
    // The search starts after nStartAfter and wraps round, as on Win32.
    const int nFirst = nStartAfter < 0 || nStartAfter >= nCount ? 0 : nStartAfter + 1;
    // With 3 items and nStartAfter 1 the order is 2, 0, 1, so the starting item is tried last. An
    // empty list skips the loop, and with it the division by nCount.
    for (int n = 0; n < nCount; ++n)
    {
        const int nIndex = (nFirst + n) % nCount;
        if (QString::compare(pCombo->itemText(nIndex), kText, Qt::CaseInsensitive) == 0)
            return nIndex;
    }
    return CB_ERR;
}

int CComboBox::SelectString(int nStartAfter, const std::string& strText)
{
    const int nIndex = FindStringExact(nStartAfter, strText);
    // A miss keeps the current selection; passing CB_ERR on to SetCurSel would clear it.
    if (nIndex != CB_ERR)
        SetCurSel(nIndex);
    return nIndex;
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    QComboBox* pCombo = Widget();
    if (pCombo == nullptr || nIndex < 0 || nIndex >= pCombo->count())
        return CB_ERR;
    // Stored as an unsigned 64-bit value so that a pointer fits without loss.
    pCombo->setItemData(nIndex, QVariant::fromValue<qulonglong>(dwItemData), ITEM_DATA_ROLE);
    return 0;
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const
{
    QComboBox* pCombo = Widget();
    if (pCombo == nullptr || nIndex < 0 || nIndex >= pCombo->count())
        return (DWORD_PTR)CB_ERR;
    // An item whose value was not set answers 0, since an empty QVariant converts to that.
    return (DWORD_PTR)pCombo->itemData(nIndex, ITEM_DATA_ROLE).toULongLong();
}

void CComboBox::OnTextChanged(const std::string& strText)
{
    QComboBox* pCombo = Widget();
    // setEditText does not emit textEdited, so no CBN_EDITCHANGE follows.
    if (pCombo != nullptr && pCombo->isEditable())
        pCombo->setEditText(ToQString(strText));
}

void CComboBox::OnWidgetLookChanged()
{
    QComboBox* pCombo = Widget();
    QWidget* pOuter = GetWidget();
    QWidget* pClient = GetClientWidget();
    if (pCombo == nullptr || pOuter == nullptr || pClient == nullptr)
        return;
    // Only the closed field is the window on the screen; the rest of the
    // template's height is the open list's.
    const int nHeight = std::min(pClient->height(), pCombo->sizeHint().height());
    if (pCombo->height() != nHeight || pCombo->width() != pClient->width())
        pCombo->setGeometry(0, 0, pClient->width(), nHeight);
    // The mask cuts the outer window down to the field: with a client height of 120 and a size
    // hint of 24, the lower 96 rows neither draw nor catch the mouse.
    pOuter->setMask(QRegion(0, 0, pOuter->width(), nHeight));
}
