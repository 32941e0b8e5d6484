#pragma once

// "Korvo v1.40b": the main window's title, the disk page's line, the caption
// of the full-screen question and part of snapshot and YM6 files.
extern const char* const g_version_text;
