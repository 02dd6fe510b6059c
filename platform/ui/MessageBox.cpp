#include "platform/ui/MessageBox.h"

#include "platform/ui/Cursor.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <utility>
#include <vector>

namespace
{
MessageBoxResponder& Responder()
{
    static MessageBoxResponder fnResponder;
    return fnResponder;
}

struct SButtonChoice
{
    QMessageBox::StandardButton kButton;
    int nId;
};

std::vector<SButtonChoice> ButtonsOf(UINT nType)
{
    switch (nType & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT},
                {QMessageBox::Retry, IDRETRY},
                {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconOf(UINT nType)
{
    switch (nType & MB_ICONMASK)
    {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The window a box of the owner's goes over. While another modal window (a
// dialog, a box) blocks the owner's, that one: the box blocks it in turn,
// and under it could neither be seen nor answered. This is MFC's safe owner,
// the owner's last active popup.
QWidget* OwnerWindow(QWidget* pWindow)
{
    QWidget* pModal = QApplication::activeModalWidget();
    if (pModal == nullptr)
        return pWindow;
    // A window the modal one owns is not blocked by it.
    for (QWidget* pAbove = pWindow; pAbove != nullptr; pAbove = pAbove->parentWidget())
    {
        if (pAbove == pModal)
            return pWindow;
    }
    if (pModal->windowModality() == Qt::ApplicationModal)
        return pModal;
    // A window-modal one blocks only the windows it is over.
    for (QWidget* pBelow = pModal->parentWidget(); pBelow != nullptr;
         pBelow = pBelow->parentWidget())
    {
        if (pBelow == pWindow)
            return pModal;
    }
    return pWindow;
}
} // namespace

MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder fnResponder)
{
    return std::exchange(Responder(), std::move(fnResponder));
}

int MessageBox(CWnd* pOwner, const std::string& strText, const std::string& strCaption, UINT nType)
{
    const std::string strTitle = strCaption.empty() ? std::string("Error") : strCaption;
    if (Responder())
        return Responder()(strText, strTitle, nType);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return 0;

    QWidget* pParent = nullptr;
    if (pOwner != nullptr && pOwner->GetWidget() != nullptr)
        pParent = OwnerWindow(pOwner->GetWidget()->window());
    QMessageBox kBox(IconOf(nType), ToQString(strTitle), ToQString(strText), QMessageBox::NoButton,
                     pParent);
    const std::vector<SButtonChoice> vecButtons = ButtonsOf(nType);
    int nEscapeId = vecButtons.size() == 1 ? vecButtons[0].nId : 0;
    for (const SButtonChoice& rkChoice : vecButtons)
    {
        QPushButton* pButton = kBox.addButton(rkChoice.kButton);
        if (rkChoice.nId == IDCANCEL)
        {
            kBox.setEscapeButton(pButton);
            nEscapeId = IDCANCEL;
        }
    }
    if (vecButtons.size() == 1)
        kBox.setEscapeButton(kBox.button(vecButtons[0].kButton));
    // MB_DEFBUTTON1..3: the button Enter presses; one past the buttons
    // leaves the first.
    const size_t nDefault = (nType & MB_DEFMASK) >> 8;
    kBox.setDefaultButton(qobject_cast<QPushButton*>(
        kBox.button(vecButtons[nDefault < vecButtons.size() ? nDefault : 0].kButton)));
    CModalCursorScope kCursor;
    kBox.exec();
    QAbstractButton* pClicked = kBox.clickedButton();
    for (const SButtonChoice& rkChoice : vecButtons)
    {
        if (pClicked != nullptr && pClicked == kBox.button(rkChoice.kButton))
            return rkChoice.nId;
    }
    return nEscapeId != 0 ? nEscapeId : vecButtons.back().nId;
}
