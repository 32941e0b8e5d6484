// The host boundary: plain functions that portable code calls to reach the
// display, the sound output, the input devices, message boxes and files.
// The Windows build implements them in host/win32 and gui/; native tests and
// tools link the headless implementation in host/headless.
#pragma once

// Shows a message box with the given text and caption; returns at once in the
// headless host (which records the last message for tests).
void host_message_box(const char* text, const char* caption);
