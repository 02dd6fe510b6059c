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
