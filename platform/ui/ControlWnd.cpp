/*
 * Ties each control window to the Qt widget that does its work. CreateControl builds the child
 * window, then a CControlBridge owned by the client widget, then the widget itself, and the bridge
 * sees the events of all three widgets first. A mouse button goes out as a window message, and
 * DefWindowProc marks it when nobody took it, which is what lets the widget have it. Notices
 * travel the other way, through NotifyParent and SendNotify to the parent. Either side may be
 * destroyed first, even inside a message handler, so control and bridge clear each other's
 * pointers and callbacks check Owner() before they run.
 */
#include "platform/ui/ControlWnd.h"

#include "platform/gdi/Brush.h"
#include "platform/ui/ControlBridge.h"
#include "platform/ui/DialogWnd.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/TextDC.h"
#include "platform/ui/WndClass.h"

#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPalette>

#include <cmath>

namespace
{
// A class that is already registered under the name is left as it stands, so only the first
// control of a kind registers it. CS_DBLCLKS is the Win32 class style that asks for double-click
// messages.
void EnsureControlClass(const char* pszClassName)
{
    WNDCLASSINFO kInfo;
    if (!FindWndClass(pszClassName, kInfo))
        RegisterWndClass(pszClassName, CS_DBLCLKS, nullptr, nullptr);
}

// COLORREF keeps red in the low byte while Qt's packed colours keep blue there, so the channels
// are passed one by one: 0x000000FF becomes QColor(255, 0, 0), pure red.
QColor ToQColor(COLORREF kColor)
{
    return QColor(GetRValue(kColor), GetGValue(kColor), GetBValue(kColor));
}

// The dialog or form whose keys a control's Enter, Escape and Tab are.
CDialogWnd* DialogHostOf(CWnd* pControl)
{
    // The search starts above the control and steps over parents of other kinds, so the nearest
    // dialog wins when dialogs are nested.
    for (CWnd* pWnd = pControl->GetParent(); pWnd != nullptr; pWnd = pWnd->GetParent())
    {
        if (auto* pHost = dynamic_cast<CDialogWnd*>(pWnd))
            return pHost;
    }
    return nullptr;
}
} // namespace

// "Save && E&xit" becomes "Save & Exit": the first pair writes one '&' and skips its second half,
// and the lone one before 'x' writes nothing. Pairs are taken from the left, so "&&&x" gives "&x",
// and a single '&' at the very end is dropped.
std::string StripMnemonics(const std::string& strText)
{
    std::string strOut;
    strOut.reserve(strText.size());
    for (size_t i = 0; i < strText.size(); ++i)
    {
        if (strText[i] == '&')
        {
            if (i + 1 < strText.size() && strText[i + 1] == '&')
            {
                strOut += '&';
                ++i;
            }
            continue;
        }
        strOut += strText[i];
    }
    return strOut;
}

// ---------------------------------------------------------------------------

CControlBridge::CControlBridge(CControlWnd* pControl, QWidget* pOuter, QWidget* pClient)
    : QObject(pClient), m_pControl(pControl), m_pOuter(pOuter), m_pClient(pClient)
{
    pOuter->installEventFilter(this);
    pClient->installEventFilter(this);
}

void CControlBridge::SetInner(QWidget* pInner)
{
    m_pInner = pInner;
    pInner->installEventFilter(this);
}

CControlBridge::~CControlBridge()
{
    // The client widget is this object's QObject parent, so Qt may delete the bridge while the
    // control lives on. Clearing the control's pointer keeps it from using a dead bridge. After
    // Forget() there is no control left to tell.
    if (m_pControl != nullptr)
        m_pControl->m_pBridge = nullptr;
}

CControlWnd* CControlBridge::Owner() const
{
    // A control whose window is gone (destroyed, or taken apart by Qt with
    // its parent) has nothing more to say.
    if (m_pControl == nullptr || !m_pControl->IsWindow())
        return nullptr;
    return m_pControl;
}

