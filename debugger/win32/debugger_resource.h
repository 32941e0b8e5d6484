// The resource numbers of the debugger page (dialog 135) and its two input
// dialogs, shared by debugger.rc and the page's code.
#pragma once

#define IDD_DEBUGGER_ADDRESS 142
#define IDD_DEBUGGER_NOPS 144

// The panes: empty statics that take clicks, and the hidden anchors of
// their titles.
#define IDC_DEBUGGER_MEMORY 1125
#define IDC_DEBUGGER_DISASSEMBLY 1127
#define IDC_DEBUGGER_REGISTERS 1128
#define IDC_DEBUGGER_DISASSEMBLY_TITLE 1129
#define IDC_DEBUGGER_MEMORY_TITLE 1130
#define IDC_DEBUGGER_REGISTERS_TITLE 1131
#define IDC_DEBUGGER_BREAKPOINTS 1132

// The break-on-interrupt boxes.
#define IDC_DEBUGGER_TIMER_A 1171
#define IDC_DEBUGGER_TIMER_B 1172
#define IDC_DEBUGGER_TIMER_C 1173
#define IDC_DEBUGGER_TIMER_D 1174
#define IDC_DEBUGGER_VBL 1175
#define IDC_DEBUGGER_HBL 1176
#define IDC_DEBUGGER_ACIA 1177
#define IDC_DEBUGGER_FDC 1178

// The WD1772's and the DMA's fields.
#define IDC_DEBUGGER_TRACK 1179
#define IDC_DEBUGGER_SECTOR 1180
#define IDC_DEBUGGER_COMMAND 1181
#define IDC_DEBUGGER_DIRECTION 1182
#define IDC_DEBUGGER_DMA_ADDRESS 1183
#define IDC_DEBUGGER_DMA_ENABLED 1184
#define IDC_DEBUGGER_BLOCK_SIZE 1185
#define IDC_DEBUGGER_DATA 1186

// The input dialogs' edits.
#define IDC_DEBUGGER_ADDRESS_EDIT 1128
#define IDC_DEBUGGER_NOPS_EDIT 1180
