#pragma once
// The ids of the program's own resources (ProgramResources.h): dialog
// templates, bitmaps and strings.

#include "platform/win/WinTypes.h"

// Strings: the maker, the product and its version (the product's registry
// key is built from them), and the application's title.
constexpr UINT IDS_COMPANY_NAME = 133;
constexpr UINT IDS_PRODUCT_NAME = 135;
constexpr UINT IDS_PRODUCT_VERSION = 137;
constexpr UINT AFX_IDS_APP_TITLE = 57344;
// The strings of the two enhancement commands, under their command ids.
constexpr UINT IDS_COMMAND_BOOK_PANEL = 32777;
constexpr UINT IDS_COMMAND_BOARD_PANEL = 32787;

// The operation panels: their form templates and pictures (enabled and
// disabled forms of the option pictures, the book styles, each step's
// background).
constexpr UINT IDD_QROP_FORM = 102;
constexpr UINT IDD_ZVOP_FORM = 103;
constexpr UINT IDB_BOARD_STEP1 = 170;
constexpr UINT IDB_BOARD_STEP2 = 171;
constexpr UINT IDB_BOOK_STEP1 = 173;
constexpr UINT IDB_BOOK_STEP2 = 175;
constexpr UINT IDB_AUTO_RESIZE_OFF = 182;
constexpr UINT IDB_AUTO_RESIZE_ON = 183;
constexpr UINT IDB_DESKEW_ON = 184;
constexpr UINT IDB_DESKEW_OFF = 186;
constexpr UINT IDB_CROP_ON = 187;
constexpr UINT IDB_CROP_OFF = 188;
constexpr UINT IDB_STYLE_CLOSED = 189;
constexpr UINT IDB_STYLE_FOLD = 190;
constexpr UINT IDB_STYLE_OPEN = 191;

// The JPEG-quality dialog and the area the save-as dialog shows below its
// standard controls, with their controls.
constexpr UINT IDD_SAVEASFILE_AREA = 183;
constexpr UINT IDD_JPEGQUALITY = 184;
constexpr UINT IDC_STATIC_JPEGQUALITY = 1052;
constexpr UINT IDC_BUTTON_JPEGQLITY = 5000;
constexpr UINT IDC_STATIC_IMAGE_QUALITY = 1053;
constexpr UINT IDC_SLIDER_JPEGQUALITY = 1054;
constexpr UINT IDC_EDIT_JPEGQUALITY = 1055;
constexpr UINT IDC_STATIC_BEST_COMPRESSION = 1056;
constexpr UINT IDC_STATIC_BEST_QUALITY = 1057;

// The demonstration dialog of the window layer's tests and its pictures.
constexpr UINT IDD_DEMO = 9000;
constexpr UINT IDB_DEMO_PICTURE = 9001;
constexpr UINT IDB_DEMO_SKIN = 9002;

// Controls of the demonstration dialog.
constexpr UINT IDC_DEMO_GROUP = 1100;
constexpr UINT IDC_DEMO_CHECK = 1101;
constexpr UINT IDC_DEMO_RADIO_OPEN = 1102;
constexpr UINT IDC_DEMO_RADIO_CLOSED = 1103;
constexpr UINT IDC_DEMO_RADIO_FOLD = 1104;
constexpr UINT IDC_DEMO_STRENGTH_LABEL = 1105;
constexpr UINT IDC_DEMO_SLIDER = 1106;
constexpr UINT IDC_DEMO_MODERATE = 1107;
constexpr UINT IDC_DEMO_STRONG = 1108;
constexpr UINT IDC_DEMO_COPIES = 1109;
constexpr UINT IDC_DEMO_SPIN = 1110;
constexpr UINT IDC_DEMO_PICTURE = 1111;
constexpr UINT IDC_DEMO_SIZE_LABEL = 1112;
constexpr UINT IDC_DEMO_COMBO = 1113;
constexpr UINT IDC_DEMO_DEVICES_LABEL = 1114;
constexpr UINT IDC_DEMO_LIST = 1115;
constexpr UINT IDC_DEMO_PROGRESS = 1116;
constexpr UINT IDC_DEMO_PERCENT = 1117;
constexpr UINT IDC_DEMO_READONLY = 1118;

// The colour dialogs.
constexpr UINT IDD_ADJUST_COLOR_LEVEL = 202;
constexpr UINT IDD_ADJUST_COLOR_BALANCE = 203;
// The static control the preview window is made over (both dialogs).
constexpr UINT IDC_COLOR_PREVIEW = 1206;
constexpr UINT IDC_BUTTON_RESET = 1215;