// Returning true ends the event here, and false lets it go on to its widget. The pointers compared
// are QPointers, so a widget that is already gone matches nothing.
bool CControlBridge::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (pObject == m_pOuter || pObject == m_pClient)
    {
        switch (pEvent->type())
        {
        case QEvent::Paint:
            // The window itself draws nothing: the parent shows through.
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // What the widget left is no message of the control's window.
            return true;
        case QEvent::Wheel:
            // The wheel goes on to the parent, as Win32's default does.
            pEvent->ignore();
            return true;
        case QEvent::Resize:
        {
            auto* pClient = qobject_cast<QWidget*>(m_pClient.data());
            QWidget* pInner = Inner();
            // Only the client's size counts. The outer widget's resize comes through here as well,
            // but the control's widget fills the client area, not the whole window.
            if (pObject == m_pClient && pClient != nullptr && pInner != nullptr)
                pInner->setGeometry(0, 0, pClient->width(), pClient->height());
            return false;
        }
        default:
            return false;
        }
    }
    if (pObject != m_pInner)
        return false;
    switch (pEvent->type())
    {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return FilterMouse(pEvent);
    case QEvent::KeyPress:
        return FilterKey(pEvent);
    case QEvent::FocusIn:
        // The widget can gain Qt's focus by a click or from code, without the control being asked.
        // Calling SetFocus here passes that on to the window layer.
        if (CControlWnd* pOwner = Owner())
            pOwner->SetFocus();
        return false;
    case QEvent::Paint:
        // The filter runs before the widget's own paint handler, so the palette set here is
        // already in place when the widget draws.
        ApplyCtlColor();
        return false;
    case QEvent::PaletteChange:
        // An inherited palette that changed may no longer show the parent's
        // answer: the next paint asks again.
        m_bLookApplied = false;
        return false;
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        LosePress();
        return false;
    case QEvent::EnabledChange:
        // EnabledChange comes for both directions, and only disabling takes the release away from
        // a held press.
        if (QWidget* pInner = Inner(); pInner != nullptr && !pInner->isEnabled())
            LosePress();
        if (CControlWnd* pOwner = Owner())
            pOwner->OnWidgetLookChanged();
        return false;
    case QEvent::Show:
    case QEvent::Resize:
        if (CControlWnd* pOwner = Owner())
            pOwner->OnWidgetLookChanged();
        return false;
    default:
        return false;
    }
}

// Sends the button event to the control as a window message and answers whether the widget must
// not see it. Buttons other than left, right and middle have no message here and go straight to
// the widget.
bool CControlBridge::FilterMouse(QEvent* pEvent)
{
    CControlWnd* pOwner = Owner();
    if (pOwner == nullptr)
        return false;
    auto* pMouse = static_cast<QMouseEvent*>(pEvent);
    UINT message = 0;
    const bool bDown = pEvent->type() == QEvent::MouseButtonPress;
    const bool bDouble = pEvent->type() == QEvent::MouseButtonDblClick;
    switch (pMouse->button())
    {
    case Qt::LeftButton:
        message = bDouble ? WM_LBUTTONDBLCLK : bDown ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        break;
    case Qt::RightButton:
        message = bDouble ? WM_RBUTTONDBLCLK : bDown ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        break;
    case Qt::MiddleButton:
        message = bDouble ? WM_MBUTTONDBLCLK : bDown ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        break;
    default:
        return false;
    }
    NoteInput(pMouse->buttons(), pMouse->modifiers());
    const QPointF ptPosition = pMouse->position();
    QPointer<CControlBridge> pGuard(this);
    // Cleared before the message goes out: a release handler that hides or disables the control
    // leads to LosePress, which would otherwise report a lost capture for a press that has just
    // ended normally.
    if (message == WM_LBUTTONUP)
        m_bPressHeld = false;
    // The flag is an answer to this one message. Left over from an earlier click, it would let the
    // widget handle a button that a subclass has taken.
    pOwner->m_bMouseDefault = false;
    // During a drag the point can lie left of or above the widget. Rounding down turns -0.4 into
    // -1, still outside, where a plain cast would give 0 and put it inside the client area.
    pOwner->SendMessage(
        message, ToMouseKeyFlags(pMouse->buttons(), pMouse->modifiers()),
        MakePointLParam((int)std::floor(ptPosition.x()), (int)std::floor(ptPosition.y())));
    // The handler may have destroyed the control or its window. The guard is tested first because
    // Owner() reads a member of the bridge, and the event ends here since the widget may be gone
    // too.
    if (pGuard.isNull() || Owner() != pOwner)
        return true;
    // Qt reports the second press of a double click as MouseButtonDblClick, followed by a release
    // of its own, so it starts a held press just as a single press does.
    if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) && pOwner->m_bMouseDefault)
        m_bPressHeld = true;
    // Only what reached the default handling goes on to the widget.
    return !pOwner->m_bMouseDefault;
}

