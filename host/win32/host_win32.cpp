// The Windows host: the host functions of host/host.h over Win32.
#include "host/host.h"

#include <windows.h>

void host_message_box(const char* text, const char* caption)
{
    MessageBoxA(nullptr, text, caption, MB_OK);
}
