#pragma once
// Inside the window layer only: the conversions between the program's Win32
// vocabulary and Qt. Nothing outside platform/ui includes this header.

#include "platform/ui/Cursor.h"
#include "platform/ui/Icon.h"
#include "platform/ui/Messages.h"

#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <Qt>

#include <string>

class QWidget;
class CFont;

// MK_ flags of buttons held and of Shift and Ctrl.
UINT ToMouseKeyFlags(Qt::MouseButtons kButtons, Qt::KeyboardModifiers kModifiers);
// Updates CInputState from an input event's state.
void NoteInput(Qt::MouseButtons kButtons, Qt::KeyboardModifiers kModifiers);
// The virtual key of a Qt key (0 when none fits); the keypad's digits and
// operators become the VK_NUMPAD keys.
int ToVirtualKey(int nQtKey, Qt::KeyboardModifiers kModifiers);

QString ToQString(const std::string& str);
std::string FromQString(const QString& str);

// The Qt shape of a cursor; a null cursor is the blank one.
QCursor ToQCursor(HCURSOR hCursor);
// The Qt icon of an icon; a null icon is an empty one.
QIcon ToQIcon(HICON hIcon);
// Drops the Qt objects behind the icons before the application goes.
void ReleaseQtIcons();
// The widget whose pointer SetCursor shapes.
void SetCursorTarget(QWidget* pWidget);
QWidget* GetCursorTarget();
// Drops the Qt objects behind the cursors before the application goes.
void ReleaseQtCursors();

// The Qt font of a CFont, or the layer's default font for null or empty.
QFont ToQFont(const CFont* pFont);
