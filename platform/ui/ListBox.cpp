/*
 * Puts Win32 list box calls on top of a QListWidget, which holds the strings, the current row and
 * the item values; the class itself adds just one flag. Create hands CreateControl a function that
 * builds the widget and connects its signals to parent notices. Methods that change items or
 * selection raise the flag through CQuiet, which keeps those changes from being reported as the
 * user's. Without a widget the methods answer LB_ERR, and ResetContent does nothing.
 */
#include "platform/ui/ListBox.h"

#include "platform/ui/QtBridge.h"

#include <QListWidget>
#include <QVariant>

namespace
{
constexpr int ITEM_DATA_ROLE = Qt::UserRole;

// Marks the program's own changes for the time of one call.
class CQuiet
{
public:
    // The old value is kept and put back, rather than false, so a guard inside another does not
    // end the outer one early.
    explicit CQuiet(bool& bFlag) : m_bFlag(bFlag), m_bWas(bFlag) { m_bFlag = true; }
    ~CQuiet() { m_bFlag = m_bWas; }

private:
    bool& m_bFlag;
    bool m_bWas;
};
} // namespace

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(
        WC_LISTBOX, std::string(), dwStyle, rect, pParentWnd, nID,
        [this, dwStyle](QWidget* pClient) -> QWidget*
        {
            auto* pList = new QListWidget(pClient);
            pList->setSelectionMode(QAbstractItemView::SingleSelection);
            // The style is read once, here: without LBS_NOTIFY neither signal is connected and the
            // parent gets no notices.
            if (dwStyle & LBS_NOTIFY)
            {
                QObject::connect(pList, &QListWidget::currentRowChanged, pList,
                                 [fn = Guard(
                                      [this]
                                      {
                                          // Qt emits currentRowChanged for changes made by code as
                                          // well, so the flag is what tells the two apart.
                                          if (!m_bSettingSelection)
                                              NotifyParent(LBN_SELCHANGE);
                                      })](int) { fn(); });
                QObject::connect(
                    pList, &QListWidget::itemDoubleClicked, pList,
                    [fn = Guard([this] { NotifyParent(LBN_DBLCLK); })](QListWidgetItem*) { fn(); });
            }
            return pList;
        });
}

QListWidget* CListBox::Widget() const
{
    return qobject_cast<QListWidget*>(GetControlWidget());
}

int CListBox::AddString(const std::string& strItem)
{
    QListWidget* pList = Widget();
    if (pList == nullptr)
        return LB_ERR;
    CQuiet kQuiet(m_bSettingSelection);
    int nIndex = pList->count();
    if (GetStyle() & LBS_SORT)
    {
        const QString kItem = ToQString(strItem);
        nIndex = 0;
        // Stops at the first item that sorts after the new one, so equal strings keep their order
        // of adding: "pear" added to "apple", "Pear" goes in at index 2. The scan relies on the
        // items being in order already.
        while (nIndex < pList->count() &&
               QString::compare(pList->item(nIndex)->text(), kItem, Qt::CaseInsensitive) <= 0)
            ++nIndex;
    }
    pList->insertItem(nIndex, ToQString(strItem));
    return nIndex;
}

int CListBox::InsertString(int nIndex, const std::string& strItem)
{
    QListWidget* pList = Widget();
    if (pList == nullptr || nIndex > pList->count())
        return LB_ERR;
    CQuiet kQuiet(m_bSettingSelection);
    // A negative index appends. The place given is used even with LBS_SORT, so an insert here can
    // break the order AddString relies on.
    if (nIndex < 0)
        nIndex = pList->count();
    pList->insertItem(nIndex, ToQString(strItem));
    return nIndex;
}

int CListBox::DeleteString(UINT nIndex)
{
    QListWidget* pList = Widget();
    // The index is unsigned, so a caller's -1 becomes a huge value and is refused here.
    if (pList == nullptr || nIndex >= (UINT)pList->count())
        return LB_ERR;
    CQuiet kQuiet(m_bSettingSelection);
    // takeItem gives up the list's ownership of the item, so it must be deleted here.
    delete pList->takeItem((int)nIndex);
    return pList->count();
}

void CListBox::ResetContent()
{
    if (QListWidget* pList = Widget())
    {
        CQuiet kQuiet(m_bSettingSelection);
        pList->clear();
    }
}

int CListBox::GetCount() const
{
    QListWidget* pList = Widget();
    return pList != nullptr ? pList->count() : LB_ERR;
}

int CListBox::SetCurSel(int nSelect)
{
    QListWidget* pList = Widget();
    if (pList == nullptr)
        return LB_ERR;
    CQuiet kQuiet(m_bSettingSelection);
    // A bad index clears the selection as well as failing; the earlier selection is not kept.
    if (nSelect < 0 || nSelect >= pList->count())
    {
        pList->setCurrentRow(-1);
        pList->clearSelection();
        return LB_ERR;
    }
    pList->setCurrentRow(nSelect);
    return nSelect;
}

int CListBox::GetCurSel() const
{
    // One item at most is selected: the current one, which the list moves
    // first when the user picks another.
    QListWidget* pList = Widget();
    if (pList == nullptr || pList->currentRow() < 0)
        return LB_ERR;
    return pList->currentRow();
}

int CListBox::GetText(int nIndex, std::string& strText) const
{
    QListWidget* pList = Widget();
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->count())
        return LB_ERR;
    strText = FromQString(pList->item(nIndex)->text());
    return (int)strText.size();
}

int CListBox::GetTextLen(int nIndex) const
{
    // The length is in bytes of the std::string, not in characters.
    std::string strText;
    return GetText(nIndex, strText);
}

int CListBox::FindStringExact(int nStartAfter, const std::string& strText) const
{
    QListWidget* pList = Widget();
    if (pList == nullptr)
        return LB_ERR;
    const QString kText = ToQString(strText);
    const int nCount = pList->count();
    // The search starts after the given item and wraps round to end with it: among 5 items,
    // starting after 3 visits 4, 0, 1, 2, 3. An empty list skips the loop, so the modulo never
    // sees a zero count.
    const int nFirst = nStartAfter < 0 || nStartAfter >= nCount ? 0 : nStartAfter + 1;
    for (int n = 0; n < nCount; ++n)
    {
        const int nIndex = (nFirst + n) % nCount;
        if (QString::compare(pList->item(nIndex)->text(), kText, Qt::CaseInsensitive) == 0)
            return nIndex;
    }
    return LB_ERR;
}

int CListBox::SelectString(int nStartAfter, const std::string& strText)
{
    const int nIndex = FindStringExact(nStartAfter, strText);
    if (nIndex != LB_ERR)
        SetCurSel(nIndex);
    return nIndex;
}

int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    QListWidget* pList = Widget();
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->count())
        return LB_ERR;
    pList->item(nIndex)->setData(ITEM_DATA_ROLE, QVariant::fromValue<qulonglong>(dwItemData));
    return 0;
}

DWORD_PTR CListBox::GetItemData(int nIndex) const
{
    QListWidget* pList = Widget();
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->count())
        return (DWORD_PTR)LB_ERR;
    // An item whose value was never set answers 0, as an empty QVariant converts to 0.
    return (DWORD_PTR)pList->item(nIndex)->data(ITEM_DATA_ROLE).toULongLong();
}
