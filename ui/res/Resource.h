#pragma once

// Resource identifiers of the desktop program: dialog templates, controls, strings, icons and
// menu commands. The standard command ids (IDOK, ID_FILE_OPEN, ...) are in ui/platform.

// Dialog templates.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_CONVERT_DIALOG = 102;
inline constexpr int IDD_PROGRESS = 133;
inline constexpr int IDD_FIELD_TYPE = 135;

// Strings, icons and the system menu's About entry.
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;

// Controls of the main dialog.
inline constexpr int IDC_RECORD_DELIM_OTHER = 1009;
inline constexpr int IDC_IMPORT_PATH = 1016;
inline constexpr int IDC_EXPORT_PATH = 1018;
inline constexpr int IDC_FIELD_SCROLL = 1021;
inline constexpr int IDC_NEXT = 1022;
inline constexpr int IDC_DOC_TYPE = 1024;
inline constexpr int IDC_FORMAT = 1026;
inline constexpr int IDC_FIELD_DELIM = 1034;
inline constexpr int IDC_RECORD_DELIM = 1035;
inline constexpr int IDC_PREVIOUS = 1037;
inline constexpr int IDC_NOTE = 1040;
inline constexpr int IDC_FIELD_DELIM_OTHER = 1041;
inline constexpr int IDC_HEADINGS = 1042;        // "First record holds headings"
inline constexpr int IDC_SKIP = 1043;            // records before the headings or the data
inline constexpr int IDC_OPEN_MAPPING = 1044;
inline constexpr int IDC_SAVE_MAPPING = 1045;
inline constexpr int IDC_CLEAR_MAPPING = 1046;
inline constexpr int IDC_FIELD_NUMBER1 = 2001;  // 2001..2012
inline constexpr int IDC_FIELD_DATA1 = 2101;    // 2101..2112
inline constexpr int IDC_FIELD_NAME1 = 2201;    // 2201..2212
inline constexpr int IDC_RECORD_POS = 2500;
inline constexpr int IDC_NAME_HEADING = 2520;  // its mnemonic leads to the first name button

// The field-type picker's filter edit (its name buttons are IDC_FIELD_TYPE_BASE + catalogue id).
inline constexpr int IDC_FIELD_TYPE_FILTER = 2990;

// Controls of the progress window.
inline constexpr int IDC_PROGRESS_BAR = 1039;
inline constexpr int IDC_PROGRESS_TEXT = 4001;
