/*
 * Translates Qt input state, key codes and strings into the Win32 forms the window layer uses.
 * NoteInput builds on ToMouseKeyFlags and stores its result in CInputState; the other functions
 * keep no state. Key translation goes from the most specific case to the most general: keypad,
 * then contiguous ranges, then single keys.
 */
#include "platform/ui/QtBridge.h"

#include "platform/ui/InputState.h"

UINT ToMouseKeyFlags(Qt::MouseButtons kButtons, Qt::KeyboardModifiers kModifiers)
{
    UINT uFlags = 0;
    if (kButtons & Qt::LeftButton)
        uFlags |= MK_LBUTTON;
    if (kButtons & Qt::RightButton)
        uFlags |= MK_RBUTTON;
    if (kButtons & Qt::MiddleButton)
        uFlags |= MK_MBUTTON;
    if (kModifiers & Qt::ShiftModifier)
        uFlags |= MK_SHIFT;
    if (kModifiers & Qt::ControlModifier)
        uFlags |= MK_CONTROL;
    return uFlags;
}

void NoteInput(Qt::MouseButtons kButtons, Qt::KeyboardModifiers kModifiers)
{
    // NoModifier keeps MK_SHIFT and MK_CONTROL out of the button flags. The modifiers are passed
    // separately, with Alt, which ToMouseKeyFlags does not report.
    CInputState::SetButtons(ToMouseKeyFlags(kButtons, Qt::NoModifier));
    CInputState::SetModifiers((kModifiers & Qt::ShiftModifier) != 0,
                              (kModifiers & Qt::ControlModifier) != 0,
                              (kModifiers & Qt::AltModifier) != 0);
}

int ToVirtualKey(int nQtKey, Qt::KeyboardModifiers kModifiers)
{
    // Qt gives a keypad key the same code as its main-keyboard twin and tells them apart by this
    // modifier alone, so the keypad must be tested first. Key_5 becomes VK_NUMPAD0 + 5 with it and
    // '5' without it. Keypad keys not listed here, such as Enter, fall through to the common
    // mapping.
    const bool bKeypad = (kModifiers & Qt::KeypadModifier) != 0;
    if (bKeypad)
    {
        if (nQtKey >= Qt::Key_0 && nQtKey <= Qt::Key_9)
            return VK_NUMPAD0 + (nQtKey - Qt::Key_0);
        switch (nQtKey)
        {
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        case Qt::Key_Period:
        // The keypad's decimal key types a comma on some layouts.
        case Qt::Key_Comma:
            return VK_DECIMAL;
        default:
            break;
        }
    }
    // Win32 uses the capital letters and the digits themselves as virtual keys, so an offset into
    // the range is enough.
    if (nQtKey >= Qt::Key_A && nQtKey <= Qt::Key_Z)
        return 'A' + (nQtKey - Qt::Key_A);
    if (nQtKey >= Qt::Key_0 && nQtKey <= Qt::Key_9)
        return '0' + (nQtKey - Qt::Key_0);
    if (nQtKey >= Qt::Key_F1 && nQtKey <= Qt::Key_F24)
        return VK_F1 + (nQtKey - Qt::Key_F1);
    switch (nQtKey)
    {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Key_Backtab, while Win32 sees the same Tab key with Shift held.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    // Qt names the character typed and Win32 the key pressed, so both characters of one key on a
    // US layout share a case, here and in the pairs below.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return VK_OEM_PLUS;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return VK_OEM_MINUS;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return VK_OEM_COMMA;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return VK_OEM_2;
    // On the main keyboard "*" is Shift+8.
    case Qt::Key_Asterisk:
        return '8';
    default:
        return 0;
    }
}

QString ToQString(const std::string& str)
{
    // Passing the length keeps any zero bytes inside the text, which a plain C string would cut
    // off.
    return QString::fromUtf8(str.data(), (qsizetype)str.size());
}

std::string FromQString(const QString& str)
{
    return str.toStdString();
}
