#pragma once
// Control ids of the two operation panels (the option boxes, sliders and
// templates that the option records read are in PanelMessages.h).

// The progress controls the view drives and the frame shows and hides.
constexpr int IDC_BOARD_PROGRESS = 1058;
constexpr int IDC_BOARD_PROGRESS_TEXT = 1041;
constexpr int IDC_BOOK_PROGRESS = 1060;
constexpr int IDC_BOOK_PROGRESS_TEXT = 1062;
// The whiteboard panel's edit box, made hidden and never shown.
constexpr int IDC_BOARD_HIDDEN_EDIT = 1039;
// The book panel's style radios.
constexpr int IDC_STYLE_OPEN_BOOK = 1052;
constexpr int IDC_STYLE_CLOSED_BOOK = 1053;
constexpr int IDC_STYLE_FOLD_ONLY = 1054;

// Book panel (template 102).
constexpr int IDC_BOOK_HEADER = 1203;
constexpr int IDC_BOOK_STEP1_TITLE = 1205;
constexpr int IDC_BOOK_STYLE_TITLE = 1206;
constexpr int IDC_BOOK_OPEN_LABEL = 1066;
constexpr int IDC_BOOK_CLOSED_LABEL = 1067;
constexpr int IDC_BOOK_FOLD_LABEL = 1068;
constexpr int IDC_BOOK_NEXT = 1061;
constexpr int IDC_BOOK_STEP2_TITLE = 1210;
constexpr int IDC_BOOK_SHADOW_LABEL = 1069;
constexpr int IDC_BOOK_STRENGTH_TITLE = 1016;
constexpr int IDC_BOOK_MODERATE = 1049;
constexpr int IDC_BOOK_STRONG = 1050;
constexpr int IDC_BOOK_DESKEW_LABEL = 1070;
constexpr int IDC_BOOK_CROP_LABEL = 1071;
constexpr int IDC_BOOK_AUTO_RESIZE_LABEL = 1072;
constexpr int IDC_BOOK_PROCESS = 1040;
constexpr int IDC_BOOK_COMPARE = 1019;
constexpr int IDC_BOOK_PREVIOUS = 1017;
constexpr int IDC_BOOK_OK = 1018;
constexpr int IDC_BOOK_RESET = 1200;
constexpr int IDC_BOOK_CANCEL = 1201;

// Whiteboard panel (template 103).
constexpr int IDC_BOARD_HEADER = 1021;
constexpr int IDC_BOARD_STEP1_TITLE = 1022;
constexpr int IDC_BOARD_STEP1_TEXT = 1023;
constexpr int IDC_BOARD_NEXT = 1024;
constexpr int IDC_BOARD_TEMPLATES_TITLE = 1027;
constexpr int IDC_BOARD_MANUAL_TITLE = 1064;
constexpr int IDC_BOARD_BRIGHTNESS_LABEL = 1029;
constexpr int IDC_BOARD_DARK = 1042;
constexpr int IDC_BOARD_BRIGHT = 1043;
constexpr int IDC_BOARD_BACKGROUND_LABEL = 1031;
constexpr int IDC_BOARD_CLEAR_LESS = 1044;
constexpr int IDC_BOARD_CLEAR_MORE = 1045;
constexpr int IDC_BOARD_DETAIL_LABEL = 1033;
constexpr int IDC_BOARD_SHOW_LESS = 1046;
constexpr int IDC_BOARD_SHOW_MORE = 1047;
constexpr int IDC_BOARD_THICKER_LABEL = 1065;
constexpr int IDC_BOARD_PROCESS = 1038;
constexpr int IDC_BOARD_COMPARE = 1036;
constexpr int IDC_BOARD_PREVIOUS = 1035;
constexpr int IDC_BOARD_OK = 1037;
constexpr int IDC_BOARD_RESET = 1025;
constexpr int IDC_BOARD_CANCEL = 1026;