void CControlBridge::LosePress()
{
    if (!m_bPressHeld)
        return;
    // Reset before sending, so that a handler which hides or disables the widget again cannot
    // cause a second WM_CAPTURECHANGED for the same press.
    m_bPressHeld = false;
    if (CControlWnd* pOwner = Owner())
        pOwner->SendMessage(WM_CAPTURECHANGED, 0, 0);
}

// Only Enter, Escape and Tab are offered to the dialog. Other keys, and these three when no dialog
// is among the parents, stay with the widget.
bool CControlBridge::FilterKey(QEvent* pEvent)
{
    CControlWnd* pOwner = Owner();
    if (pOwner == nullptr)
        return false;
    auto* pKey = static_cast<QKeyEvent*>(pEvent);
    int nVirtKey = 0;
    switch (pKey->key())
    {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        nVirtKey = VK_RETURN;
        break;
    case Qt::Key_Escape:
        nVirtKey = VK_ESCAPE;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        nVirtKey = VK_TAB;
        break;
    default:
        return false;
    }
    CDialogWnd* pHost = DialogHostOf(pOwner);
    if (pHost == nullptr)
        return false;
    // Qt usually delivers Shift+Tab as Key_Backtab, so that key counts as Tab with Shift held
    // whatever the modifiers say.
    const bool bShift =
        pKey->key() == Qt::Key_Backtab || (pKey->modifiers() & Qt::ShiftModifier) != 0;
    // True means the dialog used the key and the widget never sees it. With false the widget
    // handles it as usual.
    return pHost->HandleDialogKey(nVirtKey, bShift, pOwner);
}

QBrush CControlBridge::BrushOf(const CBrush* pBrush) const
{
    if (!pBrush->IsPattern())
        return QBrush(ToQColor(pBrush->GetColor()));
    const int nWidth = pBrush->GetPatternWidth();
    const int nHeight = pBrush->GetPatternHeight();
    QImage kImage(nWidth, nHeight, QImage::Format_RGB32);
    for (int y = 0; y < nHeight; ++y)
    {
        auto* pRow = reinterpret_cast<QRgb*>(kImage.scanLine(y));
        for (int x = 0; x < nWidth; ++x)
        {
            COLORREF k = pBrush->GetPatternPixel(x, y);
            pRow[x] = qRgb(GetRValue(k), GetGValue(k), GetBValue(k));
        }
    }
    // For a control at (10, 6) the shift is (-10, -6), so its top left pixel shows pattern pixel
    // (10, 6); with an 8 by 8 pattern that is (2, 6), the same one the parent has at that spot.
    QBrush kBrush(kImage);
    // The pattern lines up with the parent's client area, as a dialog's
    // background brush does.
    if (auto* pOuter = qobject_cast<QWidget*>(m_pOuter.data()))
        kBrush.setTransform(QTransform::fromTranslate(-pOuter->x(), -pOuter->y()));
    return kBrush;
}

