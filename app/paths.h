// The files and folders the program names itself ("MemoryShot\...",
// "shot\...", "crashLog.txt"): relative to the current folder, written
// with the backslash of their Windows names, which both hosts take as a
// separator once it is turned into a slash.
#pragma once

#include <string>

std::string shell_own_path(const char* name);
