#pragma once
// The print-preview library's own resources: the print-preview dialog's
// template (102) and the library's strings, as a resource table of the
// window layer. It stays inside the library: the library's own build of the
// window layer knows it as the module GetHalveskModule answers, which the
// dialog makes current while it runs, whatever the program made current in
// its build.

#include "platform/ui/ResourceModule.h"

#include <string>

// Strings.
constexpr UINT IDS_PREVIEW_WIDTH = 1;  // "800": the preview copies' bounds
constexpr UINT IDS_PREVIEW_HEIGHT = 2; // "600"
constexpr UINT IDS_PRODUCT_NAME = 3;   // "Plennix": caption of the no-printer message

// The print-preview dialog and its controls.
constexpr UINT IDD_PRINTPREVIEWDLG = 102;
constexpr UINT IDC_BUTTON_CLEAR = 1000;
constexpr UINT IDC_COMBO_SIZE = 1001;
constexpr UINT IDC_COMBO_SOURCE = 1002;
constexpr UINT IDC_RADIO_PORTRAIT = 1004;
constexpr UINT IDC_RADIO_LANDSCAPE = 1005;
constexpr UINT IDC_RADIO_SCALE_OFF = 1006;
constexpr UINT IDC_RADIO_FPS = 1007;
constexpr UINT IDC_RADIO_FSP = 1008;
constexpr UINT IDC_RADIO_ALL = 1010;
constexpr UINT IDC_RADIO_SA = 1011;
constexpr UINT IDC_BUTTON_PAGE_SETTING = 1016;
constexpr UINT IDC_BUTTON_IMPORT_IMAGE = 1017;
constexpr UINT IDC_STATIC_PREVIEW = 1019;
constexpr UINT IDC_EDIT_COPIES = 1020;
constexpr UINT IDC_SPIN_COPIES = 1023;
constexpr UINT IDC_BUTTON_PRINT = 1028;
constexpr UINT IDC_GROUP_PREVIEW = 65534;
constexpr UINT IDC_GROUP_PAPER = 65535;
constexpr UINT IDC_GROUP_ORIENTATION = 65536;
constexpr UINT IDC_GROUP_SCALING = 65537;
constexpr UINT IDC_GROUP_COPIES = 65538;
constexpr UINT IDC_GROUP_PRINTINGAREA = 65539;
constexpr UINT IDC_LABEL_SIZE = 65540;
constexpr UINT IDC_LABEL_SOURCE = 65541;

const SResourceTable& GetHalveskResourceTable();
// The library's table as a module of the library's window layer,
// registered on first use.
HINSTANCE GetHalveskModule();
// A string of the library's table; empty for an unknown id.
std::string LoadHalveskString(UINT id);

// The English text of a message key, for a dialog that was given no
// language table; empty for a key that is no message of the library.
const char* HalveskFallbackText(const char* key);