// Asks the parent for the look through a temporary context: the text colour is read back from the
// context after the call, and the brush is the message's result. A kind whose message is 0 is
// never asked and keeps its palette.
void CControlBridge::ApplyCtlColor()
{
    CControlWnd* pOwner = Owner();
    QWidget* pInner = Inner();
    if (pOwner == nullptr || pInner == nullptr)
        return;
    const UINT message = pOwner->GetCtlColorMessage();
    CWnd* pParent = pOwner->GetParent();
    if (message == 0 || pParent == nullptr)
        return;
    CTextDC dc;
    QPointer<CControlBridge> pGuard(this);
    const LRESULT lBrush = pParent->SendMessage(message, (WPARAM)&dc, (LPARAM)pOwner);
    pInner = Inner();
    if (pGuard.isNull() || Owner() == nullptr || pInner == nullptr)
        return;
    const auto* pBrush = reinterpret_cast<const CBrush*>(lBrush);
    const QColor kText = ToQColor(dc.GetTextColor());
    const bool bFilled = pBrush != nullptr && pBrush->IsCreated() && !pBrush->IsHollow();
    const QBrush kFill = bFilled ? BrushOf(pBrush) : QBrush();
    // Changing the palette during a paint requests another paint, so an answer equal to the last
    // one applied ends here. The fill is compared only when there is one.
    if (m_bLookApplied && kText == m_kText && bFilled == m_bFilled &&
        (!bFilled || kFill == m_kFill))
        return;
    QPalette kPalette = pInner->palette();
    // Text colours are set for the active and inactive groups only, so a disabled control keeps
    // its disabled text colour. The fill below is set without a group and so covers the disabled
    // state as well.
    for (QPalette::ColorGroup eGroup : {QPalette::Active, QPalette::Inactive})
    {
        kPalette.setColor(eGroup, QPalette::WindowText, kText);
        kPalette.setColor(eGroup, QPalette::ButtonText, kText);
        kPalette.setColor(eGroup, QPalette::Text, kText);
    }
    if (bFilled)
    {
        kPalette.setBrush(QPalette::Window, kFill);
        kPalette.setBrush(QPalette::Base, kFill);
    }
    // The style keeps what it draws in Qt's pixmap cache under the palette's
    // identity, and every palette set is a new one: set on every control of
    // every dialog, the controls of each new dialog would be drawn and kept
    // anew until the cache is full. A control that already looks as asked
    // keeps the palette it inherits.
    if (kPalette != pInner->palette())
        pInner->setPalette(kPalette);
    pInner->setAutoFillBackground(bFilled);
    // Set after setPalette, not before: that call delivers PaletteChange at once, and the filter
    // answers it by clearing this flag.
    m_bLookApplied = true;
    m_kText = kText;
    m_bFilled = bFilled;
    m_kFill = kFill;
}

// ---------------------------------------------------------------------------

CControlWnd::~CControlWnd()
{
    if (m_pBridge != nullptr)
    {
        // From here Owner() answers null, so guarded and queued callbacks do nothing while the
        // rest of the control is taken apart, and the bridge will not write to this object later.
        m_pBridge->Forget();
        m_pBridge = nullptr;
    }
}

QWidget* CControlWnd::GetControlWidget() const
{
    return m_pBridge != nullptr ? m_pBridge->Inner() : nullptr;
}

// Fails without a living parent and when the control already has a window. The order of the steps
// matters: window, bridge, widget, event filter, and showing last.
BOOL CControlWnd::CreateControl(const char* pszClassName, const std::string& strText, DWORD dwStyle,
                                const RECT& rect, CWnd* pParentWnd, UINT nID,
                                const std::function<QWidget*(QWidget* pClient)>& fnMakeWidget)
{
    if (pParentWnd == nullptr || !pParentWnd->IsWindow() || IsWindow())
        return FALSE;
    EnsureControlClass(pszClassName);
    // The widget comes in before the window is shown, so that showing shows it.
    const bool bVisible = (dwStyle & WS_VISIBLE) != 0;
    // A control's scroll styles are the widget's own bars, not the window's.
    const DWORD dwBars = dwStyle & (WS_HSCROLL | WS_VSCROLL);
    if (!CWnd::Create(pszClassName, strText, (dwStyle | WS_CHILD) & ~(WS_VISIBLE | dwBars), rect,
                      pParentWnd, nID))
        return FALSE;
    // The bar styles were held back from Create so that the window makes no bars of its own. They
    // are added now so that the style still reports what the caller asked for.
    ModifyStyle(0, dwBars);
    QWidget* pOuter = GetWidget();
    QWidget* pClient = GetClientWidget();
    if (pOuter == nullptr || pClient == nullptr)
        return FALSE;
    // The client is no opaque paint buffer here: the widget draws, and where
    // it draws nothing the parent shows.
    pClient->setAttribute(Qt::WA_OpaquePaintEvent, false);
    pClient->setAttribute(Qt::WA_NoSystemBackground, false);
    // The bridge comes first, so that the widget's callbacks can be guarded.
    m_pBridge = new CControlBridge(this, pOuter, pClient);
    QWidget* pInner = fnMakeWidget(pClient);
    if (pInner == nullptr)
    {
        DestroyWindow();
        return FALSE;
    }
    pInner->setGeometry(0, 0, pClient->width(), pClient->height());
    pInner->show();
    // Focus given to the client widget is handed on to the control's widget, which is the one that
    // takes the keys.
    pClient->setFocusProxy(pInner);
    if (m_pBridge != nullptr)
        m_pBridge->SetInner(pInner);
    if (bVisible)
        ShowWindow(SW_SHOW);
    return TRUE;
}