// Controls of the colour level dialog.
constexpr UINT IDC_STATIC_ACLIMAGE = 1073;
constexpr UINT IDC_STATIC_ACL_BT = 1074;
constexpr UINT IDC_STATIC_ACL_CT = 1075;
constexpr UINT IDC_STATIC_ACL_HUE = 1076;
constexpr UINT IDC_STATIC_ACL_SAT = 1077;
constexpr UINT IDC_SLIDER_ACL_BT = 1207;
constexpr UINT IDC_SLIDER_ACL_CT = 1208;
constexpr UINT IDC_SLIDER_ACL_HUE = 1209;
constexpr UINT IDC_SLIDER_ACL_SAT = 1210;
constexpr UINT IDC_VALUE_ACL_BT = 1211;
constexpr UINT IDC_VALUE_ACL_CT = 1212;
constexpr UINT IDC_VALUE_ACL_HUE = 1213;
constexpr UINT IDC_VALUE_ACL_SAT = 1214;

// Controls of the colour balance dialog.
constexpr UINT IDC_STATIC_ACB_IMAGE = 1078;
constexpr UINT IDC_STATIC_ACBCR = 1079;
constexpr UINT IDC_STATIC_ACB_MG = 1080;
constexpr UINT IDC_STATIC_ACB_YB = 1081;
constexpr UINT IDC_SLIDER_ACB_CR = 1017;
constexpr UINT IDC_SLIDER_ACB_MG = 1018;
constexpr UINT IDC_SLIDER_ACB_YB = 1019;
constexpr UINT IDC_VALUE_ACB_CR = 1020;
constexpr UINT IDC_VALUE_ACB_MG = 1024;
constexpr UINT IDC_VALUE_ACB_YB = 1025;
constexpr UINT IDC_RADIO_HIGHLIGHTS = 1021;
constexpr UINT IDC_RADIO_MIDTONES = 1022;
constexpr UINT IDC_RADIO_SHADOWS = 1023;

// The About box's pictures: whiteboard mode and book mode.
constexpr UINT IDB_ABOUT_BOARD = 172;
constexpr UINT IDB_ABOUT_BOOK = 180;

// Our own scanner dialogs (SANE devices have none): the choice of scanner and
// the scan with its mode, resolution and progress.
constexpr UINT IDD_SCAN_SOURCE = 9100;
constexpr UINT IDD_SCAN = 9101;

// Controls of the scanner choice.
constexpr UINT IDC_SCANSOURCE_LABEL = 1300;
constexpr UINT IDC_SCANSOURCE_LIST = 1301;
constexpr UINT IDC_SCANSOURCE_STATUS = 1302;
constexpr UINT IDC_SCANSOURCE_REFRESH = 1303;

// Controls of the scan dialog.
constexpr UINT IDC_SCAN_DEVICE_LABEL = 1310;
constexpr UINT IDC_SCAN_DEVICE = 1311;
constexpr UINT IDC_SCAN_MODE_LABEL = 1312;
constexpr UINT IDC_SCAN_MODE = 1313;
constexpr UINT IDC_SCAN_RESOLUTION_LABEL = 1314;
constexpr UINT IDC_SCAN_RESOLUTION = 1315;
constexpr UINT IDC_SCAN_PROGRESS = 1316;
constexpr UINT IDC_SCAN_STATUS = 1317;
constexpr UINT IDC_SCAN_START = 1318;

// The status bar's file-type icons, 16 by 16, pure magenta transparent.
constexpr UINT IDI_FILE_GIF = 157;
constexpr UINT IDI_FILE_JPEG = 159;
constexpr UINT IDI_FILE_BMP = 161;

// The main frame's toolbars: each toolbar resource's own 16 by 15 strip
// (130 whiteboard, 131 book, 4-bit), and the 24 by 24 strips of the image
// lists, normal and disabled (drawn by make_toolbar_bitmaps.py).
constexpr UINT IDB_TOOLBAR_BOARD_SMALL = 130;
constexpr UINT IDB_TOOLBAR_BOOK_SMALL = 131;
constexpr UINT IDB_TOOLBAR_BOOK_24 = 147;
constexpr UINT IDB_TOOLBAR_BOOK_24_DISABLED = 151;
constexpr UINT IDB_TOOLBAR_BOARD_24 = 149;
constexpr UINT IDB_TOOLBAR_BOARD_24_DISABLED = 155;

// The main window's icons, the window class's of each mode (icon resources,
// apart from the bitmaps' ids).
constexpr UINT IDI_BOARD_ICON = 181;
constexpr UINT IDI_BOOK_ICON = 182;
