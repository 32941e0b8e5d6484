// Headless host: nothing is shown, heard or read from a device.
#include "host/host.h"

#include <string>

namespace {
std::string g_last_message;
}

void host_message_box(const char* text, const char* caption)
{
    g_last_message = std::string(caption) + ": " + text;
}
