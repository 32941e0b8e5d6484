// The resource numbers of korvo.exe's dialogs, pictures and their controls,
// shared by the resource script and the code.
#pragma once

#define IDI_KORVO 101

// The page dialogs and the top bar.
#define IDD_DISK_PAGE 105
#define IDD_TOP_BAR 125
#define IDD_OPTIONS_PAGE 134
#define IDD_DEBUGGER_PAGE 135
#define IDD_SNAPSHOTS_PAGE 143

// The top bar's pictures: the logo and each button unlit and lit.
#define IDB_LOGO 106
#define IDB_DISK_LIT 111
#define IDB_OPTIONS_LIT 117
#define IDB_RUN_LIT 118
#define IDB_QUIT_LIT 124
#define IDB_DISK 126
#define IDB_OPTIONS 128
#define IDB_RUN 129
#define IDB_QUIT 130
#define IDB_DEBUGGER_LIT 140
#define IDB_DEBUGGER 141
#define IDB_SNAPSHOTS_LIT 144
#define IDB_SNAPSHOTS 145

// The top bar's picture controls.
#define IDC_LOGO 1029
#define IDC_DISK_LIT 1030
#define IDC_DISK 1031
#define IDC_OPTIONS_LIT 1032
#define IDC_OPTIONS 1033
#define IDC_RUN_LIT 1034
#define IDC_RUN 1035
#define IDC_QUIT 1036
#define IDC_QUIT_LIT 1037
#define IDC_DEBUGGER 1038
#define IDC_DEBUGGER_LIT 1039
#define IDC_SNAPSHOTS 1041
#define IDC_SNAPSHOTS_LIT 1042
