/*
 * Builds dialog resources as static data: item arrays feed templates, the templates are gathered
 * in a pointer list, and that list goes into the one table that UseTestModule registers. The table
 * holds pointers rather than copies of the templates, so everything here is an inline constant
 * with static storage. A test calls UseTestModule before it needs a template by id, and holds a
 * CScopedModalHook for as long as its own modal hook should be in force.
 */
#pragma once
// Templates of the dialog and form tests, registered once as a module of
// their own, and a scoped modal hook.

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ResourceModule.h"

#include <iterator>

namespace dialog_test
{
// Each template carries one of these as its nId. All of them end up in one table, so the values
// have to stay distinct.
constexpr UINT IDD_OPTIONS = 501;
constexpr UINT IDD_PANE = 502;
constexpr UINT IDD_FORM = 503;
constexpr UINT IDD_BROKEN = 504;
constexpr UINT IDD_FIELD = 505;

// Control ids need to be unique only inside one template. IDC_LABEL and IDC_STRENGTH appear in
// both the options dialog and the form, and 1052 is a radio button here but a static text in the
// pane.
constexpr UINT IDC_SHADOW = 1211;
constexpr UINT IDC_OPEN = 1052;
constexpr UINT IDC_CLOSED = 1053;
constexpr UINT IDC_FOLD = 1054;
constexpr UINT IDC_STRENGTH = 1215;
constexpr UINT IDC_COPIES = 1020;
constexpr UINT IDC_NAME = 1021;
constexpr UINT IDC_LABEL = 1205;
constexpr UINT IDC_NEXT = 1061;

// Array order is also tab and group order. WS_GROUP on Open starts the radio group and WS_GROUP on
// the trackbar ends it, so checking Fold clears Open and Closed but touches nothing else. A radio
// button added after the trackbar would fall outside that group.
inline const SDialogItemTemplate kOptionsItems[] = {
    {.nId = IDC_LABEL,
     .kind = DialogItemKind::Static,
     .x = 7,
     .y = 7,
     .cx = 100,
     .cy = 8,
     .dwStyle = WS_VISIBLE,
     .pszText = "Book Style :",
     .pszTextKey = "IDC_STATIC_QRSTEP1_BS"},
    {.nId = IDC_SHADOW,
     .kind = DialogItemKind::Button,
     .x = 7,
     .y = 18,
     .cx = 100,
     .cy = 10,
     .dwStyle = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
     .pszText = "Shadow"},
    {.nId = IDC_OPEN,
     .kind = DialogItemKind::Button,
     .x = 7,
     .y = 30,
     .cx = 100,
     .cy = 10,
     .dwStyle = WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
     .pszText = "Open"},
    {.nId = IDC_CLOSED,
     .kind = DialogItemKind::Button,
     .x = 7,
     .y = 42,
     .cx = 100,
     .cy = 10,
     .dwStyle = WS_VISIBLE | BS_AUTORADIOBUTTON,
     .pszText = "Closed"},
    {.nId = IDC_FOLD,
     .kind = DialogItemKind::Button,
     .x = 7,
     .y = 54,
     .cx = 100,
     .cy = 10,
     .dwStyle = WS_VISIBLE | BS_AUTORADIOBUTTON,
     .pszText = "Fold"},
    {.nId = IDC_STRENGTH,
     .kind = DialogItemKind::Trackbar,
     .x = 7,
     .y = 66,
     .cx = 100,
     .cy = 15,
     .dwStyle = WS_VISIBLE | WS_TABSTOP | WS_GROUP | TBS_AUTOTICKS},
    {.nId = IDC_COPIES,
     .kind = DialogItemKind::Edit,
     .x = 7,
     .y = 84,
     .cx = 40,
     .cy = 12,
     .dwStyle = WS_VISIBLE | WS_TABSTOP | WS_BORDER,
     .pszText = "1"},
    {.nId = IDC_NAME,
     .kind = DialogItemKind::Edit,
     .x = 57,
     .y = 84,
     .cx = 50,
     .cy = 12,
     .dwStyle = WS_VISIBLE | WS_TABSTOP | WS_BORDER},
    {.nId = IDOK,
     .kind = DialogItemKind::Button,
     .x = 7,
     .y = 102,
     .cx = 48,
     .cy = 14,
     .dwStyle = WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
     .pszText = "OK"},
    {.nId = IDCANCEL,
     .kind = DialogItemKind::Button,
     .x = 59,
     .y = 102,
     .cx = 48,
     .cy = 14,
     .dwStyle = WS_VISIBLE | WS_TABSTOP,
     .pszText = "Cancel"},
};

// Sizes are in dialog units. The widest row ends at 7 + 100 = 107, which leaves the same margin of
// 7 on the right of the 114 width; Cancel ends there too, at 59 + 48.
inline const SDialogTemplate kOptions = {
    .nId = IDD_OPTIONS,
    .dwStyle = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    .cx = 114,
    .cy = 122,
    .pszCaption = "Options",
    .pszFontFace = "Verdana",
    .nPointSize = 8,
    .pItems = kOptionsItems,
    .nItems = (UINT)std::size(kOptionsItems),
};

// A child area (as a file dialog's extra controls).
inline const SDialogItemTemplate kPaneItems[] = {
    {.nId = 1052,
     .kind = DialogItemKind::Static,
     .x = 4,
     .y = 4,
     .cx = 120,
     .cy = 8,
     .dwStyle = WS_VISIBLE,
     .pszText = "Quality: 75"},
    {.nId = 5000,
     .kind = DialogItemKind::Button,
     .x = 130,
     .y = 2,
     .cx = 60,
     .cy = 14,
     .dwStyle = WS_VISIBLE | WS_TABSTOP,
     .pszText = "Quality..."},
};

// WS_CHILD with DS_CONTROL makes this a part of another window, so it has no caption. It has an
// origin of its own, (10, 20), where the other templates leave x and y at zero.
inline const SDialogTemplate kPane = {
    .nId = IDD_PANE,
    .dwStyle = DS_SETFONT | WS_CHILD | WS_VISIBLE | DS_CONTROL,
    .x = 10,
    .y = 20,
    .cx = 194,
    .cy = 21,
    .pszFontFace = "Verdana",
    .nPointSize = 8,
    .pItems = kPaneItems,
    .nItems = (UINT)std::size(kPaneItems),
};

// A tall form for a pane (as the operation panels).
inline const SDialogItemTemplate kFormItems[] = {
    {.nId = IDC_LABEL,
     .kind = DialogItemKind::Static,
     .x = 10,
     .y = 10,
     .cx = 100,
     .cy = 8,
     .dwStyle = WS_VISIBLE,
     .pszText = "Step 1"},
    {.nId = IDC_STRENGTH,
     .kind = DialogItemKind::Trackbar,
     .x = 10,
     .y = 40,
     .cx = 100,
     .cy = 15,
     .dwStyle = WS_VISIBLE | WS_TABSTOP},
    {.nId = IDC_NEXT,
     .kind = DialogItemKind::Button,
     .x = 10,
     .y = 300,
     .cx = 60,
     .cy = 14,
     .dwStyle = WS_VISIBLE | WS_TABSTOP,
     .pszText = "Next"},
};

// The Next button spans 300 to 314, far below the trackbar that ends at 55, so a pane lower than
// that cannot show it without scrolling. Unlike the pane template, this one lacks WS_VISIBLE.
inline const SDialogTemplate kForm = {
    .nId = IDD_FORM,
    .dwStyle = DS_SETFONT | WS_CHILD | DS_CONTROL,
    .cx = 143,
    .cy = 325,
    .pszFontFace = "Verdana",
    .nPointSize = 8,
    .pItems = kFormItems,
    .nItems = (UINT)std::size(kFormItems),
};

// An item of a class nobody registered.
inline const SDialogItemTemplate kBrokenItems[] = {
    {.nId = 7,
     .kind = DialogItemKind::Custom,
     .x = 0,
     .y = 0,
     .cx = 10,
     .cy = 10,
     .dwStyle = WS_VISIBLE,
     .pszClass = "NoSuchClass"},
};

// Names no font and leaves out DS_SETFONT to match. The item count is written by hand here, so it
// has to be changed along with the array.
inline const SDialogTemplate kBroken = {
    .nId = IDD_BROKEN,
    .dwStyle = WS_POPUP | WS_CAPTION,
    .cx = 50,
    .cy = 50,
    .pItems = kBrokenItems,
    .nItems = 1,
};

// A number field with its up-down, a button the template leaves hidden, and
// a last control made after the up-down.
constexpr UINT IDC_FIELD = 1020;
// Shares its dialog with IDC_FIELD, whose value 1020 is also IDC_COPIES; the two edits live in
// different templates, so they do not clash.
constexpr UINT IDC_FIELD_SPIN = 1023;
constexpr UINT IDC_HIDDEN = 1017;

// UDS_AUTOBUDDY pairs the up-down with the control made just before it, so the edit has to stay
// directly ahead of it in the array. UDS_SETBUDDYINT writes the position into that edit, and
// UDS_NOTHOUSANDS keeps 1000 as "1000" without a separator. The hidden button keeps WS_TABSTOP and
// lacks only WS_VISIBLE.
inline const SDialogItemTemplate kFieldItems[] = {
    {.nId = IDC_FIELD,
     .kind = DialogItemKind::Edit,
     .x = 7,
     .y = 7,
     .cx = 40,
     .cy = 14,
     .dwStyle = WS_VISIBLE | WS_TABSTOP | WS_BORDER},
    {.nId = IDC_FIELD_SPIN,
     .kind = DialogItemKind::UpDown,
     .x = 46,
     .y = 7,
     .cx = 10,
     .cy = 14,
     .dwStyle = WS_VISIBLE | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_NOTHOUSANDS},
    {.nId = IDC_HIDDEN,
     .kind = DialogItemKind::Button,
     .x = 7,
     .y = 28,
     .cx = 48,
     .cy = 14,
     .dwStyle = WS_TABSTOP,
     .pszText = "Hidden"},
    {.nId = IDOK,
     .kind = DialogItemKind::Button,
     .x = 60,
     .y = 28,
     .cx = 48,
     .cy = 14,
     .dwStyle = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
     .pszText = "OK"},
};

// The OK button ends at 108 across and 42 down, so 115 by 49 leaves a margin of 7 on both sides.
inline const SDialogTemplate kField = {
    .nId = IDD_FIELD,
    .dwStyle = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION,
    .cx = 115,
    .cy = 49,
    .pszCaption = "Field",
    .pszFontFace = "Verdana",
    .nPointSize = 8,
    .pItems = kFieldItems,
    .nItems = (UINT)std::size(kFieldItems),
};

// A template that is not listed here is not part of the registered table. The count is taken from
// the array, so a new entry needs no other change.
inline const SDialogTemplate* const kDialogs[] = {&kOptions, &kPane, &kForm, &kBroken, &kField};

inline const SResourceTable kTable = {.ppDialogs = kDialogs, .nDialogs = (UINT)std::size(kDialogs)};

// Registers the module once and makes it the instance handle.
inline HINSTANCE UseTestModule()
{
    // A static local of an inline function is one object for the whole program, so several test
    // files can include this header and call the function while registration still happens a
    // single time.
    static const HINSTANCE hModule = RegisterResourceTable(&kTable, "dialog tests");
    // Both handles are set on every call, not just the first, so a test starts from the same state
    // even if an earlier one changed them.
    AfxSetInstanceHandle(hModule);
    AfxSetResourceHandle(nullptr);
    return hModule;
}

// Puts a modal hook in place for one scope. Nested instances have to end in reverse order, as
// locals do, because each one restores what it found when it was made.
class CScopedModalHook
{
public:
    // SetModalHook installs the new hook and hands back the old one, so a single call both swaps
    // and saves.
    explicit CScopedModalHook(CDialog::ModalHook hook)
        : m_previous(CDialog::SetModalHook(std::move(hook)))
    {
    }
    // Runs on early exits too, such as a failed ASSERT that returns from the test, so the hook
    // does not leak into the next test.
    ~CScopedModalHook() { CDialog::SetModalHook(std::move(m_previous)); }

private:
    // The hook that was in force before this object, held until the destructor gives it back.
    CDialog::ModalHook m_previous;
};
} // namespace dialog_test