// Mouse buttons end here and are not passed to CWnd; the mark tells FilterMouse that no subclass
// took the message. For WM_SETTEXT the window stores the text first, so OnTextChanged gets it as
// stored.
LRESULT CControlWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        m_bMouseDefault = true;
        return 0;
    case WM_SETTEXT:
    {
        LRESULT lResult = CWnd::DefWindowProc(message, wParam, lParam);
        OnTextChanged(GetWindowText());
        return lResult;
    }
    case WM_GETFONT:
        return (LRESULT)GetFont();
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// The attribute is set on the outer widget and covers its children, so neither the widget nor the
// filter sees the mouse and no button messages arise. Without a window the call does nothing, so
// it belongs after CreateControl.
void CControlWnd::SetClickThrough(bool bThrough)
{
    if (QWidget* pOuter = GetWidget())
        pOuter->setAttribute(Qt::WA_TransparentForMouseEvents, bThrough);
}

// Control 1001 (0x03E9) sending EN_CHANGE (0x0300) gives wParam 0x030003E9. The parent handles it
// before this returns and may destroy the control, so a caller that goes on needs an AliveCheck
// taken beforehand.
void CControlWnd::NotifyParent(UINT nCode)
{
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM((WORD)GetDlgCtrlID(), (WORD)nCode),
                             (LPARAM)this);
}

// The header must be the first member of the larger record, as in NMUPDOWN, since the parent gets
// only its address and casts it back. The call waits for the answer, so the record may live on the
// caller's stack. Without a parent the answer is 0.
LRESULT CControlWnd::SendNotify(NMHDR* pHeader, UINT nCode)
{
    CWnd* pParent = GetParent();
    if (pParent == nullptr || pHeader == nullptr)
        return 0;
    pHeader->hwndFrom = this;
    pHeader->idFrom = (UINT_PTR)GetDlgCtrlID();
    pHeader->code = nCode;
    return pParent->SendMessage(WM_NOTIFY, (WPARAM)GetDlgCtrlID(), (LPARAM)pHeader);
}

// The check holds the bridge and not the control, so it can be asked after the control is deleted.
// Taken before the bridge exists it answers false for good, which is why CreateControl makes the
// bridge before the widget.
std::function<bool()> CControlWnd::AliveCheck() const
{
    QPointer<CControlBridge> pBridge(m_pBridge);
    return [pBridge]() { return !pBridge.isNull() && pBridge->Owner() != nullptr; };
}

// The test is made once, before fn starts. If fn sends messages that may destroy the control, it
// has to check again itself.
std::function<void()> CControlWnd::Guard(std::function<void()> fn) const
{
    return [fnAlive = AliveCheck(), fn = std::move(fn)]()
    {
        if (fnAlive())
            fn();
    };
}

void CControlWnd::PostToWidget(std::function<void()> fn)
{
    if (m_pBridge == nullptr)
        return;
    // The bridge is also the context object of the queued call, and Qt drops such calls when their
    // context is deleted, so the plain pointer is not used after its end. The Owner() test covers
    // a bridge that outlives its control or window.
    CControlBridge* pBridge = m_pBridge;
    QMetaObject::invokeMethod(
        pBridge,
        [pBridge, fn = std::move(fn)]()
        {
            if (pBridge->Owner() != nullptr)
                fn();
        },
        Qt::QueuedConnection);
}

// Naming the base class skips the override above and with it OnTextChanged, which would set the
// text again in the widget the user is typing in.
void CControlWnd::StoreTextFromWidget(const std::string& strText)
{
    // The window's own text handling, without coming back to the widget.
    CWnd::DefWindowProc(WM_SETTEXT, 0, (LPARAM)strText.c_str());
}
