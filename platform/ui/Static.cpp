/*
 * Backs a Win32-style static control with a QLabel. Create makes the label, and Shape gives it
 * what follows from the style alone: alignment and wrapping for texts, colours and frames for the
 * rest. The content comes afterwards, by OnTextChanged for the text kinds or by SetBitmap, and
 * neither touches the label before it exists. Presses reach the parent as notifications through
 * DefWindowProc.
 */
#include "platform/ui/Static.h"

#include "platform/ui/QtBridge.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace
{
// The type bits hold one number, not separate flags, so kinds are compared for equality after
// masking: SS_CENTER | SS_NOTIFY is 0x101, and the mask leaves 1, SS_CENTER.
DWORD Kind(DWORD dwStyle)
{
    return dwStyle & SS_TYPEMASK;
}

bool IsTextKind(DWORD dwKind)
{
    return dwKind == SS_LEFT || dwKind == SS_CENTER || dwKind == SS_RIGHT || dwKind == SS_SIMPLE ||
           dwKind == SS_LEFTNOWORDWRAP;
}

QColor FrameColour(DWORD dwKind)
{
    switch (dwKind)
    {
    case SS_GRAYFRAME:
    case SS_GRAYRECT:
        return QColor(128, 128, 128);
    case SS_WHITEFRAME:
    case SS_WHITERECT:
        return QColor(255, 255, 255);
    case SS_ETCHEDFRAME:
        return QColor(160, 160, 160);
    // Black frames and rectangles land here, and so does a kind that is not listed.
    default:
        return QColor(0, 0, 0);
    }
}

void Shape(QLabel* pLabel, DWORD dwStyle)
{
    const DWORD dwKind = Kind(dwStyle);
    if (IsTextKind(dwKind))
    {
        Qt::Alignment kAlign = dwKind == SS_CENTER  ? Qt::AlignHCenter
                               : dwKind == SS_RIGHT ? Qt::AlignRight
                                                    : Qt::AlignLeft;
        kAlign |= (dwStyle & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
        pLabel->setAlignment(kAlign);
        pLabel->setWordWrap(dwKind == SS_LEFT || dwKind == SS_CENTER || dwKind == SS_RIGHT);
        // By default QLabel guesses the format, and a text with tags in it would be shown as rich
        // text.
        pLabel->setTextFormat(Qt::PlainText);
        return;
    }
    if (dwKind == SS_BITMAP)
    {
        pLabel->setAlignment((dwStyle & SS_CENTERIMAGE) ? Qt::AlignCenter
                                                        : Qt::AlignLeft | Qt::AlignTop);
        return;
    }
    // Frames and filled rectangles.
    QPalette kPalette = pLabel->palette();
    // A box frame is drawn in WindowText and a filled background in Window, so setting both serves
    // either shape.
    kPalette.setColor(QPalette::WindowText, FrameColour(dwKind));
    kPalette.setColor(QPalette::Window, FrameColour(dwKind));
    pLabel->setPalette(kPalette);
    if (dwKind == SS_BLACKRECT || dwKind == SS_GRAYRECT || dwKind == SS_WHITERECT)
        pLabel->setAutoFillBackground(true);
    else
    {
        pLabel->setFrameShape(QFrame::Box);
        pLabel->setLineWidth(1);
    }
}
} // namespace

BOOL CStatic::Create(const std::string& strText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID)
{
    bool bCreated = CreateControl(WC_STATIC, strText, dwStyle, rect, pParentWnd, nID,
                                  [dwStyle](QWidget* pClient) -> QWidget*
                                  {
                                      auto* pLabel = new QLabel(pClient);
                                      Shape(pLabel, dwStyle);
                                      return pLabel;
                                  });
    if (!bCreated)
        return FALSE;
    SetClickThrough(!(dwStyle & SS_NOTIFY));
    OnTextChanged(strText);
    return TRUE;
}

HBITMAP CStatic::SetBitmap(HBITMAP hBitmap)
{
    HBITMAP hPrevious = m_hBitmap;
    m_hBitmap = hBitmap;
    auto* pLabel = qobject_cast<QLabel*>(GetControlWidget());
    if (pLabel == nullptr)
        return hPrevious;
    // A null or empty bitmap clears the picture, though the handle is still remembered for the
    // next call to answer.
    if (hBitmap == nullptr || !hBitmap->IsCreated())
    {
        pLabel->setPixmap(QPixmap());
        return hPrevious;
    }
    // This QImage only borrows the bitmap's memory, hence the copy() below. The stride is passed
    // because a row may be longer than width * 3 bytes.
    QImage kImage(hBitmap->GetBits(), hBitmap->GetWidth(), hBitmap->GetHeight(),
                  hBitmap->GetStride(), QImage::Format_BGR888);
    pLabel->setPixmap(QPixmap::fromImage(kImage.copy()));
    if (!(GetStyle() & SS_CENTERIMAGE))
    {
        // Win32 sizes a picture control to its bitmap.
        RECT rect;
        // The rectangle comes in screen coordinates but a child is moved in its parent's: with the
        // parent's client area at (100, 50), a control at (120, 80) stays at (20, 30).
        GetWindowRect(&rect);
        if (CWnd* pParent = GetParent())
            pParent->ScreenToClient(&rect);
        MoveWindow(rect.left, rect.top, hBitmap->GetWidth(), hBitmap->GetHeight());
    }
    return hPrevious;
}

LRESULT CStatic::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = CControlWnd::DefWindowProc(message, wParam, lParam);
    if (GetStyle() & SS_NOTIFY)
    {
        if (message == WM_LBUTTONDOWN)
            NotifyParent(STN_CLICKED);
        else if (message == WM_LBUTTONDBLCLK)
            NotifyParent(STN_DBLCLK);
    }
    return lResult;
}

void CStatic::OnTextChanged(const std::string& strText)
{
    // Kinds that are not texts ignore the text, since setText would throw away a label's picture.
    auto* pLabel = qobject_cast<QLabel*>(GetControlWidget());
    if (pLabel == nullptr || !IsTextKind(Kind(GetStyle())))
        return;
    pLabel->setText(ToQString((GetStyle() & SS_NOPREFIX) ? strText : StripMnemonics(strText)));
}
