#pragma once
// The resource module libQuorrel.so: what the page-setting dialog finds in
// it. Its one template is the print-setup template; the ids of its controls
// are shared by the module and the dialog (printpreview/PrintDlg.h).

#include "platform/win/WinTypes.h"

// The module's file name beside the print-preview library.
constexpr const char* QUORREL_FILE_NAME = "libQuorrel.so";

constexpr UINT IDD_PRINTSETUP = 2000;
constexpr UINT IDC_PS_GROUP_PRINTER = 2001;
constexpr UINT IDC_PS_LABEL_NAME = 2002;
constexpr UINT IDC_PS_COMBO_PRINTER = 2003;
constexpr UINT IDC_PS_LABEL_TYPE = 2004;
constexpr UINT IDC_PS_TYPE = 2005;
constexpr UINT IDC_PS_LABEL_WHERE = 2006;
constexpr UINT IDC_PS_WHERE = 2007;
constexpr UINT IDC_PS_LABEL_COMMENT = 2008;
constexpr UINT IDC_PS_COMMENT = 2009;
constexpr UINT IDC_PS_GROUP_PAPER = 2010;
constexpr UINT IDC_PS_LABEL_SIZE = 2011;
constexpr UINT IDC_PS_COMBO_SIZE = 2012;
constexpr UINT IDC_PS_LABEL_SOURCE = 2013;
constexpr UINT IDC_PS_COMBO_SOURCE = 2014;
constexpr UINT IDC_PS_GROUP_ORIENTATION = 2015;
constexpr UINT IDC_PS_RADIO_PORTRAIT = 2016;
constexpr UINT IDC_PS_RADIO_LANDSCAPE = 2017;
constexpr UINT IDC_PS_LABEL_COPIES = 2018;
constexpr UINT IDC_PS_EDIT_COPIES = 2019;
constexpr UINT IDC_PS_SPIN_COPIES = 2020;
