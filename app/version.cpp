// The version text shown in the window title and stored in snapshots.
#include "app/version.h"

const char* const g_version_text = "Korvo v1.40b";
