/*
 * Implements the edit control on a QLineEdit, which Create builds from the style bits and the
 * other methods reach through Widget(). Text flows both ways: a change in the widget is stored in
 * the window and reported as EN_CHANGE, while OnTextChanged pushes the window's text into the
 * widget. m_bSettingText marks that second path so the text is not stored back.
 */
#include "platform/ui/Edit.h"

#include "platform/ui/QtBridge.h"

#include <QEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace
{
// Focus changes of the line edit become EN_SETFOCUS and EN_KILLFOCUS.
class CFocusWatch : public QObject
{
public:
    // The parent owns the filter, so it goes away with the line edit.
    CFocusWatch(QObject* pParent, std::function<void(bool)> fn) : QObject(pParent), m_fn(fn) {}

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::FocusIn)
            m_fn(true);
        else if (pEvent->type() == QEvent::FocusOut)
            m_fn(false);
        // The event is only observed; the line edit must still handle its own focus change.
        return false;
    }

private:
    std::function<void(bool)> m_fn;
};
} // namespace

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                   const std::string& strText)
{
    // The lambda holds strText by reference, so it has to run before Create returns.
    return CreateControl(
        WC_EDIT, strText, dwStyle, rect, pParentWnd, nID,
        [this, dwStyle, &strText](QWidget* pClient) -> QWidget*
        {
            // The initial text is set before textChanged is connected, so it sends no EN_CHANGE.
            auto* pEdit = new QLineEdit(ToQString(strText), pClient);
            pEdit->setReadOnly((dwStyle & ES_READONLY) != 0);
            if (dwStyle & ES_NUMBER)
                pEdit->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9]*")), pEdit));
            if (dwStyle & ES_PASSWORD)
                pEdit->setEchoMode(QLineEdit::Password);
            // ES_CENTER wins when both alignment bits are set.
            pEdit->setAlignment((dwStyle & ES_CENTER)  ? Qt::AlignHCenter
                                : (dwStyle & ES_RIGHT) ? Qt::AlignRight
                                                       : Qt::AlignLeft);
            QObject::connect(pEdit, &QLineEdit::textChanged, pEdit,
                             [fn = Guard(
                                  [this, pEdit]
                                  {
                                      if (!m_bSettingText)
                                          StoreTextFromWidget(FromQString(pEdit->text()));
                                      NotifyParent(EN_CHANGE);
                                  })] { fn(); });
            auto fnIn = Guard([this] { NotifyParent(EN_SETFOCUS); });
            auto fnOut = Guard([this] { NotifyParent(EN_KILLFOCUS); });
            pEdit->installEventFilter(
                new CFocusWatch(pEdit, [fnIn, fnOut](bool bIn) { bIn ? fnIn() : fnOut(); }));
            return pEdit;
        });
}

// Null when the control widget is missing or is not a QLineEdit; callers check for it.
QLineEdit* CEdit::Widget() const
{
    return qobject_cast<QLineEdit*>(GetControlWidget());
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly)
{
    if (Widget() == nullptr)
        return FALSE;
    Widget()->setReadOnly(bReadOnly != FALSE);
    // The style bit has to follow the widget, because GetCtlColorMessage reads ES_READONLY from
    // it.
    ModifyStyle(bReadOnly ? 0 : ES_READONLY, bReadOnly ? ES_READONLY : 0);
    return TRUE;
}

void CEdit::SetLimitText(UINT nMax)
{
    // Zero and anything above 32767 give 32767, so 100000 is clamped before the cast to int.
    if (Widget() != nullptr)
        Widget()->setMaxLength(nMax == 0 || nMax > 32767 ? 32767 : (int)nMax);
}

// Positions count UTF-16 units of the widget's text, not UTF-8 bytes. A negative start clears the
// selection and a negative end means the end of the text. With "hello", (1, -1) selects four
// characters from 1, and the reversed (4, 2) selects two from 2.
void CEdit::SetSel(int nStart, int nEnd)
{
    QLineEdit* pEdit = Widget();
    if (pEdit == nullptr)
        return;
    if (nStart < 0)
    {
        pEdit->deselect();
        return;
    }
    const int nLength = (int)pEdit->text().size();
    if (nEnd < 0 || nEnd > nLength)
        nEnd = nLength;
    nStart = std::min(nStart, nLength);
    pEdit->setSelection(std::min(nStart, nEnd), std::abs(nEnd - nStart));
}

// With no selection both values are the cursor position; without a widget both are 0.
void CEdit::GetSel(int& nStart, int& nEnd) const
{
    nStart = nEnd = 0;
    if (QLineEdit* pEdit = Widget())
    {
        if (pEdit->hasSelectedText())
        {
            nStart = pEdit->selectionStart();
            nEnd = nStart + (int)pEdit->selectedText().size();
        }
        else
            nStart = nEnd = pEdit->cursorPosition();
    }
}

void CEdit::ReplaceSel(const std::string& strText)
{
    // Replaces the selection, or inserts at the cursor when there is none; the resulting
    // textChanged stores the text and sends EN_CHANGE.
    if (QLineEdit* pEdit = Widget())
        pEdit->insert(ToQString(strText));
}

UINT CEdit::GetCtlColorMessage() const
{
    // A read-only or disabled edit asks as a static does on Win32.
    return (GetStyle() & ES_READONLY) || !IsWindowEnabled() ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
}

void CEdit::OnTextChanged(const std::string& strText)
{
    QLineEdit* pEdit = Widget();
    if (pEdit == nullptr)
        return;
    // setText emits textChanged before it returns, so the flag must be set around the call. The
    // parent still gets EN_CHANGE, but only when the text really differs.
    m_bSettingText = true;
    pEdit->setText(ToQString(strText));
    m_bSettingText = false;
}
